#pragma once
// Shared by the layout tests: what a generated document shows, read back by element.
#include "report/Band.h"
#include "report/DBCalc.h"
#include "report/DBText.h"
#include "report/Document.h"
#include "report/Group.h"
#include "report/Report.h"

#include <QLocale>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace nemra::test {

// Brazilian amounts written with QLocale, not with the report engine's masks.
inline QString brl(double v, int decimals = 2)
{
    QString s = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', decimals);
    if (s.startsWith(u'-') && s.mid(1).remove(u'0').remove(u',').remove(u'.').isEmpty())
        s.remove(0, 1); // a value that rounds to zero prints without a sign
    return s;
}

// Every field a layout reads (data fields, sums, group breaks), for memory fixtures.
inline QStringList fieldsOf(const nemra::report::Report &r)
{
    QStringList fields;
    auto add = [&](const QString &f) {
        if (!fields.contains(f, Qt::CaseInsensitive))
            fields << f;
    };
    for (const auto *t : r.findChildren<nemra::report::DBText *>())
        add(t->dataField());
    for (const auto *c : r.findChildren<nemra::report::DBCalc *>())
        add(c->dataField());
    for (const auto *g : r.groups())
        add(g->breakField());
    return fields;
}

// Where an element prints on the sheet, horizontally (millimetres).
inline QPair<double, double> sheetSpan(const nemra::report::Report &r, const nemra::report::ReportElement *e)
{
    const double x = r.pageSetup().marginLeft() + e->left();
    return {x, x + e->width()};
}

// The texts one text element printed on every page, each with its page and top, in order.
// A text belongs to the element when it has the element's font and sits on the edge (or
// centre) of its box that the element's alignment anchors.
struct Printed
{
    int page;
    double top;
    QString text;
};

inline QList<Printed> printedBy(const nemra::report::Document &doc, const nemra::report::Report &r,
                                const nemra::report::TextElement *e)
{
    const auto span = sheetSpan(r, e);
    QList<Printed> out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const auto &t : doc.texts(p)) {
            const QFont &f = doc.fonts().at(size_t(t.font));
            if (std::abs(f.pointSizeF() - e->font().pointSizeF()) > 0.01 || f.bold() != e->font().bold()
                || f.italic() != e->font().italic())
                continue;
            const Qt::Alignment a = e->alignment();
            const double anchor = (a & Qt::AlignRight)     ? t.box.right() - span.second
                : (a & Qt::AlignHCenter) ? t.box.center().x() - (span.first + span.second) / 2
                                         : t.box.left() - span.first;
            if (std::abs(anchor) > 0.01)
                continue;
            out << Printed{p, t.box.top(), t.text};
        }
    }
    return out;
}

// The detail lines of a document as rows of the given elements' texts joined by "|", one
// row per text of the first element (which must print on every row); blank where an
// element printed nothing on that row.
inline QStringList detailRows(const nemra::report::Document &doc, const nemra::report::Report &r,
                              const QStringList &elements)
{
    QList<QList<Printed>> columns;
    for (const QString &name : elements)
        columns << printedBy(doc, r, r.findChild<nemra::report::TextElement *>(name));
    QStringList rows;
    for (const Printed &key : columns.front()) {
        QStringList cells{key.text};
        for (qsizetype c = 1; c < columns.size(); ++c) {
            QString cell;
            for (const Printed &p : columns.at(c))
                if (p.page == key.page && std::abs(p.top - key.top) < 0.05)
                    cell = p.text;
            cells << cell;
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// All text lines of a document, page after page.
inline QStringList allLines(const nemra::report::Document &doc)
{
    QStringList lines;
    for (int p = 0; p < doc.pageCount(); ++p)
        lines << doc.textLines(p);
    return lines;
}

// The first expected line missing when `expected` is not found in `lines` in this order
// (other lines may come between), empty when all are found.
inline QString missingInOrder(const QStringList &lines, const QStringList &expected)
{
    qsizetype at = 0;
    for (const QString &e : expected) {
        while (at < lines.size() && lines.at(at) != e)
            ++at;
        if (at == lines.size())
            return e;
        ++at;
    }
    return {};
}

} // namespace nemra::test
