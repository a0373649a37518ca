/*
 * Holds the process-wide service pointers and falls back to the Qt implementation wherever a slot
 * is empty. A getter fills an empty slot from one shared Defaults object; a setter swaps the slot
 * and returns the old pointer, so that the caller can put it back later.
 */
#include "ui/Services.h"

#include "ui/QtBeepService.h"
#include "ui/QtClipboardService.h"
#include "ui/QtCursorService.h"
#include "ui/QtMessageService.h"
#include "ui/QtPrintDialogService.h"

namespace nemra::ui {

// The first getter that finds its slot empty constructs all of these together.
struct Services::Defaults
{
    QtMessageService message;
    QtPrintDialogService printDialog;
    QtClipboardService clipboard;
    QtBeepService beep;
    QtCursorService cursor;
};

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// Defaults type to delete it.
Services::Services() = default;
Services::~Services() = default;

namespace {
// The result is null when the slot was never used. Handing that null back to the setter empties
// the slot again, and the next getter call picks the Qt default.
template <class T>
T *replace(T *&slot, T *service)
{
    T *previous = slot;
    slot = service;
    return previous;
}
} // namespace

// The Qt implementations hold no state; they are made on first use so that nothing
// Qt-related is constructed when the library loads.
#define NEMRA_SERVICE_GETTER(Type, name)                                                  \
    Type &Services::name()                                                                \
    {                                                                                     \
        if (!m_##name) {                                                                  \
            if (!m_defaults)                                                              \
                m_defaults = std::make_unique<Defaults>();                                \
            m_##name = &m_defaults->name;                                                 \
        }                                                                                 \
        return *m_##name;                                                                 \
    }
NEMRA_SERVICE_GETTER(MessageService, message)
NEMRA_SERVICE_GETTER(PrintDialogService, printDialog)
NEMRA_SERVICE_GETTER(ClipboardService, clipboard)
NEMRA_SERVICE_GETTER(BeepService, beep)
NEMRA_SERVICE_GETTER(CursorService, cursor)
#undef NEMRA_SERVICE_GETTER

MessageService *Services::setMessage(MessageService *service)
{
    return replace(m_message, service);
}

PrintDialogService *Services::setPrintDialog(PrintDialogService *service)
{
    return replace(m_printDialog, service);
}

ClipboardService *Services::setClipboard(ClipboardService *service)
{
    return replace(m_clipboard, service);
}

BeepService *Services::setBeep(BeepService *service)
{
    return replace(m_beep, service);
}

CursorService *Services::setCursor(CursorService *service)
{
    return replace(m_cursor, service);
}

Services &services()
{
    // Constructed on the first call, exactly once even if several threads arrive together.
    static Services instance;
    return instance;
}

} // namespace nemra::ui
