/*
 * Swaps the doubles into the process-wide services on construction and restores the remembered
 * pointers on destruction. Nested instances must end in reverse order, or an outer double would be
 * put back.
 */
#include "ui/ServiceDoubles.h"

#include "ui/Services.h"

namespace nemra::ui {

ServiceDoubles::ServiceDoubles()
    : m_prevMessage(services().setMessage(&message))
    , m_prevPrintDialog(services().setPrintDialog(&printDialog))
    , m_prevClipboard(services().setClipboard(&clipboard))
    , m_prevBeep(services().setBeep(&beep))
    , m_prevCursor(services().setCursor(&cursor))
{
}

ServiceDoubles::~ServiceDoubles()
{
    services().setMessage(m_prevMessage);
    services().setPrintDialog(m_prevPrintDialog);
    services().setClipboard(m_prevClipboard);
    services().setBeep(m_prevBeep);
    services().setCursor(m_prevCursor);
}

} // namespace nemra::ui
