// The page viewer: zoom modes, scroll positions, navigation and its signals, generating
// the attached report, printing from the viewer, and what it paints.
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "NemraTest.h"
#include "report/Band.h"
#include "report/Document.h"
#include "report/MemoryDataSource.h"
#include "report/PageViewer.h"
#include "report/Report.h"
#include "report/Shape.h"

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
    // The report's screen device is the viewer.
    f.report.setDeviceType(Report::DeviceType::Screen);
    QVERIFY(f.report.print());
    QCOMPARE(runs, 1);
    QVERIFY(busyDuringRun);
    QVERIFY(!v.isBusy());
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

NEMRA_TEST_MAIN(TestViewer)
#include "tst_viewer.moc"
