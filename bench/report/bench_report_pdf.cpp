// Pages per second to PDF for a long report shaped like the analytic reversal report, and
// the process's peak memory.
//
//   bench_report_pdf [invoices per type and month] [output.pdf]
//   (default 582, which makes 2 000 pages; the file goes to /tmp)
#include "AnalyticLayout.h"
#include "report/Document.h"
#include "report/PdfDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

#include <cstdio>
#include <sys/resource.h>

using namespace nemra::report;

namespace {

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments();
    const int invoicesPerType = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 582;
    const QString output = args.size() > 2 ? args.at(2) : QStringLiteral("/tmp/bench_report_pdf.pdf");

    // 12 months x 4 types x 582 invoices x 3 items: 2 000 pages of the analytic layout.
    fixtures::AnalyticShape shape{12, 4, invoicesPerType, 3};
    MemoryDataSource data;
    fixtures::fillAnalyticRows(data, shape);
    auto report = fixtures::makeAnalyticReport(&data);
    const long rssBefore = peakRssKb();

    QElapsedTimer timer;
    timer.start();
    const auto doc = report->generate();
    const double paginate = timer.nsecsElapsed() / 1e9;
    const long rssPaginated = peakRssKb();
    timer.restart();
    PdfDevice::write(*doc, output);
    const double write = timer.nsecsElapsed() / 1e9;
    const double total = paginate + write;

    std::printf("rows            %d\n", data.rowCount());
    std::printf("pages           %d\n", doc->pageCount());
    std::printf("paginate s      %.3f\n", paginate);
    std::printf("write pdf s     %.3f\n", write);
    std::printf("total s         %.3f\n", total);
    std::printf("pages/s         %.1f\n", doc->pageCount() / total);
    std::printf("pdf bytes       %lld\n", QFileInfo(output).size());
    std::printf("pages stored MB %.1f (packed display lists)\n", doc->storedBytes() / 1048576.0);
    std::printf("peak rss MB     %.1f after the layout\n", rssPaginated / 1024.0);
    std::printf("peak rss MB     %.1f (%.1f MB before the run: rows in memory and libraries)\n",
                peakRssKb() / 1024.0, rssBefore / 1024.0);
    return 0;
}
