// The four layouts over their statements on the demo database (company 1, 2024, all
// months): totals and group sums against sums of the statement's own rows, the month and
// type groups, the product columns of the billing types, the PDF the user gets, and the
// analytic year read a month at a time (as the window previews it) giving the same pages.
//
// The PDFs are written to a temporary folder, or to NEMRA_LAYOUTS_PDF_DIR when it is set
// (to look at them).
#include "reports/reversal/ReversalLayouts.h"
#include "reports/reversal/ReversalReportRun.h"

#include "LayoutTestSupport.h"
#include "NemraTest.h"
#include "ReversalFixture.h"
#include "report/Image.h"
#include "report/Label.h"
#include "report/db/QueryDataSource.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

using namespace nemra::test;
using nemra::report::Report;
using estornos::reversal::ReversalParameters;
using estornos::reversal::ReversalReportRun;

namespace {

// The sums a summary or footer line shows, as the statement's rows give them.
struct Sums
{
    QMap<QString, double> by;
    void add(const Row &r, const QStringList &columns)
    {
        for (const QString &c : columns)
            by[c] += r.value(c).toDouble();
    }
    QStringList texts(const QStringList &columns) const
    {
        QStringList out;
        for (const QString &c : columns)
            out << brl(by.value(c));
        return out;
    }
};

} // namespace

class TestLayoutsDemo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void syntheticTotals_data();
    void syntheticTotals();
    void analyticGroupsAndSums_data();
    void analyticGroupsAndSums();
    void pdf_data();
    void pdf();
    void monthByMonth_data();
    void monthByMonth();

private:
    // Runs the statement of a choice and makes its layout over a pipeline; the rows are
    // read before the report runs (an analytic pipeline closes its query when done).
    Report *prepare(ReversalReportRun::Choice choice, std::vector<Row> &rows);
    // `query`: the one the report reads (m_run's when null).
    void fillHeader(Report *r, ReversalReportRun::Choice choice, nemra::db::Query *query = nullptr);

    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<ReportSession> m_session;
    std::unique_ptr<QObject> m_owner;
    // Its queries belong to m_owner (as the window's belong to the window); the run itself
    // to the test.
    std::unique_ptr<ReversalReportRun> m_run;
    QImage m_logo;
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_outDir;
};

void TestLayoutsDemo::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>(true);
    m_session = std::make_unique<ReportSession>(*m_db, 1);
    m_owner = std::make_unique<QObject>();
    m_run = std::make_unique<ReversalReportRun>(m_owner.get());
    const QVariant logo = m_db->admin().scalar(
        QStringLiteral("SELECT encode(logotipo, 'base64') FROM nemra_fis.empresa WHERE codigo_empresa = 1"));
    m_logo = QImage::fromData(QByteArray::fromBase64(logo.toString().toLatin1()), "BMP");
    QVERIFY(!m_logo.isNull());
    m_outDir = qEnvironmentVariable("NEMRA_LAYOUTS_PDF_DIR");
    if (m_outDir.isEmpty()) {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_outDir = m_tmp->path();
    }
}

void TestLayoutsDemo::cleanupTestCase()
{
    m_run.reset();
    m_owner.reset();
    m_session.reset();
    m_db.reset();
}

Report *TestLayoutsDemo::prepare(ReversalReportRun::Choice choice, std::vector<Row> &rows)
{
    const bool analytic = ReversalReportRun::components(choice).analytic;
    const bool credit = choice == ReversalReportRun::AnaliticoEstornoCredito
        || choice == ReversalReportRun::SinteticoEstornoCredito;
    const ReversalParameters p{1, 2024, QStringLiteral("00"), analytic ? 0 : 1, credit ? 1 : 0};
    nemra::db::Query &q = m_run->run(p);
    rows = rowsOf(q);
    auto *pipe = estornos::reversal::makeReversalPipeline(choice, &q, m_owner.get());
    Report *r = estornos::reversal::makeReversalLayout(choice, m_owner.get(), pipe);
    r->setPrintDateTime(QDateTime(QDate(2024, 12, 20), QTime(8, 5)));
    return r;
}

