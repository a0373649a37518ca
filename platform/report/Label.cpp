/*
 * Keeps a label's caption and auto size switch; the setters only store, without measuring or
 * signalling.
 */
#include "Label.h"

#include "TextMetrics.h"

namespace nemra::report {

Label::Label(Band *band, const QString &caption)
    : TextElement(band)
    , m_caption(caption)
{
}

void Label::setCaption(const QString &caption)
{
    m_caption = caption;
}

void Label::setAutoSize(bool on)
{
    m_autoSize = on;
}

} // namespace nemra::report
