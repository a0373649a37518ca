#pragma once
#include "ui/BeepServiceDouble.h"
#include "ui/ClipboardServiceDouble.h"
#include "ui/CursorServiceDouble.h"
#include "ui/MessageServiceDouble.h"
#include "ui/PrintDialogServiceDouble.h"

namespace nemra::ui {

class MessageService;
class PrintDialogService;
class ClipboardService;
class BeepService;
class CursorService;

// Installs a double of every service for its lifetime and puts the previous services
// back when destroyed. Typical use: one member of a test class.
class ServiceDoubles
{
public:
    ServiceDoubles();
    ~ServiceDoubles();
    ServiceDoubles(const ServiceDoubles &) = delete;
    ServiceDoubles &operator=(const ServiceDoubles &) = delete;

    MessageServiceDouble message;
    PrintDialogServiceDouble printDialog;
    ClipboardServiceDouble clipboard;
    BeepServiceDouble beep;
    CursorServiceDouble cursor;

private:
    MessageService *m_prevMessage;
    PrintDialogService *m_prevPrintDialog;
    ClipboardService *m_prevClipboard;
    BeepService *m_prevBeep;
    CursorService *m_prevCursor;
};

} // namespace nemra::ui
