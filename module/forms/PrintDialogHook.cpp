/*
 * Carries a report's print options into the ui print dialog and reads the answer back from the
 * printer.
 */
#include "PrintDialogHook.h"

#include "ui/PrintDialogService.h"
#include "ui/Services.h"

#include <QPointer>
#include <QPrinter>
#include <QWidget>

namespace forms {

nemra::report::PrintDialogHook uiPrintDialogHook(QWidget *parent)
{
    // The hook may be called after the window is destroyed; the guarded pointer then yields null
    // instead of a dangling address.
    QPointer<QWidget> owner(parent);
    return [owner](QPrinter &printer, nemra::report::PrintDialogOptions &options) {
        nemra::ui::PrintDialogOptions asked;
        asked.pageRangeEnabled = true;
        asked.printToFileEnabled = options.allowPrintToFile;
        asked.minPage = options.minPage;
        asked.maxPage = options.maxPage;
        asked.fileName = options.fileName;
        // A declined dialog leaves the options as they were.
        if (!nemra::ui::services().printDialog().execute(printer, asked, owner.data()))
            return false;
        if (printer.printRange() == QPrinter::PageRange) {
            options.fromPage = printer.fromPage();
            options.toPage = printer.toPage();
        } else {
            // Zeros clear an earlier range when the choice was not a page range.
            options.fromPage = 0;
            options.toPage = 0;
        }
        options.printToFile = printer.outputFormat() == QPrinter::PdfFormat
            && !printer.outputFileName().isEmpty();
        if (options.printToFile)
            options.fileName = printer.outputFileName();
        return true;
    };
}

} // namespace forms
