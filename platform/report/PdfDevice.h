#pragma once
#include <QString>

namespace nemra::report {

class Document;

// Writes a document to a PDF file: the report's paper and orientation, fonts embedded as
// subsets (the text stays searchable and extractable), each image stored once, and the
// document's outline as bookmarks.
class PdfDevice
{
public:
    // Pages from..to, 1-based; 0 for either end means the first/last page.
    // Throws ReportError when the file cannot be written.
    static void write(const Document &document, const QString &fileName, int fromPage = 0, int toPage = 0);
};

} // namespace nemra::report
