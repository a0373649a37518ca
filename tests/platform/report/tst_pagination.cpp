// Pagination: group breaks and sums, keep-together, reprinted headers, repeated values,
// stretching bands, page numbers, before-print events, and how the data source is read.
#include "NemraTest.h"
#include "report/Band.h"
#include "report/DBCalc.h"
#include "report/DBText.h"
#include "report/Document.h"
#include "report/Group.h"
#include "report/Image.h"
#include "report/Label.h"
#include "report/MemoryDataSource.h"
#include "report/PageRenderer.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/SystemVariable.h"
#include "report/TextMetrics.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace nemra::report;

namespace {

// Two decimals with grouping. The second section supplies the minus for negative amounts.
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");

// A small sheet so that a few rows fill a page: 100 x 60 mm, 5 mm margins, page header
// 10 mm, page footer 5 mm, so the body holds 35 mm: seven 5 mm detail rows.
void smallPage(Report &r)
{
    // Tests that use this sheet take their expected line counts from the seven rows: 60 - 5 - 5 -
    // 10 - 5 = 35 mm, divided by 5 mm. A change to one of these heights moves the page breaks they
    // compare.
    r.pageSetup().setCustomPaperSize(100, 60);
    r.pageSetup().setMargins(5, 5, 5, 5);
    r.pageHeader()->setHeight(10);
    r.pageHeader()->addLabel(QStringLiteral("lblTitulo"), QStringLiteral("Cabeçalho"), 0, 0, arial(8));
    r.pageFooter()->setHeight(5);
    r.detail()->setHeight(5);
}

// Body lines of a page: everything but the page header's title.
QStringList bodyLines(const Document &doc, int page)
{
    // Removes each line that equals the title, so test data must not contain that text as a line
    // of its own.
    QStringList lines = doc.textLines(page);
    lines.removeAll(QStringLiteral("Cabeçalho"));
    return lines;
}

// Matches the whole text, not a part of it. The list is empty when nothing matches, and callers
// that use value(0) then get a default entry instead of reading out of range.
QList<Document::PlacedText> find(const Document &doc, int page, const QString &text)
{
    QList<Document::PlacedText> out;
    for (const auto &t : doc.texts(page))
        if (t.text == text)
            out << t;
    return out;
}

// The first and last columns (in millimetres, -1 when none) with a dark pixel inside a
// rectangle of an image drawn at `pxPerMm`.
std::pair<double, double> inkBetween(const QImage &img, double pxPerMm, const QRectF &mm)
{
    // Pixel columns, with -1 for no ink yet. The rectangle must lie inside the image, since the
    // pixels are read without a bounds check here.
    int first = -1, last = -1;
    for (int x = int(mm.left() * pxPerMm); x < int(mm.right() * pxPerMm); ++x)
        for (int y = int(mm.top() * pxPerMm); y < int(mm.bottom() * pxPerMm); ++y)
            if (qGray(img.pixel(x, y)) < 128) {
                // The scan goes from left to right, so the first hit is the left edge and the
                // latest hit so far is the right edge. One dark pixel settles a column, hence the
                // break.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    // One is added to the last column to give its right border. At 10 pixels per millimetre, ink
    // in columns 20 to 29 gives 2.0 and 3.0.
    return {first < 0 ? -1.0 : first / pxPerMm, last < 0 ? -1.0 : (last + 1) / pxPerMm};
}

} // namespace

// Builds small reports over in-memory rows, runs generate() and checks the resulting document: its
// text lines, box positions, outline and images. Each test sets up the sheet, data source, groups
// and bands first and generates afterwards; several change a setting and generate again from the
// same report. Most position checks are sums in millimetres of margin, band and element offsets,
// so expected numbers must follow when a layout changes. One test also draws a page and looks at
// its pixels.
class TestPagination : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void groupBreaksResetSums();
    void keepTogetherMovesGroupWhole_data();
    void keepTogetherMovesGroupWhole();
    void keepTogetherLongerThanPageIsSplit();
    void headerReprintedOnContinuationPage();
    void repeatedValuesBlankWithinInvoice();
    void stretchingFieldGrowsItsBand();
    void bandTallerThanPageContinuesOnNextPage();
    void pageNumberOfCountOnEveryPage();
    void groupHeaderEventSeesFirstRowAndHidesColumns();
    void dynamicHeightFollowsVisibleContent();
    void imagesFillTheirBox_data();
    void imagesFillTheirBox();
    void emptyDataPrintsOnePage();
    void sourceReadOnceAndClosedWhenAsked();
    void errorsLeaveTheRun();
    void reportLocaleOverridesProcessDefault();
    void elidedFieldsStayInTheirBox();
    void figuresTooWideShrinkIntoTheirBox();
};

