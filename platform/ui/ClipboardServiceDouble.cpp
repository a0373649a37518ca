/*
 * Each set replaces the current text and extends the history, repeats included.
 */
#include "ui/ClipboardServiceDouble.h"

namespace nemra::ui {

void ClipboardServiceDouble::setText(const QString &text)
{
    m_text = text;
    m_history.append(text);
}

} // namespace nemra::ui
