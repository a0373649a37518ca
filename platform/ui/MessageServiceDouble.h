#pragma once
#include "ui/MessageService.h"

#include <QList>

#include <deque>
#include <functional>

namespace nemra::ui {

// Test double of MessageService: records every box that was asked for and answers
// without showing anything.
class MessageServiceDouble : public MessageService
{
public:
    struct Call
    {
        QString text;
        QString caption;
        MessageIcon icon;
        MessageButtons buttons;
        QWidget *parent;
    };

    // Answer order: a responder if set; else the next queued answer; else the fixed
    // answer if set; else Ok when the box has an Ok button, otherwise its first button.
    void setAnswer(ModalResult answer) { m_answer = answer; }
    void queueAnswer(ModalResult answer) { m_queued.push_back(answer); }
    // Runs while the "box is shown" (e.g. to look at the windows behind it).
    void setResponder(std::function<ModalResult(const Call &)> responder)
    {
        m_responder = std::move(responder);
    }

    const QList<Call> &calls() const { return m_calls; }
    int count() const { return int(m_calls.size()); }
    const Call &last() const { return m_calls.back(); }
    void clear() { m_calls.clear(); }

    ModalResult show(const QString &text, const QString &caption, MessageIcon icon,
                     MessageButtons buttons, QWidget *parent = nullptr) override;

private:
    QList<Call> m_calls;
    std::deque<ModalResult> m_queued;
    ModalResult m_answer = ModalResult::None;
    std::function<ModalResult(const Call &)> m_responder;
};

} // namespace nemra::ui
