// The report window printing for real: each of the four reports of the demo year goes from
// a click on "Imprime" through the guarded dispatch and the print dialog (its double
// choosing the PDF virtual printer of the print server that ./run starts) to the queue;
// the PDF the queue made of the job is read back with poppler-utils: paper, page count,
// header texts, figures, and every page as the report's own PDF has it.
#include "reports/reversal/TF_REstornoConsumoProprio.h"
#include "session/SessionContext.h"

#include "LayoutTestSupport.h"
#include "ModuleSupport.h"
#include "NemraTest.h"
#include "ReversalFixture.h"
#include "Windows.h"
#include "report/Document.h"
#include "report/Report.h"
#include "ui/Application.h"
#include "ui/ServiceDoubles.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpinEdit.h"
#include "widgets/db/DBLookupComboBox.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using namespace nemra::test;
using estornos::reversal::ReversalReportRun;
using nemra::report::Report;

namespace {

QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfInfo(const QString &file, const QString &key)
{
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(key), QRegularExpression::MultilineOption);
    return re.match(tool(QStringLiteral("pdfinfo"), {file})).captured(1).trimmed();
}

QString pageText(const QString &file, int page)
{
    return tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                              QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")});
}

} // namespace

class TestReportWindowPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void printsOnTheQueue_data();
    void printsOnTheQueue();

private:
    // The job the queue completed after `before` whose first page carries `title`.
    QString waitForJob(const QSet<QString> &before, const QString &title);

    QString m_queue;
    QString m_outputDir;
    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<ReportSession> m_session;
    std::unique_ptr<nemra::ui::Application> m_app;
    std::unique_ptr<nemra::ui::ServiceDoubles> m_services;
    TF_REstornoConsumoProprio *m_window = nullptr;
    QString m_user;
    QStringList m_errors;
};

