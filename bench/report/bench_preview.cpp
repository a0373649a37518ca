// The preview of a long report shaped like the analytic reversal report: time from the
// viewer's generate() to the first page painted, time until the page count is known,
// paging through every page on the screen, and the memory it takes.
//
//   bench_preview [invoices per type and month]
//   (default 582, which makes 2 000 pages)
#include "AnalyticLayout.h"
#include "ProcessMemory.h"
#include "report/Document.h"
#include "report/PageViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>

#include <cstdio>

using namespace nemra::report;

using nemra::bench::peakRssMb;
using nemra::bench::rssMb;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments();
    const int invoicesPerType = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 582;

    // 12 months x 4 types x 582 invoices x 3 items: 2 000 pages of the analytic layout.
    fixtures::AnalyticShape shape{12, 4, invoicesPerType, 3};
    MemoryDataSource data;
    fixtures::fillAnalyticRows(data, shape);
    auto report = fixtures::makeAnalyticReport(&data);

    // A maximised preview: the page at page width.
    PageViewer viewer;
    viewer.resize(1280, 900);
    viewer.show();
    viewer.setReport(report.get());
    QApplication::processEvents();
    const double rssBefore = rssMb();
    const double peakBefore = peakRssMb();

    // Not the application's own loop: quitting that closes the windows.
    QEventLoop loop;
    QElapsedTimer clock;
    double firstPaint = -1, generateReturned = -1, countKnown = -1;
    int pagesAtFirstPaint = 0;
    QObject::connect(&viewer, &PageViewer::pagePainted, &viewer, [&](int page) {
        if (firstPaint < 0 && page == 1) {
            firstPaint = clock.nsecsElapsed() / 1e9;
            pagesAtFirstPaint = viewer.pageCount();
        }
    });
    QObject::connect(&viewer, &PageViewer::generationFinished, &viewer, [&] {
        countKnown = clock.nsecsElapsed() / 1e9;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(0, &viewer, [&] {
        clock.start();
        viewer.generate();
        generateReturned = clock.nsecsElapsed() / 1e9;
    });
    loop.exec();
    const double rssLaidOut = rssMb();

    const auto doc = viewer.document();

    // Every page on the screen, first to last, each drawn.
    clock.restart();
    for (int page = 1; page <= viewer.pageCount(); ++page) {
        viewer.gotoPage(page);
        viewer.viewport()->repaint();
    }
    const double paging = clock.nsecsElapsed() / 1e9;
    const double rssPaged = rssMb();
    const double peakPaged = peakRssMb();

    // Unpacking alone, every page.
    clock.restart();
    qsizetype items = 0;
    for (int page = 0; page < doc->pageCount(); ++page)
        items += qsizetype(doc->page(page).items.size());
    const double unpacking = clock.nsecsElapsed() / 1e9;

    // The pages held unpacked, as the viewer held them before.
    const double rssPacked = rssMb();
    std::vector<Document::Page> unpacked;
    unpacked.reserve(size_t(doc->pageCount()));
    for (int page = 0; page < doc->pageCount(); ++page)
        unpacked.push_back(doc->page(page));
    const double unpackedMb = rssMb() - rssPacked;
    unpacked = {};

    // What the viewer used to wait for before it showed anything: the whole report.
    clock.restart();
    const auto whole = report->generate();
    const double wholeLayout = clock.nsecsElapsed() / 1e9;

    std::printf("rows                      %d\n", data.rowCount());
    std::printf("pages                     %d\n", doc->pageCount());
    std::printf("generate() returned s     %.3f\n", generateReturned);
    std::printf("first page painted s      %.3f (%d pages laid out by then)\n", firstPaint, pagesAtFirstPaint);
    std::printf("page count known s        %.3f\n", countKnown);
    std::printf("whole layout at once s    %.3f (the wait before the first page, before)\n", wholeLayout);
    std::printf("paging through s          %.3f (%.2f ms a page, each unpacked and drawn)\n", paging,
                paging * 1000 / std::max(1, doc->pageCount()));
    std::printf("unpacking s               %.3f (%.2f ms a page, %lld items in all)\n", unpacking,
                unpacking * 1000 / std::max(1, doc->pageCount()), qlonglong(items));
    std::printf("pages stored MB           %.1f packed; %.1f held unpacked (as before)\n",
                doc->storedBytes() / 1048576.0, unpackedMb);
    std::printf("rss MB                    %.1f before, %.1f laid out, %.1f after paging through\n", rssBefore,
                rssLaidOut, rssPaged);
    std::printf("peak rss MB               %.1f before, %.1f after paging through\n", peakBefore, peakPaged);
    return whole->pageCount() == doc->pageCount() ? 0 : 1;
}
