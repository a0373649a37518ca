/*
 * Paints the chosen pages one after another onto a PDF writer through the page renderer, then
 * reopens the finished file by name to append the bookmarks. The painter has to be ended before
 * that second step, because ending it completes the file on disk.
 */
#include "PdfDevice.h"

#include "Document.h"
#include "PageRenderer.h"
#include "PdfOutline.h"
#include "ReportError.h"

#include <QPainter>
#include <QPdfWriter>

namespace nemra::report {

void PdfDevice::write(const Document &document, const QString &fileName, int fromPage, int toPage)
{
    const int first = fromPage > 0 ? fromPage : 1;
    const int last = toPage > 0 ? std::min(toPage, document.pageCount()) : document.pageCount();
    QPdfWriter writer(fileName);
    writer.setResolution(1200);
    writer.setPageLayout(document.pageSetup().pageLayout());
    writer.setTitle(document.pageSetup().documentName());
    writer.setCreator(QStringLiteral("Nemra"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("could not write the file %1").arg(fileName));
    PageRenderer renderer(painter, document);
    for (int page = first; page <= last; ++page) {
        // The writer opens with a page ready, so a new page is needed only from the second one on.
        if (page > first)
            writer.newPage();
        renderer.render(page - 1);
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("could not write the file %1").arg(fileName));
    if (!PdfOutline::append(fileName, document.outline(), document.pageSetup().pageHeight(), first))
        qWarning("report: %s was written without bookmarks", qPrintable(fileName));
}

} // namespace nemra::report
