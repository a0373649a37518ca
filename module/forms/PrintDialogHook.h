#pragma once
// The report engine's print dialog, answered through the ui print-dialog service, so that
// every print dialog of the module goes through one place (and tests answer it with the
// service's double).
#include "report/PrinterDevice.h"

class QWidget;

namespace forms {

// A print-dialog hook for a report: offers the page range and, when the report allows it,
// printing into a file; reads the user's choice back from the printer. `parent` is the
// window the dialog belongs to; the hook outlives it safely.
nemra::report::PrintDialogHook uiPrintDialogHook(QWidget *parent);

} // namespace forms
