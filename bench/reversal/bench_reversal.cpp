// Times the four report statements on generated data, beside two baselines measured in the
// same run over the same rows.
//
//   bench_reversal [items of each kind ...]     (default: 100000 1000000)
//
// For each size: a database copied from the template, a year (2024) of that many output
// and as many input items for companies 90 and 91 (one CGC) written by the generator
// nemra_dev.gera_massa, ANALYZE, the two companies granted to the application login (and no
// other); then, through the engine as the application login after
// the connect sequence, each statement for the whole year ("00") and for June ("06"),
// timed to the last row fetched, NEMRA_BENCH_REPEATS times (default 5, or 3 from a million
// items; the median is shown). The baselines, each for the year and for June:
//   scan   SELECT COUNT(*), SUM(VALOR_CONTABIL) FROM <each item view> WHERE <company set>
//          AND <the view's date of the statements> in the period    (one query per view)
//   fetch  every item row of both views in the period (output items by issue date, input
//          items by entry date) with the columns the analytic reports print, one query,
//          through the same fetch mode as the statements
// The synthetic statements are measured against the scan, the analytic ones against the
// fetch (and the scan); every statement's month against its year. The aims: synthetic at
// most 2.5 times the scan, analytic at most 2 times the fetch, a month at least 6 times
// faster than the year.
// Then what row security costs the statements, paired: each statement's year run
// NEMRA_BENCH_PAIRS times (default 15, or 5 from a million items) with row security on and
// off in turn (switched by the database owner between the two runs of a pair, which comes
// first alternating), in the same session; the median of the pairs' on/off ratios, against
// the aim of at most 5% more. Runs apart, the machine's own spread is wider than that.
// Needs NEMRA_TEST_SETTINGS (./run bench exports it). NEMRA_BENCH_KEEP=1 keeps the databases;
// NEMRA_BENCH_NO_ROW_SECURITY=1 runs the first part with row security off.
#include "data/ConnectSequence.h"
#include "reports/reversal/ReversalReportRun.h"

#include "TestDatabase.h"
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

// Aims.
const double kSyntheticPerScan = 2.5;
const double kAnalyticPerFetch = 2.0;
const double kYearPerMonth = 6.0;
const double kRowSecurityCost = 1.05;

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

// The same-CGC company set of the statements, written (and hinted) as they write it, for the
// baselines.
const char kCompanySet[] = "V.CODIGO_EMPRESA IN (SELECT /*+ PRECOMPUTE_SUBQUERY */ T.CODIGO_EMPRESA FROM NEMRA_FIS.EMPRESA T\n"
                           " WHERE TRIM(T.CGC) = (SELECT TRIM(E.CGC) FROM NEMRA_FIS.EMPRESA E"
                           " WHERE E.CODIGO_EMPRESA = :EMPRESA))";

void bindPeriod(nemra::db::Query &q, const QDateTime &from, const QDateTime &to)
{
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(kEmpresa);
    q.paramByName(QStringLiteral("DE")).setAsDateTime(from);
    q.paramByName(QStringLiteral("ATE")).setAsDateTime(to);
}

// The plain scan of both views for a period [from, to): rows counted.
int plainScan(const QDateTime &from, const QDateTime &to)
{
    static const char *views[][2] = {{"NEMRA_FIS.V_NOTA_SAIDA_ICMS", "DATA_EMISSAO"},
                                     {"NEMRA_FIS.V_NOTA_ENTRADA_ICMS", "DATA_SAIDA_ENTRADA"}};
    int rows = 0;
    for (const auto &v : views) {
        nemra::db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSqlText(QStringLiteral("SELECT COUNT(*) N, SUM(V.VALOR_CONTABIL) VALOR FROM %1 V\n"
                                    " WHERE %2\n"
                                    "   AND V.%3 >= :DE AND V.%3 < :ATE")
                         .arg(QLatin1String(v[0]), QLatin1String(kCompanySet), QLatin1String(v[1])));
        bindPeriod(q, from, to);
        q.open();
        rows += q.fieldByName(QStringLiteral("N"))->asInteger();
    }
    return rows;
}

