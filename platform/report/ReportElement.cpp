/*
 * Ties an element's lifetime to its band: construction makes the band its QObject parent and
 * attaches it, destruction detaches it. A null band skips both.
 */
#include "ReportElement.h"

#include "Band.h"

namespace nemra::report {

ReportElement::ReportElement(Band *band)
    : QObject(band)
    , m_band(band)
{
    if (m_band)
        m_band->attach(this);
}

ReportElement::~ReportElement()
{
    if (m_band)
        m_band->detach(this);
}

void ReportElement::setGeometry(double left, double top, double width, double height)
{
    m_rect = QRectF(left, top, width, height);
}

} // namespace nemra::report
