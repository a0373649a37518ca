// The page viewer: zoom modes, scroll positions, navigation and its signals, generating
// the attached report, printing from the viewer, and what it paints; a long report shown
// from its first page while the rest is laid out (waiting for pages, errors on the way,
// stopping, printing).
#include "NemraTest.h"
#include "report/Band.h"
#include "report/Document.h"
#include "report/Group.h"
#include "report/MemoryDataSource.h"
#include "report/PageViewer.h"
#include "report/Report.h"
#include "report/Shape.h"
#include "report/SystemVariable.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <stdexcept>

using namespace nemra::report;

namespace {

// A4 portrait, ten 5 mm rows per page, a red 10 mm square at 20 mm from the printable corner.
struct Fixture
{
    MemoryDataSource data{{"ITEM"}};
    Report report;
    explicit Fixture(int rows)
    {
        for (int i = 1; i <= rows; ++i)
            data.appendRow({QStringLiteral("linha %1").arg(i)});
        report.setDataSource(&data);
        report.pageSetup().setPaperSizeCode(9);
        report.pageSetup().setMargins(10, 10, 10, 10);
        report.pageHeader()->setHeight(227); // leaves 50 mm: ten rows
        report.pageHeader()->addShape("quadrado", 20, 20, 10, 10, Qt::red);
        report.detail()->setHeight(5);
        report.detail()->addDBText("item", "ITEM", 0, 0, 60, arial(8));
    }
};

// Rows that count every call made on them.
class WatchedSource : public MemoryDataSource
{
public:
    using MemoryDataSource::MemoryDataSource;
    mutable int calls = 0;
    void open() override { ++calls, MemoryDataSource::open(); }
    void close() override { ++calls, MemoryDataSource::close(); }
    void first() override { ++calls, MemoryDataSource::first(); }
    void next() override { ++calls, MemoryDataSource::next(); }
    bool eof() const override { return ++calls, MemoryDataSource::eof(); }
    QVariant value(int index) const override { return ++calls, MemoryDataSource::value(index); }
    using MemoryDataSource::value;
};

// A long report: a group every 15 rows (header 5 mm), 5 mm rows, "Página N de M" in the
// page footer, about nine rows to a page. The detail's handler can fail at a given row.
struct LongFixture
{
    WatchedSource data{{"GRUPO", "ITEM"}};
    Report report;
    int row = 0;
    int failAt = -1;
    explicit LongFixture(int rows)
    {
        for (int i = 1; i <= rows; ++i)
            data.appendRow({QStringLiteral("grupo %1").arg((i - 1) / 15 + 1), QStringLiteral("linha %1").arg(i)});
        data.setCloseWhenDone(true);
        report.setDataSource(&data);
        report.pageSetup().setPaperSizeCode(9);
        report.pageSetup().setMargins(10, 10, 10, 10);
        report.pageHeader()->setHeight(217);
        Group *g = report.addGroup("GRUPO", "grupo");
        g->header()->setHeight(5);
        g->header()->addDBText("grupo_texto", "GRUPO", 0, 0, 60, arial(8, true));
        report.detail()->setHeight(5);
        report.detail()->addDBText("item", "ITEM", 0, 0, 60, arial(8));
        report.pageFooter()->setHeight(10);
        report.pageFooter()->addSystemVariable("pagina", SystemVariable::Variable::PageNofM, 100, 2, 90, arial(8),
                                               Qt::AlignRight);
        QObject::connect(&report, &Report::beforePrint, &report, [this] { row = 0; });
        QObject::connect(report.detail(), &Band::beforePrint, &report, [this] {
            if (++row == failAt)
                throw std::runtime_error("falha na linha");
        });
    }
};

void compareOutlines(const QList<OutlineEntry> &got, const QList<OutlineEntry> &expected)
{
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].title, expected[i].title);
        QCOMPARE(got[i].page, expected[i].page);
        QCOMPARE(got[i].level, expected[i].level);
        QCOMPARE(got[i].top, expected[i].top);
    }
}

double pxPerMm(const QWidget *w)
{
    return w->logicalDpiX() / 25.4;
}

} // namespace

class TestViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void zoomModes();
    void scrollPositions();
    void navigationAndSignals();
    void generatesTheAttachedReport();
    void printsOnPrinterThenBackToScreen();
    void paintsThePage();
    void showsTheFirstPageWhileTheRestIsLaidOut();
    void waitsForPagesNotLaidOut();
    void layoutErrorsStopTheRun();
    void stoppingLeavesTheSourceAlone();
    void printingWaitsForTheLayout();
};

void TestViewer::zoomModes()
{
    Fixture f(1);
    PageViewer v;
    v.resize(800, 600);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.setReport(&f.report);
    v.generate();
    QCOMPARE(v.zoomSetting(), PageViewer::ZoomSetting::PageWidth);
    const double k = pxPerMm(v.viewport());

    // Page width: the page and its borders fill the client width.
    QVERIFY(qAbs(210 * k * v.effectiveZoom() / 100 - (v.clientWidth() - 2 * v.pageBorder())) < 1.0);
    QCOMPARE(v.horizontalRange(), v.clientWidth());
    QVERIFY(v.verticalRange() > v.clientHeight());

    v.setZoomSetting(PageViewer::ZoomSetting::WholePage);
    const double whole = v.effectiveZoom() / 100;
    QVERIFY(297 * k * whole <= v.clientHeight() - 2 * v.pageBorder() + 1);
    QVERIFY(210 * k * whole <= v.clientWidth() - 2 * v.pageBorder() + 1);
    QVERIFY(qAbs(297 * k * whole - (v.clientHeight() - 2 * v.pageBorder())) < 1.0);
    QCOMPARE(v.verticalRange(), v.clientHeight());
    QCOMPARE(v.verticalPosition(), 0);

    v.setZoomPercentage(100);
    QCOMPARE(v.zoomSetting(), PageViewer::ZoomSetting::Percentage);
    QCOMPARE(v.effectiveZoom(), 100.0);
    QCOMPARE(v.verticalRange(), qRound(297 * k) + 2 * v.pageBorder());
    QCOMPARE(v.horizontalRange(), qRound(210 * k) + 2 * v.pageBorder());
    v.setZoomPercentage(50);
    QCOMPARE(v.horizontalRange(), v.clientWidth()); // fits: nothing to scroll
}

void TestViewer::scrollPositions()
{
    Fixture f(1);
    PageViewer v;
    v.resize(600, 400);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.setDocument(f.report.generate());
    v.setZoomPercentage(150);

    const int bottom = v.verticalRange() - v.clientHeight();
    QVERIFY(bottom > 0);
    v.setVerticalPosition(bottom + 500); // kept within limits
    QCOMPARE(v.verticalPosition(), bottom);
    v.setVerticalPosition(-5);
    QCOMPARE(v.verticalPosition(), 0);
    v.setVerticalIncrement(7);
    QCOMPARE(v.verticalIncrement(), 7);
    QCOMPARE(v.verticalScrollBar()->singleStep(), 7);

    const int right = v.horizontalRange() - v.clientWidth();
    QVERIFY(right > 0);
    v.setHorizontalPosition(right);
    QCOMPARE(v.horizontalPosition(), right);
    v.setHorizontalIncrement(3);
    QCOMPARE(v.horizontalIncrement(), 3);
    QCOMPARE(v.clientHeight(), v.viewport()->height());
}

