#pragma once
#include "ReportElement.h"

#include <QImage>

namespace nemra::report {

// A picture in a box. Stretched (the default), it fills the box whatever its aspect ratio;
// otherwise it keeps its size, or scales to fit with its aspect ratio kept, and is centred
// in the box when asked. An image without a picture prints nothing.
class Image : public ReportElement
{
    Q_OBJECT
    Q_PROPERTY(QImage picture READ picture WRITE setPicture)
public:
    explicit Image(Band *band);
    Kind kind() const override { return Kind::Image; }

    QImage picture() const { return m_picture; }
    void setPicture(const QImage &picture) { m_picture = picture; }
    bool stretch() const { return m_stretch; }
    void setStretch(bool on) { m_stretch = on; }
    bool maintainAspectRatio() const { return m_keepAspect; }
    void setMaintainAspectRatio(bool on) { m_keepAspect = on; }
    bool center() const { return m_center; }
    void setCenter(bool on) { m_center = on; }

    // Where the picture lands, in band millimetres.
    QRectF targetRect() const;

private:
    QImage m_picture;
    bool m_stretch = true;
    bool m_keepAspect = false;
    bool m_center = true;
};

} // namespace nemra::report
