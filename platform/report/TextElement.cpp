/*
 * Keeps the font, alignment and fallback height of elements that print text. Every font assignment
 * takes a new serial, even for an equal font, so data cached under an old serial is not reused.
 * The height comes from TextMetrics when none was set.
 */
#include "TextElement.h"

#include "TextMetrics.h"

namespace nemra::report {

namespace {
quint64 nextFontSerial()
{
    static quint64 serial = 0;
    return ++serial;
}
} // namespace

QFont arial(double pointSize, bool bold, bool italic)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

TextElement::TextElement(Band *band)
    : ReportElement(band)
    , m_font(arial(10))
    , m_fontSerial(nextFontSerial())
{
}

void TextElement::setFont(const QFont &font)
{
    m_font = font;
    m_fontSerial = nextFontSerial();
}

// Reduces the flags to one of three values: Qt::AlignCenter loses its vertical part and becomes
// AlignHCenter, while AlignJustify or no horizontal flag becomes AlignLeft.
void TextElement::setAlignment(Qt::Alignment a)
{
    m_alignment = a & Qt::AlignHorizontal_Mask;
    if (m_alignment == Qt::AlignCenter || m_alignment == Qt::AlignHCenter)
        m_alignment = Qt::AlignHCenter;
    else if (m_alignment & (Qt::AlignRight | Qt::AlignTrailing))
        m_alignment = Qt::AlignRight;
    else
        m_alignment = Qt::AlignLeft;
}

double TextElement::height() const
{
    const double h = ReportElement::height();
    return h > 0 ? h : TextMetrics(m_font).height();
}

} // namespace nemra::report
