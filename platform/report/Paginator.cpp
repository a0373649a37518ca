/*
 * Lays a report out into a Document, page by page. begin() opens the source and compiles each band
 * into a plan. step() then reads rows until at least one more page is finished, and run() repeats
 * it to the end. Each row closes and opens the groups whose break field changed. makeInstance()
 * turns a band and a row into display items, and emitInstance() either places the result or holds
 * it in a block for a group kept together. place() moves down the page with m_y and starts a new
 * one when the body is full, so report handlers and page bands can run in the middle of any
 * placement.
 */
#include "Paginator.h"

#include "Band.h"
#include "DBCalc.h"
#include "DBText.h"
#include "DataSource.h"
#include "DisplayFormat.h"
#include "Group.h"
#include "Image.h"
#include "Label.h"
#include "Line.h"
#include "Report.h"
#include "ReportError.h"
#include "Shape.h"
#include "SystemVariable.h"
#include "Units.h"

#include <algorithm>
#include <cmath>

namespace nemra::report {

namespace {

// Slack for height comparisons, so that rounding in summed heights does not push a band that
// exactly fits onto the next page.
constexpr double kEpsilon = 1e-6;

// Two nulls are the same and a null differs from any value, so consecutive rows with a null break
// field stay in one group.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool na = a.isNull() || !a.isValid();
    const bool nb = b.isNull() || !b.isValid();
    if (na || nb)
        return na == nb;
    return a == b;
}

// Decides whether a field value is treated as a figure: figures are shrunk to their box instead of
// being elided. A number that arrives as a string counts as text.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isText(ReportElement::Kind k)
{
    return k == ReportElement::Kind::Label || k == ReportElement::Kind::DBText || k == ReportElement::Kind::DBCalc
        || k == ReportElement::Kind::SystemVariable;
}

// Text wider than its box sticks out: with left 10, width 20 and text 30, right alignment gives 0
// and centring gives 5.
double alignedX(double left, double width, double textWidth, Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return left + width - textWidth;
    if (a & Qt::AlignHCenter)
        return left + (width - textWidth) / 2;
    return left;
}

} // namespace

Paginator::Paginator(Report &report)
    : m_report(report)
{
}

Paginator::~Paginator()
{
    closeSource();
}

void Paginator::closeSource()
{
    if (m_sourceClosed)
        return;
    // Set before closing, because both the end of step() and the destructor come here; the
    // destructor covers a run dropped before its last page.
    m_sourceClosed = true;
    if (m_source && m_source->closeWhenDone())
        m_source->close();
}

