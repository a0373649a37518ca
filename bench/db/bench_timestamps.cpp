// The cost of timestamp columns in a query's result, on a copy of the template database:
//
//   bench_timestamps [rows ...]     (default: 100000)
//
// For each size, NEMRA_BENCH_REPEATS times (default 7; the median is shown, in ms):
//   open ts      open (cached mode) of `rows` rows of an integer and a timestamp column
//                (one minute apart, every value distinct, times of day and midnights)
//   open text    the same rows with the timestamp sent as text: the cost of everything but
//                the timestamps' conversion
//   values       Field::value() of every timestamp, after the open (QDateTime, local time)
//   text         Field::asString() of every timestamp (dd/mm/yyyy hh:mm:ss)
// Needs NEMRA_TEST_SETTINGS (./run bench exports it).
#include "Connections.h"
#include "db/Database.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double timeIt(const std::function<void()> &step)
{
    const int repeats = qEnvironmentVariableIsSet("NEMRA_BENCH_REPEATS")
                            ? qMax(1, qEnvironmentVariableIntValue("NEMRA_BENCH_REPEATS"))
                            : 7;
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(qMax(1, QString::fromLocal8Bit(argv[i]).toInt()));
    if (sizes.empty())
        sizes = {100000};
    try {
        nemra::test::ScratchDatabase db;
        nemra::db::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams(nemra::test::appParams(db));
        for (int rows : sizes) {
            const QString series = QStringLiteral("from generate_series(1, %1) g").arg(rows);
            const QString value = QStringLiteral("timestamp '2024-01-01' + g * interval '1 minute' + "
                                                 "(g % 3) * interval '17 second'");
            nemra::db::Query ts, text;
            ts.setDatabaseName(QStringLiteral("Data_Base"));
            ts.setSqlText(QStringLiteral("select g id, %1 data %2").arg(value, series));
            text.setDatabaseName(QStringLiteral("Data_Base"));
            text.setSqlText(QStringLiteral("select g id, (%1)::text data %2").arg(value, series));

            std::printf("== %d rows\n", rows);
            std::printf("  open ts    %9.2f ms\n", timeIt([&] { ts.close(); ts.open(); }));
            std::printf("  open text  %9.2f ms\n", timeIt([&] { text.close(); text.open(); }));
            nemra::db::Field *data = ts.fieldByName(QStringLiteral("DATA"));
            qint64 sum = 0;
            std::printf("  values     %9.2f ms\n", timeIt([&] {
                            for (ts.first(); !ts.eof(); ts.next())
                                sum += data->value().toDateTime().time().minute();
                        }));
            std::printf("  text       %9.2f ms\n", timeIt([&] {
                            for (ts.first(); !ts.eof(); ts.next())
                                sum += data->asString().size();
                        }));
            std::printf("  (checksum %lld)\n", sum);
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_timestamps: %s\n", e.what());
        return 1;
    }
    return 0;
}
