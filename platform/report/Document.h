#pragma once
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <vector>

#include "PageSetup.h"

namespace nemra::report {

// One drawing operation of a page, in millimetres from the sheet's top-left corner.
struct DisplayItem
{
    enum class Kind : quint8 { Text, Rect, Image };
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
    int pageCount() const { return int(m_pages.size()); }
    const Page &page(int index) const { return m_pages.at(size_t(index)); }

    const std::vector<QFont> &fonts() const { return m_fonts; }
    double fontAscent(int font) const { return m_ascents.at(size_t(font)); }
    const std::vector<QImage> &images() const { return m_images; }
    const QList<OutlineEntry> &outline() const { return m_outline; }
    QDateTime printDateTime() const { return m_printDateTime; }

    // Texts of a page in drawing order, with their boxes.
    QList<PlacedText> texts(int pageIndex) const;
    // Texts of a page as lines: texts whose tops are within half a millimetre form one line,
    // read left to right and joined by a blank; lines top to bottom.
    QStringList textLines(int pageIndex) const;

    // Building (the paginator).
    Page &appendPage();
    Page &lastPage() { return m_pages.back(); }
    std::vector<Page> &pages() { return m_pages; }
    int addFont(const QFont &deviceFont, double ascentMm);
    int addImage(const QImage &image);
    void addOutlineEntry(const OutlineEntry &entry) { m_outline.append(entry); }
    void setPrintDateTime(const QDateTime &dt) { m_printDateTime = dt; }

private:
    PageSetup m_setup;
    std::vector<Page> m_pages;
    std::vector<QFont> m_fonts;
    std::vector<double> m_ascents;
    std::vector<QImage> m_images;
    QList<OutlineEntry> m_outline;
    QDateTime m_printDateTime;
};

} // namespace nemra::report