void TestPagination::groupBreaksResetSums()
{
    MemoryDataSource data({"MES", "TIPO", "VALOR"});
    // Type B is the last type of month 1 and the first of month 2. The inner value does not change
    // there, so the break has to come from the outer group.
    data.setRows({{1.0, "A", 10.0}, {1.0, "A", 20.0}, {1.0, "B", 5.0}, {2.0, "B", 7.0}, {2.0, "C", 1.0}});
    Report r;
    // Tall enough for all bands, so no page break mixes with the group breaks.
    r.pageSetup().setCustomPaperSize(100, 200);
    r.setDataSource(&data);
    // The order of the addGroup calls sets the nesting: the month is the outer group and the type
    // the inner one.
    Group *mes = r.addGroup(QStringLiteral("MES"), QStringLiteral("ppGroupMes"));
    Group *tipo = r.addGroup(QStringLiteral("TIPO"), QStringLiteral("ppGroupTipo"));
    const QFont f = arial(8);
    mes->header()->setHeight(5);
    mes->header()->addLabel("l1", QStringLiteral("Mês"), 0, 0, f);
    mes->header()->addDBText("t1", "MES", 10, 0, 20, f);
    tipo->header()->setHeight(5);
    tipo->header()->addDBText("t2", "TIPO", 0, 0, 20, f);
    r.detail()->setHeight(5);
    r.detail()->addDBText("t3", "VALOR", 0, 0, 30, f, Qt::AlignRight, kMoney);
    tipo->footer()->setHeight(5);
    tipo->footer()->addLabel("l2", QStringLiteral("Total tipo"), 0, 0, f);
    // The group passed last is the one whose break restarts the sum. The month total passes mes
    // and reaches 10 + 20 + 5 = 35 across two types.
    tipo->footer()->addDBCalc("c1", "VALOR", 20, 0, 30, f, Qt::AlignRight, kMoney, tipo);
    mes->footer()->setHeight(5);
    mes->footer()->addLabel("l3", QStringLiteral("Total mês"), 0, 0, f);
    mes->footer()->addDBCalc("c2", "VALOR", 20, 0, 30, f, Qt::AlignRight, kMoney, mes);
    r.summary()->setHeight(5);
    r.summary()->addLabel("l4", QStringLiteral("Total geral"), 0, 0, f);
    // No group is given, so this sum runs over the whole report: 35 + 8 = 43.
    r.summary()->addDBCalc("c3", "VALOR", 20, 0, 30, f, Qt::AlignRight, kMoney);

    const auto doc = r.generate();
    QCOMPARE(doc->pageCount(), 1);
    // Type B ends month 1 and starts month 2: its sum restarts with the month.
    const QStringList expected = {
        "Mês 1", "A", "10,00", "20,00", "Total tipo 30,00", "B", "5,00", "Total tipo 5,00",
        "Total mês 35,00", "Mês 2", "B", "7,00", "Total tipo 7,00", "C", "1,00", "Total tipo 1,00",
        "Total mês 8,00", "Total geral 43,00"};
    // Texts that stand on the same line are joined with a blank, so the label "Mês" and the value
    // 1 read "Mês 1". Footers close from the inside out: type total, then month total.
    QCOMPARE(doc->textLines(0), expected);

    // Group breaks are outline entries under the page entry.
    QStringList outline;
    for (const OutlineEntry &e : doc->outline())
        outline << QStringLiteral("%1:%2").arg(e.level).arg(e.title);
    // Level 0 is the page, 1 the month and 2 the type, each group entry titled with its value. B
    // is listed twice, once under each month.
    QCOMPARE(outline, QStringList({"0:Página 1", "1:1", "2:A", "2:B", "1:2", "2:B", "2:C"}));
}

void TestPagination::keepTogetherMovesGroupWhole_data()
{
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<int>("linesOnFirstPage");
    // The first invoice uses five of the seven rows. The second needs three and finds two free, so
    // it moves to the next page as a whole.
    QTest::newRow("kept together") << true << 5;
    // Here the two free rows are filled with n2-1 and n2-2, and n2-3 is left for page two.
    QTest::newRow("not kept") << false << 7;
}

void TestPagination::keepTogetherMovesGroupWhole()
{
    QFETCH(bool, keepTogether);
    QFETCH(int, linesOnFirstPage);
    MemoryDataSource data({"NF", "ITEM"});
    for (int i = 1; i <= 5; ++i)
        data.appendRow({1.0, QStringLiteral("n1-%1").arg(i)});
    for (int i = 1; i <= 3; ++i)
        data.appendRow({2.0, QStringLiteral("n2-%1").arg(i)});
    Report r;
    smallPage(r);
    r.setDataSource(&data);
    Group *nf = r.addGroup(QStringLiteral("NF"));
    nf->setKeepTogether(keepTogether);
    r.detail()->addDBText("item", "ITEM", 0, 0, 30, arial(8));

    const auto doc = r.generate();
    // Eight rows on pages of seven need two pages in both cases; what differs is where the break
    // falls.
    QCOMPARE(doc->pageCount(), 2);
    QCOMPARE(bodyLines(*doc, 0).size(), linesOnFirstPage);
    if (keepTogether)
        QCOMPARE(bodyLines(*doc, 1), QStringList({"n2-1", "n2-2", "n2-3"}));
    // The moved invoice starts right under the page header.
    if (keepTogether)
        QCOMPARE(find(*doc, 1, "n2-1").value(0).box.top(), 5.0 + 10.0);
}

