/*
 * Maps buttons to results case by case, because the two enums number their members differently:
 * Yes is bit 0x004 but result 6.
 */
#include "ui/MessageService.h"

namespace nemra::ui {

ModalResult resultOf(MessageButton button)
{
    switch (button) {
    case MessageButton::Ok: return ModalResult::Ok;
    case MessageButton::Cancel: return ModalResult::Cancel;
    case MessageButton::Yes: return ModalResult::Yes;
    case MessageButton::No: return ModalResult::No;
    case MessageButton::Abort: return ModalResult::Abort;
    case MessageButton::Retry: return ModalResult::Retry;
    case MessageButton::Ignore: return ModalResult::Ignore;
    case MessageButton::All: return ModalResult::All;
    case MessageButton::NoToAll: return ModalResult::NoToAll;
    case MessageButton::YesToAll: return ModalResult::YesToAll;
    case MessageButton::Close: return ModalResult::Close;
    }
    // Reached by a value that is no single button, such as Ok and Cancel combined (0x003).
    return ModalResult::None;
}

} // namespace nemra::ui
