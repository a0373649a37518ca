// The report window on a small fixture: its controls and lists, the run (which query with
// which binds, the no-data box, printer against preview, the preview's release, the guard
// against a second click, the refused year), the header it fills (logo once per window) and
// the product columns of the billing groups. Printing goes through the print-dialog double,
// which chooses a PDF file; the file is read back with pdftotext.
#include "forms/TF_Preview.h"
#include "reports/reversal/DataSourceLink.h"
#include "reports/reversal/ReversalHeader.h"
#include "reports/reversal/ReversalLayouts.h"
#include "reports/reversal/TF_REstornoConsumoProprio.h"
#include "session/SessionContext.h"

#include "LayoutTestSupport.h"
#include "ModuleSupport.h"
#include "NemraTest.h"
#include "ReversalFixture.h"
#include "Windows.h"
#include "db/Field.h"
#include "db/Query.h"
#include "report/Image.h"
#include "report/Label.h"
#include "report/PageViewer.h"
#include "report/Report.h"
#include "ui/Application.h"
#include "ui/ServiceDoubles.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpinEdit.h"
#include "widgets/db/DBLookupComboBox.h"

#include <QBuffer>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace nemra::test;
using estornos::reversal::ReversalReportRun;
using nemra::report::Report;

namespace {

// What one opening of a report query looked like.
struct Opened
{
    // The values are copied while the query opens. The parameters belong to a query that is used
    // again, so reading them after a later run would show that run's binds.
    QString query;
    QVariant empresa, ano, mes;
    // Kept beside the values because a bind's declared type matters by itself: the tests expect
    // Float for company and year and String for the month.
    nemra::db::ParamType empresaType, anoType, mesType;
};

// Gives the text of a printed PDF. A failure comes back as a marker string and not as an empty
// one, so the caller's search for expected text fails and its message shows the reason.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // waitForFinished returns false when the program could not be started as well as when the 60
    // seconds run out, so both cases end in the marker text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One pixel is enough because the test logos have a single colour. A missing picture gives 0,
// which cannot be mistaken for a logo: opaque colours carry a full alpha byte.
QRgb pixelOf(const QImage &image)
{
    return image.isNull() ? 0 : image.pixel(0, 0);
}

// Builds a small one-colour picture as BMP bytes. No colour is lost on the way, so a pixel read
// back from the report can be compared exactly.
QByteArray coloured(const QColor &colour)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

const QString kNoData =
    QStringLiteral("Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!.");

} // namespace

// The database fixture and the application live for the whole run, while the window, the service
// doubles and the error list are made anew by init() for each test function and data row. A test
// that changes the database, such as the logo, therefore has to put it back for those that follow.
class TestReportWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void controlsListsAndInitialValues();
    void runOpensTheChosenQueryAndPrints_data();
    void runOpensTheChosenQueryAndPrints();
    void previewOwnedByTheWindowAndReleased();
    void noDataBoxAndQuietEndForAnEmptyAnalyticMonth_data();
    void noDataBoxAndQuietEndForAnEmptyAnalyticMonth();
    void syntheticReportsHaveARowForEveryListedMonth();
    void failedGenerationStillReleasesThePreview();
    void secondClickDuringARunIsRefused();
    void choiceThatWouldBindZeroIsRefused_data();
    void choiceThatWouldBindZeroIsRefused();
    void logoLoadedOncePerWindow();
    void productColumnsFollowTheTypeGroup();

private:
    TF_REstornoConsumoProprio *newWindow();
    // Company, year text, month key and the two choices, as a user sets them.
    void choose(TF_REstornoConsumoProprio *w, int detalhe, int tipo, const QString &mes, double empresa = 10,
                const QString &ano = QStringLiteral("2024"));
    void setLogo(const QByteArray &bmp);

    // Shared by the tests of this class and created before the application, so cleanupTestCase()
    // releases it after the application.
    std::unique_ptr<ReversalFixture> m_fx;
    std::unique_ptr<nemra::ui::Application> m_app;
    std::unique_ptr<nemra::ui::ServiceDoubles> m_services;
    QTemporaryDir m_dir;
    // Made by init() and destroyed by cleanup(). Further windows that a test opens through
    // newWindow() are not tracked here, and the test must destroy them itself.
    TF_REstornoConsumoProprio *m_window = nullptr;
    // Filled by the signal handlers that newWindow() connects. Windows share this list, and
    // opening another one empties it.
    QList<Opened> m_opened;
    // Messages of exceptions that reached the application's handler. Tests check that this is
    // empty because such an error would not otherwise fail a click.
    QStringList m_errors;
    QString m_user;
};

