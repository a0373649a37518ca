#include "Document.h"

#include <algorithm>

namespace nemra::report {

Document::Document(const PageSetup &setup)
    : m_setup(setup)
{
}

Document::Page &Document::appendPage()
{
    m_pages.emplace_back();
    return m_pages.back();
}

int Document::addFont(const QFont &deviceFont, double ascentMm)
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == deviceFont)
            return int(i);
    m_fonts.push_back(deviceFont);
    m_ascents.push_back(ascentMm);
    return int(m_fonts.size() - 1);
}

int Document::addImage(const QImage &image)
{
    for (size_t i = 0; i < m_images.size(); ++i)
        if (m_images[i].cacheKey() == image.cacheKey())
            return int(i);
    m_images.push_back(image);
    return int(m_images.size() - 1);
}

QList<Document::PlacedText> Document::texts(int pageIndex) const
{
    QList<PlacedText> out;
    for (const DisplayItem &item : page(pageIndex).items)
        if (item.kind == DisplayItem::Kind::Text)
            out.append({item.text, QRectF(item.x, item.y, item.w, item.h), item.style});
    return out;
}

QStringList Document::textLines(int pageIndex) const
{
    QList<PlacedText> all = texts(pageIndex);
    std::stable_sort(all.begin(), all.end(), [](const PlacedText &a, const PlacedText &b) {
        return a.box.top() < b.box.top();
    });
    QStringList lines;
    for (qsizetype i = 0; i < all.size();) {
        qsizetype j = i;
        while (j < all.size() && all[j].box.top() - all[i].box.top() <= 0.5)
            ++j;
        QList<PlacedText> line = all.mid(i, j - i);
        std::stable_sort(line.begin(), line.end(), [](const PlacedText &a, const PlacedText &b) {
            return a.box.left() < b.box.left();
        });
        QStringList words;
        for (const PlacedText &t : line)
            words << t.text;
        lines << words.join(u' ');
        i = j;
    }
    return lines;
}

} // namespace nemra::report