void TestPagination::keepTogetherLongerThanPageIsSplit()
{
    MemoryDataSource data({"NF", "ITEM"});
    // Takes one row, so six are free when the long group starts. They must stay empty, as that
    // group begins on a new page.
    data.appendRow({1.0, QStringLiteral("a")});
    for (int i = 1; i <= 10; ++i)
        data.appendRow({2.0, QStringLiteral("b%1").arg(i)});
    Report r;
    smallPage(r);
    r.setDataSource(&data);
    r.addGroup(QStringLiteral("NF"))->setKeepTogether(true);
    r.detail()->addDBText("item", "ITEM", 0, 0, 30, arial(8));

    const auto doc = r.generate();
    // The long invoice does not fit on any page: it starts on a fresh one and is split.
    QCOMPARE(doc->pageCount(), 3);
    QCOMPARE(bodyLines(*doc, 0), QStringList({"a"}));
    // A full page of b1 to b7, which leaves b8 to b10 for the last one.
    QCOMPARE(bodyLines(*doc, 1).size(), 7);
    QCOMPARE(bodyLines(*doc, 2), QStringList({"b8", "b9", "b10"}));
}

void TestPagination::headerReprintedOnContinuationPage()
{
    MemoryDataSource data({"MES", "TIPO", "ITEM"});
    for (int i = 1; i <= 9; ++i)
        data.appendRow({1.0, QStringLiteral("A"), QStringLiteral("i%1").arg(i)});
    // Fills page two exactly: the reprinted header, i6 to i9, the header of type B and this row
    // make seven rows.
    data.appendRow({1.0, QStringLiteral("B"), QStringLiteral("j1")});
    Report r;
    smallPage(r);
    r.setDataSource(&data);
    Group *mes = r.addGroup(QStringLiteral("MES"));
    Group *tipo = r.addGroup(QStringLiteral("TIPO"));
    // Set on the type alone, so that the month header can serve as the counter-example on page
    // two.
    tipo->setReprintHeaderOnNewPage(true);
    mes->header()->setHeight(5);
    mes->header()->addLabel("lm", QStringLiteral("Mês"), 0, 0, arial(8));
    tipo->header()->setHeight(5);
    tipo->header()->addLabel("lt", QStringLiteral("Tipo"), 0, 0, arial(8));
    tipo->header()->addDBText("tt", "TIPO", 10, 0, 10, arial(8));
    r.detail()->addDBText("item", "ITEM", 0, 0, 30, arial(8));

    const auto doc = r.generate();
    QCOMPARE(doc->pageCount(), 2);
    // Two headers take two of the seven rows, which leaves five for the items.
    QCOMPARE(bodyLines(*doc, 0), QStringList({"Mês", "Tipo A", "i1", "i2", "i3", "i4", "i5"}));
    // Type A continues: its header comes again, the month's (not reprinted) does not.
    QCOMPARE(bodyLines(*doc, 1), QStringList({"Tipo A", "i6", "i7", "i8", "i9", "Tipo B", "j1"}));
    // Directly below the page header: 5 mm margin plus 10 mm header.
    QCOMPARE(find(*doc, 1, "Tipo").value(0).box.top(), 15.0);
    // The reprint is not a new group break.
    int typeEntries = 0;
    // Level 2 holds the type entries. There are three type headers on paper but two groups, A and
    // B.
    for (const OutlineEntry &e : doc->outline())
        typeEntries += e.level == 2 ? 1 : 0;
    QCOMPARE(typeEntries, 2);
}

void TestPagination::repeatedValuesBlankWithinInvoice()
{
    MemoryDataSource data({"ID", "DOC", "ITEM"});
    // Invoices 10 and 11 share the document number 123 on purpose, so comparing the printed text
    // alone would blank the number of the second. Invoice 12 starts on row six and so crosses the
    // page break after two lines.
    data.setRows({{10.0, "123", "a"}, {10.0, "123", "b"}, {10.0, "123", "c"},
                  {11.0, "123", "d"}, {11.0, "123", "e"},
                  {12.0, "777", "f"}, {12.0, "777", "g"}, {12.0, "777", "h"}, {12.0, "777", "k"}});
    Report r;
    smallPage(r);
    r.setDataSource(&data);
    Group *nf = r.addGroup(QStringLiteral("ID"));
    DBText *docField = r.detail()->addDBText("doc", "DOC", 0, 0, 15, arial(8), Qt::AlignRight);
    docField->setSuppressRepeatedValues(true);
    // A change of this group makes the field print again even when its value is unchanged.
    docField->setSuppressResetGroup(nf);
    r.detail()->addDBText("item", "ITEM", 20, 0, 30, arial(8));

    const auto doc = r.generate();
    QCOMPARE(doc->pageCount(), 2);
    // The next invoice prints its number again although it is the same text.
    QCOMPARE(bodyLines(*doc, 0), QStringList({"123 a", "b", "c", "123 d", "e", "777 f", "g"}));
    // An invoice that runs onto a new page shows its number again on the first line there.
    QCOMPARE(bodyLines(*doc, 1), QStringList({"777 h", "k"}));
}

