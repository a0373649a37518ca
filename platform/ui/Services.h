#pragma once
#include <memory>

namespace nemra::ui {

class MessageService;
class PrintDialogService;
class ClipboardService;
class BeepService;
class CursorService;

// The process-wide services through which windows reach the desktop. Each starts as the
// real Qt implementation (created on first use); tests install doubles with the setters
// (or with ServiceDoubles, which installs them all and puts the previous ones back).
// The setters do not take ownership and return the service that was installed before.
class Services
{
public:
    MessageService &message();
    PrintDialogService &printDialog();
    ClipboardService &clipboard();
    BeepService &beep();
    CursorService &cursor();

    MessageService *setMessage(MessageService *service);
    PrintDialogService *setPrintDialog(PrintDialogService *service);
    ClipboardService *setClipboard(ClipboardService *service);
    BeepService *setBeep(BeepService *service);
    CursorService *setCursor(CursorService *service);

    Services();
    ~Services();
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

private:
    struct Defaults;
    std::unique_ptr<Defaults> m_defaults;
    MessageService *m_message = nullptr;
    PrintDialogService *m_printDialog = nullptr;
    ClipboardService *m_clipboard = nullptr;
    BeepService *m_beep = nullptr;
    CursorService *m_cursor = nullptr;
};

// The one Services object of the process.
Services &services();

} // namespace nemra::ui
