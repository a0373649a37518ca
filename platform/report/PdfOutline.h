#pragma once
#include "Document.h"

#include <QList>
#include <QString>

namespace nemra::report {

// Adds a document's outline to a PDF file written by Qt, as bookmarks: QPdfWriter has no
// bookmarks of its own, so they are appended as an incremental update (new outline
// objects, the catalog again with /Outlines, a new cross-reference section); the pages
// written before are left as they are.
//
// Entries nest by level: each entry goes under the nearest entry before it with a smaller
// level (group breaks under the page they start on, an inner group under its outer one).
class PdfOutline
{
public:
    // `firstPage` is the document page that became the file's first page (page ranges);
    // entries of pages not in the file are left out. False when the file is not laid out as
    // expected or cannot be written; the file is then left as it was.
    static bool append(const QString &fileName, const QList<OutlineEntry> &entries, double pageHeightMm,
                       int firstPage = 1);
};

} // namespace nemra::report
