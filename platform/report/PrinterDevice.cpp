/*
 * Sends a range of pages to a QPrinter and, when that printer writes a PDF file, adds the
 * bookmarks afterwards. The default dialog works on the same printer and reports the choice back
 * through the options, whose page range has the form that print takes.
 */
#include "PrinterDevice.h"

#include "Document.h"
#include "PageRenderer.h"
#include "PdfOutline.h"
#include "ReportError.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace nemra::report {

void PrinterDevice::print(const Document &document, QPrinter &printer, int fromPage, int toPage)
{
    const int first = std::max(1, fromPage);
    const int last = toPage > 0 ? std::min(toPage, document.pageCount()) : document.pageCount();
    // Returns before the painter begins, so an empty range or document starts no print job.
    if (first > last)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("could not start printing on %1")
                              .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                      : printer.outputFileName()));
    PageRenderer renderer(painter, document);
    for (int page = first; page <= last; ++page) {
        if (page > first && !printer.newPage())
            throw ReportError(QStringLiteral("printing stopped at page %1").arg(page));
        renderer.render(page - 1);
    }
    // Ending the painter completes the output, which must happen before the bookmarks are appended
    // to the file.
    if (!painter.end())
        throw ReportError(QStringLiteral("printing did not finish"));
    // Printed to a PDF file: the bookmarks go in as well.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        if (!PdfOutline::append(printer.outputFileName(), document.outline(), document.pageSetup().pageHeight(),
                                first))
            qWarning("report: %s was written without bookmarks", qPrintable(printer.outputFileName()));
}

bool PrinterDevice::showDefaultDialog(QPrinter &printer, PrintDialogOptions &options)
{
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(options.jobName);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, options.allowPrintToFile);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(options.minPage, options.maxPage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Without a page range the options keep the caller's values; their default of 0 makes print
    // take all pages.
    if (printer.printRange() == QPrinter::PageRange) {
        options.fromPage = printer.fromPage();
        options.toPage = printer.toPage();
    }
    // An output file name on the printer is taken as the choice to print to a file.
    if (!printer.outputFileName().isEmpty()) {
        options.printToFile = true;
        options.fileName = printer.outputFileName();
    }
    return true;
}

} // namespace nemra::report
