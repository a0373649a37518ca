/*
 * Declares the print dialog service; execute() works on the caller's printer and returns true when
 * accepted.
 */
#pragma once
#include "ui/PrintDialogService.h"

namespace nemra::ui {

// PrintDialogService over QPrintDialog.
class QtPrintDialogService : public PrintDialogService
{
public:
    bool execute(QPrinter &printer, const PrintDialogOptions &options,
                 QWidget *parent = nullptr) override;
};

} // namespace nemra::ui