void TestPagination::stretchingFieldGrowsItsBand()
{
    // Holds a first paragraph too long for the 40 mm column, an empty line and a short second
    // paragraph.
    const QString longText = QStringLiteral("Erro na conta contábil 1.1.2 do documento 4455: "
                                            "a natureza da operação não tem conta de crédito.\n\nVerifique.");
    MemoryDataSource data({"COD", "DESCRICAO"});
    data.setRows({{1.0, "curto"}, {2.0, longText}, {3.0, "fim"}});
    Report r;
    r.pageSetup().setCustomPaperSize(100, 200);
    r.pageSetup().setMargins(5, 5, 5, 5);
    r.setDataSource(&data);
    r.detail()->setHeight(3.7);
    r.detail()->addDBText("cod", "COD", 0, 0, 10, arial(8), Qt::AlignRight);
    DBText *desc = r.detail()->addDBText("desc", "DESCRICAO", 20, 0, 40, arial(8));
    desc->setWordWrap(true);

    const auto doc = r.generate();
    const TextMetrics m(arial(8));
    // The code column prints 1, 2 and 3 without decimals, so these texts mark the top of each row.
    const double row2 = find(*doc, 0, "2").value(0).box.top();
    const double row3 = find(*doc, 0, "3").value(0).box.top();
    // A text of one line leaves the band at its set height of 3.7 mm.
    QVERIFY(qAbs(row2 - find(*doc, 0, "1").value(0).box.top() - 3.7) < 1e-3);

    // Every line of the long text is inside the 40 mm column and below the previous one.
    QList<Document::PlacedText> lines;
    // Picks the description column by position: it starts at 5 mm margin plus 20 mm, which leaves
    // out the codes, and it lies between the tops of rows two and three.
    for (const auto &t : doc->texts(0))
        if (t.box.left() >= 25 - 1e-3 && t.box.top() >= row2 && t.box.top() < row3)
            lines << t;
    QVERIFY2(lines.size() >= 3, qPrintable(QString::number(lines.size())));
    for (const auto &t : lines)
        QVERIFY2(t.box.right() <= 5 + 20 + 40 + 1e-3, qPrintable(t.text + " " + QString::number(t.box.left()) + " " + QString::number(t.box.right())));
    QCOMPARE(lines.last().text, QStringLiteral("Verifique."));
    // The empty line between the paragraphs keeps its place.
    const double gap = lines.last().box.top() - lines[lines.size() - 2].box.top();
    QVERIFY(qAbs(gap - 2 * m.lineSpacing()) < 1e-3);
    // The band grew by the extra lines: the next row starts right below.
    const int lineCount = qRound((lines.last().box.top() - row2) / m.lineSpacing()) + 1;
    // The set height already covers the first line; each further one adds a line spacing.
    QVERIFY(qAbs((row3 - row2) - (3.7 + (lineCount - 1) * m.lineSpacing())) < 1e-3);
    QVERIFY(row3 >= lines.last().box.bottom() - 1e-3);
}

void TestPagination::bandTallerThanPageContinuesOnNextPage()
{
    QStringList paragraphs;
    for (int i = 1; i <= 25; ++i)
        paragraphs << QStringLiteral("linha %1").arg(i);
    // The middle row is a single field of 25 lines, so the band itself has to be cut between
    // lines, not just moved.
    MemoryDataSource data({"TXT"});
    data.setRows({{"antes"}, {paragraphs.join(u'\n')}, {"depois"}});
    Report r;
    smallPage(r);
    r.setDataSource(&data);
    r.detail()->setHeight(4);
    r.detail()->addDBText("t", "TXT", 0, 0, 60, arial(8))->setWordWrap(true);

    const auto doc = r.generate();
    QStringList printed;
    for (int p = 0; p < doc->pageCount(); ++p) {
        const QStringList lines = bodyLines(*doc, p);
        // Guards against a page break that prints no line before breaking again.
        QVERIFY2(!lines.isEmpty(), qPrintable(QStringLiteral("page %1 is empty").arg(p + 1)));
        printed += lines;
        for (const auto &t : doc->texts(p))
            QVERIFY(t.box.bottom() <= 60 - 5 - 5 + 1e-3); // never over the page footer
    }
    // Nothing lost, nothing twice, in order.
    QCOMPARE(printed, QStringList() << "antes" << paragraphs << "depois");
    QVERIFY(doc->pageCount() >= 3);
}

void TestPagination::pageNumberOfCountOnEveryPage()
{
    MemoryDataSource data({"ITEM"});
    // Twenty rows on pages of seven give 7 + 7 + 6, three pages.
    for (int i = 0; i < 20; ++i)
        data.appendRow({QStringLiteral("x%1").arg(i)});
    Report r;
    smallPage(r);
    r.setDataSource(&data);
    // A fixed time replaces the clock, so the footer text can be compared literally.
    r.setPrintDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    r.detail()->addDBText("item", "ITEM", 0, 0, 30, arial(8));
    r.pageFooter()->addSystemVariable("data", SystemVariable::Variable::PrintDateTime, 0, 0, 30, arial(7));
    r.pageFooter()->addSystemVariable("pag", SystemVariable::Variable::PageNofM, 50, 0, 40, arial(7),
                                      Qt::AlignRight);

    const auto doc = r.generate();
    QCOMPARE(doc->pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        // The total has to appear on page one as well, although it is known only once the last
        // page has been laid out.
        const QString expected = QStringLiteral("Página %1 de 3").arg(p + 1);
        const auto hits = find(*doc, p, expected);
        // Exactly one per page; this also makes the hits[0] below valid.
        QCOMPARE(hits.size(), 1);
        // Right-aligned at the element's right edge (margin 5 + 50 + 40), at the page foot.
        QVERIFY2(qAbs(hits[0].box.right() - 95.0) < 0.01, qPrintable(QString::number(hits[0].box.right())));
        // The page footer starts at 60 - 5 - 5 = 50 mm.
        QCOMPARE(hits[0].box.top(), 60.0 - 5 - 5);
        QCOMPARE(find(*doc, p, "05/03/2024 9:07").size(), 1);
    }
}

