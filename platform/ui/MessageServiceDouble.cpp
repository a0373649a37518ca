/*
 * Logs each request, then takes the answer from the first source that has one, falling back to the
 * buttons themselves.
 */
#include "ui/MessageServiceDouble.h"

namespace nemra::ui {

namespace {
ModalResult firstButtonResult(MessageButtons buttons)
{
    if (buttons.testFlag(MessageButton::Ok) || !buttons)
        return ModalResult::Ok;
    // Goes from the lowest bit up, so Yes with No (0x00C) skips 1 and 2 and answers Yes at 4.
    for (unsigned bit = 1; bit <= unsigned(MessageButton::Close); bit <<= 1) {
        if (buttons.testFlag(MessageButton(bit)))
            return resultOf(MessageButton(bit));
    }
    return ModalResult::Ok;
}
} // namespace

ModalResult MessageServiceDouble::show(const QString &text, const QString &caption,
                                       MessageIcon icon, MessageButtons buttons, QWidget *parent)
{
    // Recorded before answering, so a responder already finds this call in calls().
    m_calls.append(Call{text, caption, icon, buttons, parent});
    if (m_responder)
        return m_responder(m_calls.back());
    if (!m_queued.empty()) {
        ModalResult answer = m_queued.front();
        m_queued.pop_front();
        return answer;
    }
    if (m_answer != ModalResult::None)
        return m_answer;
    return firstButtonResult(buttons);
}

} // namespace nemra::ui
