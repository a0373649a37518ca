#pragma once
#include "ReportElement.h"

#include <QColor>
#include <QFont>

namespace nemra::report {

// Base of the elements that print one text: font, colour and horizontal alignment
// (Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter) inside their box. Text starts at the
// box's top. With word wrap the text breaks at word boundaries within the width and the
// element grows downwards, and its band with it.
class TextElement : public ReportElement
{
    Q_OBJECT
public:
    const QFont &font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }
    // Without a height of its own, a text element is one line of its font high.
    double height() const override;

    // Changes whenever the font does; lets a run cache what it derives from the font.
    quint64 fontSerial() const { return m_fontSerial; }

protected:
    explicit TextElement(Band *band);

private:
    QFont m_font;
    QColor m_color = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_wordWrap = false;
    quint64 m_fontSerial = 0;
};

// Default report font: Arial (drawn with Liberation Sans).
QFont arial(double pointSize, bool bold = false, bool italic = false);

} // namespace nemra::report