// Every item row of both views in [from, to) with the columns the analytic reports print,
// fetched as the statements are: rows fetched.
int plainFetch(const QDateTime &from, const QDateTime &to)
{
    static const char columns[] =
        "V.CODIGO_EMPRESA, V.DOCUMENTO, V.ESPECIE, V.SERIE, V.DATA_EMISSAO, V.CATEGORIA, V.CODIGO_MATERIAL,\n"
        "       V.CODIGO_PRODUTO, V.DESCRICAO, V.VALOR_CONTABIL, V.CST_ICMS, V.CFOP, V.BASE_CALCULO_ICMS,\n"
        "       V.ALIQUOTA_ICMS, V.ALIQUOTA_REDUCAO_ICMS, V.VALOR_ICMS, V.%1, V.%2, V.ID_NOTA_FISCAL";
    const QString output = QString::fromLatin1(columns).arg(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"),
                                                            QStringLiteral("DESCRICAO_CATEGORIA_PEDIDO"));
    const QString input = QString::fromLatin1(columns).arg(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"),
                                                           QStringLiteral("DESCRICAO_CATEGORIA_ENTRADA"));
    nemra::db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("SELECT %1\n  FROM NEMRA_FIS.V_NOTA_SAIDA_ICMS V\n WHERE %3\n"
                                "   AND V.DATA_EMISSAO >= :DE AND V.DATA_EMISSAO < :ATE\n"
                                "UNION ALL\n"
                                "SELECT %2\n  FROM NEMRA_FIS.V_NOTA_ENTRADA_ICMS V\n WHERE %3\n"
                                "   AND V.DATA_SAIDA_ENTRADA >= :DE AND V.DATA_SAIDA_ENTRADA < :ATE")
                     .arg(output, input, QLatin1String(kCompanySet)));
    bindPeriod(q, from, to);
    q.open();
    const int rows = q.recordCount();
    q.close();
    return rows;
}