void TestViewer::navigationAndSignals()
{
    Fixture f(45); // five pages
    PageViewer v;
    v.resize(600, 400);
    v.show();
    QSignalSpy pages(&v, &PageViewer::pageChanged);
    QSignalSpy status(&v, &PageViewer::statusChanged);
    v.setDocument(f.report.generate());
    QCOMPARE(v.pageCount(), 5);
    QCOMPARE(v.absolutePageNo(), 1);
    QCOMPARE(pages.takeLast().at(0).toInt(), 1);
    QCOMPARE(status.takeLast().at(0).toString(), QStringLiteral("Página 1 de 5"));

    v.setVerticalPosition(100);
    v.nextPage();
    QCOMPARE(v.absolutePageNo(), 2);
    QCOMPARE(v.verticalPosition(), 0); // a new page starts at its top
    v.lastPage();
    QCOMPARE(v.absolutePageNo(), 5);
    v.priorPage();
    QCOMPARE(v.absolutePageNo(), 4);
    v.firstPage();
    QCOMPARE(v.absolutePageNo(), 1);
    v.gotoPage(3);
    QCOMPARE(v.absolutePageNo(), 3);
    QCOMPARE(v.status(), QStringLiteral("Página 3 de 5"));
    QList<int> seen;
    for (const auto &args : std::as_const(pages))
        seen << args.at(0).toInt();
    QCOMPARE(seen, QList<int>({2, 5, 4, 1, 3}));

    // Out of range: the viewer shows the nearest page and says which.
    pages.clear();
    v.gotoPage(99);
    QCOMPARE(v.absolutePageNo(), 5);
    v.nextPage();
    QCOMPARE(v.absolutePageNo(), 5);
    v.gotoPage(0);
    QCOMPARE(v.absolutePageNo(), 1);
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages.at(1).at(0).toInt(), 5);
}

void TestViewer::generatesTheAttachedReport()
{
    Fixture f(12);
    PageViewer v;
    v.setReport(&f.report);
    QCOMPARE(f.report.viewer(), &v);
    bool busyDuringRun = false;
    int runs = 0;
    connect(&f.report, &Report::beforePrint, this, [&] {
        busyDuringRun = v.isBusy();
        ++runs;
    });
    // The report's screen device is the viewer: the first page at once, the second from
    // the event loop.
    f.report.setDeviceType(Report::DeviceType::Screen);
    QVERIFY(f.report.print());
    QCOMPARE(runs, 1);
    QVERIFY(busyDuringRun);
    QVERIFY(!v.isBusy());
    QCOMPARE(v.pageCount(), 1);
    QVERIFY(v.isGenerating());
    QTRY_VERIFY(!v.isGenerating());
    QCOMPARE(runs, 1);
    QCOMPARE(v.pageCount(), 2);
    QCOMPARE(v.document()->textLines(1).first(), QStringLiteral("linha 11"));
}

