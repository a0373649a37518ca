#pragma once
#include "ui/ModalResult.h"

#include <QFlags>
#include <QString>

class QWidget;

namespace nemra::ui {

enum class MessageIcon { None, Information, Warning, Error, Question };

enum class MessageButton : unsigned {
    Ok = 0x001,
    Cancel = 0x002,
    Yes = 0x004,
    No = 0x008,
    Abort = 0x010,
    Retry = 0x020,
    Ignore = 0x040,
    All = 0x080,
    NoToAll = 0x100,
    YesToAll = 0x200,
    Close = 0x400,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)

// The modal result a button answers with (Ok -> ModalResult::Ok, ...).
ModalResult resultOf(MessageButton button);

// Modal message boxes. The real implementation shows a QMessageBox; tests install
// MessageServiceDouble, which records the request and answers.
class MessageService
{
public:
    virtual ~MessageService() = default;

    // Shows `text` with `caption` as the window title and waits for the user. Answers with
    // the result of the button pressed. Closing the box without a button answers Cancel
    // (or the result of the only button when the box has one button). No buttons: Ok.
    virtual ModalResult show(const QString &text, const QString &caption, MessageIcon icon,
                             MessageButtons buttons, QWidget *parent = nullptr) = 0;
};

} // namespace nemra::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(nemra::ui::MessageButtons)
