#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace nemra::ui {

// What the print dialog offers. Page numbers start at 1; 0 means "not set".
struct PrintDialogOptions
{
    bool pageRangeEnabled = false;  // the user may choose "pages from ... to ..."
    bool printToFileEnabled = true; // the user may choose to print into a file
    int minPage = 0;                // the range the user may choose from
    int maxPage = 0;
    // The file proposed for printing into a file (the dialog's file field), when the user
    // chooses that; the printer stays the destination offered first.
    QString fileName;
};

// The printer-selection dialog. On acceptance the choice (printer, page range, output
// file) is left in `printer`: printRange(), fromPage(), toPage(), outputFileName().
class PrintDialogService
{
public:
    virtual ~PrintDialogService() = default;
    // true when the user accepted the dialog.
    virtual bool execute(QPrinter &printer, const PrintDialogOptions &options,
                         QWidget *parent = nullptr) = 0;
};

} // namespace nemra::ui
