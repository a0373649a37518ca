/*
 * Reads back just enough of a finished PDF to extend it: the last trailer leads to the catalog and
 * the cross-reference table, the catalog to the page tree, and its kids give the page object
 * numbers. The outline entries become a tree of nodes, which is built in one buffer together with
 * a second copy of the catalog and a new cross-reference section. Nothing is written until that
 * buffer is complete, so the checks before it can simply return false.
 */
#include "PdfOutline.h"

#include "Units.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace nemra::report {

namespace {

QByteArray pdfText(const QString &text)
{
    // UTF-16BE with its byte order mark, as a hex string: any character, no escaping.
    QByteArray bytes("\xFE\xFF", 2);
    // QChars are UTF-16 units, so a character outside the basic plane goes through as its
    // surrogate pair. "A" gives <feff0041>.
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return '<' + bytes.toHex() + '>';
}

QByteArray ref(int object)
{
    return QByteArray::number(object) + " 0 R";
}

// One bookmark to write. Parent and children are indexes, since pointers into the vector would
// break as it grows; entry points into the caller's list.
struct Node
{
    const OutlineEntry *entry = nullptr;
    int object = 0;
    int parent = -1; // index in nodes, -1 = the outline root
    std::vector<int> children;
    int descendants = 0;
};

} // namespace