// Prepares the data shared by the tests: first the grants, the logo and the documents, then the
// application and the user name. March holds the richest mix, April less and May nothing, and the
// tests pick their months by that.
void TestReportWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fx = std::make_unique<ReversalFixture>();
    const TestSettings &s = TestSettings::get();
    // The user sees 10, 11 and 12 (not every company, row 0, as the server scripts grant
    // it); 13 is someone else's.
    nemra::test::grantOnlyCompanies(m_fx->db().admin(), s.appUser, {10, 11, 12});
    setLogo(coloured(QColor(200, 30, 40)));
    // March: a booked input (credit type 0), a benefited output (2), an output without
    // return that is also billing (3) and an own-consumption output. April: a booked input
    // and a benefited output. May: nothing.
    m_fx->sql("SELECT entrada(3, 10, '2024-03-08', 1, 2, 1000, 1000, 180);"
              "SELECT saida(1, 10, '2024-03-10 14:00', 4, 1, 100, 0, 10, 5, p_cfop => '5910');"
              "SELECT saida(2, 10, '2024-03-09 09:00', 1, 1, 400, 400, 72);"
              "SELECT saida(5, 10, '2024-03-11', 2, 1, 250, 250, 45);"
              "SELECT entrada(6, 10, '2024-04-08', 1, 2, 500, 500, 90);"
              "SELECT saida(7, 10, '2024-04-10', 4, 1, 100, 0, 10, 5, p_cfop => '5910')");
    m_app = std::make_unique<nemra::ui::Application>();
    m_user = UsuarioBanco();
    QVERIFY(!m_user.isEmpty());
}

// The reverse of the set-up order: the application goes while the database it worked with still
// exists.
void TestReportWindow::cleanupTestCase()
{
    m_app.reset();
    m_fx.reset();
}