// Returns an index into the row vectors, not the source's own field index. A field asked for
// twice, in whatever case, shares one slot, so readRow() fetches it once per row. Without a source
// the slot is kept with source column -1 and reads as a null value.
int Paginator::column(const QString &field, const QObject *who)
{
    for (size_t i = 0; i < m_columnNames.size(); ++i)
        if (m_columnNames[i].compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    const int sourceColumn = m_source ? m_source->fieldIndex(field) : -1;
    if (m_source && sourceColumn < 0)
        throw ReportError(QStringLiteral("%1: field %2 not found in the report's data")
                              .arg(who ? who->objectName() : QString(), field));
    m_columnNames.push_back(field);
    m_sourceColumns.push_back(sourceColumn);
    return int(m_columnNames.size() - 1);
}

// The font serial shows when a handler has changed the element's font since the last use; only
// then is the text measured with new metrics. m_metrics has to stay parallel to the document's
// font table, as the returned style indexes both.
int Paginator::styleOf(ElementPlan &plan, const TextElement *e)
{
    if (plan.style < 0 || plan.fontSerial != e->fontSerial()) {
        TextMetrics metrics(e->font());
        plan.style = m_doc->addFont(metrics);
        if (size_t(plan.style) >= m_metrics.size())
            m_metrics.push_back(metrics);
        plan.fontSerial = e->fontSerial();
    }
    return plan.style;
}

// Registers the columns and the running state a band's elements need. The plan keeps indexes into
// m_suppress and m_calcs rather than pointers, since those vectors still grow while later bands
// are compiled.
Paginator::BandPlan Paginator::compile(Band *band)
{
    BandPlan plan;
    plan.band = band;
    const QList<Group *> groups = m_report.groups();
    for (ReportElement *e : band->elements()) {
        ElementPlan ep;
        ep.element = e;
        if (e->kind() == ReportElement::Kind::DBText) {
            auto *t = static_cast<DBText *>(e);
            ep.column = column(t->dataField(), t);
            if (t->suppressRepeatedValues()) {
                SuppressState s;
                // Level -1 means no reset group: openGroups() resets levels from the breaking one
                // inwards, so -1 is left alone for the whole run.
                s.resetLevel = t->suppressResetGroup() ? int(groups.indexOf(t->suppressResetGroup())) : -1;
                m_suppress.push_back(s);
                ep.suppress = int(m_suppress.size() - 1);
            }
        } else if (e->kind() == ReportElement::Kind::DBCalc) {
            auto *c = static_cast<DBCalc *>(e);
            CalcState s;
            s.column = column(c->dataField(), c);
            s.resetLevel = c->resetGroup() ? int(groups.indexOf(c->resetGroup())) : -1;
            m_calcs.push_back(s);
            ep.calc = int(m_calcs.size() - 1);
        }
        plan.elements.push_back(ep);
    }
    return plan;
}

void Paginator::readRow(std::vector<QVariant> &row)
{
    row.resize(m_sourceColumns.size());
    for (size_t i = 0; i < m_sourceColumns.size(); ++i)
        row[i] = m_sourceColumns[i] >= 0 ? m_source->value(m_sourceColumns[i]) : QVariant();
}

// Finds the outermost group whose break field differs from the previous row. With region and city
// as groups 0 and 1, a new city in the same region gives 1, a new region gives 0 even if the
// city's name is the same, and no change gives 2, the number of groups.
int Paginator::breakLevel() const
{
    for (size_t g = 0; g < m_groupColumns.size(); ++g)
        if (!sameValue(m_current[m_groupColumns[g]], m_previous[m_groupColumns[g]]))
            return int(g);
    return int(m_groupColumns.size());
}

void Paginator::addText(Instance &in, ElementPlan &plan, const TextElement *e, const QString &text,
                        double &bottom, quint8 flags, bool fit)
{
    const int style = styleOf(plan, e);
    const TextMetrics &m = m_metrics[size_t(style)];
    const double designHeight = e->designHeight() > 0 ? e->designHeight() : m.height();
    // Set before the test for empty text, so an empty or suppressed element still takes up its
    // designed height in the band.
    bottom = e->top() + designHeight;
    if (text.isEmpty())
        return;
    const bool wraps = e->wordWrap() && e->width() > 0
        && !(e->kind() == ReportElement::Kind::Label && static_cast<const Label *>(e)->autoSize());
    DisplayItem item;
    item.kind = DisplayItem::Kind::Text;
    item.flags = flags;
    item.style = quint16(style);
    item.color = e->color().rgba();
    item.h = float(m.height());
    if (!wraps) {
        const double w = m.width(text);
        item.y = float(e->top());
        item.text = text;
        // A figure is never cut, nor run over its neighbour: one too wide for its box is
        // drawn smaller to fill the box.
        if (fit && e->width() > 0 && w > e->width() + 1e-3) {
            item.flags |= DisplayItem::kFitted;
            item.x = float(e->left());
            item.w = float(e->width());
        } else {
            item.x = float(alignedX(e->left(), e->width(), w, e->alignment()));
            item.w = float(w);
        }
        in.items.push_back(std::move(item));
        return;
    }
    const QStringList lines = m.wrap(text, e->width());
    // Blank lines produce no item but keep their index, so the lines after them stay in position.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const double w = m.width(lines[i]);
        DisplayItem li = item;
        li.x = float(alignedX(e->left(), e->width(), w, e->alignment()));
        li.y = float(e->top() + i * m.lineSpacing());
        li.w = float(w);
        li.text = lines[i];
        in.items.push_back(std::move(li));
    }
    // Grows the box only when the lines need more than the design height. With top 2, line spacing
    // 5 and text height 4, three lines end at 2 + 2 * 5 + 4 = 16.
    if (!lines.isEmpty())
        bottom = std::max(bottom, e->top() + (lines.size() - 1) * m.lineSpacing() + m.height());
}