void TestPagination::groupHeaderEventSeesFirstRowAndHidesColumns()
{
    MemoryDataSource data({"TIPO", "ORDER_TIPO", "PRODUTO", "VALOR"});
    // ORDER_TIPO decides what the handler shows: 0 and 1 keep the product column and the sum, 2
    // hides them.
    data.setRows({{"Insumos", 0.0, "P1", 1.0}, {"Insumos", 0.0, "P2", 2.0},
                  {"Faturamento", 2.0, "P3", 4.0}, {"Outros", 1.0, "P4", 8.0}});
    Report r;
    r.pageSetup().setCustomPaperSize(100, 200);
    r.setDataSource(&data);
    r.detail()->setHeight(5);
    Group *tipo = r.addGroup(QStringLiteral("TIPO"));
    tipo->header()->setHeight(5);
    tipo->header()->setObjectName(QStringLiteral("ppGroupHeaderBand5"));
    tipo->header()->addDBText("tt", "TIPO", 0, 0, 30, arial(8));
    Label *heading = tipo->header()->addLabel("ppLbl_Produto", QStringLiteral("Produto"), 40, 0, arial(8));
    DBText *product = r.detail()->addDBText("ppDBT_PRODUTO", "PRODUTO", 40, 0, 20, arial(8));
    r.detail()->addDBText("valor", "VALOR", 60, 0, 20, arial(8), Qt::AlignRight, kMoney);
    tipo->footer()->setHeight(5);
    DBCalc *sum = tipo->footer()->addDBCalc("DBCalc_VALOR", "VALOR", 60, 0, 20, arial(8), Qt::AlignRight,
                                            kMoney, tipo);

    int reportEvents = 0;
    QStringList seenTypes;
    // Both handlers capture local variables by reference, so generate() must run while this
    // function is active.
    connect(&r, &Report::beforePrint, this, [&] { ++reportEvents; });
    // Runs before the group header is printed. The visibility set here stays until the next header
    // event, so it also covers the detail rows and the footer of the same group, and it must be
    // set both ways or a hidden column would never return.
    connect(tipo->header(), &Band::beforePrint, this, [&] {
        // The data source stands on the group's first row.
        seenTypes << data.value(QStringLiteral("TIPO")).toString();
        const bool show = data.value(QStringLiteral("ORDER_TIPO")).toDouble() <= 1;
        heading->setVisible(show);
        product->setVisible(show);
        sum->setVisible(show);
    });

    const auto doc = r.generate();
    // The report event comes once per run, while the band event comes once per group.
    QCOMPARE(reportEvents, 1);
    QCOMPARE(seenTypes, QStringList({"Insumos", "Faturamento", "Outros"}));
    // For "Faturamento" the heading, product and sum are gone and the amount stays. The sum 8,00
    // after it shows that the hidden one was still reset.
    QCOMPARE(doc->textLines(0), QStringList({"Insumos Produto", "P1 1,00", "P2 2,00", "3,00",
                                             "Faturamento", "4,00", "Outros Produto", "P4 8,00", "8,00"}));
    // The name given to an element is its objectName, and the elements hang below the report in
    // the QObject tree, so code can find them by name.
    QCOMPARE(r.findChild<Band *>(QStringLiteral("ppGroupHeaderBand5")), tipo->header());
    QCOMPARE(r.findChild<DBText *>(QStringLiteral("ppDBT_PRODUTO")), product);
}

void TestPagination::dynamicHeightFollowsVisibleContent()
{
    MemoryDataSource data({"A"});
    data.setRows({{"r1"}, {"r2"}});
    Report r;
    r.pageSetup().setCustomPaperSize(100, 200);
    r.setDataSource(&data);
    Group *g = r.addGroup(QStringLiteral("A"));
    Band *h = g->header();
    h->setHeight(8.7);
    // The printed height follows the visible elements and is no longer the fixed 8.7 mm.
    h->setPrintHeight(Band::PrintHeight::Dynamic);
    h->addDBText("a", "A", 0, 0, 20, arial(8));
    Label *second = h->addLabel("caption", QStringLiteral("Colunas"), 0, 4.8, arial(8));
    r.detail()->setHeight(4);
    r.detail()->addLabel("d", QStringLiteral("detalhe"), 0, 0, arial(8));

    // Runs the report and returns the tops of the first header and the first detail row. Their
    // difference is the height the header took on paper.
    auto rowTops = [&] {
        const auto doc = r.generate();
        return std::make_pair(find(*doc, 0, "r1").value(0).box.top(), find(*doc, 0, "detalhe").value(0).box.top());
    };
    const auto shown = rowTops();
    // With both lines visible the header keeps its full height.
    QVERIFY(qAbs((shown.second - shown.first) - 8.7) < 1e-3);
    second->setVisible(false);
    const auto hidden = rowTops();
    // Without its second line the header shrinks by the 4.8 mm that line started below.
    QVERIFY(qAbs((hidden.second - hidden.first) - (8.7 - 4.8)) < 1e-3);
}

