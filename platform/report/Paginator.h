#pragma once
#include "DataSource.h"
#include "Document.h"
#include "ReportElement.h"
#include "TextMetrics.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <vector>

namespace nemra::report {

class Band;
class Report;

// One run of a report: reads the data source once, front to back, and lays the bands out
// on pages. Bands are first made into instances (their items relative to the band, their
// height known), with the data source on the row they belong to, so before-print
// handlers see that row; the instances are then placed on pages. Instances of a
// keep-together group are held back until the group ends, so the group can move to the
// next page whole. Texts that need the page count are left to the document, which writes
// them when a page is read.
//
// The run can go a page at a time: begin(), then step() until it returns false; the
// document shows each page as soon as it is finished. The source is closed (when the
// report asks for it) at the end of the run, or when a run stopped half-way is destroyed.
class Paginator
{
public:
    explicit Paginator(Report &report);
    ~Paginator();

    // Opens the data source and reads the layout; throws what they throw.
    void begin();
    // Lays out rows until one more page is finished or the data ends; false once the
    // document is complete.
    bool step();
    std::shared_ptr<Document> document() const { return m_doc; }
    // begin(), then step() to the end.
    std::shared_ptr<Document> run();

private:
    struct ElementPlan
    {
        ReportElement *element = nullptr;
        int column = -1;   // row slot of its field
        int calc = -1;     // DBCalc: index in m_calcs
        int suppress = -1; // DBText with suppressed repeats: index in m_suppress
        int style = -1;
        quint64 fontSerial = 0;
    };
    struct BandPlan
    {
        Band *band = nullptr;
        std::vector<ElementPlan> elements;
    };
    struct CalcState
    {
        int column = -1;
        int resetLevel = -1; // -1: whole report
        double sum = 0;
    };
    struct SuppressState
    {
        int resetLevel = -1; // -1: only a change of value prints it again
        bool has = false;
        QString last;
    };
    struct Instance;
    using InstancePtr = std::shared_ptr<const Instance>;
    using Context = std::vector<InstancePtr>;
    struct Instance
    {
        double height = 0;
        std::vector<DisplayItem> items; // x on the sheet, y from the band's top
        std::shared_ptr<const Context> context; // headers to print again above it on a new page
        bool detail = false;
        QString outlineTitle;
        int outlineLevel = -1;
    };
    // Item flag: a repeated value left blank unless its row is the first detail of a page.
    static constexpr quint8 kRepeatedValue = 0x01;

    BandPlan compile(Band *band);
    int column(const QString &field, const QObject *who);
    int styleOf(ElementPlan &plan, const class TextElement *e);
    void readRow(std::vector<QVariant> &row);
    int breakLevel() const;

    std::shared_ptr<Instance> makeInstance(BandPlan &plan, const std::vector<QVariant> &row);
    // A figure (fit) wider than its element is fitted to the element's box.
    void addText(Instance &in, ElementPlan &plan, const class TextElement *e, const QString &text,
                 double &bottom, quint8 flags = 0, bool fit = false);

    void openGroups(int level);
    void closeGroups(int level);
    std::shared_ptr<const Context> contextThrough(int level) const;
    void emitInstance(const std::shared_ptr<Instance> &in);

    void place(const Instance &in, bool reprint = false);
    void placeSplit(const Instance &in);
    void placeBlock();
    void appendItems(const Instance &in, const std::vector<DisplayItem> &items, double y);
    void startPage(const Context *context);
    void finishPage();
    void layOutRow();
    void closeSource();
    void addOutline(const OutlineEntry &entry);

    Report &m_report;
    // Guarded: a source destroyed while a run is stopped half-way is not touched again.
    QPointer<DataSource> m_source;
    bool m_hasSource = false;
    bool m_sourceClosed = false;
    bool m_any = false; // a row has been read
    bool m_done = false;
    std::shared_ptr<Document> m_doc;
    Document::Page m_openPage;
    int m_pageNo = 0; // pages started
    std::vector<TextMetrics> m_metrics; // by style
    std::vector<QString> m_columnNames;
    std::vector<int> m_sourceColumns;   // row slot -> data source column

    BandPlan m_pageHeader, m_pageFooter, m_detail, m_summary;
    std::vector<BandPlan> m_groupHeaders, m_groupFooters;
    std::vector<int> m_groupColumns;
    std::vector<bool> m_groupReprint;
    std::vector<CalcState> m_calcs;
    std::vector<SuppressState> m_suppress;

    std::vector<QVariant> m_current, m_previous;
    const std::vector<QVariant> *m_row = nullptr;
    std::vector<InstancePtr> m_openHeaders;
    std::shared_ptr<const Context> m_context;
    int m_keepLevel = -1; // outermost keep-together group, -1 when none
    int m_bufferLevel = -1;
    std::vector<std::shared_ptr<Instance>> m_block;

    // Placement.
    bool m_pageOpen = false;
    double m_y = 0;          // from the printable area's top
    double m_bodyBottom = 0; // where the page footer starts
    bool m_bodyUsed = false; // something besides reprinted headers is on the page
    bool m_detailOnPage = false;
    QDateTime m_printTime;
    QLocale m_locale;
};

} // namespace nemra::report