// The service doubles are installed before the window is built, so a dialog or message box it asks
// for is recorded and does not wait for a person. The handler collects exceptions for the same
// reason.
void TestReportWindow::init()
{
    m_services = std::make_unique<nemra::ui::ServiceDoubles>();
    m_errors.clear();
    m_app->setOnException([this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
    m_window = newWindow();
    QVERIFY(m_window);
}

void TestReportWindow::cleanup()
{
    // The window is destroyed while the doubles and the exception handler are still in place. The
    // null check covers an init() that ended before it had a window.
    if (m_window)
        nemra::ui::Application::destroyObject(m_window);
    m_window = nullptr;
    m_app->setOnException({});
    m_services.reset();
}

// Creates and shows a window whose query openings are recorded. Tests use it for extra windows
// too, when they need one that has not printed yet.
TF_REstornoConsumoProprio *TestReportWindow::newWindow()
{
    TF_REstornoConsumoProprio *w = nullptr;
    m_app->createForm(w);
    // Walks the choices as integers from the first to the last, which relies on the enumerators
    // being consecutive and on these two being the ends.
    for (int c = ReversalReportRun::Analitico; c <= ReversalReportRun::SinteticoEstornoCredito; ++c) {
        nemra::db::Query *q = w->query(ReversalReportRun::Choice(c));
        // The window is the context object of the connection, so the handler is dropped with the
        // window and cannot be called for one that is gone.
        connect(q, &nemra::db::Query::opened, w, [this, q] {
            const auto &e = q->paramByName(QStringLiteral("CODIGO_EMPRESA"));
            const auto &a = q->paramByName(QStringLiteral("ANO"));
            const auto &m = q->paramByName(QStringLiteral("MES"));
            m_opened << Opened{q->objectName(), e.value(), a.value(), m.value(), e.type(), a.type(), m.type()};
        });
    }
    showActive(*w);
    // Whatever was recorded while the window was being shown is dropped, so a test counts its own
    // runs from zero.
    m_opened.clear();
    return w;
}

void TestReportWindow::choose(TF_REstornoConsumoProprio *w, int detalhe, int tipo, const QString &mes, double empresa,
                              const QString &ano)
{
    // The year is set as text and not as a number, which lets a test enter what a user might type,
    // such as "20a4". Company 10 and 2024 are the defaults in the declaration.
    w->RdG_Opcoes->setItemIndex(detalhe);
    w->RdG_Tipo->setItemIndex(tipo);
    w->DBLookupComboBox1->setKeyValue(empresa);
    w->SpnEdt_Ano_Calendario->setText(ano);
    w->DBLkpC_MEs->setKeyValue(mes);
}

// The bytes travel as hexadecimal text because the parameters are passed as strings; the server's
// decode() turns them back into binary. The change applies to company 10 and stays for later
// tests.
void TestReportWindow::setLogo(const QByteArray &bmp)
{
    m_fx->db().admin().rows(
        QStringLiteral("UPDATE nemra_fis.empresa SET logotipo = decode($1, 'hex') WHERE codigo_empresa = 10"),
        {QString::fromLatin1(bmp.toHex())});
}

// Checks what a user finds on opening the window, and then what showing it again resets. Both need
// the window untouched, so the initial values come first and choose() comes late.
void TestReportWindow::controlsListsAndInitialValues()
{
    TF_REstornoConsumoProprio *w = m_window;
    QCOMPARE(w->objectName(), QStringLiteral("F_REstornoConsumoProprio"));
    QCOMPARE(w->caption(), QStringLiteral("Relatório de Estornos"));
    QCOMPARE(w->Lbl_Empresa->text(), QStringLiteral("Empresa"));
    QCOMPARE(w->Lbl_AnoCalendario->text(), QStringLiteral("Ano Calendário"));
    QCOMPARE(w->Lbl_Mes->text(), QStringLiteral("Mês"));
    QCOMPARE(w->RdG_Tipo->caption(), QStringLiteral("Tipo"));
    QCOMPARE(w->RdG_Tipo->items(), (QStringList{QStringLiteral("Estornos Consumo Próprio"),
                                                QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas")}));
    QCOMPARE(w->RdG_Tipo->columns(), 1);
    QCOMPARE(w->RdG_Opcoes->caption(), QStringLiteral("Opções"));
    QCOMPARE(w->RdG_Opcoes->items(), (QStringList{QStringLiteral("Analítico"), QStringLiteral("Sintético")}));
    QCOMPARE(w->RdG_Opcoes->columns(), 3);
    QCOMPARE(w->RdG_Tipo->itemIndex(), 0);
    QCOMPARE(w->RdG_Opcoes->itemIndex(), 1);
    QVERIFY(w->B_Visualiza->isEnabled());
    QVERIFY(w->B_Imprime->isEnabled());

    // Companies the user may see, by code; the current one (10) chosen.
    QStringList companies;
    // Column 1 is the text shown in the list. Company 13 exists but was not granted, so its
    // absence here shows that the list follows the user's rights.
    for (int r = 0; r < w->Q_Empresa->recordCount(); ++r)
        companies << w->Q_Empresa->cellValue(r, 1).toString();
    QCOMPARE(companies, (QStringList{" 10 - Matriz Teste", " 11 - Filial Teste", " 12 - Outra Teste"}));
    QCOMPARE(w->DBLookupComboBox1->keyValue().toDouble(), 10.0);
    QCOMPARE(w->DBLookupComboBox1->text(), QStringLiteral(" 10 - Matriz Teste"));
    // The server's year, all months.
    QCOMPARE(w->SpnEdt_Ano_Calendario->value(), nemra::db::Field::fromDays(DataHoraServidor()).date().year());
    // Twelve months and the entry for all of them, whose key is "00".
    QCOMPARE(w->Qr_Mes->recordCount(), 13);
    QCOMPARE(w->DBLkpC_MEs->keyValue().toString(), QStringLiteral("00"));
    QCOMPARE(w->DBLkpC_MEs->text(), QStringLiteral("<Todos>"));
    QCOMPARE(w->DS_Empresa->dataSet(), w->Q_Empresa);
    QCOMPARE(w->DS_Mes->dataSet(), w->Qr_Mes);

    // Tab order: the fields top to bottom (the tool-bar buttons never take the focus).
    QVERIFY(!(w->B_Visualiza->focusPolicy() & Qt::TabFocus));
    const QList<QWidget *> controls{w->DBLookupComboBox1, w->SpnEdt_Ano_Calendario, w->DBLkpC_MEs, w->RdG_Tipo,
                                    w->RdG_Opcoes};
    QList<QWidget *> order;
    QWidget *at = w->DBLookupComboBox1;
    // The focus chain is circular, so the limit of 50 steps ends the walk if a control is not met.
    // Widgets that do not take Tab or are hidden are passed over.
    for (int steps = 0; steps < 50 && order.size() < controls.size(); ++steps, at = at->nextInFocusChain()) {
        if (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisible())
            continue;
        // The focus may sit on a child, for instance a button inside a radio group, so ancestors
        // count as well. Comparing with the last entry keeps several buttons of one group from
        // being listed more than once.
        for (QWidget *c : controls)
            if ((c == at || c->isAncestorOf(at)) && (order.isEmpty() || order.last() != c))
                order << c;
    }
    QCOMPARE(order, controls);

    // Showing again resets company, year and month; the radio groups keep the user's choice.
    choose(w, 0, 1, QStringLiteral("04"), 12, QStringLiteral("1999"));
    w->hide();
    showActive(*w);
    QCOMPARE(w->DBLookupComboBox1->keyValue().toDouble(), 10.0);
    QCOMPARE(w->SpnEdt_Ano_Calendario->value(), nemra::db::Field::fromDays(DataHoraServidor()).date().year());
    QCOMPARE(w->DBLkpC_MEs->keyValue().toString(), QStringLiteral("00"));
    QCOMPARE(w->RdG_Opcoes->itemIndex(), 0);
    QCOMPARE(w->RdG_Tipo->itemIndex(), 1);
}

void TestReportWindow::runOpensTheChosenQueryAndPrints_data()
{
    QTest::addColumn<int>("detalhe");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("title");
    QTest::newRow("analytic, own consumption") << 0 << 0 << "Qr_RelatorioAnalitico" << "RB_RelatorioAnaliticos"
                                               << "Relatório Analítico de Estornos Consumo Próprio";
    QTest::newRow("analytic, credit reversal")
        << 0 << 1 << "Qr_RelatorioAnaliticoEstornoCredito" << "RB_RelatorioAnaliticosEstornoCredito"
        << "Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico";
    QTest::newRow("synthetic, own consumption") << 1 << 0 << "Qr_RelatorioSintetico" << "RB_RelatorioSintetico"
                                                << "Relatório Sintético de Estornos Consumo Próprio";
    QTest::newRow("synthetic, credit reversal")
        << 1 << 1 << "Qr_RelatorioSinteticoEstornoCredito" << "RB_RelatorioSinteticoEstornoCredito"
        << "Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético";
    // Only item 0 is the first choice; any other index is the second.
    QTest::newRow("no detail chosen counts as synthetic")
        << -1 << 0 << "Qr_RelatorioSintetico" << "RB_RelatorioSintetico"
        << "Relatório Sintético de Estornos Consumo Próprio";
}

// Follows one print from the click to the text on the page: the query and its binds, the dialog,
// the state of the report afterwards, the header components and finally a figure worked out from
// the statement's rows.
void TestReportWindow::runOpensTheChosenQueryAndPrints()
{
    QFETCH(int, detalhe);
    QFETCH(int, tipo);
    QFETCH(QString, query);
    QFETCH(QString, report);
    QFETCH(QString, title);
    TF_REstornoConsumoProprio *w = m_window;
    choose(w, detalhe, tipo, QStringLiteral("03"));
    const QString pdf = m_dir.filePath(report + QStringLiteral(".pdf"));
    // Must be set before the click: printing runs inside the click, and the dialog double has to
    // know its answer by then.
    m_services->printDialog.setOutputFile(pdf);

    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);

    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    QCOMPARE(m_services->message.count(), 0);
    // One month means one opening. More would mean that the run reads the data again while it
    // prints.
    QCOMPARE(m_opened.size(), 1);
    const Opened &o = m_opened.first();
    QCOMPARE(o.query, query);
    QCOMPARE(o.empresa, QVariant(10.0));
    QCOMPARE(o.empresaType, nemra::db::ParamType::Float);
    QCOMPARE(o.ano, QVariant(2024.0));
    QCOMPARE(o.anoType, nemra::db::ParamType::Float);
    QCOMPARE(o.mes, QVariant(QStringLiteral("03")));
    QCOMPARE(o.mesType, nemra::db::ParamType::String);

    // The printer: through the print dialog, which may print into a file; no preview.
    QCOMPARE(m_services->printDialog.count(), 1);
    QVERIFY(m_services->printDialog.calls().first().options.printToFileEnabled);
    QCOMPARE(m_services->printDialog.calls().first().options.fileName,
             Report::expandFileName(QStringLiteral("($MyDocuments)\\Report.pdf")));
    QCOMPARE(m_services->printDialog.calls().first().parent, w);
    QVERIFY(w->findChildren<TF_Preview *>().isEmpty());
    const auto choice = ReversalReportRun::choose(detalhe, tipo);
    Report *r = w->report(choice);
    QCOMPARE(r->objectName(), report);
    QCOMPARE(r->deviceType(), Report::DeviceType::Printer);
    QVERIFY(r->allowPrintToFile());
    // The analytic pipelines close their query at the end; the synthetic ones leave it open.
    QCOMPARE(w->query(choice)->isActive(), !ReversalReportRun::components(choice).analytic);
    // The flag that blocks a second click has to be down again after the run, or the buttons would
    // stay dead.
    QVERIFY(!w->BotaoClicado);

    // The header as the window filled it, on the printed page.
    const auto c = estornos::reversal::headerComponents(choice);
    QCOMPARE(r->findChild<nemra::report::Label *>(c.empresa)->caption(), QStringLiteral(" 10 - Matriz Teste"));
    QCOMPARE(r->findChild<nemra::report::Label *>(c.ano)->caption(), QStringLiteral("2024"));
    QCOMPARE(r->findChild<nemra::report::Label *>(c.mes)->caption().trimmed(), QStringLiteral("MARÇO"));
    QCOMPARE(r->findChild<nemra::report::Label *>(c.usuario)->caption(), m_user);
    QVERIFY(!r->findChild<nemra::report::Image *>(c.logo)->picture().isNull());
    // A figure of the statement's own rows: the month's ICMS to reverse (analytic footer),
    // the grand total of the last column (synthetic).
    const std::vector<Row> rows = m_fx->run(detalhe == 0 ? 0 : 1, tipo, QStringLiteral("03"));
    QVERIFY(!rows.empty());
    // Analytic rows repeat the month's figure, so the first row is enough. Synthetic rows are
    // added up to the grand total, of ICMS_ESTORNAR for own consumption or CREDITO_APROPRIADO for
    // credit reversal.
    double figure = num(rows.front(), "ICMS_ESTORNAR");
    if (detalhe != 0) {
        figure = 0;
        for (const Row &row : rows)
            figure += num(row, tipo == 0 ? "ICMS_ESTORNAR" : "CREDITO_APROPRIADO");
    }
    // A zero would make the search below meaningless, because a zero amount can turn up in many
    // places on a page.
    QVERIFY(figure != 0);
    const QString text = pdfText(pdf);
    for (const QString &expected : {title, QStringLiteral("10 - Matriz Teste"), QStringLiteral("MARÇO"),
                                    QStringLiteral("2024"), m_user, brl(figure), QStringLiteral("Página 1 de 1")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
}

// Previews a whole year, checks how the preview lives and dies, and then prints the same year to
// compare the pages. April's text is looked for as well, to be sure that the preview went beyond
// the first month with data.
void TestReportWindow::previewOwnedByTheWindowAndReleased()
{
    TF_REstornoConsumoProprio *w = m_window;
    choose(w, 0, 1, QStringLiteral("00"));
    // The pages are compared with the printed ones below: the same time on both.
    w->report(ReversalReportRun::AnaliticoEstornoCredito)
        ->setPrintDateTime(QDateTime(QDate(2024, 12, 20), QTime(8, 5)));
    // A QPointer turns null when its object is deleted, which is how the test later tells a
    // preview waiting for deletion from one that is gone.
    QPointer<TF_Preview> seen;
    bool modal = false, executed = false;
    nemra::report::Report *shown = nullptr;
    // Queued before the click because the click does not return until the preview closes. The
    // timer fires inside the preview's own event loop, inspects it there and closes it, which lets
    // the click return.
    QTimer::singleShot(0, [&] {
        seen = F_Preview;
        if (!seen)
            return;
        executed = QTest::qWaitFor([&] { return seen && seen->Executed; }, 10000);
        modal = seen->inModalRun();
        shown = seen->ppViewer1->report();
        if (seen)
            seen->close();
    });
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);

    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    QVERIFY(seen);
    QCOMPARE(seen->parent(), w);
    QVERIFY(modal);
    QVERIFY(executed);
    Report *r = w->report(ReversalReportRun::AnaliticoEstornoCredito);
    QCOMPARE(shown, r);
    QCOMPARE(r->deviceType(), Report::DeviceType::Screen);
    QCOMPARE(m_services->printDialog.count(), 0);
    QCOMPARE(F_Preview, nullptr);
    QVERIFY(seen->releasePending());
    // Deferred deletion normally waits for control to return to the event loop. The test does not
    // go back there, so it delivers those events by hand and can then expect the pointer to be
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!seen);
    QCOMPARE(r->lastDocument()->textLines(0).first().trimmed(),
             QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico"));

    // The preview read the year a month at a time; the printer reads it at once, and prints
    // the same pages.
    QStringList months;
    for (const Opened &o : m_opened)
        months << o.query + u' ' + o.mes.toString();
    // In the preview the key "00" is split into the single months, so one opening per month is
    // expected, in calendar order.
    QStringList expected;
    for (const QString &mes : estornos::reversal::monthsOfTheYear())
        expected << QStringLiteral("Qr_RelatorioAnaliticoEstornoCredito ") + mes;
    QCOMPARE(months, expected);
    auto pages = [](const nemra::report::Document &doc) {
        QStringList lines;
        for (int page = 0; page < doc.pageCount(); ++page)
            lines << doc.textLines(page);
        return lines;
    };
    // Copied before printing, because the print run below generates a new document for the same
    // report.
    const QStringList previewed = pages(*r->lastDocument());
    QVERIFY(previewed.join(u'\n').contains(QStringLiteral("ABRIL")));
    m_opened.clear();
    m_services->printDialog.setOutputFile(m_dir.filePath(QStringLiteral("year.pdf")));
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().mes, QVariant(QStringLiteral("00")));
    // The text of the pages must agree line by line, although one run read the data month by month
    // and the other with a single "00".
    QCOMPARE(pages(*r->lastDocument()), previewed);
}

void TestReportWindow::noDataBoxAndQuietEndForAnEmptyAnalyticMonth_data()
{
    // The two rows cross type and button, so both analytic statements and both ways of output meet
    // an empty month without four runs.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("print");
    QTest::newRow("own consumption, preview") << 0 << false;
    QTest::newRow("credit reversal, print") << 1 << true;
}

void TestReportWindow::noDataBoxAndQuietEndForAnEmptyAnalyticMonth()
{
    QFETCH(int, tipo);
    QFETCH(bool, print);
    TF_REstornoConsumoProprio *w = m_window;
    choose(w, 0, tipo, QStringLiteral("05"));
    QTest::mouseClick(print ? w->B_Imprime : w->B_Visualiza, Qt::LeftButton);

    // The query did run: the box is shown after an opening that gave no rows, not because the
    // month was turned down beforehand.
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_services->message.count(), 1);
    const auto &box = m_services->message.last();
    QCOMPARE(box.text, kNoData);
    QCOMPARE(box.icon, nemra::ui::MessageIcon::Information);
    QCOMPARE(box.buttons, nemra::ui::MessageButtons(nemra::ui::MessageButton::Ok));
    // A quiet end: no error box, nothing printed or previewed, the choices as they were.
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_services->printDialog.count(), 0);
    QVERIFY(w->findChildren<TF_Preview *>().isEmpty());
    // The early end must lower the click guard too, otherwise the user could not pick another
    // month and try again.
    QVERIFY(!w->BotaoClicado);
    QCOMPARE(w->DBLkpC_MEs->keyValue().toString(), QStringLiteral("05"));
    QCOMPARE(w->RdG_Tipo->itemIndex(), tipo);
    QCOMPARE(w->RdG_Opcoes->itemIndex(), 0);
}

// Loops over the window's own month list, so the entry for the whole year is covered along with
// the single months.
void TestReportWindow::syntheticReportsHaveARowForEveryListedMonth()
{
    // May has no documents at all, yet the synthetic reports print (a zero-valued row).
    TF_REstornoConsumoProprio *w = m_window;
    m_services->printDialog.setAccept(false);  // generated, then cancelled at the dialog
    int runs = 0;
    for (int tipo : {0, 1}) {
        for (int row = 0; row < w->Qr_Mes->recordCount(); ++row) {
            const QString mes = w->Qr_Mes->cellValue(row, 0).toString();
            choose(w, 1, tipo, mes);
            QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
            ++runs;
            QVERIFY2(m_services->message.count() == 0, qPrintable(QStringLiteral("month %1, type %2").arg(mes).arg(tipo)));
            // One more dialog per click shows that the report was generated and reached printing,
            // and did not stop at the no-data box.
            QCOMPARE(m_services->printDialog.count(), runs);
        }
    }
    // Two types times 13 list entries. The count also fails if the month list were empty and the
    // loops did nothing.
    QCOMPARE(runs, 26);
    QVERIFY(m_errors.isEmpty());
}

// Breaks the session between opening the query and filling the header, so the error strikes while
// the preview is already on screen. The preview must still be released, the error reported once
// and the window left usable.
void TestReportWindow::failedGenerationStillReleasesThePreview()
{
    // The statement runs; then the session loses its search path, so the header's user
    // name cannot be read while the preview generates the report.
    TF_REstornoConsumoProprio *w = m_window;
    choose(w, 1, 0, QStringLiteral("03"));
    // Reads the search path through the same database name as the window's queries, so that the
    // session can be put back exactly as it was.
    nemra::db::Query session;
    session.setDatabaseName(QStringLiteral("Data_Base"));
    session.setSqlText(QStringLiteral("SELECT current_setting('search_path') SP FROM DUAL"));
    session.open();
    const QString searchPath = session.fieldByName(QStringLiteral("SP"))->asString();
    nemra::db::Query *chosen = w->query(ReversalReportRun::Sintetico);
    // Fires once the statement has opened, so the statement itself succeeds and what comes after
    // it in the same session fails.
    auto breaker = connect(chosen, &nemra::db::Query::opened, this, [&] {
        nemra::db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSqlText(QStringLiteral("SET search_path = pg_catalog"));
        q.execSql();
    });
    QPointer<TF_Preview> seen;
    // Starts as true on purpose: the check for false below can pass only if the timer code ran and
    // read the preview's own flag.
    bool executed = true;
    QTimer::singleShot(0, [&] {
        seen = F_Preview;
        if (!seen)
            return;
        (void)QTest::qWaitFor([&] { return !m_errors.isEmpty(); }, 10000);
        executed = seen->Executed;
        seen->close();
    });
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    // Removed before the session is repaired, because the print at the end opens the same query
    // and would break the session again.
    disconnect(breaker);
    nemra::db::Query restore;
    restore.setDatabaseName(QStringLiteral("Data_Base"));
    // The value false makes the setting last for the session and not just for the transaction. The
    // repair comes before the checks, because a failed check leaves the function and would hand a
    // broken session to the next test.
    restore.setSqlText(QStringLiteral("SELECT set_config('search_path', :sp, false) X"));
    restore.paramByName(QStringLiteral("sp")).setAsString(searchPath);
    restore.open();

    QVERIFY(seen);
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(!executed);
    QCOMPARE(F_Preview, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!seen);
    QVERIFY(!w->BotaoClicado);

    // The window goes on: the next run prints.
    m_services->printDialog.setOutputFile(m_dir.filePath(QStringLiteral("after-failure.pdf")));
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    // Still the single error from before: the second run added none.
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_services->printDialog.count(), 1);
}

// The click guard must hold while the preview runs its own event loop, and must let go afterwards.
// The two clicks made in between may neither open a query nor bring up a dialog or a message.
void TestReportWindow::secondClickDuringARunIsRefused()
{
    TF_REstornoConsumoProprio *w = m_window;
    choose(w, 1, 1, QStringLiteral("03"));
    QPointer<TF_Preview> first, during;
    // The value -1 cannot be a number of openings, so the comparison with 1 also proves that the
    // timer code ran.
    int openedDuring = -1;
    QTimer::singleShot(0, [&] {
        first = F_Preview;
        if (!first)
            return;
        // Clicks that a nested loop brings to the window while its preview runs.
        static_cast<QAbstractButton *>(w->B_Visualiza)->click();
        // click() acts on the button directly. A simulated mouse click could be held back by the
        // modal preview, and the window's own guard would then not be tested.
        static_cast<QAbstractButton *>(w->B_Imprime)->click();
        during = F_Preview;
        openedDuring = int(m_opened.size());
        first->close();
    });
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);

    QVERIFY(first);
    QCOMPARE(during, first);
    QCOMPARE(openedDuring, 1);
    QCOMPARE(m_services->printDialog.count(), 0);
    QCOMPARE(m_services->message.count(), 0);
    QVERIFY(m_errors.isEmpty());
    // One preview is still a child because its deferred deletion has not been delivered yet. A
    // second would mean that a click got through.
    QCOMPARE(w->findChildren<TF_Preview *>().size(), 1);  // the first, released later
    QVERIFY(!w->BotaoClicado);

    // After the run a click runs again.
    m_services->printDialog.setAccept(false);
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    // One opening from the preview and one from this print; the refused clicks added nothing.
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(m_services->printDialog.count(), 1);
}

