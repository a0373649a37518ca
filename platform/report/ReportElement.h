#pragma once
#include <QObject>
#include <QRectF>

namespace nemra::report {

class Band;

// Something placed on a band, in millimetres from the top-left corner of the band's
// printable area. Its objectName is the component name the owner finds it by; visible
// and tag may change at run time (before-print handlers).
class ReportElement : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(int tag READ tag WRITE setTag)
    Q_PROPERTY(double left READ left WRITE setLeft)
    Q_PROPERTY(double top READ top WRITE setTop)
    Q_PROPERTY(double width READ width WRITE setWidth)
    Q_PROPERTY(double height READ height WRITE setHeight)
public:
    enum class Kind { Label, DBText, DBCalc, SystemVariable, Image, Shape, Line };

    ~ReportElement() override;

    virtual Kind kind() const = 0;
    Band *band() const { return m_band; }

    double left() const { return m_rect.left(); }
    double top() const { return m_rect.top(); }
    double width() const { return m_rect.width(); }
    virtual double height() const { return m_rect.height(); }
    void setLeft(double mm) { m_rect.moveLeft(mm); }
    void setTop(double mm) { m_rect.moveTop(mm); }
    void setWidth(double mm) { m_rect.setWidth(mm); }
    void setHeight(double mm) { m_rect.setHeight(mm); }
    void setGeometry(double left, double top, double width, double height);
    QRectF rect() const { return QRectF(left(), top(), width(), height()); }
    // The height set on the element, 0 when it has none.
    double designHeight() const { return m_rect.height(); }

    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    explicit ReportElement(Band *band);
    QRectF m_rect;

private:
    friend class Band;
    Band *m_band;
    bool m_visible = true;
    int m_tag = 0;
};

} // namespace nemra::report
