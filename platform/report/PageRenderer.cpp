/*
 * Replays the display items of a laid-out page on a painter, turning millimetres into device units
 * with one factor per axis and leaving the zoom to the painter's own scale. Texts go out as glyph
 * runs placed by the cached advances, and as ordinary Qt text when the font lacks a character. The
 * font state of each style is made on first use and kept in the renderer for later items and
 * pages.
 */
#include "PageRenderer.h"

#include "Document.h"
#include "GlyphCache.h"
#include "Units.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace nemra::report {

PageRenderer::PageRenderer(QPainter &painter, const Document &document, double zoom)
    : m_painter(painter)
    , m_document(document)
    , m_zoom(zoom)
    , m_kx(painter.device()->logicalDpiX() / kMmPerInch)
    , m_ky(painter.device()->logicalDpiY() / kMmPerInch)
{
}

// Finds the glyph cache and the sized raw font of a style, filling them in at the first request.
// The reference holds only until a later call enlarges m_fonts.
PageRenderer::FontState &PageRenderer::fontState(int style)
{
    // A document still being laid out may have gained fonts since the last page.
    if (size_t(style) >= m_fonts.size())
        m_fonts.resize(m_document.fonts().size());
    FontState &fs = m_fonts[size_t(style)];
    if (!fs.glyphs) {
        fs.glyphs = &GlyphCache::forFont(m_document.fonts()[size_t(style)]);
        // Points become pixels at the device's resolution: 10 pt at 96 dpi is 13.33 pixels. The
        // zoom is left out because render() has already scaled the painter by it.
        fs.raw = fs.glyphs->rawFont(fs.glyphs->pointSize() * m_painter.device()->logicalDpiY() / kPointsPerInch);
    }
    return fs;
}

// Runs `draw` with the painter's origin at the start of a fitted figure's baseline, scaled
// down by `scale` (a figure is never enlarged; a text of no width is not drawn).
template <typename Draw>
void PageRenderer::drawFitted(double x, double baseline, double scale, Draw &&draw)
{
    // The callers divide the box width by the text width, so an empty text gives infinity or NaN
    // and ends here.
    if (!std::isfinite(scale) || scale <= 0)
        return;
    m_painter.save();
    m_painter.translate(x, baseline);
    if (scale < 1.0)
        m_painter.scale(scale, scale);
    draw();
    m_painter.restore();
}

void PageRenderer::render(int pageIndex)
{
    QPainter &painter = m_painter;
    // The scale, hints, pen and font set below are undone by the restore at the end, so the
    // caller's painter comes back as it was.
    painter.save();
    painter.scale(m_zoom, m_zoom);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // A rule thinner than a device dot would vanish on the screen.
    const double minDot = 1.0 / m_zoom;
    const double kx = m_kx, ky = m_ky;

    int currentFont = -1;
    QRgb currentColor = 0;
    // Needed because the starting colour 0 is also a value an item may have; the first text must
    // set the pen in any case.
    bool hasColor = false;
    GlyphCache::Glyphs glyphs;
    QList<quint32> indexes;
    QList<QPointF> positions;
    QGlyphRun run;
    const Document::Page page = m_document.page(pageIndex);
    for (const DisplayItem &item : page.items) {
        switch (item.kind) {
        case DisplayItem::Kind::Text: {
            if (!hasColor || item.color != currentColor) {
                currentColor = item.color;
                hasColor = true;
                painter.setPen(QColor::fromRgba(item.color));
            }
            FontState &fs = fontState(item.style);
            const double baseline = (item.y + m_document.fontAscent(item.style)) * ky;
            // A fitted figure is drawn from its box's left end and scaled down to the box.
            const bool fitted = item.flags & DisplayItem::kFitted;
            // For a fitted text, drawFitted() moves the origin to the baseline start, so its
            // positions are counted from zero.
            const double originX = fitted ? 0.0 : item.x * kx;
            const double originY = fitted ? 0.0 : baseline;
            if (fs.raw.isValid() && fs.glyphs->glyphs(item.text, glyphs)) {
                indexes.resize(glyphs.size());
                positions.resize(glyphs.size());
                double x = 0;
                for (qsizetype i = 0; i < glyphs.size(); ++i) {
                    indexes[i] = glyphs[i].index;
                    // x adds up advances in millimetres and is converted only here, so the line
                    // keeps the width measured during layout, with no rounding per glyph.
                    positions[i] = QPointF(originX + x * kx, originY);
                    x += glyphs[i].advanceMm;
                }
                run.setRawFont(fs.raw);
                run.setGlyphIndexes(indexes);
                run.setPositions(positions);
                // After the loop x is the natural width of the text: 25 mm in a 20 mm box gives a
                // scale of 0.8.
                if (fitted)
                    drawFitted(item.x * kx, baseline, item.w / x, [&] { painter.drawGlyphRun(QPointF(0, 0), run); });
                else
                    painter.drawGlyphRun(QPointF(0, 0), run);
            } else {
                // Characters the font lacks: let Qt find a font that has them.
                if (item.style != currentFont) {
                    // Only this path uses the painter's font, as glyph runs carry their own; it is
                    // therefore set here and only when the style changes.
                    currentFont = item.style;
                    painter.setFont(m_document.fonts()[item.style]);
                }
                if (fitted)
                    drawFitted(item.x * kx, baseline, item.w / m_document.textWidth(item.style, item.text),
                               [&] { painter.drawText(QPointF(0, 0), item.text); });
                else
                    painter.drawText(QPointF(originX, originY), item.text);
            }
            break;
        }
        case DisplayItem::Kind::Rect: {
            // In painter units one device dot is 1 / zoom: at zoom 0.5 a rule is at least 2 units
            // thick, which the scale turns back into 1 dot.
            const double w = std::max(double(item.w) * kx, minDot);
            const double h = std::max(double(item.h) * ky, minDot);
            painter.fillRect(QRectF(item.x * kx, item.y * ky, w, h), QColor::fromRgba(item.color));
            break;
        }
        case DisplayItem::Kind::Image:
            // For an image item, style is the index into the document's images, not a font.
            painter.drawImage(QRectF(item.x * kx, item.y * ky, item.w * kx, item.h * ky),
                              m_document.images()[item.style]);
            break;
        }
    }
    painter.restore();
}

// Builds a renderer for a single page, so its font states are lost afterwards; keep one
// PageRenderer to share them between pages.
void PageRenderer::render(QPainter &painter, const Document &document, int pageIndex, double zoom)
{
    PageRenderer(painter, document, zoom).render(pageIndex);
}

} // namespace nemra::report
