#pragma once
#include "ReportElement.h"

#include <QColor>

namespace nemra::report {

// A rectangle, filled with the brush colour unless it is transparent, outlined unless the
// outline weight is 0.
class Shape : public ReportElement
{
    Q_OBJECT
public:
    explicit Shape(Band *band);
    Kind kind() const override { return Kind::Shape; }

    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor &c) { m_brush = c; }
    QColor penColor() const { return m_pen; }
    void setPenColor(const QColor &c) { m_pen = c; }
    double penWeight() const { return m_penWeightPt; }
    void setPenWeight(double pt) { m_penWeightPt = pt; }

private:
    QColor m_brush = Qt::white;
    QColor m_pen = Qt::black;
    double m_penWeightPt = 0.75;
};

} // namespace nemra::report