// Runs the band's handlers, then measures and builds its items. x already includes the left
// margin, while y stays relative to the band until appendItems() knows where the band lands.
std::shared_ptr<Paginator::Instance> Paginator::makeInstance(BandPlan &plan, const std::vector<QVariant> &row)
{
    Band *band = plan.band;
    // startPage() and finishPage() build the page header and footer from this row. The pointer
    // outlives the call, so the row passed in must be m_current or m_previous, not a local vector.
    m_row = &row;
    // Emitted before visibility, captions or heights are read, so what a handler changes applies
    // to this very instance.
    Q_EMIT band->beforePrint();
    auto in = std::make_shared<Instance>();
    if (!band->isVisible())
        return in;
    const double originX = m_report.pageSetup().marginLeft();
    double maxDesignBottom = 0, maxVisibleBottom = 0, growth = 0;
    for (ElementPlan &ep : plan.elements) {
        ReportElement *e = ep.element;
        double designBottom = e->top() + e->designHeight();
        if (e->kind() == ReportElement::Kind::Line) {
            designBottom = e->top() + static_cast<Line *>(e)->ruleRect().height();
        } else if (isText(e->kind()) && e->designHeight() <= 0) {
            const int style = styleOf(ep, static_cast<TextElement *>(e));
            designBottom = e->top() + m_metrics[size_t(style)].height();
        }
        double bottom = designBottom;
        // Hidden elements count here but not in maxVisibleBottom; the difference is what lets a
        // dynamic band shrink.
        maxDesignBottom = std::max(maxDesignBottom, designBottom);
        if (!e->isVisible())
            continue;
        const size_t firstItem = in->items.size();
        switch (e->kind()) {
        case ReportElement::Kind::Label: {
            auto *l = static_cast<Label *>(e);
            addText(*in, ep, l, l->caption(), bottom);
            break;
        }
        case ReportElement::Kind::DBText: {
            auto *t = static_cast<DBText *>(e);
            const QVariant &value = row[size_t(ep.column)];
            QString text = DisplayFormat::format(value, t->displayFormat(), m_locale);
            if (t->elide() && !t->wordWrap() && t->width() > 0 && !isNumber(value)) {
                const double room = t->width() + std::max(0.0, t->elideOverflow());
                text = m_metrics[size_t(styleOf(ep, t))].elided(text, room);
            }
            quint8 flags = 0;
            // Repeats are judged on the formatted text, so two values that print alike count as
            // repeated. Other band types print the value each time.
            if (ep.suppress >= 0 && band->type() == Band::Type::Detail) {
                SuppressState &s = m_suppress[size_t(ep.suppress)];
                if (s.has && s.last == text) {
                    if (!t->reprintOnNewPage()) {
                        addText(*in, ep, t, QString(), bottom);
                        break;
                    }
                    // Whether this detail will be the first on its page is not known yet, so the
                    // repeated value is built and marked; appendItems() keeps or drops it at
                    // placement.
                    flags = kRepeatedValue;
                }
                s.has = true;
                s.last = text;
            }
            addText(*in, ep, t, text, bottom, flags, isNumber(value));
            break;
        }
        case ReportElement::Kind::DBCalc: {
            auto *c = static_cast<DBCalc *>(e);
            const double sum = m_calcs[size_t(ep.calc)].sum;
            addText(*in, ep, c, DisplayFormat::formatNumber(sum, c->displayFormat(), m_locale), bottom, 0, true);
            break;
        }
        case ReportElement::Kind::SystemVariable: {
            auto *v = static_cast<SystemVariable *>(e);
            if (v->variable() == SystemVariable::Variable::PrintDateTime) {
                addText(*in, ep, v, DisplayFormat::formatDateTime(m_printTime, v->displayFormat(), m_locale), bottom);
            } else {
                // Filled in when the page count is known; the box and alignment travel along.
                addText(*in, ep, v, QStringLiteral("#"), bottom,
                        Document::pageTextFlags(v->alignment(), int(v->variable())));
                DisplayItem &item = in->items.back();
                item.x = float(v->left());
                item.w = float(v->width());
            }
            break;
        }
        case ReportElement::Kind::Image: {
            auto *img = static_cast<Image *>(e);
            if (img->picture().isNull())
                break;
            const QRectF r = img->targetRect();
            DisplayItem item;
            item.kind = DisplayItem::Kind::Image;
            item.style = quint16(m_doc->addImage(img->picture()));
            item.x = float(r.x());
            item.y = float(r.y());
            item.w = float(r.width());
            item.h = float(r.height());
            in->items.push_back(item);
            break;
        }
        case ReportElement::Kind::Shape: {
            auto *s = static_cast<Shape *>(e);
            const QRectF r = s->rect();
            if (s->brushColor().alpha() > 0) {
                DisplayItem item;
                item.kind = DisplayItem::Kind::Rect;
                item.color = s->brushColor().rgba();
                item.x = float(r.x());
                item.y = float(r.y());
                item.w = float(r.width());
                item.h = float(r.height());
                in->items.push_back(item);
            }
            // The outline is four filled bars lying inside the rectangle, so the pen does not
            // enlarge the shape.
            if (s->penWeight() > 0) {
                const double pw = pointsToMm(s->penWeight());
                const QRectF edges[] = {{r.left(), r.top(), r.width(), pw},
                                        {r.left(), r.bottom() - pw, r.width(), pw},
                                        {r.left(), r.top(), pw, r.height()},
                                        {r.right() - pw, r.top(), pw, r.height()}};
                for (const QRectF &edge : edges) {
                    DisplayItem item;
                    item.kind = DisplayItem::Kind::Rect;
                    item.color = s->penColor().rgba();
                    item.x = float(edge.x());
                    item.y = float(edge.y());
                    item.w = float(edge.width());
                    item.h = float(edge.height());
                    in->items.push_back(item);
                }
            }
            break;
        }
        case ReportElement::Kind::Line: {
            auto *l = static_cast<Line *>(e);
            const QRectF r = l->ruleRect();
            DisplayItem item;
            item.kind = DisplayItem::Kind::Rect;
            item.color = l->color().rgba();
            item.x = float(r.x());
            item.y = float(r.y());
            item.w = float(r.width());
            item.h = float(r.height());
            in->items.push_back(item);
            bottom = r.bottom();
            break;
        }
        }
        for (size_t i = firstItem; i < in->items.size(); ++i)
            in->items[i].x += float(originX);
        maxVisibleBottom = std::max(maxVisibleBottom, bottom);
        growth = std::max(growth, bottom - designBottom);
    }
    // A dynamic band keeps the designed gap below its lowest element. With height 20 and elements
    // ending at 8 and 15, hiding the second gives 8 + (20 - 15) = 13. A fixed band only grows: if
    // the first text stretches from 8 to 12, the height becomes 24.
    if (band->printHeight() == Band::PrintHeight::Dynamic)
        in->height = std::max(0.0, maxVisibleBottom + (band->height() - maxDesignBottom));
    else
        in->height = band->height() + growth;
    return in;
}

