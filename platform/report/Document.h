#pragma once
#include "PageSetup.h"
#include "TextMetrics.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <vector>

namespace nemra::report {

// One drawing operation of a page, in millimetres from the sheet's top-left corner.
struct DisplayItem
{
    enum class Kind : quint8 { Text, Rect, Image };
    // A page number or page count: `x` and `w` hold the element's box, the variable and the
    // alignment sit in the flags, and the text is made when the page is read (Document::page),
    // from the page's number and the document's count as it stands then.
    static constexpr quint8 kPageText = 0x02;
    // A figure wider than its element (not a page text, whose flags hold more): `x` and `w`
    // hold the element's box, and the text is drawn scaled down on its baseline to fill it,
    // every digit kept, rather than over the column beside it.
    static constexpr quint8 kFitted = 0x04;

    Kind kind = Kind::Text;
    quint8 flags = 0;
    // Text: index of its font in Document::fonts(); Image: index in Document::images().
    quint16 style = 0;
    QRgb color = 0xff000000;
    // Text: left end and top of the line, its width and the font's line height.
    // Rect: the filled area. Image: the target box.
    float x = 0, y = 0, w = 0, h = 0;
    QString text;
};

// A point the reader can jump to: one per page and one per group break.
struct OutlineEntry
{
    QString title;
    int page = 0;     // 1-based
    double top = 0;   // millimetres from the top of the sheet
    int level = 0;    // 0 for pages, 1 + the group's level for group breaks
};

// The pages of one run of a report, ready to draw on any device (PageRenderer). Pages
// share fonts and images through the document's tables.
//
// A document grows while its report is laid out: pageCount() is the number of pages
// finished so far, and isComplete() says that the last one is among them. A finished page
// is kept packed (a few kilobytes compressed instead of an object per text) and unpacked
// each time it is read, so a long report stays small in memory. Page numbers and counts
// are written when a page is read: before the document is complete the count reads "?".
class Document
{
public:
    struct Page
    {
        std::vector<DisplayItem> items;
    };
    struct PlacedText
    {
        QString text;
        QRectF box; // millimetres on the sheet
        int font = 0;
    };

    explicit Document(const PageSetup &setup = {});

    const PageSetup &pageSetup() const { return m_setup; }
    QSizeF pageSizeMm() const { return {m_setup.pageWidth(), m_setup.pageHeight()}; }
    // Pages finished so far; all of them once the document is complete.
    int pageCount() const { return int(m_pages.size()); }
    bool isComplete() const { return m_complete; }
    // The page's drawing operations, unpacked, its page texts filled in.
    Page page(int index) const;
    // Bytes that the packed pages take.
    qint64 storedBytes() const { return m_storedBytes; }

    const std::vector<QFont> &fonts() const { return m_fonts; }
    double fontAscent(int font) const { return m_metrics.at(size_t(font)).ascent(); }
    double textWidth(int font, const QString &text) const { return m_metrics.at(size_t(font)).width(text); }
    const std::vector<QImage> &images() const { return m_images; }
    // Grows with the pages; complete with the document.
    const QList<OutlineEntry> &outline() const { return m_outline; }
    QDateTime printDateTime() const { return m_printDateTime; }

    // Texts of a page in drawing order, with their boxes.
    QList<PlacedText> texts(int pageIndex) const;
    // Texts of a page as lines: texts whose tops are within half a millimetre form one line,
    // read left to right and joined by a blank; lines top to bottom.
    QStringList textLines(int pageIndex) const;

    // Building (the paginator).
    void appendPage(const Page &page);
    void setComplete() { m_complete = true; }
    int addFont(const TextMetrics &metrics);
    int addImage(const QImage &image);
    void addOutlineEntry(const OutlineEntry &entry) { m_outline.append(entry); }
    void setPrintDateTime(const QDateTime &dt) { m_printDateTime = dt; }

    // Flags of a page text: its variable (SystemVariable::Variable) and alignment.
    static quint8 pageTextFlags(Qt::Alignment alignment, int variable);

private:
    void fillPageTexts(Page &page, int index) const;

    PageSetup m_setup;
    std::vector<QByteArray> m_pages; // packed
    qint64 m_storedBytes = 0;
    bool m_complete = false;
    std::vector<QFont> m_fonts;
    std::vector<TextMetrics> m_metrics;
    std::vector<QImage> m_images;
    QList<OutlineEntry> m_outline;
    QDateTime m_printDateTime;
};

} // namespace nemra::report
