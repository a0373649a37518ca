/*
 * Measures, shortens and wraps text against a one-pixel image that stands in for a 1200 dpi
 * device. The constructor first turns the layout font into the device font, and everything after
 * it is measured with that one. Widths come from the glyph cache when it can answer, otherwise
 * from QFontMetricsF; both leave here in millimetres.
 */
#include "TextMetrics.h"

#include "GlyphCache.h"
#include "Units.h"

#include <QFontDatabase>
#include <QImage>
#include <QTextLayout>

namespace nemra::report {

namespace {

constexpr double kReferenceDpi = 1200.0;

const QImage &referenceDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_Mono);
        // QImage stores dots per metre: 1200 / 0.0254 rounds to 47244, which reads back as 1200
        // dpi, so 1200 px is 25.4 mm.
        const int dpm = qRound(kReferenceDpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return device;
}

bool hasLiberationSans()
{
    // Looked up once per process; a font registered after the first call goes unnoticed.
    static const bool has = QFontDatabase::families().contains(QStringLiteral("Liberation Sans"));
    return has;
}

double pxToMm(double px)
{
    return dotsToMm(px, referenceDevice().logicalDpiY());
}

} // namespace

QFont TextMetrics::deviceFont(const QFont &designFont)
{
    QFont f = designFont;
    if (f.family().compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0 && hasLiberationSans())
        f.setFamily(QStringLiteral("Liberation Sans"));
    f.setHintingPreference(QFont::PreferNoHinting);
    // Widths are sums of glyph advances, the same when measured and when drawn.
    f.setKerning(false);
    return f;
}

// m_metrics and m_glyphs are built from m_font, so m_font must stay declared before them.
TextMetrics::TextMetrics(const QFont &designFont)
    : m_font(deviceFont(designFont))
    , m_metrics(m_font, &referenceDevice())
    , m_glyphs(&GlyphCache::forFont(m_font))
{
    m_ascent = pxToMm(m_metrics.ascent());
    m_descent = pxToMm(m_metrics.descent());
    m_lineSpacing = pxToMm(m_metrics.lineSpacing());
}

double TextMetrics::width(const QString &text) const
{
    double w = 0;
    if (m_glyphs->width(text, w))
        return w;
    return pxToMm(m_metrics.horizontalAdvance(text));
}

QString TextMetrics::elided(const QString &text, double widthMm) const
{
    QString trimmed = text;
    while (!trimmed.isEmpty() && trimmed.back().isSpace())
        trimmed.chop(1);
    // The 1e-9 mm slack keeps rounding from cutting a text exactly as wide as its box. Trailing
    // blanks survive only when they fit as well.
    if (width(trimmed) <= widthMm + 1e-9)
        return width(text) <= widthMm + 1e-9 ? text : trimmed;
    const QString ellipsis(QChar(0x2026));
    // The longest start of the text that fits with the ellipsis after it.
    qsizetype lo = 0, hi = trimmed.size();
    // Binary search: a start of lo characters is known to fit (or lo is 0), and nothing above hi
    // does. mid rounds up so that lo = 3, hi = 4 tries 4; rounding down would try 3 forever. When
    // nothing fits, lo stays 0 and the ellipsis is returned alone.
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (width(trimmed.left(mid).trimmed() + ellipsis) <= widthMm + 1e-9)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && trimmed.at(lo - 1).isHighSurrogate()) // never split a character
        --lo;
    return trimmed.left(lo).trimmed() + ellipsis;
}

QStringList TextMetrics::wrap(const QString &text, double widthMm) const
{
    QStringList lines;
    const double widthPx = mmToDots(widthMm, referenceDevice().logicalDpiX());
    QString normalized = text;
    // CRLF goes first, otherwise it would count as two breaks. "a\r\n\r\nb" gives "a", an empty
    // line and "b"; an empty text gives one empty line.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList paragraphs = normalized.split(u'\n');
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, m_font, &referenceDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Setting the width is what breaks the line, so it must come before textLength() is
            // read and the next line is created.
            line.setLineWidth(widthPx);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            while (piece.endsWith(u' '))
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace nemra::report