// Collects the open group headers to repeat at the top of a new page, outermost first. Level -1
// gives an empty list, and closed groups are skipped because their entry is null.
std::shared_ptr<const Paginator::Context> Paginator::contextThrough(int level) const
{
    auto ctx = std::make_shared<Context>();
    for (int g = 0; g <= level && g < int(m_openHeaders.size()); ++g)
        if (m_openHeaders[size_t(g)] && m_groupReprint[size_t(g)])
            ctx->push_back(m_openHeaders[size_t(g)]);
    return ctx;
}

void Paginator::openGroups(int level)
{
    const int n = int(m_groupHeaders.size());
    // Must come before the headers are made, so that they show the new group's state. A break at
    // level 1 clears totals of levels 1 and deeper and leaves level 0 and the grand totals
    // running.
    for (CalcState &c : m_calcs)
        if (c.resetLevel >= level)
            c.sum = 0;
    for (SuppressState &s : m_suppress)
        if (s.resetLevel >= level)
            s.has = false;
    const QList<Group *> groups = m_report.groups();
    for (int g = level; g < n; ++g) {
        // Buffering starts with the group's own header. A kept-together group nested in one
        // already buffered simply joins the outer block.
        if (m_keepLevel >= 0 && g >= m_keepLevel && m_bufferLevel < 0 && groups[g]->keepTogether())
            m_bufferLevel = g;
        auto in = makeInstance(m_groupHeaders[size_t(g)], m_current);
        // Only the outer headers: if this header itself opens a page, it must not be repeated
        // above itself.
        in->context = contextThrough(g - 1);
        in->outlineTitle = DisplayFormat::formatDefault(m_current[size_t(m_groupColumns[size_t(g)])], m_locale);
        in->outlineLevel = 1 + g;
        m_openHeaders[size_t(g)] = in;
        emitInstance(in);
    }
    m_context = contextThrough(n - 1);
}

