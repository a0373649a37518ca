// nemra-host export: the CSV text forms, the argument checks, and the program itself run on
// a scratch database (file and standard output, exit codes, messages, no half-written or
// clobbered file after a failure, and the statement --print-sql shows): targets checked
// before any database work, the login's rights asked before anything runs, text cells that
// a spreadsheet would run as formulas, a connection lost midway through the rows, and the
// analytic year read month by month on several connections giving the year's own rows.
#include "NemraTest.h"
#include "PgProxy.h"
#include "ReversalFixture.h"
#include "batch/ExportCommand.h"
#include "db/Query.h"

#include <QBuffer>
#include <QSet>

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <libpq-fe.h>
#include <functional>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace nemra::test;
using estornos::reversal::ReversalReportRun;

class TestReportsExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void numbers_data();
    void numbers();
    void fields_data();
    void fields();
    void arguments_data();
    void arguments();

    void exportsToFileAndStandardOutput();
    void printedStatementIsTheOneSent_data();
    void printedStatementIsTheOneSent();
    void badArgumentsWriteNothing();
    void databaseErrorLeavesTheFileAsItWas();
    void unwritableOutput();
    void targetCheckedBeforeAnyDatabaseWork_data();
    void targetCheckedBeforeAnyDatabaseWork();
    void dashWritesStandardOutput();
    void formulaCellsStayText();
    void missingRightsStopBeforeAnythingRuns_data();
    void missingRightsStopBeforeAnythingRuns();
    void connectionLostMidway_data();
    void connectionLostMidway();
    void analyticYearIsTheYearsStatement_data();
    void analyticYearIsTheYearsStatement();

private:
    // Company 50: a generated year, enough rows for several batches in every month.
    void generateBulk();
    struct Result
    {
        int exitCode;
        QByteArray out, err;
    };
    Result host(const QStringList &arguments, const QString &rolePassword = QString(),
                const QString &server = QString(), const std::function<void()> &inChild = {});

    std::unique_ptr<ScratchDatabase> m_db;
    QTemporaryDir m_dir;
    bool m_bulkGenerated = false;
};

void TestReportsExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = std::make_unique<ScratchDatabase>();
    m_db->admin().exec(QString::fromUtf8(reversalFixtureSql()));
    m_db->admin().exec(
        "SELECT saida(1, 10, '2024-05-10 08:30', 2, 1, 250, 250, 45);"
        "SELECT saida(2, 10, '2024-05-11', 1, 1, 1000, 1000, 180);"
        "SELECT entrada(3, 10, '2024-05-12 10:00', 1, 2, 5000, 4000, 800);"
        "SELECT saida(4, 10, '2024-05-13 11:00', 3, 2, 600, 550, 100);"
        "UPDATE nemra_fis.item_nota_fiscal_saida SET descricao = 'Bolo \"caseiro\", 300 g' WHERE id_nota_fiscal = 1");
    // The login may see the fixture's company, and only it: not every company (row 0), as
    // the server scripts grant it. It holds the right "print" on the report from the scripts.
    nemra::test::grantOnlyCompanies(m_db->admin(), TestSettings::get().appUser, {10});
}

void TestReportsExport::cleanupTestCase()
{
    m_db.reset();
}

// The program, run while this process's event loop turns (a relay of the test may be in the
// way to the server).
TestReportsExport::Result TestReportsExport::host(const QStringList &arguments, const QString &rolePassword,
                                                  const QString &server, const std::function<void()> &inChild)
{
    const TestSettings &s = TestSettings::get();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("NEMRA_SETTINGS");
    env.insert("NEMRA_DB_SERVER", server.isEmpty() ? m_db->serverName() : server);
    env.insert("NEMRA_DB_USER", s.appUser);
    env.insert("NEMRA_DB_PASSWORD", s.appPassword);
    env.insert("NEMRA_ROLE_PASSWORD", rolePassword.isEmpty() ? s.rolePassword : rolePassword);
    QProcess p;
    p.setProcessEnvironment(env);
    if (inChild)
        p.setChildProcessModifier(inChild);
    QByteArray out;
    connect(&p, &QProcess::readyReadStandardOutput, &p, [&] { out += p.readAllStandardOutput(); });
    // An event loop that runs until the program ends: the relay answers at once (a wait
    // that polls would add its interval to every round trip through it).
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    p.start(QStringLiteral(NEMRA_HOST_PROGRAM), QStringList{"export"} + arguments);
    limit.start(180000);
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    if (p.state() != QProcess::NotRunning)
        qFatal("nemra-host did not finish");
    out += p.readAllStandardOutput();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, out, p.readAllStandardError()};
}

