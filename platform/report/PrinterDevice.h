#pragma once
#include <QString>

#include <functional>

class QPrinter;

namespace nemra::report {

class Document;

// What the print dialog is asked and what it answers.
struct PrintDialogOptions
{
    int minPage = 1;
    int maxPage = 1;
    // Chosen range, 1-based; 0 means all pages.
    int fromPage = 0;
    int toPage = 0;
    bool allowPrintToFile = true;
    // Chosen: print to the file `fileName` instead of the printer.
    bool printToFile = false;
    QString fileName;
    QString jobName;
};

// The print dialog: shows the choice for a printer, returns false when the user cancels.
// The default one is QPrintDialog; the owner of the report may install its own (tests
// install one that answers without a window).
using PrintDialogHook = std::function<bool(QPrinter &, PrintDialogOptions &)>;

class PrinterDevice
{
public:
    // Prints pages from..to (1-based, 0 = from the first / to the last) on the printer.
    // Throws ReportError when the printer cannot be started.
    static void print(const Document &document, QPrinter &printer, int fromPage = 0, int toPage = 0);
    static bool showDefaultDialog(QPrinter &printer, PrintDialogOptions &options);
};

} // namespace nemra::report