// Works from the innermost group outwards. m_previous is the last row of the closing groups, and
// the totals have not been reset yet, so the footers show that group's figures.
void Paginator::closeGroups(int level)
{
    const int n = int(m_groupFooters.size());
    for (int g = n - 1; g >= level; --g) {
        auto in = makeInstance(m_groupFooters[size_t(g)], m_previous);
        // Includes the group's own header, so a footer that falls on a new page still appears
        // under it; the header is forgotten only after that.
        in->context = contextThrough(g);
        emitInstance(in);
        m_openHeaders[size_t(g)].reset();
        // The footer has just joined the block, so the group is complete and its total height can
        // be measured.
        if (g == m_bufferLevel) {
            placeBlock();
            m_bufferLevel = -1;
        }
    }
    m_context = contextThrough(n - 1);
}

void Paginator::emitInstance(const std::shared_ptr<Instance> &in)
{
    if (m_bufferLevel >= 0)
        m_block.push_back(in);
    else
        place(*in);
}

// Adds the top margin and the band's position to each item. Marked repeats survive only in the
// first detail of a page, and the mark is removed so that it does not reach the document.
void Paginator::appendItems(const Instance &in, const std::vector<DisplayItem> &items, double y)
{
    auto &out = m_openPage.items;
    const double top = m_report.pageSetup().marginTop() + y;
    const bool firstDetail = in.detail && !m_detailOnPage;
    for (const DisplayItem &item : items) {
        if ((item.flags & kRepeatedValue) && !firstDetail)
            continue;
        out.push_back(item);
        out.back().y += float(top);
        out.back().flags &= quint8(~kRepeatedValue);
    }
}

// A band that does not fit moves to a new page, but only if this one already has body content;
// otherwise a band taller than the page would produce blank pages without end. If it still does
// not fit, it is split. Reprinted headers skip both tests and do not count as body content, nor do
// they add a second outline entry.
void Paginator::place(const Instance &in, bool reprint)
{
    if (!m_pageOpen)
        startPage(in.context.get());
    if (in.height > m_bodyBottom - m_y + kEpsilon && m_bodyUsed && !reprint)
        startPage(in.context.get());
    if (in.height > m_bodyBottom - m_y + kEpsilon && !reprint) {
        placeSplit(in);
        return;
    }
    appendItems(in, in.items, m_y);
    if (!reprint && in.outlineLevel >= 0)
        addOutline({in.outlineTitle, m_pageNo,
                                m_report.pageSetup().marginTop() + m_y, in.outlineLevel});
    m_y += in.height;
    if (!reprint && (in.height > 0 || !in.items.empty()))
        m_bodyUsed = true;
    if (in.detail && !reprint)
        m_detailOnPage = true;
}

