// Times nemra-host export on generated data: rows per second and the program's peak memory.
//
//   bench_export [items of each kind ...]     (default: 1000000)
//
// For each size: a database copied from the template, a year (2024) of that many output and
// as many input items for companies 90 and 91 (one CGC) written by nemra_dev.gera_massa, the
// login allowed to see company 90, ANALYZE. Then, NEMRA_BENCH_REPEATS times (default 3):
//   export    nemra-host export --type T --detail analitico --company 90 --year 2024
//             --month 00 --output FILE, run as a child process (it reads the year a month
//             at a time on twelve connections, in CSV on four threads): wall time from
//             start to exit, rows written, rows per second, peak resident memory of the
//             process (getrusage of the child, ru_maxrss);
//   read      the year's statement at once through the engine in this process, forward-only,
//             every row fetched and nothing written: what the server and the transfer of the
//             statement cost alone on one connection.
// Beside the wall time, the CPU time of the client (the export process; this process for
// the read) and rows per CPU second: on a shared, loaded machine the wall time is mostly the
// server's statement and the wait for a core, the CPU time what the client itself costs.
// for T = consumo and credito; the median time and the largest peak are shown.
// Needs NEMRA_TEST_SETTINGS (./run bench exports it). NEMRA_BENCH_KEEP=1 keeps the databases,
// NEMRA_BENCH_REUSE=1 uses a kept one as it is.
#include "data/ConnectSequence.h"
#include "reports/reversal/ReversalReportRun.h"

#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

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

struct Run
{
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the process
    long peakKb = 0;
    int exitCode = -1;
};

// The program with the given arguments and environment; its time and peak memory.
Run runProgram(const QStringList &arguments, const QStringList &environment)
{
    std::vector<QByteArray> args{QByteArray(NEMRA_HOST_PROGRAM)}, env;
    for (const QString &a : arguments)
        args.push_back(a.toLocal8Bit());
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const QString &e : environment)
        env.push_back(e.toLocal8Bit());
    std::vector<char *> argv, envp;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Run run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start nemra-host");
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        throw std::runtime_error("cannot wait for nemra-host");
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakKb = usage.ru_maxrss;
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

int linesOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int lines = 0;
    char buffer[1 << 16];
    for (qint64 n; (n = f.read(buffer, sizeof buffer)) > 0;)
        lines += int(std::count(buffer, buffer + n, '\n'));
    return lines;
}

void benchSize(int items)
{
    const TestSettings &s = TestSettings::get();
    const int perMonth = (items + 11) / 12;
    const QString dbname = QStringLiteral("bench_export_%1").arg(items);
    const int repeats = qEnvironmentVariableIsSet("NEMRA_BENCH_REPEATS")
                            ? qMax(1, qEnvironmentVariableIntValue("NEMRA_BENCH_REPEATS"))
                            : 3;
    bool reuse = false;
    {
        PgConnection server(s.adminConninfo(QStringLiteral("postgres")));
        reuse = qEnvironmentVariableIsSet("NEMRA_BENCH_REUSE") &&
                server.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"), {dbname}).isValid();
        if (!reuse) {
            server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname));
            server.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(dbname, s.templateDb));
        }
    }
    QElapsedTimer load;
    load.start();
    if (!reuse) {
        PgConnection admin(s.adminConninfo(dbname));
        admin.exec(QStringLiteral("SELECT * FROM nemra_dev.gera_massa(%1, 2024, %2, 1)").arg(kEmpresa).arg(perMonth));
        admin.exec(QStringLiteral("INSERT INTO nemra.usuario_empresa (usuario, codigo_empresa) VALUES ('%1', %2) "
                                  "ON CONFLICT DO NOTHING")
                       .arg(s.appUser)
                       .arg(kEmpresa));
        admin.exec(QStringLiteral("ANALYZE"));
    }
    std::printf("\n%d items of each kind (%d per month); load and ANALYZE %.1f s; median of %d runs\n", items,
                perMonth, load.nsecsElapsed() / 1e9, repeats);
    std::printf("%-9s %-6s %9s %9s %11s %9s %14s %9s\n", "type", "step", "rows", "median s", "rows/s", "cpu s",
                "rows/cpu s", "peak MB");

    QTemporaryDir dir;
    const QStringList environment{QStringLiteral("NEMRA_DB_SERVER=") + s.serverName(dbname),
                                  QStringLiteral("NEMRA_DB_USER=") + s.appUser,
                                  QStringLiteral("NEMRA_DB_PASSWORD=") + s.appPassword,
                                  QStringLiteral("NEMRA_ROLE_PASSWORD=") + s.rolePassword};
    for (const char *type : {"consumo", "credito"}) {
        const QString file = dir.filePath(QStringLiteral("%1.csv").arg(QLatin1String(type)));
        std::vector<double> times, cpu;
        long peak = 0;
        int rows = 0;
        for (int i = 0; i < repeats; ++i) {
            const Run r = runProgram({"export", "--type", QLatin1String(type), "--detail", "analitico", "--company",
                                      QString::number(kEmpresa), "--year", "2024", "--month", "00", "--output", file},
                                     environment);
            if (r.exitCode != 0)
                throw std::runtime_error("nemra-host export failed");
            times.push_back(r.seconds);
            cpu.push_back(r.cpuSeconds);
            peak = std::max(peak, r.peakKb);
            rows = linesOf(file) - 1;
        }
        const double t = median(times), c = median(cpu);
        std::printf("%-9s %-6s %9d %9.2f %11.0f %9.2f %14.0f %9.1f\n", type, "export", rows, t, rows / t, c, rows / c,
                    peak / 1024.0);
        std::fflush(stdout);

        // The same rows read through the engine alone.
        nemra::db::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + s.serverName(dbname),
                            QStringLiteral("USER NAME=") + s.appUser, QStringLiteral("PASSWORD=") + s.appPassword});
        estornos::data::runConnectSequence(QStringLiteral("Data_Base"), s.rolePassword, kEmpresa);
        ReversalReportRun reportRun;
        const ReversalParameters p{double(kEmpresa), 2024, QStringLiteral("00"), 0, QLatin1String(type) == QLatin1String("consumo") ? 0 : 1};
        std::vector<double> reads, readCpu;
        int read = 0;
        for (int i = 0; i < repeats; ++i) {
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            QElapsedTimer timer;
            timer.start();
            nemra::db::Query &q = reportRun.query(ReversalReportRun::choose(p.detalhe, p.tipo));
            q.setForwardOnly(true);
            q.setFetchSize(2000);
            reportRun.run(p);
            read = 0;
            for (; !q.eof(); q.next())
                ++read;
            q.close();
            reads.push_back(timer.nsecsElapsed() / 1e9);
            getrusage(RUSAGE_SELF, &after);
            auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
            readCpu.push_back(seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                              seconds(before.ru_stime));
        }
        const double r = median(reads), rc = median(readCpu);
        std::printf("%-9s %-6s %9d %9.2f %11.0f %9.2f %14.0f\n", type, "read", read, r, read / r, rc, read / rc);
        std::fflush(stdout);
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
        sizes = {1000000};
    try {
        for (int items : sizes)
            benchSize(items);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_export: %s\n", e.what());
        return 1;
    }
    return 0;
}
