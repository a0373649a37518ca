#include "ui/QtPrintDialogService.h"

#include <QPrintDialog>
#include <QPrinter>

namespace nemra::ui {

bool QtPrintDialogService::execute(QPrinter &printer, const PrintDialogOptions &options,
                                   QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    if (options.minPage > 0 || options.maxPage > 0) {
        const int min = qMax(1, options.minPage);
        dialog.setMinMax(min, qMax(min, options.maxPage));
    }
    // After setMinMax(), which switches the page range on by itself.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, options.pageRangeEnabled);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, options.printToFileEnabled);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace nemra::ui
