#pragma once
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QStringView>
#include <QVarLengthArray>

#include <vector>

namespace nemra::report {

// Glyphs and advances of one font, per character, looked up once: measuring and drawing
// report texts needs no text shaping, and the width measured while paginating is exactly
// the width drawn on every device (no kerning, design metrics). Characters the font has no
// glyph for make the lookup fail, and the caller falls back to Qt's text layout.
// One cache per font for the whole process; user-interface thread only.
class GlyphCache
{
public:
    static GlyphCache &forFont(const QFont &deviceFont);

    struct Glyph
    {
        quint32 index = 0;
        float advanceMm = 0;
    };
    using Glyphs = QVarLengthArray<Glyph, 64>;

    // False when a character has no glyph in the font.
    bool glyphs(QStringView text, Glyphs &out);
    // Width in millimetres; false (and 0) when a character has no glyph.
    bool width(QStringView text, double &widthMm);
    // The font at a device pixel size, for drawing glyph runs.
    QRawFont rawFont(double pixelSize) const;
    double pointSize() const { return m_pointSize; }

private:
    explicit GlyphCache(const QFont &font);
    bool lookup(char32_t c, Glyph &g);

    QRawFont m_raw;
    double m_pointSize;
    double m_mmPerPixel;
    std::vector<Glyph> m_latin; // U+0000..U+024F; index 0xffffffff = not looked up yet
    QHash<char32_t, Glyph> m_other;
};

} // namespace nemra::report
