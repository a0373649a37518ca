/*
 * Shows a modal message box and turns the button the user pressed into a ModalResult. One table
 * pairs the service's buttons with Qt's; show() walks it once to add the requested buttons and
 * again to translate the answer.
 */
#include "ui/QtMessageService.h"

#include <QMessageBox>

namespace nemra::ui {

namespace {
struct ButtonPair
{
    MessageButton ours;
    QMessageBox::StandardButton qt;
};
// A button without an entry here would be neither shown nor mapped back.
constexpr ButtonPair kButtons[] = {
    {MessageButton::Ok, QMessageBox::Ok},
    {MessageButton::Cancel, QMessageBox::Cancel},
    {MessageButton::Yes, QMessageBox::Yes},
    {MessageButton::No, QMessageBox::No},
    {MessageButton::Abort, QMessageBox::Abort},
    {MessageButton::Retry, QMessageBox::Retry},
    {MessageButton::Ignore, QMessageBox::Ignore},
    {MessageButton::All, QMessageBox::YesAll}, // Qt has no plain "All"
    {MessageButton::NoToAll, QMessageBox::NoToAll},
    {MessageButton::YesToAll, QMessageBox::YesToAll},
    {MessageButton::Close, QMessageBox::Close},
};

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

ModalResult QtMessageService::show(const QString &text, const QString &caption,
                                   MessageIcon icon, MessageButtons buttons, QWidget *parent)
{
    // With an empty set Qt would add its own OK button, whose answer fails the flag test below and
    // would come back as Cancel.
    if (!buttons)
        buttons = MessageButton::Ok;
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    for (const ButtonPair &pair : kButtons) {
        if (buttons.testFlag(pair.ours))
            box.addButton(pair.qt);
    }
    const auto answered = QMessageBox::StandardButton(box.exec());
    for (const ButtonPair &pair : kButtons) {
        // All and YesToAll share one Qt value, so the flag test is what passes over the All entry
        // when only YesToAll was requested.
        if (pair.qt == answered && buttons.testFlag(pair.ours))
            return resultOf(pair.ours);
    }
    // Closed without a button (Esc or the title bar) - QMessageBox answers its escape
    // button then, which the loop above already mapped; anything else counts as Cancel.
    return ModalResult::Cancel;
}

} // namespace nemra::ui