void TestReportWindowPrint::initTestCase()
{
    m_queue = qEnvironmentVariable("NEMRA_PRINT_QUEUE");
    m_outputDir = qEnvironmentVariable("NEMRA_PRINT_OUTPUT_DIR");
    QVERIFY2(!m_queue.isEmpty() && !m_outputDir.isEmpty() && qEnvironmentVariableIsSet("CUPS_SERVER"),
             "no print server: run the tests through ./run test, which starts one");
    QVERIFY2(QFileInfo(m_outputDir).isDir(), qPrintable(m_outputDir));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("poppler-utils (pdftotext, pdfinfo) are needed: ./run installs them");

    // The demo year of company 1, which the session makes current.
    m_db = std::make_unique<ScratchDatabase>(true);
    m_session = std::make_unique<ReportSession>(*m_db, 1);
    m_user = UsuarioBanco();
    m_app = std::make_unique<nemra::ui::Application>();
    m_app->setOnException([this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
    m_services = std::make_unique<nemra::ui::ServiceDoubles>();
    m_app->createForm(m_window);
    showActive(*m_window);
}

void TestReportWindowPrint::cleanupTestCase()
{
    if (m_window)
        nemra::ui::Application::destroyObject(m_window);
    m_services.reset();
    m_app.reset();
    m_session.reset();
    m_db.reset();
}

QString TestReportWindowPrint::waitForJob(const QSet<QString> &before, const QString &title)
{
    // The backend names the file job-<id>-<job name>.pdf and renames it into place when
    // complete; other tests may print beside us.
    QString found;
    auto look = [&] {
        const QDir dir(m_outputDir);
        for (const QString &name : dir.entryList({QStringLiteral("job-*.pdf")}, QDir::Files)) {
            if (before.contains(name))
                continue;
            if (pageText(dir.filePath(name), 1).contains(title)) {
                found = dir.filePath(name);
                return true;
            }
        }
        return false;
    };
    return QTest::qWaitFor(look, 90000) ? found : QString();
}

void TestReportWindowPrint::printsOnTheQueue_data()
{
    QTest::addColumn<int>("detalhe");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("paper");  // pdfinfo's page size of the queue's sheet
    QTest::newRow("RB_RelatorioSintetico") << 1 << 0 << "Relatório Sintético de Estornos Consumo Próprio"
                                           << "595 x 842 pts (A4)";
    QTest::newRow("RB_RelatorioAnaliticos") << 0 << 0 << "Relatório Analítico de Estornos Consumo Próprio"
                                            << "792 x 612 pts (letter)";
    QTest::newRow("RB_RelatorioAnaliticosEstornoCredito")
        << 0 << 1 << "Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico" << "792 x 612 pts (letter)";
    QTest::newRow("RB_RelatorioSinteticoEstornoCredito")
        << 1 << 1 << "Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético" << "842 x 595 pts (A4)";
}

void TestReportWindowPrint::printsOnTheQueue()
{
    QFETCH(int, detalhe);
    QFETCH(int, tipo);
    QFETCH(QString, title);
    QFETCH(QString, paper);
    TF_REstornoConsumoProprio *w = m_window;
    const auto choice = ReversalReportRun::choose(detalhe, tipo);
    w->RdG_Opcoes->setItemIndex(detalhe);
    w->RdG_Tipo->setItemIndex(tipo);
    w->DBLookupComboBox1->setKeyValue(1);
    w->SpnEdt_Ano_Calendario->setText(QStringLiteral("2024"));
    w->DBLkpC_MEs->setKeyValue(QStringLiteral("00"));

    // The statement's own figure the last page must show: the grand total of the last
    // column (synthetic), the last month's ICMS to reverse (analytic).
    ReversalReportRun run;
    const std::vector<Row> rows = rowsOf(run.run({1, 2024, QStringLiteral("00"), detalhe, tipo}));
    QVERIFY(!rows.empty());
    double figure = num(rows.back(), "ICMS_ESTORNAR");
    if (detalhe == 1) {
        figure = 0;
        for (const Row &row : rows)
            figure += num(row, tipo == 0 ? "ICMS_ESTORNAR" : "CREDITO_APROPRIADO");
    }

    const QStringList existing = QDir(m_outputDir).entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
    const QSet<QString> before(existing.begin(), existing.end());
    m_services->printDialog.setAccept(true);
    m_services->printDialog.setPrinterName(m_queue);
    const int dialogs = m_services->printDialog.count();
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    QCOMPARE(m_services->message.count(), 0);
    QCOMPARE(m_services->printDialog.count(), dialogs + 1);
    QVERIFY(m_services->printDialog.calls().last().options.printToFileEnabled);

    const QString pdf = waitForJob(before, title);
    QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("no job of %1 in %2 (see the print server's log beside it)")
                                            .arg(title, m_outputDir)));
    Report *r = w->report(choice);
    const int pages = r->lastDocument()->pageCount();
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), pages);
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Page size")), paper);
    const QString first = pageText(pdf, 1);
    for (const QString &expected : {title, QStringLiteral("01 - Nemra Alimentos S.A."), QStringLiteral("2024"),
                                    QStringLiteral("<Todos>"), m_user, QStringLiteral("Página 1 de %1").arg(pages)})
        QVERIFY2(first.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + first));
    const QString last = pageText(pdf, pages);
    for (const QString &expected : {brl(figure), QStringLiteral("Página %1 de %1").arg(pages)})
        QVERIFY2(last.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + last));

    // Page by page what the report's own PDF carries (the time of printing aside).
    QTemporaryDir dir;
    const QString reference = dir.filePath(QStringLiteral("reference.pdf"));
    r->setPrintDateTime(r->lastDocument()->printDateTime());
    r->printToPdf(reference);
    r->setPrintDateTime({});
    for (int page = 1; page <= pages; ++page)
        QCOMPARE(pageText(pdf, page).simplified(), pageText(reference, page).simplified());
}

NEMRA_TEST_MAIN(TestReportWindowPrint)
#include "tst_reports_window_print.moc"