// Row security on or off on every table that has a policy.
void setRowSecurity(PgConnection &admin, bool on)
{
    admin.exec(QStringLiteral("DO $$ DECLARE t record; BEGIN"
                              " FOR t IN SELECT DISTINCT schemaname, tablename FROM pg_catalog.pg_policies LOOP"
                              "  EXECUTE format('ALTER TABLE %I.%I %s ROW LEVEL SECURITY', t.schemaname, t.tablename, '%1');"
                              " END LOOP; END $$")
                   .arg(on ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")));
}

void connectSequence()
{
    estornos::data::runConnectSequence(QStringLiteral("Data_Base"), TestSettings::get().rolePassword, kEmpresa);
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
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
    nemra::test::grantOnlyCompanies(admin, s.appUser, {kEmpresa, kEmpresa + 1});
    // NEMRA_BENCH_NO_ROW_SECURITY=1: the same run with row security switched off on every
    // table that has it, to tell what the company rights cost the statements.
    const bool noRowSecurity = qEnvironmentVariableIntValue("NEMRA_BENCH_NO_ROW_SECURITY") == 1;
    if (noRowSecurity)
        setRowSecurity(admin, false);
    const double loadMs = load.nsecsElapsed() / 1e6;
    const QString jit = admin.scalar(QStringLiteral("SHOW jit")).toString();

    std::printf("\n%d items of each kind (%d per month): %s output items, %s input items; load and ANALYZE %.1f s\n",
                items, perMonth, qPrintable(counts.at(1).toString()), qPrintable(counts.at(3).toString()),
                loadMs / 1000);
    std::printf("median of %d runs, server jit=%s, row security %s; x scan and x fetch are against the baseline of "
                "the same period\n\n",
                repeats, qPrintable(jit), noRowSecurity ? "off (NEMRA_BENCH_NO_ROW_SECURITY)" : "on");

    {
        nemra::db::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + s.serverName(dbname),
                            QStringLiteral("USER NAME=") + s.appUser, QStringLiteral("PASSWORD=") + s.appPassword});
        connectSequence();

        const QDateTime jan(QDate(2024, 1, 1), QTime(0, 0)), jun(QDate(2024, 6, 1), QTime(0, 0)),
            jul(QDate(2024, 7, 1), QTime(0, 0)), next(QDate(2025, 1, 1), QTime(0, 0));
        // [0] the year, [1] June.
        const Timing scan[2] = {timeIt(repeats, [&] { return plainScan(jan, next); }),
                                timeIt(repeats, [&] { return plainScan(jun, jul); })};
        const Timing fetch[2] = {timeIt(repeats, [&] { return plainFetch(jan, next); }),
                                 timeIt(repeats, [&] { return plainFetch(jun, jul); })};
        const char *periods[] = {"year", "06"};

        std::printf("%-38s %6s %9s %11s %8s %8s %11s\n", "", "period", "rows", "median ms", "x scan", "x fetch",
                    "year/month");
        for (int p = 0; p < 2; ++p)
            std::printf("%-38s %6s %9d %11.1f %8.2f %8.2f %11s\n", "baseline: scan of both item views", periods[p],
                        scan[p].rows, scan[p].ms, 1.0, scan[p].ms / fetch[p].ms,
                        p ? qPrintable(QString::number(scan[0].ms / scan[1].ms, 'f', 1)) : "");
        for (int p = 0; p < 2; ++p)
            std::printf("%-38s %6s %9d %11.1f %8.2f %8.2f %11s\n", "baseline: fetch of both item views", periods[p],
                        fetch[p].rows, fetch[p].ms, fetch[p].ms / scan[p].ms, 1.0,
                        p ? qPrintable(QString::number(fetch[0].ms / fetch[1].ms, 'f', 1)) : "");

        struct Result
        {
            QString name;
            bool analytic;
            Timing byPeriod[2];
        };
        std::vector<Result> results;
        ReversalReportRun run;
        const struct
        {
            int detalhe, tipo;
        } choices[] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
        for (const auto &c : choices) {
            Result r;
            r.name = ReversalReportRun::components(ReversalReportRun::choose(c.detalhe, c.tipo)).query;
            r.analytic = c.detalhe == 0;
            for (int p = 0; p < 2; ++p) {
                ReversalParameters parameters{double(kEmpresa), 2024, QString::fromLatin1(p ? "06" : "00"), c.detalhe,
                                              c.tipo};
                r.byPeriod[p] = timeIt(repeats, [&] {
                    nemra::db::Query &q = run.run(parameters);
                    const int rows = q.recordCount();
                    q.close();
                    return rows;
                });
                const Timing &t = r.byPeriod[p];
                std::printf("%-38s %6s %9d %11.1f %8.2f %8.2f %11s\n", qPrintable(r.name), periods[p], t.rows, t.ms,
                            t.ms / scan[p].ms, t.ms / fetch[p].ms,
                            p ? qPrintable(QString::number(r.byPeriod[0].ms / t.ms, 'f', 1)) : "");
                std::fflush(stdout);
            }
            results.push_back(r);
        }

        std::printf("\naims at %d items (the year's times):\n", items);
        for (const Result &r : results) {
            const double year = r.byPeriod[0].ms, perMonth = year / r.byPeriod[1].ms;
            if (r.analytic)
                std::printf("  %-38s %5.2f x fetch (aim <= %.1f: %s), %5.2f x scan; year/month %5.1f (aim >= %.0f: %s)\n",
                            qPrintable(r.name), year / fetch[0].ms, kAnalyticPerFetch,
                            verdict(year <= kAnalyticPerFetch * fetch[0].ms), year / scan[0].ms, perMonth,
                            kYearPerMonth, verdict(perMonth >= kYearPerMonth));
            else
                std::printf("  %-38s %5.2f x scan  (aim <= %.1f: %s);                year/month %5.1f (aim >= %.0f: %s)\n",
                            qPrintable(r.name), year / scan[0].ms, kSyntheticPerScan,
                            verdict(year <= kSyntheticPerScan * scan[0].ms), perMonth, kYearPerMonth,
                            verdict(perMonth >= kYearPerMonth));
        }
        std::fflush(stdout);

        if (!noRowSecurity) {
            const int pairs = std::max(1, qEnvironmentVariableIsSet("NEMRA_BENCH_PAIRS")
                                              ? qEnvironmentVariableIntValue("NEMRA_BENCH_PAIRS")
                                          : items >= 1000000 ? 5
                                                             : 15);
            std::printf("\nrow security, the year, %d pairs (on and off in turn, same session):\n", pairs);
            std::printf("  %-38s %11s %11s %13s\n", "", "median on", "median off", "on/off");
            for (const auto &c : choices) {
                const ReversalParameters parameters{double(kEmpresa), 2024, QStringLiteral("00"), c.detalhe, c.tipo};
                const auto once = [&] {
                    QElapsedTimer t;
                    t.start();
                    nemra::db::Query &q = run.run(parameters);
                    q.recordCount();
                    q.close();
                    return t.nsecsElapsed() / 1e6;
                };
                std::vector<double> on, off, ratios;
                for (int i = 0; i < pairs; ++i) {
                    double ms[2];  // [0] off, [1] on
                    for (const bool state : {i % 2 == 0, i % 2 != 0}) {
                        setRowSecurity(admin, state);
                        ms[state] = once();
                    }
                    off.push_back(ms[0]);
                    on.push_back(ms[1]);
                    ratios.push_back(ms[1] / ms[0]);
                }
                setRowSecurity(admin, true);
                const double ratio = median(ratios);
                std::printf("  %-38s %11.1f %11.1f %7.3f (aim <= %.2f: %s)\n",
                            qPrintable(ReversalReportRun::components(ReversalReportRun::choose(c.detalhe, c.tipo)).query),
                            median(on), median(off), ratio, kRowSecurityCost, verdict(ratio <= kRowSecurityCost));
                std::fflush(stdout);
            }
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