void TestPagination::imagesFillTheirBox_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<QRectF>("expected"); // on the sheet: margin 5 + the box at (1.1, 0.5)
    // Position 5 + 1.1 and 5 + 0.5 mm, with the size given to addImage. A stretched picture fills
    // it whatever its proportions.
    const QRectF box(6.1, 5.5, 40.7, 16.1);
    QTest::newRow("tall logo stretched") << QSize(10, 300) << false << box;
    QTest::newRow("wide logo stretched") << QSize(900, 20) << false << box;
    // The picture is four times as wide as high, so the width limits it: 40.7 wide gives 10.175
    // high. The remaining 5.925 mm are split evenly, which puts the top at 5.5 + 2.9625 = 8.4625.
    QTest::newRow("wide logo, aspect kept, centred")
        << QSize(400, 100) << true << QRectF(6.1, 5.5 + (16.1 - 40.7 / 4) / 2, 40.7, 40.7 / 4);
}

void TestPagination::imagesFillTheirBox()
{
    QFETCH(QSize, picture);
    QFETCH(bool, keepAspect);
    QFETCH(QRectF, expected);
    MemoryDataSource data({"ITEM"});
    for (int i = 0; i < 10; ++i)
        data.appendRow({QStringLiteral("x")});
    Report r;
    smallPage(r);
    r.setDataSource(&data);
    r.detail()->addDBText("item", "ITEM", 0, 0, 30, arial(8));
    // Raised to 17 mm so that the image, which ends at 0.5 + 16.1 = 16.6 mm, fits. The body
    // shrinks to 28 mm or five rows, so the ten rows still need a second page.
    r.pageHeader()->setHeight(17);
    Image *logo = r.pageHeader()->addImage(QStringLiteral("ppImg_Empresa"), 1.1, 0.5, 40.7, 16.1);
    QImage img(picture, QImage::Format_RGB32);
    img.fill(Qt::blue);
    logo->setPicture(img);
    logo->setMaintainAspectRatio(keepAspect);

    const auto doc = r.generate();
    QVERIFY(doc->pageCount() > 1);
    for (int p = 0; p < doc->pageCount(); ++p) {
        int images = 0;
        // Images are not among the placed texts, so the page's display items are searched
        // directly.
        for (const DisplayItem &item : doc->page(p).items) {
            if (item.kind != DisplayItem::Kind::Image)
                continue;
            ++images;
            const QRectF got(item.x, item.y, item.w, item.h);
            QVERIFY2(qAbs(got.left() - expected.left()) < 1e-4 && qAbs(got.top() - expected.top()) < 1e-4
                         && qAbs(got.width() - expected.width()) < 1e-4
                         && qAbs(got.height() - expected.height()) < 1e-4,
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));
        }
        // Without this count a page that has lost its logo would pass, as the loop would compare
        // nothing.
        QCOMPARE(images, 1);
    }
    // One copy of the picture serves every page.
    QCOMPARE(doc->images().size(), size_t(1));

    // Without a picture the image prints nothing.
    logo->setPicture(QImage());
    const auto empty = r.generate();
    for (const DisplayItem &item : empty->page(0).items)
        QVERIFY(item.kind != DisplayItem::Kind::Image);
}

void TestPagination::emptyDataPrintsOnePage()
{
    MemoryDataSource data({"VALOR"});
    Report r;
    smallPage(r);
    r.setDataSource(&data);
    r.detail()->addDBText("v", "VALOR", 0, 0, 20, arial(8));
    r.summary()->setHeight(5);
    // A sum over no rows prints as zero, not as an empty text.
    r.summary()->addDBCalc("s", "VALOR", 0, 0, 30, arial(8), Qt::AlignRight, kMoney);
    r.pageFooter()->addSystemVariable("pag", SystemVariable::Variable::PageNofM, 0, 0, 40, arial(7));
    const auto doc = r.generate();
    QCOMPARE(doc->pageCount(), 1);
    // Header, summary and footer print although there is no detail row, and the page count is
    // still 1.
    QCOMPARE(doc->textLines(0), QStringList({"Cabeçalho", "0,00", "Página 1 de 1"}));
}

void TestPagination::sourceReadOnceAndClosedWhenAsked()
{
    MemoryDataSource data({"V"});
    data.setRows({{1.0}, {2.0}});
    Report r;
    r.setDataSource(&data);
    r.detail()->setHeight(5);
    r.detail()->addDBText("v", "V", 0, 0, 20, arial(8));

    r.generate();
    // One run opens the source a single time, although it has several rows to read.
    QCOMPARE(data.openCount(), 1);
    QVERIFY(data.isActive()); // left open

    // The source is still open from the first run, so the second run uses it as it is and closes
    // it at the end.
    data.setCloseWhenDone(true);
    r.generate();
    QVERIFY(!data.isActive());
    // A closed source is opened again by the next run and gives the same pages.
    const auto doc = r.generate();
    // The first and third runs opened it. A count of 3 would mean that the second run had reopened
    // a source that was already open.
    QCOMPARE(data.openCount(), 2);
    QCOMPARE(doc->textLines(0), QStringList({"1", "2"}));
}

