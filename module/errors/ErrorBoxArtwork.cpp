/*
 * Paints the two pictures with QPainter, from gradients, paths and text instead of image files.
 * The backdrop takes its positions from the box size and the BoxLayout rectangles, so it lines up
 * with controls placed on those same rectangles; the symbol scales with the size it is given.
 * Later strokes cover earlier ones, so the drawing order counts. QPixmap needs a running
 * QGuiApplication.
 */
#include "ErrorBoxArtwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace errors {

namespace {

const QColor kNavy(0x1c, 0x33, 0x66);
const QColor kBandTop(0x24, 0x46, 0x86);
const QColor kBandBottom(0x4a, 0x78, 0xb8);
const QColor kRule(0xc9, 0xd3, 0xe3);

// The band's decoration: a few large, faint rings and a diagonal sheen, so the band reads
// as a surface rather than a flat block of colour.
void drawBand(QPainter &p, const QRect &band)
{
    QLinearGradient fill(band.topLeft(), band.bottomRight());
    fill.setColorAt(0, kBandTop);
    fill.setColorAt(1, kBandBottom);
    p.fillRect(band, fill);

    // The clip holds the rings inside the band. It has to be undone by restore() before the light
    // edge is drawn, because that line lies one pixel outside the band and would be cut away.
    p.save();
    p.setClipRect(band);
    p.setBrush(Qt::NoBrush);
    const QPointF centre(band.left() + band.width() * 0.35, band.bottom() - band.height() * 0.18);
    // Each ring is larger, thinner and fainter than the one before: radii 46, 76, 106, 136, pen
    // widths 10 to 4, alpha 34 to 16.
    for (int i = 0; i < 4; ++i) {
        QPen pen(QColor(255, 255, 255, 34 - i * 6));
        pen.setWidthF(10.0 - i * 2);
        p.setPen(pen);
        const double r = 46 + i * 30;
        p.drawEllipse(centre, r, r);
    }
    QLinearGradient sheen(QPointF(band.left(), band.top()), QPointF(band.right(), band.top() + band.width()));
    sheen.setColorAt(0, QColor(255, 255, 255, 46));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    QPainterPath stripe;
    stripe.moveTo(band.left(), band.top());
    stripe.lineTo(band.left() + band.width() * 0.75, band.top());
    stripe.lineTo(band.left(), band.top() + band.height() * 0.55);
    stripe.closeSubpath();
    p.fillPath(stripe, sheen);
    p.restore();

    // A light edge where the band meets the face.
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawLine(band.topRight() + QPoint(1, 0), band.bottomRight() + QPoint(1, 0));
}

void drawButtonPlate(QPainter &p, const QRect &button)
{
    // Half a pixel inward puts the one-pixel outline on whole pixels under antialiasing and keeps
    // it inside the button's rectangle.
    const QRectF plate = QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    fill.setColorAt(0, QColor(0xfb, 0xfc, 0xfe));
    fill.setColorAt(1, QColor(0xdc, 0xe4, 0xf1));
    QPainterPath path;
    path.addRoundedRect(plate, 4, 4);
    p.fillPath(path, fill);
    p.setPen(QPen(QColor(0x7d, 0x93, 0xba), 1));
    p.drawPath(path);
}

} // namespace

QPixmap boxBackdrop(const QSize &size, const BoxLayout &layout)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);

    const QRect face(QPoint(0, 0), size);
    // The band ends a little before the text column.
    const int bandRight = layout.text.left() - 14;
    drawBand(p, QRect(face.left(), face.top(), bandRight, face.height()));

    // The title beside the symbol.
    QFont title;
    title.setStyleHint(QFont::SansSerif);
    title.setPixelSize(17);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kNavy);
    // The height is eight less than the symbol's box: a 57-pixel box gives 49, so the title
    // centres on the 49-pixel picture at its top.
    const QRect titleBox(layout.symbol.right() + 10, layout.symbol.top(), layout.text.right() - layout.symbol.right() - 10,
                         layout.symbol.height() - 8);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mensagem"));

    // Rules above and below the text.
    p.setPen(QPen(kRule, 1));
    const int above = layout.text.top() - 4;
    const int below = layout.button.top() - 5;
    p.drawLine(layout.text.left(), above, layout.text.right(), above);
    p.drawLine(layout.text.left(), below, layout.text.right(), below);

    drawButtonPlate(p, layout.button);

    // The frame: a dark outer line and a light inner one.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kNavy, 1));
    // drawRect with a one-pixel pen paints one pixel beyond the rectangle's width and height,
    // hence the -1: a 479-pixel box gets its right edge at x = 478, the last column.
    p.drawRect(face.adjusted(0, 0, -1, -1));
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.drawRect(face.adjusted(1, 1, -2, -2));
    p.end();
    return picture;
}

QPixmap boxSymbol(const QSize &size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);

    const double d = qMin(size.width(), size.height()) - 4.0;
    // A 48 x 49 picture gives d = 44 and a disc from 1 to 45; the farthest shadow, moved by 2.1
    // and 2.7, still ends inside at 47.1 and 47.7.
    const QRectF disc(1.0, 1.0, d, d);

    // Soft shadow below and to the right.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 18));
        p.drawEllipse(disc.translated(i * 0.7, i * 0.9));
    }

    QRadialGradient fill(disc.center() - QPointF(d * 0.18, d * 0.22), d * 0.75);
    fill.setColorAt(0, QColor(0xf2, 0x6b, 0x5b));
    fill.setColorAt(0.7, QColor(0xc8, 0x2a, 0x1e));
    fill.setColorAt(1, QColor(0x9a, 0x1a, 0x12));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x7e, 0x14, 0x0e), 1.2));
    p.drawEllipse(disc);

    // Gloss on the upper half.
    QLinearGradient gloss(disc.topLeft(), QPointF(disc.left(), disc.center().y()));
    // The gloss fades out at the disc's centre line, about where its ellipse ends, so no lower
    // edge shows.
    gloss.setColorAt(0, QColor(255, 255, 255, 120));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawEllipse(QRectF(disc.left() + d * 0.16, disc.top() + d * 0.05, d * 0.68, d * 0.46));

    // The exclamation mark.
    p.setBrush(Qt::white);
    const double cx = disc.center().x();
    const double w = d * 0.15;
    QPainterPath bar;
    bar.moveTo(cx - w * 0.62, disc.top() + d * 0.2);
    bar.lineTo(cx + w * 0.62, disc.top() + d * 0.2);
    bar.lineTo(cx + w * 0.38, disc.top() + d * 0.62);
    bar.lineTo(cx - w * 0.38, disc.top() + d * 0.62);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawRoundedRect(QRectF(cx - w * 0.62, disc.top() + d * 0.2, w * 1.24, w * 0.8), w * 0.3, w * 0.3);
    // For d = 44 the bar ends at y 28.3 and the dot starts near 30.8, which leaves the gap between
    // them.
    p.drawEllipse(QPointF(cx, disc.top() + d * 0.76), w * 0.55, w * 0.55);
    p.end();
    return picture;
}

} // namespace errors
