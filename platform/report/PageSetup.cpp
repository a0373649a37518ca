/*
 * Holds the sheet of a report and hands it to Qt as a page size and layout. The paper measures are
 * stored in portrait and swapped only when the page width or height is asked for. A small table
 * maps paper codes to names, Qt sizes and millimetres; a code outside the table marks a custom
 * size.
 */
#include "PageSetup.h"

#include "ReportError.h"

#include <QSizeF>

namespace nemra::report {

namespace {

struct Paper
{
    int code;
    const char *name;
    QPageSize::PageSizeId id;
    double width, height;
};

// Measures are portrait millimetres, width first.
constexpr Paper kPapers[] = {
    {1, "Carta", QPageSize::Letter, 215.9, 279.4},
    {5, "Ofício", QPageSize::Legal, 215.9, 355.6},
    {8, "A3", QPageSize::A3, 297, 420},
    {9, "A4", QPageSize::A4, 210, 297},
    {11, "A5", QPageSize::A5, 148, 210},
};

const Paper *paperByCode(int code)
{
    for (const Paper &p : kPapers)
        if (p.code == code)
            return &p;
    return nullptr;
}

} // namespace

PageSetup::PageSetup()
{
    setPaperSizeCode(9);
}

void PageSetup::setPaperSizeCode(int code)
{
    const Paper *p = paperByCode(code);
    // Checked before anything is stored, so a bad code leaves the current paper as it was.
    if (!p)
        throw ReportError(QStringLiteral("unknown paper size code %1").arg(code));
    m_paperCode = code;
    m_paperName = QString::fromUtf8(p->name);
    m_paperWidth = p->width;
    m_paperHeight = p->height;
}

void PageSetup::setCustomPaperSize(double widthMm, double heightMm)
{
    if (widthMm <= 0 || heightMm <= 0)
        throw ReportError(QStringLiteral("invalid paper size %1 x %2").arg(widthMm).arg(heightMm));
    // This code must stay out of kPapers: pageSize() takes the custom path only when the lookup
    // fails.
    m_paperCode = 256;
    m_paperName = QStringLiteral("Custom");
    m_paperWidth = widthMm;
    m_paperHeight = heightMm;
}

double PageSetup::pageWidth() const
{
    // A4 in landscape is 297 wide and 210 high, while paperWidth() still gives 210.
    return m_orientation == Orientation::Portrait ? m_paperWidth : m_paperHeight;
}

double PageSetup::pageHeight() const
{
    return m_orientation == Orientation::Portrait ? m_paperHeight : m_paperWidth;
}

void PageSetup::setMargins(double left, double right, double top, double bottom)
{
    m_left = left;
    m_right = right;
    m_top = top;
    m_bottom = bottom;
}

QPageSize PageSetup::pageSize() const
{
    // A table paper goes by its Qt identifier, so a name given with setPaperName() reaches Qt only
    // for a custom size.
    if (const Paper *p = paperByCode(m_paperCode))
        return QPageSize(p->id);
    return QPageSize(QSizeF(m_paperWidth, m_paperHeight), QPageSize::Millimeter, m_paperName);
}

QPageLayout PageSetup::pageLayout() const
{
    // QPageLayout turns the sheet itself, so it gets the portrait size and the orientation; a size
    // already swapped would be turned twice.
    return QPageLayout(pageSize(),
                       m_orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace nemra::report