void TestReportsExport::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 175.0 << "175";
    QTest::newRow("binary noise above") << 175.00000000000003 << "175";
    QTest::newRow("binary noise below") << 0.1 + 0.2 << "0.3";
    QTest::newRow("cents") << 4752.02 << "4752.02";
    QTest::newRow("negative") << -7300.06 << "-7300.06";
    QTest::newRow("ten decimals at most") << 19.035847417248241262 << "19.0358474172";
    QTest::newRow("below the tenth decimal") << 1e-11 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("fifteen significant digits") << 123456789012.34567 << "123456789012.346";
    QTest::newRow("large") << 1e16 << "10000000000000000";
    QTest::newRow("no grouping") << 1234567.891 << "1234567.891";
}

void TestReportsExport::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(csvNumber(value), text);
}

void TestReportsExport::fields_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("textColumn");  // the cell of a text column (else a number's, a date's)
    QTest::newRow("null") << QVariant() << "" << true;
    QTest::newRow("plain text kept, accents and blanks too") << QVariant("MARÇO    ") << "MARÇO    " << true;
    QTest::newRow("comma") << QVariant("a,b") << "\"a,b\"" << true;
    QTest::newRow("quote") << QVariant("Bolo \"caseiro\"") << "\"Bolo \"\"caseiro\"\"\"" << true;
    QTest::newRow("line break") << QVariant("a\nb") << "\"a\nb\"" << true;
    QTest::newRow("carriage return") << QVariant("a\rb") << "\"a\rb\"" << true;
    QTest::newRow("number") << QVariant(0.25) << "0.25" << false;
    QTest::newRow("date at midnight") << QVariant(QDateTime(QDate(2024, 2, 3), QTime(0, 0))) << "03/02/2024" << false;
    QTest::newRow("date with a time") << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 0, 5))) << "31/12/2024 23:00:05" << false;
    // A spreadsheet runs a text cell that starts like a formula; numbers stay numbers.
    QTest::newRow("formula") << QVariant("=1+2") << "'=1+2" << true;
    QTest::newRow("formula calling out") << QVariant("=HYPERLINK(\"http://x\";\"y\")")
                                         << "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"" << true;
    QTest::newRow("plus") << QVariant("+55 11 5555") << "'+55 11 5555" << true;
    QTest::newRow("minus") << QVariant("-2+3") << "'-2+3" << true;
    QTest::newRow("at") << QVariant("@SUM(A1)") << "'@SUM(A1)" << true;
    QTest::newRow("tab") << QVariant("\t=1") << "'\t=1" << true;
    QTest::newRow("carriage return, quoted") << QVariant("\r=1") << "\"'\r=1\"" << true;
    QTest::newRow("sign inside is harmless") << QVariant("A=1") << "A=1" << true;
    QTest::newRow("negative double stays a number") << QVariant(-7300.06) << "-7300.06" << false;
    QTest::newRow("negative exact decimal stays a number") << QVariant("-12345678901234.56") << "-12345678901234.56"
                                                          << false;
    QTest::newRow("negative whole number stays a number") << QVariant(-42LL) << "-42" << false;
}

void TestReportsExport::fields()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(bool, textColumn);
    QCOMPARE(csvField(value, textColumn), text);
}