// What the report window does before each run: header texts, the logo; in the analytic
// credit layout, the product columns by the type's ORDER_TIPO.
void TestLayoutsDemo::fillHeader(Report *r, ReversalReportRun::Choice choice, nemra::db::Query *query)
{
    const auto c = ReversalReportRun::components(choice);
    QString empresa, ano, mes, usuario, logo;
    switch (choice) {
    case ReversalReportRun::Sintetico:
        logo = "ppImage1", empresa = "ppLbEmpresa", ano = "ppLbl_AnoCalendario", mes = "ppLbl_Mes",
        usuario = "ppLbl_NomeUsuario";
        break;
    case ReversalReportRun::Analitico:
        logo = "ppImg_Empresa", empresa = "ppLbl_SinteticoEmpresa", ano = "ppLbl_SinteticoAnoCalendario",
        mes = "ppLbl_SinteticoMes", usuario = "ppLbl_SinteticoNomeUsuario";
        break;
    case ReversalReportRun::AnaliticoEstornoCredito:
        logo = "ppImg_AnaliticoEstornoEmpresa", empresa = "ppLbl_AnaliticoEstornoEmpresa",
        ano = "ppLbl_AnaliticoEstornoAnoCalendario", mes = "ppLbl_AnaliticoEstornoMes",
        usuario = "ppLbl_AnaliticoEstornoNomeUsuario";
        break;
    case ReversalReportRun::SinteticoEstornoCredito:
        logo = "ppImg_SinteticoEstornoEmpresa", empresa = "ppLbl_SinteticoEstornoEmpresa",
        ano = "ppLbl_SinteticoEstornoAnoCalendario", mes = "ppLbl_SinteticoEstornoMes",
        usuario = "ppLbl_SinteticoEstornoNomeUsuario";
        break;
    }
    QCOMPARE(r->objectName(), c.report);
    connect(r, &Report::beforePrint, r, [=, this] {
        auto *image = r->findChild<nemra::report::Image *>(logo);
        if (image->isVisible() && image->tag() == 0) {
            image->setTag(1);
            image->setPicture(m_logo);
        }
        r->findChild<nemra::report::Label *>(empresa)->setCaption(QStringLiteral(" 01 - Nemra Alimentos S.A."));
        r->findChild<nemra::report::Label *>(ano)->setCaption(QStringLiteral("2024"));
        r->findChild<nemra::report::Label *>(mes)->setCaption(QStringLiteral("<Todos>"));
        r->findChild<nemra::report::Label *>(usuario)->setCaption(QStringLiteral("NEMRA_APP"));
    });
    if (choice == ReversalReportRun::AnaliticoEstornoCredito) {
        nemra::db::Query *q = query ? query : &m_run->query(choice);
        auto *header = r->findChild<nemra::report::Band *>(QStringLiteral("ppGroupHeaderBand5"));
        connect(header, &nemra::report::Band::beforePrint, r, [r, q] {
            const bool show = q->fieldByName(QStringLiteral("ORDER_TIPO"))->asFloat() <= 1;
            for (const QString &name : estornos::reversal::productColumnComponents())
                r->findChild<nemra::report::ReportElement *>(name)->setVisible(show);
        });
    }
}

void TestLayoutsDemo::syntheticTotals_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<int>("expectedRows");
    QTest::newRow("RB_RelatorioSintetico")
        << int(ReversalReportRun::Sintetico)
        << QStringList{"CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO", "CREDITO", "ICMS_ESTORNAR"} << 12;
    // Companies 1 and 2 share a CGC: a row per company and month.
    QTest::newRow("RB_RelatorioSinteticoEstornoCredito")
        << int(ReversalReportRun::SinteticoEstornoCredito)
        << QStringList{"SAIDA_BENEFICIADAS", "MEDIA_SAIDAS", "SAIDA_SEM_RETORNO", "MEDIA_SEM_RETORNO", "ESCRITURADO",
                       "DEVOLUCAO", "CREDITO", "ESTORNO", "CREDITO_APROPRIADO"}
        << -1;
}

void TestLayoutsDemo::syntheticTotals()
{
    QFETCH(int, choice);
    QFETCH(QStringList, totals);
    QFETCH(int, expectedRows);
    std::vector<Row> rows;
    Report *r = prepare(ReversalReportRun::Choice(choice), rows);
    if (expectedRows >= 0)
        QCOMPARE(int(rows.size()), expectedRows);
    QVERIFY(rows.size() >= 12);
    Sums sums;
    for (const Row &row : rows)
        sums.add(row, totals);
    QVERIFY2(sums.by.value("CREDITO") != 0, "the demo year has credit to report");

    const auto doc = r->generate();
    // One line per row, then TOTAL and every sum under its column.
    QStringList months;
    for (const Row &row : rows)
        months << row.value("MES_EXTENSO").toString();
    QStringList printedMonths;
    for (const Printed &p : printedBy(*doc, *r, r->findChild<nemra::report::TextElement *>("ppDBT_MES_EXTENSO")))
        printedMonths << p.text;
    QCOMPARE(printedMonths, months);
    const QString total = QStringLiteral("TOTAL ") + sums.texts(totals).join(u' ');
    QVERIFY2(doc->textLines(doc->pageCount() - 1).contains(total), qPrintable(total));
    for (const QString &c : totals) {
        const auto *calc = r->findChild<nemra::report::TextElement *>(QStringLiteral("DBCalc_") + c);
        const auto *field = r->findChild<nemra::report::TextElement *>(QStringLiteral("ppDBT_") + c);
        QCOMPARE(calc->left() + calc->width(), field->left() + field->width());
        // Under its column, after the column's caption.
        const QList<Printed> printed = printedBy(*doc, *r, calc);
        QVERIFY(!printed.isEmpty());
        QCOMPARE(printed.last().text, brl(sums.by.value(c)));
    }
    delete r;
}

