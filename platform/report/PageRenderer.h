#pragma once
#include <QRawFont>

#include <vector>

class QPainter;

namespace nemra::report {

class Document;
class GlyphCache;

// Draws pages of a document on any painter: the sheet's top-left corner at the painter's
// origin, at the device's own resolution times `zoom` (1 = actual size). Texts are drawn as
// glyph runs from the fonts' glyph caches, so no text is laid out again.
class PageRenderer
{
public:
    PageRenderer(QPainter &painter, const Document &document, double zoom = 1.0);
    void render(int pageIndex);

    static void render(QPainter &painter, const Document &document, int pageIndex, double zoom = 1.0);

private:
    struct FontState
    {
        GlyphCache *glyphs = nullptr;
        QRawFont raw;
    };
    FontState &fontState(int style);
    template <typename Draw>
    void drawFitted(double x, double baseline, double scale, Draw &&draw);

    QPainter &m_painter;
    const Document &m_document;
    double m_zoom;
    double m_kx, m_ky;
    std::vector<FontState> m_fonts;
};

} // namespace nemra::report