void TestReportsExport::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");  // empty: accepted
    const QStringList good{"--type", "credito", "--detail", "analitico", "--company", "7", "--year", "2024", "--month", "00"};
    auto with = [&](const QString &option, const QString &value) {
        QStringList a = good;
        a[a.indexOf(option) + 1] = value;
        return a;
    };
    auto without = [&](const QString &option) {
        QStringList a = good;
        a.removeAt(a.indexOf(option) + 1);
        a.removeOne(option);
        return a;
    };
    QTest::newRow("complete") << good << "";
    QTest::newRow("with output") << good + QStringList{"--output", "x.csv"} << "";
    QTest::newRow("unknown type") << with("--type", "consumoo") << "--type must be consumo or credito";
    QTest::newRow("unknown detail") << with("--detail", "Analitico") << "--detail must be analitico or sintetico";
    QTest::newRow("company not a number") << with("--company", "1;DROP") << "--company must be";
    QTest::newRow("company zero") << with("--company", "0") << "--company must be";
    QTest::newRow("negative company") << with("--company", "-1") << "--company must be";
    QTest::newRow("two-digit year") << with("--year", "24") << "--year must be";
    QTest::newRow("month of one digit") << with("--month", "5") << "--month must be";
    QTest::newRow("month 13") << with("--month", "13") << "--month must be";
    QTest::newRow("missing month") << without("--month") << "--month is missing";
    QTest::newRow("missing type") << without("--type") << "--type is missing";
    QTest::newRow("value missing at the end") << good + QStringList{"--output"} << "--output needs a value";
    QTest::newRow("empty output") << good + QStringList{"--output", ""} << "--output needs a file name";
    QTest::newRow("given twice") << good + QStringList{"--year", "2023"} << "--year given twice";
    QTest::newRow("stray word") << good + QStringList{"extra"} << "unknown argument extra";
    QTest::newRow("print-sql") << good + QStringList{"--print-sql"} << "";
    QTest::newRow("print-sql with output") << good + QStringList{"--print-sql", "--output", "x.csv"}
                                           << "--output does not go with it";
    QTest::newRow("an option as the value") << QStringList{"--output", "--print-sql"} + good << "--output needs a value";
    QTest::newRow("a global option after the command")
        << good + QStringList{"--settings", "x.ini"} << "--settings is an option of nemra-host itself";
}

void TestReportsExport::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    try {
        const ExportRequest r = parseExportArguments(args);
        QVERIFY2(error.isEmpty(), "accepted arguments that should be refused");
        QCOMPARE(r.parameters.tipo, 1);
        QCOMPARE(r.parameters.detalhe, 0);
        QCOMPARE(r.parameters.codigoEmpresa, 7.0);
        QCOMPARE(r.parameters.ano, 2024.0);
        QCOMPARE(r.parameters.mes, QStringLiteral("00"));
        QCOMPARE(r.output, QString(args.contains("--output") ? "x.csv" : ""));
        QCOMPARE(r.printSql, args.contains("--print-sql"));
    } catch (const ExportUsageError &e) {
        QVERIFY2(!error.isEmpty(), e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
    }
}

void TestReportsExport::printedStatementIsTheOneSent_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("detail");
    for (const char *type : {"consumo", "credito"})
        for (const char *detail : {"analitico", "sintetico"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(type, detail))) << type << detail;
}

