// The analytic credit-reversal report from the statement to a finished PDF through
// `nemra-host print`, for a generated year of about 2 000 pages: wall time, pages per
// second and the program's peak memory, beside the engine-only figure of bench_report_pdf
// (an in-memory report of the same shape and page count), and the same report previewed on
// the screen as the report window does it, timed from Execute.
//
//   bench_print_reversal [items per month]      (default 6000: about 2 000 pages)
//
// A database copied from the template gets a year (2024) of generated invoices for
// companies 90 and 91 (one CGC) from nemra_dev.gera_massa and ANALYZE; the application
// login may see both companies. Then, as separate processes:
//   nemra-host print --type credito --detail analitico --company 90 --year 2024 --month 00
//   bench_report_pdf 582
// and, in this process, the statement alone, then the preview: from Execute (the statement
// opened forward-only on its first month, as the window previews an analytic year, a month at
// a time; the layout and its pipeline as the window has them; the header filled) to the first
// page painted in a maximised page viewer, the time until the page count is known, paging
// through every page, and this process's memory.
// Needs NEMRA_TEST_SETTINGS (./run bench exports it). NEMRA_BENCH_KEEP=1 keeps the database
// and the PDF (in /tmp).
#include "data/ConnectSequence.h"
#include "reports/reversal/ReversalHeader.h"
#include "reports/reversal/ReversalLayouts.h"
#include "reports/reversal/ReversalReportRun.h"

#include "ProcessMemory.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Query.h"
#include "report/Band.h"
#include "report/PageViewer.h"
#include "report/Report.h"
#include "report/db/QueryDataSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <stdexcept>
#include <sys/resource.h>

using nemra::test::PgConnection;
using nemra::test::TestSettings;

namespace {

const int kEmpresa = 90;

QString capture(const QString &program, const QStringList &args, const QProcessEnvironment &env, double *seconds,
                int timeoutMs = 3600000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        throw std::runtime_error(QStringLiteral("%1 did not finish").arg(program).toStdString());
    if (seconds)
        *seconds = t.nsecsElapsed() / 1e9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 failed: %2")
                                     .arg(program, QString::fromUtf8(p.readAllStandardError()))
                                     .toStdString());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The largest peak memory of the children waited for so far, in MB.
double childrenPeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024.0;
}

struct PreviewTimes
{
    double firstPaint = -1;  // Execute to the first page painted
    double statement = -1;   // Execute to the first month's statement opened (its first batch read)
    double countKnown = -1;  // Execute to the page count known
    double paging = 0;       // every page shown, first to last
    int pages = 0;
    double rssBefore = 0, rssLaidOut = 0, rssPaged = 0, peak = 0;
};