void TestLayoutsDemo::analyticGroupsAndSums_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("sums");
    QTest::addColumn<QString>("fatorDecimals");
    QTest::newRow("RB_RelatorioAnaliticos") << int(ReversalReportRun::Analitico)
                                            << QStringList{"VALOR_CONTABIL", "BASE_CALCULO_ICMS", "VALOR_ICMS"} << "3";
    QTest::newRow("RB_RelatorioAnaliticosEstornoCredito")
        << int(ReversalReportRun::AnaliticoEstornoCredito)
        << QStringList{"VALOR_CONTABIL", "BASE_CALCULO_ICMS", "VALOR_ICMS", "VALOR_ICMS_ESTORNAR"} << "2";
}

void TestLayoutsDemo::analyticGroupsAndSums()
{
    QFETCH(int, choice);
    QFETCH(QStringList, sums);
    QFETCH(QString, fatorDecimals);
    const auto ch = ReversalReportRun::Choice(choice);
    std::vector<Row> rows;
    Report *r = prepare(ch, rows);
    fillHeader(r, ch);
    QVERIFY(!rows.empty());

    // Expected footers, from the rows: a type footer per run of (MES, TIPO), its sums
    // restarting each time; a month footer per run of MES with the month's figures. In the
    // credit layout the billing types (ORDER_TIPO 2 and 3) show the accounting value only.
    QStringList footers;
    QStringList monthsSeen, typesSeen;
    Sums typeSums;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        typeSums.add(row, sums);
        const bool lastOfType = i + 1 == rows.size() || rows[i + 1].value("MES") != row.value("MES")
            || rows[i + 1].value("TIPO") != row.value("TIPO");
        const bool lastOfMonth = i + 1 == rows.size() || rows[i + 1].value("MES") != row.value("MES");
        if (lastOfType) {
            const bool billing = ch == ReversalReportRun::AnaliticoEstornoCredito && num(row, "ORDER_TIPO") > 1;
            footers << (billing ? typeSums.texts({"VALOR_CONTABIL"}) : typeSums.texts(sums)).join(u' ');
            typesSeen << text(row, "MES") + text(row, "TIPO");
            typeSums = {};
        }
        if (lastOfMonth) {
            footers << QStringList{QStringLiteral("Total Mês"), text(row, "MES_EXTENSO"), QStringLiteral("Crédito"),
                                   brl(num(row, "CREDITO")), QStringLiteral("Fator"),
                                   brl(num(row, "FATOR"), fatorDecimals.toInt()) + u'%',
                                   QStringLiteral("ICMS Estornar"), brl(num(row, "ICMS_ESTORNAR"))}
                           .join(u' ');
            monthsSeen << text(row, "MES");
        }
    }
    QVERIFY2(monthsSeen.size() >= 10, "the demo year has documents in most months");

    const auto doc = r->generate();
    const QStringList lines = allLines(*doc);
    const QString missing = missingInOrder(lines, footers);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not printed in order: ") + missing));

    // Outline: a page entry per page, a month entry per month, a type entry per type run.
    QMap<int, int> levels;
    for (const auto &e : doc->outline())
        ++levels[e.level];
    QCOMPARE(levels.value(0), doc->pageCount());
    QCOMPARE(levels.value(1), int(monthsSeen.size()));
    QCOMPARE(levels.value(2), int(typesSeen.size()));
    QVERIFY(doc->pageCount() > 1);
    QVERIFY(doc->textLines(doc->pageCount() - 1).last().endsWith(
        QStringLiteral("Página %1 de %1").arg(doc->pageCount())));
    delete r;
}

void TestLayoutsDemo::pdf_data()
{
    QTest::addColumn<int>("choice");
    for (auto c : {ReversalReportRun::Sintetico, ReversalReportRun::Analitico,
                   ReversalReportRun::AnaliticoEstornoCredito, ReversalReportRun::SinteticoEstornoCredito})
        QTest::newRow(qPrintable(ReversalReportRun::components(c).report)) << int(c);
}