// --print-sql connects to nothing; what it prints, run by hand with the numbered parameters
// it names, gives the rows of the export.
void TestReportsExport::printedStatementIsTheOneSent()
{
    QFETCH(QString, type);
    QFETCH(QString, detail);
    const QStringList args{"--type", type, "--detail", detail, "--company", "10", "--year", "2024", "--month", "05"};
    const Result printed = host(args + QStringList{"--print-sql"}, QStringLiteral("not the role password"));
    QVERIFY2(printed.exitCode == 0, printed.err.constData());
    const QString sql = QString::fromUtf8(printed.out);
    QVERIFY(sql.startsWith(QLatin1String("-- Qr_Relatorio")));
    QVERIFY2(sql.contains(QLatin1String("$1 = :")), qPrintable(sql.left(400)));

    const Result exported = host(args);
    QVERIFY2(exported.exitCode == 0, exported.err.constData());
    const int exportedRows = int(exported.out.count("\r\n")) - 1;
    QVERIFY(exportedRows > 0);

    // The parameters in the order the comment numbers them.
    QList<QByteArray> values;
    QList<Oid> types;
    static const QRegularExpression param(QStringLiteral("^--   \\$\\d+ = :(\\w+) (numeric|text) '?([^'\\n]*)'?$"),
                                          QRegularExpression::MultilineOption);
    for (auto it = param.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        types << (m.captured(2) == QLatin1String("numeric") ? Oid(1700) : Oid(25));
        values << m.captured(3).toUtf8();
    }
    QCOMPARE(values.size(), 3);
    QList<const char *> pointers;
    for (const QByteArray &v : values)
        pointers << v.constData();

    PgConnection &admin = m_db->admin();
    admin.exec("SET search_path = compat, pg_catalog, public; CALL nemra.set_nls_parameters()");
    PGresult *res = PQexecParams(admin.raw(), sql.toUtf8().constData(), int(values.size()), types.constData(),
                                 pointers.constData(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK;
    const QByteArray error = PQresultErrorMessage(res);
    const int rows = PQntuples(res);
    PQclear(res);
    admin.exec("RESET search_path");
    QVERIFY2(ok, error.constData());
    QCOMPARE(rows, exportedRows);
}

void TestReportsExport::exportsToFileAndStandardOutput()
{
    const QString file = m_dir.filePath("sintetico.csv");
    Result r = host({"--type", "consumo", "--detail", "sintetico", "--company", "10", "--year", "2024", "--month", "05",
                     "--output", file});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray expected =
        "MES,MES_EXTENSO,CONSUMO_PROPRIO,FATURAMENTO,ESCRITURADO,DEVOLUCAO,CREDITO,FATOR,ICMS_ESTORNAR\r\n"
        "05,MAIO     ,250,1000,800,100,700,25,175\r\n";
    QCOMPARE(f.readAll(), expected);
    QVERIFY(r.out.isEmpty());

    r = host({"--type", "consumo", "--detail", "sintetico", "--company", "10", "--year", "2024", "--month", "05"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, expected);

    // Analytic rows: dates with and without a time, a quoted description, empty fields.
    r = host({"--type", "consumo", "--detail", "analitico", "--company", "10", "--year", "2024", "--month", "00"});
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> lines = r.out.split('\n');
    QCOMPARE(lines.size(), 6);  // header, four items, the empty rest after the last CR LF
    QCOMPARE(lines.at(1),
             QByteArray("05,MAIO     ,Faturamento - Consumo Próprio,0,1,NFE,1,10/05/2024 08:30:00,CAT2,1,1,"
                        "\"Bolo \"\"caseiro\"\", 300 g\",250,000,5101,250,18,0,45,10,2,Consumo,1,700,25,175\r"));
    QVERIFY2(lines.at(2).startsWith("05,MAIO     ,Total Faturamento,1,2,NFE,1,11/05/2024,"), lines.at(2).constData());
    QVERIFY2(lines.at(3).contains(",Entrada 1,5000,000,1101,4000,0,0,800,10,1,Compra,3,"), lines.at(3).constData());

    // No rows: the header alone, a note on standard error, success.
    r = host({"--type", "credito", "--detail", "analitico", "--company", "10", "--year", "2023", "--month", "00"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith("CODIGO_EMPRESA,MES,MES_EXTENSO,TIPO,ORDER_TIPO,"));
    QCOMPARE(r.out.count('\n'), 1);
    QVERIFY(QString::fromUtf8(r.err).contains(QStringLiteral("Não há dados")));
}

void TestReportsExport::badArgumentsWriteNothing()
{
    const QString file = m_dir.filePath("bad.csv");
    const Result r = host({"--type", "consumo", "--detail", "sintetico", "--company", "10", "--year", "2024", "--month",
                           "5", "--output", file});
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("--month must be 01 to 12, or 00 for the whole year, not \"5\""), r.err.constData());
    QVERIFY(r.err.contains("usage: nemra-host export"));
    QVERIFY(!QFile::exists(file));
}

void TestReportsExport::databaseErrorLeavesTheFileAsItWas()
{
    const QString file = m_dir.filePath("existing.csv");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier export\r\n");
    }
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    const Result r = host({"--type", "credito", "--detail", "sintetico", "--company", "10", "--year", "2024", "--month",
                           "00", "--output", file},
                          QStringLiteral("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("database error: missing or invalid password for role \"NEMRA_USER\""), r.err.constData());
    QVERIFY(!r.err.contains("ZZZZ"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier export\r\n"));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);  // no temporary file left behind
}

void TestReportsExport::unwritableOutput()
{
    const QString file = m_dir.filePath("missing/folder/x.csv");
    const Result r = host({"--type", "consumo", "--detail", "sintetico", "--company", "10", "--year", "2024", "--month",
                           "05", "--output", file});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("cannot write"), r.err.constData());
    QVERIFY(!QFile::exists(file));
}

void TestReportsExport::targetCheckedBeforeAnyDatabaseWork_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("/dev/null") << "/dev/null" << "will not write to /dev/null: it is a character device";
    QTest::newRow("/dev/stdout into a pipe") << "/dev/stdout" << "will not write to /dev/stdout: it is a FIFO (pipe)";
    QTest::newRow("a FIFO") << "fifo" << "it is a FIFO (pipe)";
    QTest::newRow("a directory") << "." << "it is a directory";
}

// A bad target is refused (exit 2) before the connection is even tried: the server named
// here does not exist, and no database error comes.
void TestReportsExport::targetCheckedBeforeAnyDatabaseWork()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (target == QLatin1String("fifo")) {
        target = dir.filePath("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
    } else if (target == QLatin1String(".")) {
        target = dir.path();
    }
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &before), 0);
    const Result r = host({"--type", "consumo", "--detail", "sintetico", "--company", "10", "--year", "2024",
                           "--month", "05", "--output", target},
                          QString(), QStringLiteral("host=/nonexistent/nemra port=5432 dbname=none"));
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    QVERIFY2(!r.err.contains("database error"), r.err.constData());
    QVERIFY(r.out.isEmpty());
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
}

