/*
 * Declares the message box service; show() blocks until the box is answered and returns the
 * result.
 */
#pragma once
#include "ui/MessageService.h"

namespace nemra::ui {

// MessageService over QMessageBox.
class QtMessageService : public MessageService
{
public:
    ModalResult show(const QString &text, const QString &caption, MessageIcon icon,
                     MessageButtons buttons, QWidget *parent = nullptr) override;
};

} // namespace nemra::ui