// The analytic credit-reversal report previewed as the report window does on Execute.
PreviewTimes previewFromExecute()
{
    using estornos::reversal::ReversalReportRun;
    PreviewTimes times;
    QObject owner;
    ReversalReportRun run(&owner);
    const ReversalReportRun::Choice choice = ReversalReportRun::AnaliticoEstornoCredito;
    run.query(choice).setForwardOnly(true);  // as the window reads its analytic reports: once, in batches
    estornos::reversal::ReversalHeaderTexts texts;
    texts.empresa = QStringLiteral("Indústria de Carga %1 S.A.").arg(kEmpresa);
    texts.ano = QStringLiteral("2024");
    texts.mes = QStringLiteral("<Todos>");
    texts.usuario = TestSettings::get().appUser;

    nemra::report::PageViewer viewer;
    viewer.resize(1280, 900);
    viewer.show();
    QApplication::processEvents();
    times.rssBefore = nemra::bench::rssMb();

    QEventLoop loop;
    QElapsedTimer clock;
    QObject::connect(&viewer, &nemra::report::PageViewer::pagePainted, &viewer, [&](int page) {
        if (times.firstPaint < 0 && page == 1)
            times.firstPaint = clock.nsecsElapsed() / 1e9;
    });
    QObject::connect(&viewer, &nemra::report::PageViewer::generationFinished, &viewer, [&] {
        times.countKnown = clock.nsecsElapsed() / 1e9;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    nemra::report::Report *report = nullptr;
    QTimer::singleShot(0, &viewer, [&] {
        clock.start();
        // As the window previews an analytic year: a month at a time.
        nemra::db::Query &query = run.bind({double(kEmpresa), 2024, QStringLiteral("00"), 0, 1});
        auto *pipeline = estornos::reversal::makeReversalPipeline(choice, &query, &owner);
        pipeline->setMonths(estornos::reversal::monthsOfTheYear());
        pipeline->open();
        times.statement = clock.nsecsElapsed() / 1e9;
        report = estornos::reversal::makeReversalLayout(choice, &owner, pipeline);
        QObject::connect(report, &nemra::report::Report::beforePrint, report, [report, &texts] {
            estornos::reversal::fillReversalHeader(*report, ReversalReportRun::AnaliticoEstornoCredito, texts,
                                                   [] { return std::optional<QImage>(); });
        });
        auto *typeHeader = report->findChild<nemra::report::Band *>(QStringLiteral("ppGroupHeaderBand5"));
        QObject::connect(typeHeader, &nemra::report::Band::beforePrint, report, [report, &query] {
            estornos::reversal::showProductColumnsFor(*report,
                                                      query.fieldByName(QStringLiteral("ORDER_TIPO"))->asFloat());
        });
        report->setDeviceType(nemra::report::Report::DeviceType::Screen);
        viewer.setReport(report);
        viewer.generate();
    });
    loop.exec();
    times.rssLaidOut = nemra::bench::rssMb();

    clock.restart();
    times.pages = viewer.pageCount();
    for (int page = 1; page <= times.pages; ++page) {
        viewer.gotoPage(page);
        viewer.viewport()->repaint();
    }
    times.paging = clock.nsecsElapsed() / 1e9;
    times.rssPaged = nemra::bench::rssMb();
    times.peak = nemra::bench::peakRssMb();
    viewer.setReport(nullptr);
    return times;
}

QString field(const QString &text, const QString &label)
{
    const QRegularExpression re(QStringLiteral("^%1\\s+(\\S+)").arg(QRegularExpression::escape(label)),
                                QRegularExpression::MultilineOption);
    return re.match(text).captured(1);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int perMonth = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 6000;
    const TestSettings &s = TestSettings::get();
    const QString dbname = QStringLiteral("bench_print_reversal");
    const QString pdf = QStringLiteral("/tmp/bench_print_reversal.pdf");
    try {
        {
            PgConnection server(s.adminConninfo(QStringLiteral("postgres")));
            server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname));
            server.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(dbname, s.templateDb));
        }
        {
            PgConnection admin(s.adminConninfo(dbname));
            QElapsedTimer load;
            load.start();
            const QVariantList counts =
                admin.rows(QStringLiteral("SELECT * FROM nemra_dev.gera_massa(%1, 2024, %2, 1)").arg(kEmpresa).arg(perMonth))
                    .front();
            admin.rows(QStringLiteral("INSERT INTO nemra.usuario_empresa (usuario, codigo_empresa) "
                                      "VALUES ($1, %1), ($1, %2) ON CONFLICT DO NOTHING")
                           .arg(kEmpresa)
                           .arg(kEmpresa + 1),
                       {s.appUser});
            admin.exec(QStringLiteral("ANALYZE"));
            std::printf("generated: %s output items, %s input items (%d per month); load and ANALYZE %.1f s\n",
                        qPrintable(counts.at(1).toString()), qPrintable(counts.at(3).toString()), perMonth,
                        load.nsecsElapsed() / 1e9);
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("NEMRA_SETTINGS"));
        env.insert(QStringLiteral("NEMRA_DB_SERVER"), s.serverName(dbname));
        env.insert(QStringLiteral("NEMRA_DB_USER"), s.appUser);
        env.insert(QStringLiteral("NEMRA_DB_PASSWORD"), s.appPassword);
        env.insert(QStringLiteral("NEMRA_ROLE_PASSWORD"), s.rolePassword);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        double endToEnd = 0;
        capture(QStringLiteral(NEMRA_HOST_PROGRAM),
                {QStringLiteral("print"), QStringLiteral("--type"), QStringLiteral("credito"), QStringLiteral("--detail"),
                 QStringLiteral("analitico"), QStringLiteral("--company"), QString::number(kEmpresa),
                 QStringLiteral("--year"), QStringLiteral("2024"), QStringLiteral("--month"), QStringLiteral("00"),
                 QStringLiteral("--output"), pdf},
                env, &endToEnd);
        const double peak = childrenPeakMb();
        const int pages = field(capture(QStringLiteral("pdfinfo"), {pdf}, env, nullptr), QStringLiteral("Pages:")).toInt();

        const QString engine =
            capture(QStringLiteral(NEMRA_ENGINE_BENCH), {QStringLiteral("582"), QStringLiteral("/tmp/bench_report_pdf.pdf")},
                    env, nullptr);

        // The statement alone, in this process, to its last row: the part of the end-to-end
        // time that is the server's. After the children: a child starts with the peak memory
        // of the process it was forked from.
        double statementSeconds = 0;
        int rows = 0;
        {
            nemra::db::Database database;
            database.setDatabaseName(QStringLiteral("Data_Base"));
            database.setParams({QStringLiteral("SERVER NAME=") + s.serverName(dbname),
                                QStringLiteral("USER NAME=") + s.appUser, QStringLiteral("PASSWORD=") + s.appPassword});
            estornos::data::runConnectSequence(QStringLiteral("Data_Base"), s.rolePassword, kEmpresa);
            estornos::reversal::ReversalReportRun run;
            run.query(estornos::reversal::ReversalReportRun::AnaliticoEstornoCredito).setForwardOnly(true);  // as print
            QElapsedTimer t;
            t.start();
            nemra::db::Query &q = run.run({double(kEmpresa), 2024, QStringLiteral("00"), 0, 1});
            for (q.first(); !q.eof(); q.next())
                ++rows;
            statementSeconds = t.nsecsElapsed() / 1e9;
        }

        PreviewTimes preview;
        {
            nemra::db::Database database;
            database.setDatabaseName(QStringLiteral("Data_Base"));
            database.setParams({QStringLiteral("SERVER NAME=") + s.serverName(dbname),
                                QStringLiteral("USER NAME=") + s.appUser, QStringLiteral("PASSWORD=") + s.appPassword});
            estornos::data::runConnectSequence(QStringLiteral("Data_Base"), s.rolePassword, kEmpresa);
            preview = previewFromExecute();
        }

        std::printf("\nnemra-host print --type credito --detail analitico --company %d --year 2024 --month 00\n",
                    kEmpresa);
        std::printf("pages           %d\n", pages);
        std::printf("total s         %.3f   (connect, statement, pages, PDF)\n", endToEnd);
        std::printf("statement s     %.3f   (%d rows, measured apart)\n", statementSeconds, rows);
        std::printf("pages/s         %.1f\n", pages / endToEnd);
        std::printf("pdf bytes       %lld\n", QFileInfo(pdf).size());
        std::printf("peak rss MB     %.1f\n", peak);
        std::fflush(stdout);

        const double enginePagesPerSecond = field(engine, QStringLiteral("pages/s")).toDouble();
        std::printf("\nengine only (bench_report_pdf 582: %s pages from rows in memory)\n",
                    qPrintable(field(engine, QStringLiteral("pages"))));
        std::printf("pages/s         %.1f\n", enginePagesPerSecond);
        std::printf("peak rss MB     %s\n", qPrintable(field(engine, QStringLiteral("peak rss MB"))));
        std::printf("\nend to end / engine only: %.2f\n", (pages / endToEnd) / enginePagesPerSecond);

        std::printf("\npreview from Execute, in this process (as the report window: the year read forward-only, "
                    "a month at a time)\n");
        std::printf("pages               %d\n", preview.pages);
        std::printf("statement opened s  %.3f   (the first month's, its first batch read)\n", preview.statement);
        std::printf("first page s        %.3f   (painted; aim < 0.5)\n", preview.firstPaint);
        std::printf("page count s        %.3f   (%s the printed PDF's)\n", preview.countKnown,
                    preview.pages == pages ? "the same as" : "NOT the same as");
        std::printf("paging through s    %.3f   (%.2f ms a page)\n", preview.paging,
                    preview.paging * 1000 / std::max(1, preview.pages));
        std::printf("rss MB              %.1f before Execute, %.1f laid out, %.1f after paging through; "
                    "peak of the process %.1f\n",
                    preview.rssBefore, preview.rssLaidOut, preview.rssPaged, preview.peak);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_print_reversal: %s\n", e.what());
        return 1;
    }
    if (!qEnvironmentVariableIsSet("NEMRA_BENCH_KEEP")) {
        QFile::remove(pdf);
        PgConnection server(s.adminConninfo(QStringLiteral("postgres")));
        server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname));
    }
    return 0;
}
