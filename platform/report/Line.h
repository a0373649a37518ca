#pragma once
#include "ReportElement.h"

#include <QColor>

namespace nemra::report {

// A rule: horizontal along the element's width from (left, top), or vertical along its
// height; 0.75 pt thick unless set otherwise.
class Line : public ReportElement
{
    Q_OBJECT
public:
    explicit Line(Band *band, Qt::Orientation orientation = Qt::Horizontal);
    Kind kind() const override { return Kind::Line; }

    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation o) { m_orientation = o; }
    double weight() const { return m_weightPt; }
    void setWeight(double pt) { m_weightPt = pt; }
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; }
    // The area the rule covers, in band millimetres.
    QRectF ruleRect() const;

private:
    Qt::Orientation m_orientation;
    double m_weightPt;
    QColor m_color = Qt::black;
};

} // namespace nemra::report