void TestLayoutsDemo::pdf()
{
    QFETCH(int, choice);
    const auto ch = ReversalReportRun::Choice(choice);
    std::vector<Row> rows;
    Report *r = prepare(ch, rows);
    fillHeader(r, ch);
    const QString path = m_outDir + u'/' + r->objectName() + QStringLiteral(".pdf");
    r->printToPdf(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
    QVERIFY(f.size() > 10000);
    // The analytic pipelines close their query; the synthetic ones leave it open.
    const bool analytic = ReversalReportRun::components(ch).analytic;
    QCOMPARE(m_run->query(ch).isActive(), !analytic);
    // The logo is on the pages.
    const auto doc = r->lastDocument();
    QCOMPARE(doc->images().size(), size_t(1));
    delete r;
}

namespace {

// Every page's lines, then the outline, as one list.
QStringList pagesAndOutline(const nemra::report::Document &doc)
{
    QStringList out;
    for (int page = 0; page < doc.pageCount(); ++page)
        out << QStringLiteral("-- page %1").arg(page + 1) << doc.textLines(page);
    for (const auto &e : doc.outline())
        out << QStringLiteral("%1 %2 %3 %4").arg(e.level).arg(e.page).arg(e.top).arg(e.title);
    return out;
}

// The rows a pipeline hands out, front to back.
QList<QVariantList> rowsThrough(nemra::report::DataSource &source, int columns)
{
    QList<QVariantList> rows;
    for (source.first(); !source.eof(); source.next()) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row << source.value(c);
        rows << row;
    }
    return rows;
}

} // namespace

void TestLayoutsDemo::monthByMonth_data()
{
    QTest::addColumn<int>("choice");
    for (auto c : {ReversalReportRun::Analitico, ReversalReportRun::AnaliticoEstornoCredito})
        QTest::newRow(qPrintable(ReversalReportRun::components(c).report)) << int(c);
}

void TestLayoutsDemo::monthByMonth()
{
    QFETCH(int, choice);
    const auto ch = ReversalReportRun::Choice(choice);
    using estornos::reversal::ReversalPipeline;
    // As the window has it: forward-only, read by the layout's pipeline.
    QObject owner;
    ReversalReportRun run(&owner);
    nemra::db::Query &q = run.query(ch);
    q.setForwardOnly(true);
    ReversalPipeline *pipe = estornos::reversal::makeReversalPipeline(ch, &q, &owner);
    Report *r = estornos::reversal::makeReversalLayout(ch, &owner, pipe);
    r->setPrintDateTime(QDateTime(QDate(2024, 12, 20), QTime(8, 5)));
    fillHeader(r, ch, &q);
    const int tipo = ch == ReversalReportRun::AnaliticoEstornoCredito ? 1 : 0;
    auto params = [tipo](const char *mes) { return ReversalParameters{1, 2024, QLatin1String(mes), 0, tipo}; };

    // The demo year has no documents in August: the read skips a month without rows.
    QVERIFY(run.run(params("08")).isEmpty());
    QVERIFY(!run.run(params("09")).isEmpty());
    const int columns = q.fieldCount();
    const QList<QVariantList> september = rowsThrough(*pipe, columns);

    run.run(params("00"));
    const QStringList year = pagesAndOutline(*r->generate());
    QVERIFY(r->lastDocument()->pageCount() > 1);

    pipe->setMonths(estornos::reversal::monthsOfTheYear());
    run.bind(params("00"));
    pipe->open();
    QCOMPARE(q.paramByName(QStringLiteral("MES")).asString(), QStringLiteral("01"));  // one month read, not the year
    const QStringList byMonth = pagesAndOutline(*r->generate());
    QCOMPARE(byMonth.size(), year.size());
    QCOMPARE(byMonth, year);
    // A second run (printing from the preview) reads the months again from January, also
    // when the first was left in a later month (the preview still laying out).
    QCOMPARE(pagesAndOutline(*r->generate()), year);
    pipe->open();
    for (pipe->first(); q.fieldByName(QStringLiteral("MES"))->asString() == QLatin1String("01"); pipe->next())
        QVERIFY(!pipe->eof());
    QVERIFY(q.isActive());
    QCOMPARE(pagesAndOutline(*r->generate()), year);

    // Months without rows at the start, between and at the end are skipped; a list of them
    // alone leaves the query open and empty, as a year without rows would.
    pipe->setMonths({QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("08")});
    run.bind(params("00"));
    pipe->open();
    QCOMPARE(q.paramByName(QStringLiteral("MES")).asString(), QStringLiteral("09"));
    QCOMPARE(rowsThrough(*pipe, columns), september);
    pipe->setMonths({QStringLiteral("08"), QStringLiteral("08")});
    run.bind(params("00"));
    pipe->open();
    QVERIFY(q.isActive() && q.isEmpty() && pipe->eof());
}

NEMRA_TEST_MAIN(TestLayoutsDemo)
#include "tst_layouts_demo.moc"