void TestViewer::printsOnPrinterThenBackToScreen()
{
    QTemporaryDir dir;
    Fixture f(12);
    f.report.setAllowPrintToFile(true);
    PageViewer v;
    v.setReport(&f.report);
    v.generate();
    const auto shown = v.document();

    Report::DeviceType deviceWhilePrinting = Report::DeviceType::Screen;
    bool printWhileBusy = true;
    connect(&f.report, &Report::beforePrint, this, [&] {
        deviceWhilePrinting = f.report.deviceType();
        printWhileBusy = v.print(); // refused: the viewer is busy
    });
    const QString file = dir.filePath(QStringLiteral("visualizado.pdf"));
    f.report.setPrintDialogHook([&](QPrinter &, PrintDialogOptions &o) {
        o.printToFile = true;
        o.fileName = file;
        return true;
    });
    QVERIFY(v.print());
    QCOMPARE(deviceWhilePrinting, Report::DeviceType::Printer);
    QVERIFY(!printWhileBusy);
    QCOMPARE(f.report.deviceType(), Report::DeviceType::Screen);
    QVERIFY(QFile::exists(file));
    QCOMPARE(v.document(), shown); // the pages on the screen stay

    // A failed print also returns the report to the screen.
    f.report.setPrintDialogHook([](QPrinter &, PrintDialogOptions &) -> bool { throw std::runtime_error("falhou"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, v.print());
    QCOMPARE(f.report.deviceType(), Report::DeviceType::Screen);
    QVERIFY(!v.isBusy());
}

void TestViewer::paintsThePage()
{
    Fixture f(1);
    PageViewer v;
    v.resize(900, 700);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.setDocument(f.report.generate());
    v.setZoomPercentage(100);
    const double k = pxPerMm(v.viewport());
    const QImage img = v.viewport()->grab().toImage();
    const int pageLeft = (v.clientWidth() - qRound(210 * k)) / 2; // narrower than the client: centred
    const int pageTop = v.pageBorder();
    // The red square: 10 mm margin + 20 mm, 10 mm wide; its centre at 35 mm.
    QCOMPARE(QColor(img.pixel(pageLeft + qRound(35 * k), pageTop + qRound(35 * k))), QColor(Qt::red));
    QCOMPARE(QColor(img.pixel(pageLeft + qRound(50 * k), pageTop + qRound(35 * k))), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(pageLeft / 2, pageTop + 10)), v.backgroundColor());

    // Scrolled down by 100 px, the square moves up by as much.
    v.setVerticalPosition(100);
    const QImage scrolled = v.viewport()->grab().toImage();
    QCOMPARE(QColor(scrolled.pixel(pageLeft + qRound(35 * k), pageTop + qRound(35 * k) - 100)), QColor(Qt::red));

    // At 600% the page is drawn piece by piece: bring the square's centre to (200, 150).
    v.setZoomPercentage(600);
    const int centre = v.pageBorder() + qRound(35 * k * 6);
    v.setHorizontalPosition(centre - 200);
    v.setVerticalPosition(centre - 150);
    const QImage zoomed = v.viewport()->grab().toImage();
    QCOMPARE(QColor(zoomed.pixel(200, 150)), QColor(Qt::red));
    QCOMPARE(QColor(zoomed.pixel(200 + qRound(10 * k * 6), 150)), QColor(Qt::white));
}

void TestViewer::showsTheFirstPageWhileTheRestIsLaidOut()
{
    LongFixture f(2000);
    const auto reference = f.report.generate(); // the same report laid out at once
    const int total = reference->pageCount();
    QVERIFY(total > 100);

    PageViewer v;
    v.resize(500, 700);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.setZoomSetting(PageViewer::ZoomSetting::WholePage);
    v.setLayoutSlice(0); // a page per trip through the event loop
    v.setReport(&f.report);
    QSignalSpy finished(&v, &PageViewer::generationFinished);
    int firstPainted = 0, readyAtFirstPaint = -1, paintsAfterFinish = 0;
    bool completeAtFirstPaint = true;
    connect(&v, &PageViewer::pagePainted, this, [&](int page) {
        if (readyAtFirstPaint < 0) {
            firstPainted = page;
            readyAtFirstPaint = v.document()->pageCount();
            completeAtFirstPaint = v.document()->isComplete();
        }
        if (!finished.isEmpty())
            ++paintsAfterFinish;
    });

    v.generate();
    QVERIFY(v.isGenerating());
    QVERIFY(f.report.isGenerating());
    QCOMPARE(v.pageCount(), 1);
    QCOMPARE(v.absolutePageNo(), 1);
    QVERIFY(!v.document()->isComplete());
    QCOMPARE(v.document()->textLines(0).last(), QStringLiteral("Página 1 de ?"));
    QVERIFY2(v.status().startsWith(QStringLiteral("Página 1 de ?")), qPrintable(v.status()));
    // The outline so far: the first page and its groups, nothing beyond.
    QVERIFY(!v.document()->outline().isEmpty());
    for (const OutlineEntry &e : v.document()->outline())
        QVERIFY(e.page <= 2);
    const QImage withoutCount = v.viewport()->grab().toImage();

    // The event loop, one trip at a time: the first page is painted long before the last
    // one is laid out, and the pages only grow.
    int trips = 0, ready = 1;
    while (v.isGenerating() && trips < 100000) {
        QCoreApplication::processEvents();
        ++trips;
        QVERIFY(v.pageCount() >= ready);
        ready = v.pageCount();
    }
    QCOMPARE(firstPainted, 1);
    QVERIFY(!completeAtFirstPaint);
    QVERIFY2(readyAtFirstPaint < total / 2, qPrintable(QString::number(readyAtFirstPaint)));
    QVERIFY(trips > 10);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!f.report.isGenerating());
    QCOMPARE(f.report.lastDocument(), v.document());

    // Done: the count is known on the first page too, which is drawn again with it.
    QCOMPARE(v.pageCount(), total);
    QVERIFY(v.document()->isComplete());
    QCOMPARE(v.absolutePageNo(), 1);
    QCOMPARE(v.status(), QStringLiteral("Página 1 de %1").arg(total));
    QCOMPARE(v.document()->textLines(0).last(), QStringLiteral("Página 1 de %1").arg(total));
    QTRY_VERIFY(paintsAfterFinish > 0);
    QVERIFY(v.viewport()->grab().toImage() != withoutCount);
    // The pages and the outline are those of the report laid out at once.
    for (int p : {0, 1, total / 2, total - 1})
        QCOMPARE(v.document()->textLines(p), reference->textLines(p));
    compareOutlines(v.document()->outline(), reference->outline());
    QVERIFY(v.document()->outline().size() > total);
}

