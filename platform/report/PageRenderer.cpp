#include "PageRenderer.h"

#include <QPaintDevice>
#include <QPainter>

#include "Document.h"
#include "Units.h"

namespace nemra::report {

void PageRenderer::render(QPainter &painter, const Document &document, int pageIndex, double zoom)
{
    const QPaintDevice *device = painter.device();
    const double kx = device->logicalDpiX() / kMmPerInch;
    const double ky = device->logicalDpiY() / kMmPerInch;
    painter.save();
    painter.scale(zoom, zoom);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // A rule thinner than a device dot would vanish on the screen.
    const double minDot = 1.0 / zoom;

    int currentFont = -1;
    QRgb currentColor = 0;
    bool hasColor = false;
    for (const DisplayItem &item : document.page(pageIndex).items) {
        switch (item.kind) {
        case DisplayItem::Kind::Text:
            if (item.style != currentFont) {
                currentFont = item.style;
                painter.setFont(document.fonts()[item.style]);
            }
            if (!hasColor || item.color != currentColor) {
                currentColor = item.color;
                hasColor = true;
                painter.setPen(QColor::fromRgba(item.color));
            }
            painter.drawText(QPointF(item.x * kx, (item.y + document.fontAscent(item.style)) * ky), item.text);
            break;
        case DisplayItem::Kind::Rect: {
            const double w = std::max(double(item.w) * kx, minDot);
            const double h = std::max(double(item.h) * ky, minDot);
            painter.fillRect(QRectF(item.x * kx, item.y * ky, w, h), QColor::fromRgba(item.color));
            break;
        }
        case DisplayItem::Kind::Image:
            painter.drawImage(QRectF(item.x * kx, item.y * ky, item.w * kx, item.h * ky),
                              document.images()[item.style]);
            break;
        }
    }
    painter.restore();
}

} // namespace nemra::report