// The bad years fail for different reasons: a letter, no text, a fraction and a number above
// 2147483647. The year with blanks around it is the counter-example that must run, as 2024.
void TestReportWindow::choiceThatWouldBindZeroIsRefused_data()
{
    QTest::addColumn<double>("empresa");
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("refused");
    QTest::newRow("letters") << 10.0 << "20a4" << true;
    QTest::newRow("empty") << 10.0 << "" << true;
    QTest::newRow("fraction") << 10.0 << "2024,5" << true;
    QTest::newRow("beyond 32 bits") << 10.0 << "99999999999" << true;
    QTest::newRow("blanks around a year") << 10.0 << " 2024 " << false;
    // A company the user may not see (13) leaves the company box empty.
    QTest::newRow("no company") << 13.0 << "2024" << true;
}

// Makes one good run first, so that a refusal can be checked against something: the open query,
// its row count and the one dialog must be the same afterwards.
void TestReportWindow::choiceThatWouldBindZeroIsRefused()
{
    QFETCH(double, empresa);
    QFETCH(QString, year);
    QFETCH(bool, refused);
    TF_REstornoConsumoProprio *w = m_window;
    // A run before, so the query is open on its rows.
    choose(w, 1, 0, QStringLiteral("03"));
    m_services->printDialog.setAccept(false);
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    nemra::db::Query *q = w->query(ReversalReportRun::Sintetico);
    QVERIFY(q->isActive());
    const int rowsBefore = q->recordCount();
    // Forgets the opening of the good run, so that an empty list later means that the refused
    // click opened nothing.
    m_opened.clear();

    w->DBLookupComboBox1->setKeyValue(empresa);
    // The box drops a key that is not in its list, so company 13 leaves it null. The next line
    // checks that this happens for 13 and not for 10, since the rest of the test branches on it.
    const bool noCompany = w->DBLookupComboBox1->keyValue().isNull();
    QCOMPARE(noCompany, empresa == 13.0);
    w->SpnEdt_Ano_Calendario->setText(year);
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);

    QVERIFY(m_errors.isEmpty());
    if (!refused) {
        QCOMPARE(m_services->message.count(), 0);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().ano, QVariant(2024.0));
        QCOMPARE(w->report(ReversalReportRun::Sintetico)->findChild<nemra::report::Label *>("ppLbl_AnoCalendario")->caption(),
                 QStringLiteral("2024"));
        // The accepted year ends here: what follows describes a refusal.
        return;
    }
    QCOMPARE(m_services->message.count(), 1);
    const auto &box = m_services->message.last();
    QCOMPARE(box.icon, nemra::ui::MessageIcon::Warning);
    if (noCompany)
        QVERIFY2(box.text.contains(QStringLiteral("Empresa")), qPrintable(box.text));
    else
        QVERIFY2(box.text.contains(QStringLiteral("Ano Calendário")) && box.text.contains(year.trimmed()),
                 qPrintable(box.text));
    // Nothing ran and nothing changed: the query still open on its rows, the text as typed.
    QVERIFY(m_opened.isEmpty());
    // The one dialog belongs to the good run at the start.
    QCOMPARE(m_services->printDialog.count(), 1);
    QVERIFY(q->isActive());
    QCOMPARE(q->recordCount(), rowsBefore);
    if (noCompany) {
        // The focus goes to the field that has to be corrected, here the company and below the
        // year, whose text stays as typed so that the user can mend it.
        QVERIFY(w->DBLookupComboBox1->hasFocus());
    } else {
        QCOMPARE(w->SpnEdt_Ano_Calendario->text(), year);
        QVERIFY(w->SpnEdt_Ano_Calendario->hasFocus());
    }
    QVERIFY(!w->BotaoClicado);
}