void TestViewer::waitsForPagesNotLaidOut()
{
    LongFixture f(2000);
    const int total = f.report.generate()->pageCount();
    PageViewer v;
    v.resize(500, 700);
    v.show();
    v.setLayoutSlice(0);
    v.setReport(&f.report);
    std::optional<Qt::CursorShape> cursor;
    connect(f.report.detail(), &Band::beforePrint, this, [&] {
        cursor = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    });
    QSignalSpy pages(&v, &PageViewer::pageChanged);
    v.generate();
    QCOMPARE(v.pageCount(), 1);

    // A page further on: laid out while the user waits with a busy cursor, and no more.
    cursor.reset();
    v.gotoPage(40);
    QCOMPARE(v.absolutePageNo(), 40);
    QCOMPARE(pages.last().at(0).toInt(), 40);
    QCOMPARE(cursor, std::optional(Qt::WaitCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(v.isGenerating());
    QVERIFY(v.pageCount() >= 40 && v.pageCount() < total);
    QVERIFY2(v.status().startsWith(QStringLiteral("Página 40 de ?")), qPrintable(v.status()));

    // Pages already laid out need no wait.
    cursor.reset();
    v.gotoPage(3);
    QCOMPARE(v.absolutePageNo(), 3);
    QVERIFY(!cursor);

    // The last page: everything is laid out first.
    v.lastPage();
    QCOMPARE(v.absolutePageNo(), total);
    QCOMPARE(pages.last().at(0).toInt(), total);
    QCOMPARE(cursor, std::optional(Qt::WaitCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!v.isGenerating());
    QCOMPARE(v.status(), QStringLiteral("Página %1 de %1").arg(total));
    QCOMPARE(v.document()->textLines(total - 1).last(), QStringLiteral("Página %1 de %1").arg(total));

    // Beyond the last page, once the count is known: the last page, at once.
    v.firstPage();
    v.gotoPage(total + 50);
    QCOMPARE(v.absolutePageNo(), total);
}

void TestViewer::layoutErrorsStopTheRun()
{
    LongFixture f(600);
    const int total = f.report.generate()->pageCount();
    const int closes = f.data.closeCount();
    PageViewer v;
    v.resize(500, 700);
    v.show();
    v.setLayoutSlice(0);
    v.setReport(&f.report);
    QString error;
    int failures = 0;
    connect(&v, &PageViewer::generationFailed, this, [&](std::exception_ptr e) {
        ++failures;
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            error = QString::fromUtf8(ex.what());
        }
    });
    QSignalSpy finished(&v, &PageViewer::generationFinished);

    // Half-way through, behind the page shown: the pages go, the error is reported once.
    f.failAt = 300;
    v.generate();
    QVERIFY(v.pageCount() > 0);
    QTRY_VERIFY(!v.isGenerating());
    QCOMPARE(failures, 1);
    QCOMPARE(error, QStringLiteral("falha na linha"));
    QCOMPARE(finished.size(), 0);
    QCOMPARE(v.pageCount(), 0);
    QCOMPARE(v.absolutePageNo(), 0);
    QVERIFY(v.status().isEmpty());
    QVERIFY(!f.report.isGenerating());
    QCOMPARE(f.data.closeCount(), closes + 1); // the run's cleanup happened
    const int calls = f.data.calls;
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(f.data.calls, calls);
    v.nextPage(); // nothing to show: nothing happens
    QCOMPARE(v.absolutePageNo(), 0);

    // The viewer is still usable: the next run goes through.
    f.failAt = -1;
    v.generate();
    v.finishGeneration();
    QCOMPARE(v.pageCount(), total);
    QCOMPARE(finished.size(), 1);

    // An error met while the user waits for a page leaves the navigation call.
    f.failAt = 300;
    v.generate();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, v.lastPage());
    QCOMPARE(failures, 1);
    QVERIFY(!v.isGenerating());
    QVERIFY(!f.report.isGenerating());
    QCOMPARE(v.pageCount(), 0);

    // Before the first page is shown: the exception leaves generate(), the pages shown
    // before stay.
    f.failAt = -1;
    v.generate();
    v.finishGeneration();
    const auto shown = v.document();
    f.failAt = 2;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, v.generate());
    QVERIFY(!v.isGenerating());
    QVERIFY(!f.report.isGenerating());
    QCOMPARE(v.document(), shown);
    QCOMPARE(v.status(), QStringLiteral("Página 1 de %1").arg(total));
}

