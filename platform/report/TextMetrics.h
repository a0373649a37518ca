#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

namespace nemra::report {

class GlyphCache;

// Text measured in millimetres, the same on every device: fonts are measured on a fixed
// 1200 dpi reference without hinting, so a layout paginates the same for the screen, the
// printer and PDF. Arial is drawn with Liberation Sans, which has the same metrics.
class TextMetrics
{
public:
    explicit TextMetrics(const QFont &designFont);

    // The font a device draws with for a layout font.
    static QFont deviceFont(const QFont &designFont);

    const QFont &font() const { return m_font; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    double height() const { return m_ascent + m_descent; }
    double lineSpacing() const { return m_lineSpacing; }
    double width(const QString &text) const;
    // Lines of `text` wrapped at word boundaries to `widthMm`; line breaks in the text are
    // kept, empty lines included; a word longer than the width is broken.
    QStringList wrap(const QString &text, double widthMm) const;
    // `text` cut to `widthMm` with an ellipsis at its end, or in full when it fits;
    // trailing blanks (fixed-width database columns) are dropped before it is measured.
    QString elided(const QString &text, double widthMm) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    GlyphCache *m_glyphs;
    double m_ascent = 0;
    double m_descent = 0;
    double m_lineSpacing = 0;
};

} // namespace nemra::report
