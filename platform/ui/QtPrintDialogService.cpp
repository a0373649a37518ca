#include "ui/QtPrintDialogService.h"

#include <QPrintDialog>
#include <QPrinter>

namespace nemra::ui {

bool QtPrintDialogService::execute(QPrinter &printer, const PrintDialogOptions &options,
                                   QWidget *parent)
{
    // The dialog's file field shows the printer's output file name. Setting one also makes
    // the printer write PDF, which would have the dialog offer the file first: the printer's
    // own format is set back, and keeps the name for the field. Accepted, the dialog leaves
    // the name only if the user chose the file; rejected, the printer is left as it came.
    const bool propose =
        options.printToFileEnabled && !options.fileName.isEmpty() && printer.outputFileName().isEmpty();
    const QPrinter::OutputFormat format = printer.outputFormat();
    if (propose) {
        printer.setOutputFileName(options.fileName);
        printer.setOutputFormat(format);
    }
    QPrintDialog dialog(&printer, parent);
    if (options.minPage > 0 || options.maxPage > 0) {
        const int min = qMax(1, options.minPage);
        dialog.setMinMax(min, qMax(min, options.maxPage));
    }
    // After setMinMax(), which switches the page range on by itself.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, options.pageRangeEnabled);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, options.printToFileEnabled);
    if (dialog.exec() == QDialog::Accepted)
        return true;
    if (propose) {
        printer.setOutputFileName(QString());
        printer.setOutputFormat(format);
    }
    return false;
}

} // namespace nemra::ui
