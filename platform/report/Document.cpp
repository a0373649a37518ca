/*
 * Keeps the pages of a report as compressed byte strings and rebuilds one when it is read. Items
 * refer to fonts and images by index into shared tables, which therefore grow but are not
 * reordered. Page numbers and counts are stored as a box with flags and become text on reading,
 * when the page's position and the current count are known. texts() and textLines() build on
 * page(), so calling either unpacks the page again.
 */
#include "Document.h"

#include "SystemVariable.h"

#include <algorithm>
#include <cstring>

namespace nemra::report {

namespace {

// A packed page: per item its fixed part (kind, flags, style, colour, box), then for a text
// its length (the top bit set for UTF-16) and its characters, Latin-1 when they all fit;
// the whole compressed. Packed and unpacked in the same process, so in native byte order.
struct PackedItem
{
    quint8 kind;
    quint8 flags;
    quint16 style;
    quint32 color;
    float x, y, w, h;
};
// The struct is copied out as raw bytes; this size means the fields fill it without padding.
static_assert(sizeof(PackedItem) == 24);

constexpr quint32 kUtf16 = 0x80000000u;
// Fast compression: a page of the analytic layout packs to about a sixth of its size.
constexpr int kCompressionLevel = 1;

template <typename T>
void put(QByteArray &out, const T &value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

// The write order here is the format that unpack reads, so the two must change together. A text
// item "Total" takes 24 bytes of fixed part, 4 of header and 5 of Latin-1.
QByteArray pack(const Document::Page &page)
{
    QByteArray out;
    out.reserve(qsizetype(page.items.size()) * 40);
    for (const DisplayItem &item : page.items) {
        put(out, PackedItem{quint8(item.kind), item.flags, item.style, item.color, item.x, item.y, item.w, item.h});
        if (item.kind != DisplayItem::Kind::Text)
            continue;
        const QString &t = item.text;
        const bool latin1 = std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x100; });
        put(out, quint32(t.size()) | (latin1 ? 0u : kUtf16));
        if (latin1)
            out.append(t.toLatin1());
        else
            out.append(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
    }
    QByteArray packed = qCompress(out, kCompressionLevel);
    packed.squeeze(); // qCompress leaves room for the uncompressed size
    return packed;
}

void unpack(const QByteArray &packed, std::vector<DisplayItem> &items)
{
    const QByteArray data = qUncompress(packed);
    const char *p = data.constData();
    const char *end = p + data.size();
    while (p + sizeof(PackedItem) <= end) {
        PackedItem fixed;
        // Texts of odd length leave the next item unaligned, so it is copied out rather than read
        // through a cast pointer.
        std::memcpy(&fixed, p, sizeof fixed);
        p += sizeof fixed;
        DisplayItem item;
        item.kind = DisplayItem::Kind(fixed.kind);
        item.flags = fixed.flags;
        item.style = fixed.style;
        item.color = fixed.color;
        item.x = fixed.x;
        item.y = fixed.y;
        item.w = fixed.w;
        item.h = fixed.h;
        if (item.kind == DisplayItem::Kind::Text) {
            quint32 header;
            std::memcpy(&header, p, sizeof header);
            p += sizeof header;
            const qsizetype n = qsizetype(header & ~kUtf16);
            if (header & kUtf16) {
                item.text.resize(n);
                std::memcpy(item.text.data(), p, size_t(n) * 2);
                p += n * 2;
            } else {
                item.text = QString::fromLatin1(p, n);
                p += n;
            }
        }
        items.push_back(std::move(item));
    }
}

// Codes as in pageTextFlags: 1 right, 2 centred, anything else left. A 12 mm text in a 30 mm box
// at 10 starts at 28, 19 or 10.
double alignedX(double left, double width, double textWidth, int align)
{
    if (align == 1)
        return left + width - textWidth;
    if (align == 2)
        return left + (width - textWidth) / 2;
    return left;
}

} // namespace

Document::Document(const PageSetup &setup)
    : m_setup(setup)
{
}

// Bit 1 marks the page text, bits 2 and 3 hold the alignment, and bits 4 to 7 the variable, which
// must therefore lie in 0 to 15. Right-aligned variable 3 gives 0x36.
quint8 Document::pageTextFlags(Qt::Alignment alignment, int variable)
{
    const quint8 align = (alignment & Qt::AlignRight) ? 1 : (alignment & Qt::AlignHCenter) ? 2 : 0;
    return quint8(DisplayItem::kPageText | (align << 2) | (quint8(variable) << 4));
}

void Document::appendPage(const Page &page)
{
    m_pages.push_back(pack(page));
    m_storedBytes += m_pages.back().size();
}

Document::Page Document::page(int index) const
{
    Page p;
    unpack(m_pages.at(size_t(index)), p.items);
    fillPageTexts(p, index);
    return p;
}

void Document::fillPageTexts(Page &page, int index) const
{
    // -1 stands for a count not known yet.
    const int count = m_complete ? pageCount() : -1;
    for (DisplayItem &item : page.items) {
        if (!(item.flags & DisplayItem::kPageText))
            continue;
        const auto variable = SystemVariable::Variable((item.flags >> 4) & 0x0f);
        const QString text = SystemVariable::pageText(variable, index + 1, count);
        // The width depends on the digits of the number, so alignment has to wait until now.
        const double w = m_metrics.at(item.style).width(text);
        item.x = float(alignedX(item.x, item.w, w, (item.flags >> 2) & 0x03));
        item.w = float(w);
        item.text = text;
        // From here on it is a plain text. A leftover alignment bit would otherwise read as
        // kFitted, which shares the value 0x04.
        item.flags = 0;
    }
}

// Fonts and metrics are pushed together, so one index serves both tables; an equal font gets its
// existing index back.
int Document::addFont(const TextMetrics &metrics)
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == metrics.font())
            return int(i);
    m_fonts.push_back(metrics.font());
    m_metrics.push_back(metrics);
    return int(m_fonts.size() - 1);
}

// The cache key matches copies of one QImage; equal pictures loaded separately get entries of
// their own.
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
    // Looping over the member keeps the temporary Page alive until the loop ends.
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
        // The distance is taken from the line's first text, so lines do not chain: tops at 10.0,
        // 10.4 and 10.8 make two lines. This needs the sort by top above.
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