// Tells the windows and layouts apart by colour: the stored logo changes from red to blue between
// runs, so the colour on a report shows when it was read. Printing is cancelled at the dialog,
// which is late enough for the header to be filled.
void TestReportWindow::logoLoadedOncePerWindow()
{
    const QRgb red = QColor(200, 30, 40).rgb(), blue = QColor(20, 40, 220).rgb();
    TF_REstornoConsumoProprio *w = m_window;
    m_services->printDialog.setAccept(false);
    // The logo is the current company's (10) whatever company the box shows.
    choose(w, 1, 0, QStringLiteral("03"), 12);
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    auto *image = w->report(ReversalReportRun::Sintetico)->findChild<nemra::report::Image *>("ppImage1");
    // The image's tag serves as the mark that the logo has been read: 1 after the first run, 0 on
    // a layout that has not run yet, as the analytic one shows below.
    QCOMPARE(image->tag(), 1);
    QCOMPARE(pixelOf(image->picture()), red);
    QCOMPARE(w->report(ReversalReportRun::Sintetico)->findChild<nemra::report::Label *>("ppLbEmpresa")->caption(),
             QStringLiteral(" 12 - Outra Teste"));
    // Not read again in this window, even after the logo changed.
    setLogo(coloured(QColor(20, 40, 220)));
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    QCOMPARE(pixelOf(image->picture()), red);
    // Each layout reads it once, at its first run.
    choose(w, 1, 1, QStringLiteral("03"));
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    auto *other = w->report(ReversalReportRun::SinteticoEstornoCredito)
                      ->findChild<nemra::report::Image *>("ppImg_SinteticoEstornoEmpresa");
    // Blue, because this layout runs for the first time after the change, while the first layout
    // still shows red.
    QCOMPARE(pixelOf(other->picture()), blue);
    QCOMPARE(w->report(ReversalReportRun::Analitico)->findChild<nemra::report::Image *>("ppImg_Empresa")->tag(), 0);

    // A new window reads it anew; a logo that is no picture prints nothing, silently, once.
    TF_REstornoConsumoProprio *second = newWindow();
    choose(second, 1, 0, QStringLiteral("03"));
    QTest::mouseClick(second->B_Imprime, Qt::LeftButton);
    QCOMPARE(pixelOf(second->report(ReversalReportRun::Sintetico)->findChild<nemra::report::Image *>("ppImage1")->picture()),
             blue);
    // cleanup() destroys just m_window, so the extra window has to be removed here.
    nemra::ui::Application::destroyObject(second);

    setLogo(QByteArray("not a bitmap"));
    TF_REstornoConsumoProprio *third = newWindow();
    choose(third, 1, 0, QStringLiteral("03"));
    QTest::mouseClick(third->B_Imprime, Qt::LeftButton);
    auto *none = third->report(ReversalReportRun::Sintetico)->findChild<nemra::report::Image *>("ppImage1");
    QVERIFY(none->picture().isNull());
    // The mark is set although no picture came out of the bytes, so an unreadable logo is not
    // tried again at the next run.
    QCOMPARE(none->tag(), 1);
    QCOMPARE(m_services->message.count(), 0);
    QVERIFY(m_errors.isEmpty());
    nemra::ui::Application::destroyObject(third);
    // Puts the red logo back, since the database outlives this test.
    setLogo(coloured(QColor(200, 30, 40)));
}