// A band taller than the room left: what fits stays on this page, the rest continues at
// the top of the next one (a word-wrapped text breaks between its lines).
void Paginator::placeSplit(const Instance &in)
{
    // A copy, since its items, height and outline level are changed as pieces are placed. It also
    // holds on to the context that startPage() uses.
    Instance rest = in;
    bool first = true;
    for (;;) {
        const double room = m_bodyBottom - m_y;
        if (rest.height <= room + kEpsilon) {
            place(rest);
            return;
        }
        std::vector<DisplayItem> now, later;
        double laterTop = rest.height;
        for (const DisplayItem &item : rest.items) {
            // With room 10, height 25 and items 6 high at 0, 8 and 16, the first stays. The others
            // move up by laterTop = 8 to 0 and 8 on the next page, leaving a height of 17.
            if (item.y + item.h <= room + kEpsilon)
                now.push_back(item);
            else {
                later.push_back(item);
                laterTop = std::min(laterTop, double(item.y));
            }
        }
        if (now.empty() && !m_bodyUsed) {
            // Nothing fits even on an empty page: print the topmost items cut off rather
            // than loop for ever.
            std::vector<DisplayItem> keep;
            for (const DisplayItem &item : later)
                (item.y <= laterTop + kEpsilon ? now : keep).push_back(item);
            later = std::move(keep);
            laterTop = rest.height;
            for (const DisplayItem &item : later)
                laterTop = std::min(laterTop, double(item.y));
        }
        appendItems(rest, now, m_y);
        if (first && rest.outlineLevel >= 0)
            addOutline({rest.outlineTitle, m_pageNo,
                                    m_report.pageSetup().marginTop() + m_y, rest.outlineLevel});
        if (rest.detail && !now.empty())
            m_detailOnPage = true;
        m_bodyUsed = true;
        first = false;
        // All items fitted and only blank space ran over the end, so it is cut at the body's
        // bottom instead of being carried to another page.
        if (later.empty()) {
            m_y = std::min(m_bodyBottom, m_y + rest.height);
            return;
        }
        for (DisplayItem &item : later)
            item.y -= float(laterTop);
        rest.items = std::move(later);
        rest.height = std::max(0.0, rest.height - laterTop);
        // The outline entry belongs to the first piece; without this, each continuation would add
        // another.
        rest.outlineLevel = -1;
        startPage(rest.context.get());
    }
}

void Paginator::placeBlock()
{
    std::vector<std::shared_ptr<Instance>> block;
    // Empties m_block before anything is placed, ready for the next kept-together group.
    block.swap(m_block);
    if (block.empty())
        return;
    double total = 0;
    for (const auto &in : block)
        total += in->height;
    if (!m_pageOpen)
        startPage(block.front()->context.get());
    // Moves the whole block to a new page if it does not fit in the room left. A block taller than
    // a page starts at the top of one and then flows on band by band through place().
    if (total > m_bodyBottom - m_y + kEpsilon && m_bodyUsed)
        startPage(block.front()->context.get());
    for (const auto &in : block)
        place(*in);
}

void Paginator::startPage(const Context *context)
{
    // The old page's footer has to be made before the page number advances and before
    // m_bodyBottom, which positions it, is computed again.
    finishPage();
    ++m_pageNo;
    m_openPage.items.clear();
    m_pageOpen = true;
    m_y = 0;
    m_bodyUsed = false;
    m_detailOnPage = false;
    const PageSetup &setup = m_report.pageSetup();
    addOutline({QStringLiteral("Página %1").arg(m_pageNo), m_pageNo,
                            setup.marginTop(), 0});

    auto header = makeInstance(m_pageHeader, *m_row);
    // Appended directly instead of through place(), so the page header does not mark the body as
    // used.
    appendItems(*header, header->items, 0);
    m_y = header->height;

    // The footer is made when the page is finished, but its room is kept from the start.
    const Band *footer = m_pageFooter.band;
    const double footerHeight = footer->isVisible() ? footer->height() : 0;
    m_bodyBottom = setup.printableHeight() - footerHeight;
    if (m_bodyBottom - m_y <= kEpsilon)
        throw ReportError(QStringLiteral("the page header and footer leave no room on the page"));

    // The repeated group headers go below the page header. m_pageOpen is already true and reprint
    // is set, so place() cannot start another page from here.
    if (context)
        for (const InstancePtr &h : *context)
            place(*h, true);
}

void Paginator::finishPage()
{
    if (!m_pageOpen)
        return;
    m_pageOpen = false;
    auto footer = makeInstance(m_pageFooter, *m_row);
    appendItems(*footer, footer->items, m_bodyBottom);
    m_doc->appendPage(m_openPage);
    m_openPage.items.clear();
}