bool PdfOutline::append(const QString &fileName, const QList<OutlineEntry> &entries, double pageHeightMm,
                        int firstPage)
{
    if (entries.isEmpty())
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 fileSize = file.size();
    auto readAt = [&](qint64 at, qint64 length) {
        file.seek(at);
        return file.read(length);
    };

    // The last trailer: size, catalog, information dictionary, cross-reference table.
    const qint64 tailAt = std::max<qint64>(0, fileSize - 2048);
    const QByteArray tail = readAt(tailAt, fileSize - tailAt);
    const qsizetype trailerAt = tail.lastIndexOf("trailer");
    const qsizetype startxrefAt = tail.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < trailerAt)
        return false;
    const QString trailer = QString::fromLatin1(tail.mid(trailerAt, startxrefAt - trailerAt));
    // Gives -1 when the key is missing, which fails the range check below. Only /Info may be
    // absent: it is then left out of the new trailer too.
    const auto number = [](const QString &text, const QString &pattern) {
        const auto m = QRegularExpression(pattern).match(text);
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    };
    const int size = int(number(trailer, QStringLiteral("/Size\\s+(\\d+)")));
    const int root = int(number(trailer, QStringLiteral("/Root\\s+(\\d+)\\s+0\\s+R")));
    const int info = int(number(trailer, QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R")));
    const qint64 previousXref = number(QString::fromLatin1(tail.mid(startxrefAt)), QStringLiteral("startxref\\s+(\\d+)"));
    if (size <= 0 || root <= 0 || previousXref <= 0 || previousXref >= fileSize)
        return false;

    // Objects are found through the table (one section "0 size" of 20-byte entries).
    const QByteArray xrefHead = readAt(previousXref, 64);
    const auto head = QRegularExpression(QStringLiteral("^xref\\s*\\n(\\d+) (\\d+)\\s*\\n"))
                          .match(QString::fromLatin1(xrefHead));
    // The table must start at object 0 and cover the trailer's whole /Size, because objectAt turns
    // an object number straight into a file position.
    if (!head.hasMatch() || head.captured(1).toInt() != 0 || head.captured(2).toInt() != size)
        return false;
    const qint64 entriesAt = previousXref + head.capturedLength(0);
    auto objectAt = [&](int object) -> qint64 {
        if (object <= 0 || object >= size)
            return -1;
        // An entry is a ten-digit offset, a five-digit generation and, at index 17, the type: n
        // for an object in use. Object 5 is read 100 bytes into the entries.
        const QByteArray entry = readAt(entriesAt + qint64(object) * 20, 20);
        return entry.size() == 20 && entry.at(17) == 'n' ? entry.left(10).toLongLong() : -1;
    };
    // Reads an object's dictionary up to its closing ">>" (no nested dictionaries).
    auto dictionaryOf = [&](int object) -> QByteArray {
        const qint64 at = objectAt(object);
        if (at < 0)
            return {};
        QByteArray text;
        // Reads 64 KiB at a time and searches the collected text again from its start, so a
        // closing mark split between two reads is still found. Gives up at 64 MiB.
        for (qint64 pos = at; pos < fileSize && text.size() < (64 << 20); pos += 65536) {
            text += readAt(pos, 65536);
            const qsizetype open = text.indexOf("<<");
            const qsizetype close = open < 0 ? -1 : text.indexOf(">>", open);
            if (close >= 0) {
                const QByteArray dict = text.mid(open + 2, close - open - 2);
                // With a dictionary nested inside, the first closing mark would belong to the
                // inner one and the text would be cut short, so the result is empty instead.
                return dict.contains("<<") ? QByteArray() : dict;
            }
        }
        return {};
    };
    const QByteArray catalog = dictionaryOf(root);
    if (catalog.isEmpty() || catalog.contains("/Outlines"))
        return false;
    const int pagesObject = int(number(QString::fromLatin1(catalog), QStringLiteral("/Pages\\s+(\\d+)\\s+0\\s+R")));
    const QString pageTree = QString::fromLatin1(dictionaryOf(pagesObject));
    const qsizetype kidsAt = pageTree.indexOf(QStringLiteral("/Kids"));
    const qsizetype kidsEnd = kidsAt < 0 ? -1 : pageTree.indexOf(u']', kidsAt);
    if (kidsEnd < 0)
        return false;
    // Object numbers of the kids in their order in the tree; an index here is taken as the page's
    // place in the file.
    std::vector<int> pages;
    auto it = QRegularExpression(QStringLiteral("(\\d+)\\s+0\\s+R")).globalMatch(pageTree.mid(kidsAt, kidsEnd - kidsAt));
    while (it.hasNext())
        pages.push_back(it.next().captured(1).toInt());

    // The tree: entries of the pages in the file, each under the nearest earlier entry of
    // a smaller level.
    std::vector<Node> nodes;
    std::vector<int> top;
    for (const OutlineEntry &e : entries) {
        // With firstPage 3, an entry on page 5 gets index 2, the third page of the file.
        const int page = e.page - firstPage;
        if (page < 0 || page >= int(pages.size()))
            continue;
        Node n;
        n.entry = &e;
        // Searches backwards among the entries kept so far. Levels 0, 1, 1, 0 give two top nodes,
        // the first with two children.
        for (int i = int(nodes.size()) - 1; i >= 0; --i) {
            if (nodes[size_t(i)].entry->level < e.level) {
                n.parent = i;
                break;
            }
        }
        nodes.push_back(n);
        const int index = int(nodes.size() - 1);
        if (n.parent < 0)
            top.push_back(index);
        else
            nodes[size_t(n.parent)].children.push_back(index);
    }
    if (nodes.empty())
        return true;
    // New objects are numbered from the old /Size, the first number not in use. With size 20 and
    // three nodes the root is 20, the nodes are 21 to 23 and the new /Size is 24.
    const int outlineRoot = size;
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].object = size + 1 + int(i);
    for (int i = int(nodes.size()) - 1; i >= 0; --i) // children come after their parent
        if (nodes[size_t(i)].parent >= 0)
            nodes[size_t(nodes[size_t(i)].parent)].descendants += 1 + nodes[size_t(i)].descendants;

    QByteArray out;
    std::vector<std::pair<int, qint64>> offsets; // object, offset
    // The 1 added here and the 1 taken off later cancel out: an offset is fileSize plus the bytes
    // already in the buffer. In a file of 1000 bytes the first object starts at 1001, after the
    // separating newline.
    const qint64 base = fileSize + 1;
    out += '\n';
    auto begin = [&](int object) {
        offsets.emplace_back(object, base + out.size() - 1);
        out += QByteArray::number(object) + " 0 obj\n<<\n";
    };
    auto end = [&] { out += ">>\nendobj\n"; };

    // /Count is the number of top nodes alone, since nodes with children are written closed.
    begin(outlineRoot);
    out += "/Type /Outlines\n/First " + ref(nodes[size_t(top.front())].object) + "\n/Last "
        + ref(nodes[size_t(top.back())].object) + "\n/Count " + QByteArray::number(int(top.size())) + "\n";
    end();
    const double toPoints = kPointsPerInch / kMmPerInch;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        const std::vector<int> &siblings = n.parent < 0 ? top : nodes[size_t(n.parent)].children;
        const auto pos = std::find(siblings.begin(), siblings.end(), int(i)) - siblings.begin();
        begin(n.object);
        out += "/Title " + pdfText(n.entry->title) + "\n/Parent "
            + ref(n.parent < 0 ? outlineRoot : nodes[size_t(n.parent)].object) + "\n";
        if (pos > 0)
            out += "/Prev " + ref(nodes[size_t(siblings[size_t(pos - 1)])].object) + "\n";
        if (size_t(pos + 1) < siblings.size())
            out += "/Next " + ref(nodes[size_t(siblings[size_t(pos + 1)])].object) + "\n";
        // The minus sign on /Count makes a viewer show the item closed at first.
        if (!n.children.empty()) {
            out += "/First " + ref(nodes[size_t(n.children.front())].object) + "\n/Last "
                + ref(nodes[size_t(n.children.back())].object) + "\n/Count -" + QByteArray::number(n.descendants)
                + "\n";
        }
        // PDF measures upwards from the bottom of the page in points, the entry downwards from the
        // top in millimetres. On a 297 mm page an entry at 50 mm lands at 247 / 25.4 * 72 =
        // 700.16. The null in the destination keeps the viewer's zoom.
        const double top = std::max(0.0, (pageHeightMm - n.entry->top) * toPoints);
        out += "/Dest [" + ref(pages[size_t(n.entry->page - firstPage)]) + " /XYZ 0 "
            + QByteArray::number(top, 'f', 2) + " null]\n";
        end();
    }
    // The catalog keeps its object number, so this copy takes the place of the old one for readers
    // that start from the newest section.
    begin(root);
    out += catalog.trimmed() + "\n/Outlines " + ref(outlineRoot) + "\n/PageMode /UseOutlines\n";
    end();

    // Cross-reference section: the catalog again, then the new objects.
    const qint64 xrefAt = base + out.size() - 1;
    // The catalog was written last but usually has a low number; sorting lets consecutive objects
    // share a subsection. Objects 2, 20, 21 and 22 give the headings "2 1" and "20 3".
    std::sort(offsets.begin(), offsets.end());
    out += "xref\n";
    for (size_t i = 0; i < offsets.size();) {
        size_t j = i;
        while (j + 1 < offsets.size() && offsets[j + 1].first == offsets[j].first + 1)
            ++j;
        out += QByteArray::number(offsets[i].first) + ' ' + QByteArray::number(qint64(j - i + 1)) + '\n';
        for (size_t k = i; k <= j; ++k)
            out += QByteArray::number(offsets[k].second).rightJustified(10, '0') + " 00000 n \n";
        i = j + 1;
    }
    out += "trailer\n<<\n/Size " + QByteArray::number(size + 1 + int(nodes.size())) + "\n/Root " + ref(root) + "\n";
    if (info > 0)
        out += "/Info " + ref(info) + "\n";
    // /Prev links to the old table, where readers find the objects not listed in this section.
    out += "/Prev " + QByteArray::number(previousXref) + "\n>>\nstartxref\n" + QByteArray::number(xrefAt)
        + "\n%%EOF\n";

    // All or nothing: a failed write leaves the file as it was, without bookmarks.
    file.seek(fileSize);
    // The write may only fill a buffer, so a full disk can show up first at the flush; both are
    // checked before the update counts as done.
    if (file.write(out) != out.size() || !file.flush()) {
        file.resize(fileSize);
        return false;
    }
    return true;
}

} // namespace nemra::report
