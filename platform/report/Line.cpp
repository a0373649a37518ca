/*
 * Turns a rule's weight into the rectangle it covers: 0.75 pt is about 0.26 mm, growing down or
 * right from (left, top).
 */
#include "Line.h"

#include "Units.h"

namespace nemra::report {

Line::Line(Band *band, Qt::Orientation orientation)
    : ReportElement(band)
    , m_orientation(orientation)
    , m_weightPt(kDefaultRuleWeightPt)
{
}

QRectF Line::ruleRect() const
{
    const double w = pointsToMm(m_weightPt);
    if (m_orientation == Qt::Horizontal)
        return QRectF(left(), top(), width(), w);
    return QRectF(left(), top(), w, height());
}

} // namespace nemra::report