void TestPagination::errorsLeaveTheRun()
{
    MemoryDataSource data({"V"});
    data.setRows({{1.0}});
    // Makes isActive() show whether the closing step also runs when generate() ends with an
    // exception.
    data.setCloseWhenDone(true);
    Report r;
    r.setDataSource(&data);
    r.detail()->setHeight(5);
    DBText *field = r.detail()->addDBText("ppDBT_X", "NAO_EXISTE", 0, 0, 20, arial(8));
    try {
        r.generate();
        QFAIL("a field that is not in the data must fail the run");
    } catch (const ReportError &e) {
        // The message must name the missing field, so the faulty element can be found.
        QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("NAO_EXISTE")));
    }
    QVERIFY(!data.isActive());

    // The field is made valid again, so the next run gets as far as the band event and fails
    // there.
    field->setDataField(QStringLiteral("V"));
    connect(r.detail(), &Band::beforePrint, this, [] { throw std::runtime_error("handler failed"); });
    // An exception from a handler leaves generate() with its own type, not turned into a
    // ReportError.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, r.generate());
    QVERIFY(!data.isActive());
    // If the running state were left set, the report would still claim to be generating after the
    // failure.
    QVERIFY(!r.isGenerating());
}

void TestPagination::reportLocaleOverridesProcessDefault()
{
    MemoryDataSource data({"G", "V", "D"});
    // Covers a number with a mask, a date and a number without a mask, since each is formatted in
    // a different way.
    data.setRows({{1.5, -1234.5, QDateTime(QDate(2024, 3, 5), QTime(9, 7))}});
    Report r;
    r.pageSetup().setCustomPaperSize(100, 100);
    r.setDataSource(&data);
    r.setPrintDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    r.detail()->setHeight(5);
    r.detail()->addDBText("v", "V", 0, 0, 30, arial(8), Qt::AlignRight, kMoney);
    r.detail()->addDBText("d", "D", 40, 0, 30, arial(8), Qt::AlignLeft, QStringLiteral("dd mmm yyyy"));
    r.detail()->addDBText("g", "G", 70, 0, 20, arial(8));
    r.summary()->setHeight(5);
    r.summary()->addDBCalc("s", "V", 0, 0, 30, arial(8), Qt::AlignRight, kMoney);

    // A default-constructed QLocale takes on the current default, so this must come before
    // setDefault().
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Restores the default in its destructor. A failing QCOMPARE returns early from the test, and
    // the US locale would otherwise remain for the tests that follow.
    struct Restore
    {
        QLocale l;
        ~Restore() { QLocale::setDefault(l); }
    } restore{saved};

    // Unset, the run follows the process default.
    QCOMPARE(r.generate()->textLines(0), QStringList({"-1,234.50 05 Mar 2024 1.5", "-1,234.50"}));
    // Set, fields, sums and dates use it whatever the process default is.
    r.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The month name changes with the locale as well as the separators. The process default is
    // still US here, so this can come only from the report's own setting.
    QCOMPARE(r.generate()->textLines(0), QStringList({"-1.234,50 05 mar. 2024 1,5", "-1.234,50"}));
    r.unsetLocale();
    // Once unset, the report gives the process default again, which is US until the function ends.
    QCOMPARE(r.locale(), QLocale());
}

void TestPagination::elidedFieldsStayInTheirBox()
{
    MemoryDataSource data({"T", "N"});
    // The first text is too long, the second is too long only because of its trailing blanks, and
    // the third fits.
    data.setRows({{QStringLiteral("DEVOLUÇÃO DE COMPRA"), -1234567.5},
                  {QStringLiteral("MAIO            "), 1.0},
                  {QStringLiteral("VENDA"), 2.0}});
    Report r;
    r.pageSetup().setCustomPaperSize(100, 100);
    r.pageSetup().setMargins(5, 5, 5, 5);
    r.setDataSource(&data);
    r.detail()->setHeight(5);
    DBText *t = r.detail()->addDBText("t", "T", 20, 0, 12, arial(8), Qt::AlignRight);
    DBText *n = r.detail()->addDBText("n", "N", 40, 0, 8, arial(8), Qt::AlignRight, kMoney);
    t->setElide(true);
    n->setElide(true);
    const TextMetrics m(arial(8));
    // Checks the premise of the second row: with its blanks the text is wider than the 12 mm box,
    // without them it is narrower. With another font the row could prove nothing.
    QVERIFY(m.width(QStringLiteral("MAIO            ")) > 12 && m.width(QStringLiteral("MAIO")) < 12);

    const auto doc = r.generate();
    const QList<Document::PlacedText> texts = doc->texts(0);
    // Three rows of two fields, in the order text then number: even indexes are texts, odd ones
    // figures.
    QCOMPARE(texts.size(), 6);
    // Cut with an ellipsis, right edge on the box's.
    QVERIFY2(texts[0].text.startsWith(QStringLiteral("DEVO")) && texts[0].text.endsWith(QChar(0x2026)),
             qPrintable(texts[0].text));
    QVERIFY(texts[0].box.width() <= 12 + 1e-6);
    // The right edge of the box is 5 + 20 + 12 = 37 mm.
    QVERIFY(qAbs(texts[0].box.right() - 37) < 1e-4);
    // A figure is never cut (it is fitted to its box instead: figuresTooWideShrinkIntoTheirBox).
    QCOMPARE(texts[1].text, QStringLiteral("-1.234.567,50"));
    // Blank padding is dropped rather than the text cut; a text that fits is left alone.
    QCOMPARE(texts[2].text, QStringLiteral("MAIO"));
    QVERIFY(qAbs(texts[2].box.right() - 37) < 1e-4);
    QCOMPARE(texts[4].text, QStringLiteral("VENDA"));

    // With room beside the box the text may use it first, and is cut to box plus room.
    t->setElide(true, 3);
    const QString withRoom = r.generate()->texts(0).at(0).text;
    // More characters fit than before, yet the text is still too long and keeps its ellipsis.
    QVERIFY(withRoom.size() > texts[0].text.size() && withRoom.endsWith(QChar(0x2026)));
    QVERIFY(m.width(withRoom) <= 15 + 1e-6);

    // Without elide, the text runs past its box.
    t->setElide(false);
    QCOMPARE(r.generate()->texts(0).at(0).text, QStringLiteral("DEVOLUÇÃO DE COMPRA"));
}

