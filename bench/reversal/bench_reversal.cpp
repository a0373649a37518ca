// Times the four report statements on generated data, beside a plain scan of both item
// views over the same rows.
//
//   bench_reversal [items of each kind ...]     (default: 100000 1000000)
//
// For each size: a database copied from the template, a year (2024) of that many output
// and as many input items for companies 90 and 91 (one CGC) written by the generator
// nemra_dev.gera_massa, ANALYZE, the two companies granted to the application login (and no
// other); then, through the engine as the application login after
// the connect sequence, each statement for the whole year ("00") and for June ("06"),
// timed to the last row fetched, NEMRA_BENCH_REPEATS times (default 5, or 3 from a million
// items; the median is shown), and the plain scan:
//   SELECT COUNT(*), SUM(VALOR_CONTABIL) FROM <each item view> WHERE <company set> AND
//   <the view's date of the statements> in the period
// Needs NEMRA_TEST_SETTINGS (./run bench exports it). NEMRA_BENCH_KEEP=1 keeps the databases.
#include "TestDatabase.h"

#include "data/ConnectSequence.h"
#include "reports/reversal/ReversalReportRun.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using estornos::reversal::ReversalParameters;
using estornos::reversal::ReversalReportRun;
using nemra::test::PgConnection;
using nemra::test::TestSettings;