void TestReportsExport::dashWritesStandardOutput()
{
    const Result r = host({"--type", "consumo", "--detail", "sintetico", "--company", "10", "--year", "2024", "--month",
                           "05", "--output", "-"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(r.out, QByteArray("MES,MES_EXTENSO,CONSUMO_PROPRIO,FATURAMENTO,ESCRITURADO,DEVOLUCAO,CREDITO,FATOR,"
                               "ICMS_ESTORNAR\r\n05,MAIO     ,250,1000,800,100,700,25,175\r\n"));
    QVERIFY(!QFile::exists("-"));
}

// A description a spreadsheet would run arrives as text; the numbers beside it as numbers.
void TestReportsExport::formulaCellsStayText()
{
    m_db->admin().exec("UPDATE nemra_fis.item_nota_fiscal_saida SET descricao = '=1+2' WHERE id_nota_fiscal = 2");
    const Result r = host({"--type", "consumo", "--detail", "analitico", "--company", "10", "--year", "2024", "--month",
                           "05"});
    m_db->admin().exec("UPDATE nemra_fis.item_nota_fiscal_saida SET descricao = 'Pão' WHERE id_nota_fiscal = 2");
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QList<QByteArray> lines = r.out.split('\n');
    QVERIFY(lines.size() > 2);
    QVERIFY2(lines.at(2).startsWith("05,MAIO     ,Total Faturamento,1,2,NFE,1,11/05/2024,"), lines.at(2).constData());
    QVERIFY2(lines.at(2).contains(",'=1+2,1000,000,5101,1000,18,0,180,"), lines.at(2).constData());
}

void TestReportsExport::missingRightsStopBeforeAnythingRuns_data()
{
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("company");
    QTest::addColumn<QString>("message");
    const QString right = QStringLiteral("has no right \"print\" on the reversal report (F_REstornoConsumoProprio)");
    QTest::newRow("no print right") << false << true << "not allowed: the database user " + right;
    QTest::newRow("company not allowed") << true << false << "not allowed: the database user may not see company 10";
    QTest::newRow("neither") << false << false
                             << "not allowed: the database user " + right + " and may not see company 10";
}

// The rights come first: with a wrong role password too, the answer is the missing right,
// not the refused role (the connect sequence has not run), and no file is written.
void TestReportsExport::missingRightsStopBeforeAnythingRuns()
{
    QFETCH(bool, print);
    QFETCH(bool, company);
    QFETCH(QString, message);
    const QString user = TestSettings::get().appUser;
    PgConnection &admin = m_db->admin();
    if (!print)
        admin.rows("DELETE FROM nemra.usuario_direito WHERE usuario = $1 AND janela = 'F_REstornoConsumoProprio'", {user});
    if (!company)
        admin.rows("DELETE FROM nemra.usuario_empresa WHERE usuario = $1 AND codigo_empresa = 10", {user});
    const QString file = m_dir.filePath("not-allowed.csv");
    const Result r = host({"--type", "consumo", "--detail", "sintetico", "--company", "10", "--year", "2024", "--month",
                           "05", "--output", file},
                          QStringLiteral("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"));
    admin.rows("INSERT INTO nemra.usuario_direito (usuario, janela, direito) VALUES ($1, 'F_REstornoConsumoProprio', "
               "'print') ON CONFLICT DO NOTHING",
               {user});
    admin.rows("INSERT INTO nemra.usuario_empresa (usuario, codigo_empresa) VALUES ($1, 10) ON CONFLICT DO NOTHING",
               {user});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(QString::fromUtf8(r.err).trimmed(), "nemra-host export: " + message);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFile::exists(file));
}

void TestReportsExport::connectionLostMidway_data()
{
    QTest::addColumn<bool>("cut");             // the server vanishes; else the backend is ended
    QTest::addColumn<bool>("standardOutput");  // else a file that existed before
    QTest::newRow("server gone, file") << true << false;
    QTest::newRow("server gone, standard output") << true << true;
    QTest::newRow("backend terminated, file") << false << false;
    QTest::newRow("backend terminated, standard output") << false << true;
}

void TestReportsExport::generateBulk()
{
    if (m_bulkGenerated)
        return;
    m_db->admin().exec(QStringLiteral("SELECT * FROM nemra_dev.gera_massa(50, 2024, 800, 1);"
                                      "INSERT INTO nemra.usuario_empresa (usuario, codigo_empresa) "
                                      "VALUES ('%1', 50)")
                           .arg(TestSettings::get().appUser));
    m_bulkGenerated = true;
}

// Midway through the rows the connection goes: a clear message, exit 1, the file as it was
// (no temporary file left), standard output short of rows; and the next run is complete.
void TestReportsExport::connectionLostMidway()
{
    QFETCH(bool, cut);
    QFETCH(bool, standardOutput);
    generateBulk();
    PgProxy proxy;
    const QString server = proxy.serverName(m_db->name());
    const QStringList args{"--type", "consumo", "--detail", "analitico", "--company", "50", "--year", "2024",
                           "--month", "00"};
    const Result whole = host(args, QString(), server);
    QVERIFY2(whole.exitCode == 0, whole.err.constData());
    const qint64 rows = whole.out.count('\n') - 1;
    QVERIFY2(rows > 6000, qPrintable(QString::number(rows)));
    const qint64 bytes = proxy.serverBytes();

    const QString file = m_dir.filePath("lost.csv");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("earlier export\r\n");
    }
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    const QString appUser = TestSettings::get().appUser;
    const QString dbname = m_db->name();
    // Halfway through what the server sends for the whole run.
    proxy.atServerBytes(bytes / 2, [&] {
        if (cut) {
            proxy.cutAll();
            return;
        }
        PgConnection admin(TestSettings::get().adminConninfo(dbname));
        admin.rows("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = $1 AND usename = $2",
                   {dbname, appUser});
    });
    const Result r = host(standardOutput ? args : args + QStringList{"--output", file}, QString(), server);
    QCOMPARE(r.exitCode, 1);
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.startsWith("nemra-host export: database error: "), r.err.constData());
    // An ended backend says so, unless it was in the middle of sending rows: then it just goes.
    QVERIFY2(err.contains("server closed the connection unexpectedly") ||
                 (!cut && err.contains("terminating connection due to administrator command")),
             r.err.constData());
    if (standardOutput) {
        QVERIFY2(err.contains("; standard output may hold an incomplete CSV"), r.err.constData());
        QVERIFY(r.out.startsWith("MES,MES_EXTENSO,TIPO,ORDER_TIPO,"));
        // The months are read side by side and written in order, a quarter of a megabyte at a
        // time (a month of this company is less): on a busy machine January may still be on its
        // way at the cut, and then nothing follows the header.
        QVERIFY2(r.out.count('\n') - 1 < rows, qPrintable(QString::number(r.out.count('\n'))));
        QVERIFY(whole.out.startsWith(r.out.left(r.out.lastIndexOf('\n') + 1)));  // what came is right
    } else {
        QVERIFY2(err.contains("; " + file + " was left as it was"), r.err.constData());
        QVERIFY(r.out.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier export\r\n"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    const Result again = host(args + QStringList{"--output", file}, QString(), server);
    QVERIFY2(again.exitCode == 0, again.err.constData());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), whole.out);
}