void Paginator::addOutline(const OutlineEntry &entry)
{
    if (m_report.outlineEnabled())
        m_doc->addOutlineEntry(entry);
}

void Paginator::begin()
{
    m_doc = std::make_shared<Document>(m_report.pageSetup());
    m_printTime = m_report.printDateTime().isValid() ? m_report.printDateTime() : QDateTime::currentDateTime();
    m_doc->setPrintDateTime(m_printTime);
    m_locale = m_report.locale();
    m_source = m_report.dataSource();
    m_hasSource = m_source;

    // Comes before the first column() call, which looks fields up in the source.
    if (m_source)
        m_source->open();

    const QList<Group *> groups = m_report.groups();
    for (Group *g : groups) {
        m_groupColumns.push_back(column(g->breakField(), g));
        m_groupReprint.push_back(g->reprintHeaderOnNewPage());
        // Remembers the outermost kept-together group.
        if (g->keepTogether() && m_keepLevel < 0)
            m_keepLevel = int(m_groupColumns.size() - 1);
    }
    m_pageHeader = compile(m_report.pageHeader());
    m_pageFooter = compile(m_report.pageFooter());
    m_detail = compile(m_report.detail());
    m_summary = compile(m_report.summary());
    for (Group *g : groups) {
        m_groupHeaders.push_back(compile(g->header()));
        m_groupFooters.push_back(compile(g->footer()));
    }
    m_openHeaders.assign(groups.size(), nullptr);
    m_context = std::make_shared<Context>();
    // Sized after all bands are compiled, when every column is registered. The null values serve
    // the page bands and the summary when the report has no rows.
    m_current.assign(m_sourceColumns.size(), QVariant());
    m_previous = m_current;
    m_row = &m_current;
    if (m_source)
        m_source->first();
}

// The order matters: footers are made from the old row and old totals, then headers, and only then
// is the new row added. A DBCalc in a detail is therefore a running total, so values 5 and 7 print
// 5 and 12, while one in a group header does not yet include the group's first row.
void Paginator::layOutRow()
{
    readRow(m_current);
    if (!m_any) {
        openGroups(0);
    } else {
        const int level = breakLevel();
        if (level < int(m_groupColumns.size())) {
            closeGroups(level);
            openGroups(level);
        }
    }
    m_any = true;
    for (CalcState &c : m_calcs) {
        const QVariant &v = m_current[size_t(c.column)];
        if (!v.isNull())
            c.sum += v.toDouble();
    }
    auto detail = makeInstance(m_detail, m_current);
    detail->detail = true;
    detail->context = m_context;
    emitInstance(detail);
    // Turns the current row into the previous one without copying. m_row must follow the data,
    // because the next page break may come before another band is made.
    std::swap(m_previous, m_current);
    m_row = &m_previous;
    m_source->next();
}

// Returns true when at least one page was finished and work remains, and false once the document
// is complete. One call may add several pages, since a long detail or a kept-together block can
// span them; while a block is being collected, rows are read without finishing any page.
bool Paginator::step()
{
    if (m_done)
        return false;
    if (m_hasSource && !m_source)
        throw ReportError(QStringLiteral("the report's data source was destroyed while the report ran"));
    const int pages = m_doc->pageCount();
    if (m_source) {
        while (!m_source->eof()) {
            layOutRow();
            if (m_doc->pageCount() > pages)
                return true;
        }
    }
    // Without rows no group was opened, so there are no group headers or footers to print, only
    // the summary.
    if (m_any)
        closeGroups(0);
    m_row = m_any ? &m_previous : &m_current;
    // No group is reopened after the last close, so totals without a reset group still hold their
    // sum over all rows here.
    auto summary = makeInstance(m_summary, *m_row);
    summary->context = std::make_shared<Context>();
    // Opens a page if none is open, so a report without rows still gets one page.
    place(*summary);
    finishPage();
    m_done = true;
    closeSource();
    m_doc->setComplete();
    return false;
}

std::shared_ptr<Document> Paginator::run()
{
    begin();
    while (step()) {
    }
    return m_doc;
}

} // namespace nemra::report
