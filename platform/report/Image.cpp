/*
 * Works out where a picture lands in its box, in millimetres, from the stretch, aspect ratio and
 * centring switches.
 */
#include "Image.h"

#include "Units.h"

namespace nemra::report {

Image::Image(Band *band)
    : ReportElement(band)
{
}

QRectF Image::targetRect() const
{
    const QRectF box = rect();
    if (m_picture.isNull())
        return box;
    QSizeF size;
    if (m_stretch && !m_keepAspect) {
        return box;
    } else if (m_stretch) {
        size = QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    } else {
        // A picture that carries no resolution counts as 96 dots per inch, so 192 pixels become
        // 50.8 mm.
        const double dpmX = m_picture.dotsPerMeterX() > 0 ? m_picture.dotsPerMeterX() : 96 / 0.0254;
        const double dpmY = m_picture.dotsPerMeterY() > 0 ? m_picture.dotsPerMeterY() : 96 / 0.0254;
        size = QSizeF(m_picture.width() * 1000.0 / dpmX, m_picture.height() * 1000.0 / dpmY);
    }
    QRectF r(box.topLeft(), size);
    if (m_center)
        r.moveCenter(box.center());
    return r;
}

} // namespace nemra::report