void TestReportsExport::analyticYearIsTheYearsStatement_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("tipo");
    QTest::newRow("own consumption") << "consumo" << 0;
    QTest::newRow("credit reversal") << "credito" << 1;
}

// The export reads an analytic year a month at a time on connections of its own: the file is
// byte for byte what the year's statement read at once gives.
void TestReportsExport::analyticYearIsTheYearsStatement()
{
    QFETCH(QString, type);
    QFETCH(int, tipo);
    generateBulk();
    const Result r =
        host({"--type", type, "--detail", "analitico", "--company", "50", "--year", "2024", "--month", "00"});
    QVERIFY2(r.exitCode == 0, r.err.constData());

    QByteArray expected;
    {
        ReportSession session(*m_db, 50);
        estornos::reversal::ReversalReportRun run;
        nemra::db::Query &q = run.query(ReversalReportRun::choose(0, tipo));
        q.setForwardOnly(true);
        run.run({50, 2024, QStringLiteral("00"), 0, tipo});
        QBuffer buffer(&expected);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        writeCsv(q, buffer);
    }
    // MES comes before any quoted column: a plain split finds it.
    const QList<QByteArray> lines = expected.trimmed().split('\n');
    const qsizetype mes = lines.first().split(',').indexOf("MES");
    QVERIFY(mes >= 0);
    QSet<QByteArray> months;
    for (const QByteArray &line : lines.mid(1))
        months.insert(line.split(',').value(mes));
    QCOMPARE(months.size(), 12);
    QCOMPARE(r.out.size(), expected.size());
    QVERIFY(r.out == expected);

    // A server with room for fewer sessions: the months are shared out among those the export
    // could open (five: a reader with two connections; one: the export's own session only).
    for (const int room : {5, 1}) {
        // The sessions of the run before may still be on their way out.
        QTRY_COMPARE_WITH_TIMEOUT(m_db->admin()
                                      .scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                                             "current_database() AND usename = '%1'")
                                                  .arg(TestSettings::get().appUser))
                                      .toInt(),
                                  0, 10000);
        // The limit counts every session of the database, this test's own (a superuser's) too.
        const int others = m_db->admin()
                               .scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                                      "current_database() AND backend_type = 'client backend'"))
                               .toInt();
        m_db->admin().exec(
            QStringLiteral("ALTER DATABASE %1 CONNECTION LIMIT %2").arg(m_db->name()).arg(others + room));
        const Result fewer =
            host({"--type", type, "--detail", "analitico", "--company", "50", "--year", "2024", "--month", "00"});
        m_db->admin().exec(QStringLiteral("ALTER DATABASE %1 CONNECTION LIMIT -1").arg(m_db->name()));
        QVERIFY2(fewer.exitCode == 0, fewer.err.constData());
        QVERIFY2(fewer.out == expected, qPrintable(QString::number(room)));
    }

    // A system without room for the threads that read the months side by side: the export
    // reads the year's statement on its own thread. A thread's stack is as large as the
    // stack's limit: with 100 TB none can start; with 1 GB in 4 GB of address space some
    // start and the next cannot (the address space limit leaves no room for the
    // sanitizers' shadow memory, so not under them).
    struct Limits
    {
        const char *name;
        rlim_t stack, addressSpace;
    };
    std::vector<Limits> limits{{"no thread", rlim_t(100) << 40, RLIM_INFINITY}};
#if !defined(__SANITIZE_ADDRESS__)
    limits.push_back({"some threads", rlim_t(1) << 30, rlim_t(4) << 30});
#endif
    for (const Limits &l : limits) {
        const Result limited = host(
            {"--type", type, "--detail", "analitico", "--company", "50", "--year", "2024", "--month", "00"}, {}, {},
            [l] {
                const rlimit stack{l.stack, l.stack};
                const rlimit addressSpace{l.addressSpace, l.addressSpace};
                if (setrlimit(RLIMIT_STACK, &stack) != 0 || setrlimit(RLIMIT_AS, &addressSpace) != 0)
                    _exit(99);
            });
        QVERIFY2(limited.exitCode == 0, qPrintable(QString::fromLatin1(l.name) + ": " + limited.err));
        QVERIFY2(limited.out == expected, l.name);
    }
}

NEMRA_TEST_MAIN(TestReportsExport)
#include "tst_hostapp_export.moc"