void TestPagination::figuresTooWideShrinkIntoTheirBox()
{
    // Three figures in a column 8 mm wide beside a text that ends 1 mm to its left: one
    // that fits, one that does not, and their sum, which does not either.
    MemoryDataSource data({"T", "N"});
    // The sum is 1 - 1234567.5 = -1234566.5, so it is as wide as the second figure but differs in
    // its digits.
    data.setRows({{QStringLiteral("ABC"), 1.0}, {QStringLiteral("ABC"), -1234567.5}});
    Report r;
    r.pageSetup().setCustomPaperSize(100, 60);
    r.pageSetup().setMargins(5, 5, 5, 5);
    r.setDataSource(&data);
    r.detail()->setHeight(5);
    r.detail()->addDBText("t", "T", 0, 0, 39, arial(8), Qt::AlignRight);
    r.detail()->addDBText("n", "N", 40, 0, 8, arial(8), Qt::AlignRight, kMoney);
    r.summary()->setHeight(5);
    r.summary()->addDBCalc("s", "N", 40, 0, 8, arial(8, true), Qt::AlignRight, kMoney);
    const double left = 5 + 40, right = 5 + 48;

    const auto doc = r.generate();
    const QList<Document::PlacedText> texts = doc->texts(0);
    // Two rows of text and figure, then the sum: the figures are at 1, 3 and 4.
    QCOMPARE(texts.size(), 5);
    // The figure that fits keeps its natural width, right-aligned.
    QCOMPARE(texts[1].text, QStringLiteral("1,00"));
    QVERIFY(texts[1].box.width() < 8);
    QVERIFY(qAbs(texts[1].box.right() - right) < 1e-4);
    // Too wide: every digit kept, its box the column's.
    for (int i : {3, 4}) {
        QCOMPARE(texts[i].text, i == 3 ? QStringLiteral("-1.234.567,50") : QStringLiteral("-1.234.566,50"));
        QVERIFY(qAbs(texts[i].box.left() - left) < 1e-4);
        QVERIFY(qAbs(texts[i].box.right() - right) < 1e-4);
    }

    // Drawn, a wide figure's ink stays in its column and fills most of it; unfitted it
    // would run over the 1 mm gap and the text on its left.
    constexpr double kDpi = 300, kPxPerMm = kDpi / 25.4;
    QImage img(int(100 * kPxPerMm), int(60 * kPxPerMm), QImage::Format_RGB32);
    // The painter takes the image's resolution from these values; without them the drawing would
    // not match the scale used to read the pixels.
    img.setDotsPerMeterX(int(kDpi / 0.0254 + 0.5));
    img.setDotsPerMeterY(int(kDpi / 0.0254 + 0.5));
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        PageRenderer::render(p, *doc, 0);
    }
    for (int i : {3, 4}) {
        const QRectF line = texts[i].box;
        // Looks at 44.2 to 44.8 mm, the middle of the gap between the text that ends at 44 and the
        // column that starts at 45. The 0.2 mm on each side leaves room for blurred edges.
        const auto gap = inkBetween(img, kPxPerMm, QRectF(left - 0.8, line.top(), 0.6, line.height()));
        QVERIFY2(gap.first < 0, qPrintable(texts[i].text));
        // Searches to 64.8 mm, well past the column's end at 53, so that ink running out on the
        // right is also noticed.
        const auto [inkLeft, inkRight] = inkBetween(img, kPxPerMm, QRectF(left - 0.2, line.top(), 20, line.height()));
        // Ink may pass the column by 0.2 mm and must cover more than 6.4 of its 8 mm, so a figure
        // shrunk too far fails too. If nothing is drawn, the -1 fails the first comparison.
        QVERIFY2(inkLeft >= left - 0.2 && inkRight <= right + 0.2 && inkRight - inkLeft > 0.8 * 8,
                 qPrintable(QStringLiteral("%1: ink from %2 to %3 mm").arg(texts[i].text).arg(inkLeft).arg(inkRight)));
    }
}

NEMRA_TEST_MAIN(TestPagination)
#include "tst_pagination.moc"
