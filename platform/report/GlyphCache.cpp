/*
 * Measures text by adding up the advances of single glyphs, remembering each character's glyph
 * after the first request. Caches are shared per font key, and a text goes from width() through
 * glyphs() to lookup(). A character the font cannot map to exactly one glyph makes the whole text
 * fail, leaving it to the caller to measure it another way.
 */
#include "GlyphCache.h"

#include "Units.h"

#include <QCoreApplication>

#include <map>
#include <memory>

namespace nemra::report {

namespace {

// Slot states in place of a glyph index: kUnknown has not been asked for yet, kMissing was asked
// for and is absent.
constexpr quint32 kUnknown = 0xffffffffu;
constexpr quint32 kMissing = 0xfffffffeu;
// Characters below this sit in a flat table indexed by code; the rest go to m_other.
constexpr char32_t kLatinEnd = 0x250;
// Advances are read at a large size so that their rounding does not matter.
constexpr double kReferenceDpi = 7200.0;

std::map<QString, std::unique_ptr<GlyphCache>> &caches()
{
    static std::map<QString, std::unique_ptr<GlyphCache>> all;
    return all;
}

} // namespace

// The caches are held by pointer, so a returned reference stays valid while others are added,
// until the application ends.
GlyphCache &GlyphCache::forFont(const QFont &deviceFont)
{
    auto &all = caches();
    // The fonts' engines belong to the application: the caches go with it (and start
    // again, registered anew, under a later one).
    if (all.empty())
        qAddPostRoutine([] { caches().clear(); });
    const QString key = deviceFont.key();
    auto it = all.find(key);
    if (it == all.end())
        it = all.emplace(key, std::unique_ptr<GlyphCache>(new GlyphCache(deviceFont))).first;
    return *it->second;
}

// A font sized in pixels reports no positive point size and is converted at 96 dpi: 16 pixels
// become 12 points. At the reference size a 10 point font is 1000 pixels high.
GlyphCache::GlyphCache(const QFont &font)
    : m_raw(QRawFont::fromFont(font))
    , m_pointSize(font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * kPointsPerInch / 96.0)
    , m_latin(kLatinEnd, Glyph{kUnknown, 0})
{
    const double pixelSize = m_pointSize * kReferenceDpi / kPointsPerInch;
    m_raw.setPixelSize(pixelSize);
    m_mmPerPixel = kMmPerInch / kReferenceDpi;
}

bool GlyphCache::lookup(char32_t c, Glyph &g)
{
    Glyph *slot = nullptr;
    if (c < kLatinEnd) {
        slot = &m_latin[c];
    } else {
        auto it = m_other.find(c);
        if (it == m_other.end())
            it = m_other.insert(c, Glyph{kUnknown, 0});
        slot = &*it;
    }
    if (slot->index == kUnknown) {
        const char32_t ucs4[1] = {c};
        const QList<quint32> indexes = m_raw.isValid()
            ? m_raw.glyphIndexesForString(QString::fromUcs4(ucs4, 1))
            : QList<quint32>();
        // Index 0 is the font's "missing glyph". The failure is stored too, so the font is not
        // asked again.
        if (indexes.size() != 1 || indexes.first() == 0) {
            slot->index = kMissing;
        } else {
            const QList<QPointF> adv = m_raw.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
            slot->index = indexes.first();
            slot->advanceMm = float(adv.value(0).x() * m_mmPerPixel);
        }
    }
    if (slot->index == kMissing)
        return false;
    g = *slot;
    return true;
}

// Surrogate pairs are joined into one character first. On failure `out` holds just the glyphs
// before the one that failed.
bool GlyphCache::glyphs(QStringView text, Glyphs &out)
{
    out.clear();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        Glyph g;
        if (!lookup(c, g))
            return false;
        out.append(g);
    }
    return true;
}

bool GlyphCache::width(QStringView text, double &widthMm)
{
    Glyphs glyphs;
    widthMm = 0;
    // this-> is needed because the local variable hides the method. On failure the width stays 0.
    if (!this->glyphs(text, glyphs))
        return false;
    double w = 0;
    for (const Glyph &g : glyphs)
        w += g.advanceMm;
    widthMm = w;
    return true;
}

// Glyph indexes do not depend on size, so those from glyphs() fit this font. The size is set on a
// copy because m_raw must keep the reference size that m_mmPerPixel belongs to.
QRawFont GlyphCache::rawFont(double pixelSize) const
{
    QRawFont f = m_raw;
    f.setPixelSize(pixelSize);
    return f;
}

} // namespace nemra::report