// Reads the generated document's text to see which groups carry product headings. Visibility is
// switched while the report is generated, so the components' state after the run tells just about
// the last group and the lines have to tell about the others.
void TestReportWindow::productColumnsFollowTheTypeGroup()
{
    // March: types 0, 2, 3; April: 0 and 2. The product headings show for 0 and come
    // back after the billing groups hid them.
    TF_REstornoConsumoProprio *w = m_window;
    choose(w, 0, 1, QStringLiteral("00"));
    m_services->printDialog.setAccept(false);
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    Report *r = w->report(ReversalReportRun::AnaliticoEstornoCredito);
    const QStringList lines = allLines(*r->lastDocument());
    QStringList groups;
    // The group title is the line just above a heading line that begins with "Documento", so the
    // loop looks one line ahead and stops one before the end.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines.at(i + 1).startsWith(QStringLiteral("Documento")))
            continue;
        groups << lines.at(i) + QStringLiteral(": ")
                      + (lines.at(i + 1).contains(QStringLiteral("Produto Descrição")) ? "products" : "no products");
    }
    // Three groups for March and two for April. The fourth entry matters most: its product columns
    // must be back after two billing groups without them.
    QCOMPARE(groups, (QStringList{"ICMS - INSUMOS Escriturado: products",
                                  "FATURAMENTO - Saídas Beneficiadas: no products",
                                  "FATURAMENTO - Saídas sem Retorno: no products",
                                  "ICMS - INSUMOS Escriturado: products",
                                  "FATURAMENTO - Saídas Beneficiadas: no products"}));
    // The last group (billing) left them hidden; every one of them follows the heading.
    for (const QString &name : estornos::reversal::productColumnComponents())
        QVERIFY2(!r->findChild<nemra::report::ReportElement *>(name)->isVisible(), qPrintable(name));
}

NEMRA_TEST_MAIN(TestReportWindow)
#include "tst_reports_window.moc"
