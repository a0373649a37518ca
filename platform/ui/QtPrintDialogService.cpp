#include "ui/QtPrintDialogService.h"

#include <QPrintDialog>
#include <QPrinter>

namespace nemra::ui {

bool QtPrintDialogService::execute(QPrinter &printer, const PrintDialogOptions &options,
                                   QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, options.pageRangeEnabled);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, options.printToFileEnabled);
    if (options.minPage > 0 || options.maxPage > 0)
        dialog.setMinMax(qMax(1, options.minPage), qMax(qMax(1, options.minPage), options.maxPage));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace nemra::ui