void TestViewer::stoppingLeavesTheSourceAlone()
{
    // Stopped by the owner: no more reading, the source closed as the report asks.
    LongFixture f(2000);
    {
        PageViewer v;
        v.setLayoutSlice(0);
        v.setReport(&f.report);
        v.generate();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(v.isGenerating());
        v.stopGeneration();
        QVERIFY(!v.isGenerating());
        QVERIFY(!f.report.isGenerating());
        QCOMPARE(v.pageCount(), 0);
        QCOMPARE(f.data.closeCount(), f.data.openCount());
        const int calls = f.data.calls;
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(f.data.calls, calls);

        // The viewer destroyed half-way.
        v.generate();
        QVERIFY(v.isGenerating());
    }
    QVERIFY(!f.report.isGenerating());
    QCOMPARE(f.data.closeCount(), f.data.openCount());
    const int calls = f.data.calls;
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(f.data.calls, calls);

    // The report destroyed half-way: the layout stops without a word.
    auto *report = new Report;
    WatchedSource rows{{"ITEM"}};
    for (int i = 0; i < 500; ++i)
        rows.appendRow({QStringLiteral("linha %1").arg(i)});
    report->setDataSource(&rows);
    report->detail()->setHeight(5);
    report->detail()->addDBText("item", "ITEM", 0, 0, 60, arial(8));
    PageViewer v;
    v.setLayoutSlice(0);
    v.setReport(report);
    int failures = 0;
    connect(&v, &PageViewer::generationFailed, this, [&] { ++failures; });
    v.generate();
    QVERIFY(v.isGenerating());
    delete report;
    QVERIFY(!v.isGenerating());
    const int rowCalls = rows.calls;
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(rows.calls, rowCalls);
    QCOMPARE(failures, 0);
    QCOMPARE(v.pageCount(), 0);
}

void TestViewer::printingWaitsForTheLayout()
{
    QTemporaryDir dir;
    LongFixture f(2000);
    f.report.setAllowPrintToFile(true);
    PageViewer v;
    v.setLayoutSlice(0);
    v.setReport(&f.report);
    v.generate();
    v.gotoPage(2);
    QVERIFY(v.isGenerating());
    const auto shown = v.document();

    int maxPage = 0;
    bool screenDoneAtDialog = false;
    const QString file = dir.filePath(QStringLiteral("longo.pdf"));
    f.report.setPrintDialogHook([&](QPrinter &, PrintDialogOptions &o) {
        maxPage = o.maxPage;
        screenDoneAtDialog = !v.isGenerating() && shown->isComplete();
        o.printToFile = true;
        o.fileName = file;
        o.fromPage = o.toPage = 7;
        return true;
    });
    QVERIFY(v.print());
    QVERIFY(screenDoneAtDialog);
    QCOMPARE(maxPage, shown->pageCount());
    QVERIFY(QFile::exists(file));
    QCOMPARE(v.document(), shown);
    QCOMPARE(v.absolutePageNo(), 2);
    QCOMPARE(f.report.deviceType(), Report::DeviceType::Screen);
}

NEMRA_TEST_MAIN(TestViewer)
#include "tst_viewer.moc"