namespace {

const int kEmpresa = 90;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Timing
{
    double ms = 0;
    int rows = 0;
};

Timing timeIt(int repeats, const std::function<int()> &run)
{
    std::vector<double> times;
    int rows = 0;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        rows = run();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return {median(times), rows};
}

// The plain scan of both views for a period: [from, to).
int plainScan(const QDateTime &from, const QDateTime &to)
{
    static const char *views[][2] = {{"NEMRA_FIS.V_NOTA_SAIDA_ICMS", "DATA_EMISSAO"},
                                     {"NEMRA_FIS.V_NOTA_ENTRADA_ICMS", "DATA_SAIDA_ENTRADA"}};
    int rows = 0;
    for (const auto &v : views) {
        nemra::db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSqlText(QStringLiteral("SELECT COUNT(*) N, SUM(V.VALOR_CONTABIL) VALOR FROM %1 V\n"
                                    " WHERE V.CODIGO_EMPRESA IN (SELECT T.CODIGO_EMPRESA FROM NEMRA_FIS.EMPRESA T\n"
                                    "  WHERE TRIM(T.CGC) = (SELECT TRIM(E.CGC) FROM NEMRA_FIS.EMPRESA E"
                                    " WHERE E.CODIGO_EMPRESA = :EMPRESA))\n"
                                    "   AND V.%2 >= :DE AND V.%2 < :ATE")
                         .arg(QLatin1String(v[0]), QLatin1String(v[1])));
        q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(kEmpresa);
        q.paramByName(QStringLiteral("DE")).setAsDateTime(from);
        q.paramByName(QStringLiteral("ATE")).setAsDateTime(to);
        q.open();
        rows += q.fieldByName(QStringLiteral("N"))->asInteger();
    }
    return rows;
}

void connectSequence()
{
    estornos::data::runConnectSequence(QStringLiteral("Data_Base"), TestSettings::get().rolePassword, kEmpresa);
}

void benchSize(int items)
{
    const TestSettings &s = TestSettings::get();
    const int perMonth = (items + 11) / 12;
    const QString dbname = QStringLiteral("bench_reversal_%1").arg(items);
    const int repeats = qEnvironmentVariableIsSet("NEMRA_BENCH_REPEATS") ? qEnvironmentVariableIntValue("NEMRA_BENCH_REPEATS")
                        : items >= 1000000                              ? 3
                                                                        : 5;
    {
        PgConnection server(s.adminConninfo(QStringLiteral("postgres")));
        server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname));
        server.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(dbname, s.templateDb));
    }
    PgConnection admin(s.adminConninfo(dbname));
    QElapsedTimer load;
    load.start();
    const QVariantList counts =
        admin.rows(QStringLiteral("SELECT * FROM nemra_dev.gera_massa(%1, 2024, %2, 1)").arg(kEmpresa).arg(perMonth))
            .front();
    admin.exec(QStringLiteral("ANALYZE"));
    // The application login sees exactly the generated group, as a user given its companies
    // one by one (not the development login's right to every company).
    admin.rows(QStringLiteral("DELETE FROM nemra.usuario_empresa WHERE usuario = $1"), {s.appUser});
    admin.rows(QStringLiteral("INSERT INTO nemra.usuario_empresa (usuario, codigo_empresa) VALUES ($1, $2), ($1, $3)"),
               {s.appUser, QString::number(kEmpresa), QString::number(kEmpresa + 1)});
    const double loadMs = load.nsecsElapsed() / 1e6;
    const QString jit = admin.scalar(QStringLiteral("SHOW jit")).toString();

    std::printf("\n%d items of each kind (%d per month): %s output items, %s input items; load and ANALYZE %.1f s\n",
                items, perMonth, qPrintable(counts.at(1).toString()), qPrintable(counts.at(3).toString()),
                loadMs / 1000);
    std::printf("median of %d runs, server jit=%s\n\n", repeats, qPrintable(jit));

    {
        nemra::db::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + s.serverName(dbname),
                            QStringLiteral("USER NAME=") + s.appUser, QStringLiteral("PASSWORD=") + s.appPassword});
        connectSequence();

        const QDateTime jan(QDate(2024, 1, 1), QTime(0, 0)), jun(QDate(2024, 6, 1), QTime(0, 0)),
            jul(QDate(2024, 7, 1), QTime(0, 0)), next(QDate(2025, 1, 1), QTime(0, 0));
        const Timing scanYear = timeIt(repeats, [&] { return plainScan(jan, next); });
        const Timing scanJune = timeIt(repeats, [&] { return plainScan(jun, jul); });

        std::printf("%-40s %6s %9s %11s %12s %11s\n", "statement", "period", "rows", "median ms", "x plain year",
                    "year/month");
        std::printf("%-40s %6s %9d %11.1f %12.2f\n", "plain scan of both item views", "year", scanYear.rows,
                    scanYear.ms, 1.0);
        std::printf("%-40s %6s %9d %11.1f %12.2f %11.1f\n", "plain scan of both item views", "06", scanJune.rows,
                    scanJune.ms, scanJune.ms / scanYear.ms, scanYear.ms / scanJune.ms);

        ReversalReportRun run;
        const struct
        {
            int detalhe, tipo;
        } choices[] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
        for (const auto &c : choices) {
            const QString name = ReversalReportRun::components(ReversalReportRun::choose(c.detalhe, c.tipo)).query;
            Timing byPeriod[2];
            const char *periods[] = {"00", "06"};
            for (int p = 0; p < 2; ++p) {
                ReversalParameters parameters{double(kEmpresa), 2024, QString::fromLatin1(periods[p]), c.detalhe, c.tipo};
                byPeriod[p] = timeIt(repeats, [&] {
                    nemra::db::Query &q = run.run(parameters);
                    const int rows = q.recordCount();
                    q.close();
                    return rows;
                });
            }
            std::printf("%-40s %6s %9d %11.1f %12.2f\n", qPrintable(name), "year", byPeriod[0].rows, byPeriod[0].ms,
                        byPeriod[0].ms / scanYear.ms);
            std::printf("%-40s %6s %9d %11.1f %12.2f %11.1f\n", qPrintable(name), "06", byPeriod[1].rows,
                        byPeriod[1].ms, byPeriod[1].ms / scanYear.ms, byPeriod[0].ms / byPeriod[1].ms);
            std::fflush(stdout);
        }
    }
    if (!qEnvironmentVariableIsSet("NEMRA_BENCH_KEEP")) {
        PgConnection server(s.adminConninfo(QStringLiteral("postgres")));
        server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(12, QString::fromLocal8Bit(argv[i]).toInt()));
    if (sizes.empty())
        sizes = {100000, 1000000};
    try {
        for (int items : sizes)
            benchSize(items);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_reversal: %s\n", e.what());
        return 1;
    }
    return 0;
}
