/*
 * Records each request, then, if set to accept, writes the preset range and destination into the
 * caller's printer; a refusal leaves it untouched.
 */
#include "ui/PrintDialogServiceDouble.h"

#include <QPrinter>

namespace nemra::ui {

bool PrintDialogServiceDouble::execute(QPrinter &printer, const PrintDialogOptions &options,
                                       QWidget *parent)
{
    m_calls.append(Call{options, &printer, parent});
    if (!m_accept)
        return false;
    if (m_from > 0 || m_to > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(m_from, m_to);
    } else {
        // Clears a range left in the printer by earlier use.
        printer.setPrintRange(QPrinter::AllPages);
        printer.setFromTo(0, 0);
    }
    if (!m_printerName.isEmpty()) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(m_printerName);
    }
    // Comes after the printer name so that the PDF format replaces the native one when both are
    // set.
    if (!m_outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_outputFile);
    }
    return true;
}

} // namespace nemra::ui
