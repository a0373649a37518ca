// The server scripts as a whole: loading them again changes nothing, a database of an earlier
// load is brought up to date, bad settings stop the load without showing the secret, the
// cluster has no TCP port, the views have their columns.
#include "NemraTest.h"
#include "ServerTestUtil.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

using namespace nemra::test;
using namespace nemra::test::server;

namespace {

QProcessEnvironment loaderEnvironment(const QString &rolePassword)
{
    // PGHOST, PGUSER and PGPASSFILE come from ./run, as for its own loader.
    const TestSettings &s = TestSettings::get();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c client_min_messages=warning"));
    env.insert(QStringLiteral("NEMRA_APP_USER"), s.appUser);
    env.insert(QStringLiteral("NEMRA_APP_PASSWORD"), s.appPassword);
    if (rolePassword.isNull())
        env.remove(QStringLiteral("NEMRA_ROLE_PASSWORD"));
    else
        env.insert(QStringLiteral("NEMRA_ROLE_PASSWORD"), rolePassword);
    return env;
}

struct ProcessResult
{
    int exitCode = -1;
    QByteArray out, err;
};

ProcessResult runProcess(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProcessResult r;
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        r.err = "timed out";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ProcessResult loadScript(const QString &db, const QString &file, const QString &rolePassword)
{
    return runProcess(QStringLiteral("psql"),
                      {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("-d"), db, QStringLiteral("-f"), file},
                      loaderEnvironment(rolePassword));
}

// Everything pg_dump knows about the database: definitions, privileges, row security, rows.
QByteArray dump(const QString &db)
{
    const ProcessResult r = runProcess(QStringLiteral("pg_dump"), {QStringLiteral("-d"), db},
                                       QProcessEnvironment::systemEnvironment());
    if (r.exitCode != 0)
        throw std::runtime_error("pg_dump failed: " + r.err.toStdString());
    QByteArray out;
    for (const QByteArray &line : r.out.split('\n')) {
        // pg_dump protects its output with a random key per run.
        if (!line.startsWith("\\restrict") && !line.startsWith("\\unrestrict"))
            out += line + '\n';
    }
    return out;
}

// Loads every script of a directory, in name order; the first failure, or an empty string.
QString loadScripts(const QString &db, const QString &dir)
{
    const QStringList scripts = QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (scripts.size() < 5)
        return QStringLiteral("only %1 scripts in %2").arg(scripts.size()).arg(dir);
    for (const QString &f : scripts) {
        const ProcessResult r = loadScript(db, dir + QLatin1Char('/') + f, TestSettings::get().rolePassword);
        if (r.exitCode != 0)
            return f + QLatin1String(": ") + QString::fromUtf8(r.err);
    }
    return {};
}

// The first line in which two dumps differ, or an empty string when they are the same.
QString firstDifference(const QByteArray &before, const QByteArray &after)
{
    if (before == after)
        return {};
    const QList<QByteArray> a = before.split('\n'), b = after.split('\n');
    for (int i = 0; i < qMin(a.size(), b.size()); ++i)
        if (a.at(i) != b.at(i))
            return QStringLiteral("line %1: '%2' became '%3'").arg(i + 1).arg(QString::fromUtf8(a.at(i)), QString::fromUtf8(b.at(i)));
    return QStringLiteral("the dump grew or shrank");
}

} // namespace

class TestServerScripts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadingTwiceChangesNothing_data();
    void loadingTwiceChangesNothing();
    void companyColumnsOfAnEarlierLoadAreBroughtUpToDate();
    void badRolePasswordStopsTheLoad_data();
    void badRolePasswordStopsTheLoad();
    void clusterHasNoTcpPort();
    void itemViewsHaveTheirColumns_data();
    void itemViewsHaveTheirColumns();
};

void TestServerScripts::loadingTwiceChangesNothing_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("server scripts on the template") << false;
    QTest::newRow("demo scripts on the demo database") << true;
}

void TestServerScripts::loadingTwiceChangesNothing()
{
    QFETCH(bool, demo);
    ScratchDatabase db(demo);   // a copy: every script already loaded once
    const QByteArray before = dump(db.name());
    const QString failure = loadScripts(db.name(), demo ? serverDir() + QStringLiteral("/demo") : serverDir());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString difference = firstDifference(before, dump(db.name()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The role password still works after the second load.
    PgConnection app(db.appConninfo());
    enableRole(app);
}

// A database loaded before the cheaper company columns: its items hold the company as
// numeric(4), without the check that keeps it to four digits; its invoices have no smallint
// copy and their policy tests codigo_empresa; the procedure that writes the policies takes the
// table only. Loading the scripts again converts the items' column with their rows, adds the
// invoices' copy, and leaves the database as a new one: the same dump as a fresh copy.
void TestServerScripts::companyColumnsOfAnEarlierLoadAreBroughtUpToDate()
{
    ScratchDatabase fresh(true);
    ScratchDatabase earlier(true);
    {
        PgConnection admin(earlier.adminConninfo());
        for (const char *t : {"item_nota_fiscal_saida", "item_nota_fiscal_entrada"})
            admin.exec(QStringLiteral("DROP POLICY %1_do_usuario ON nemra_fis.%1; DROP TRIGGER %1_empresa ON nemra_fis.%1; "
                                      "ALTER TABLE nemra_fis.%1 DROP CONSTRAINT %1_codigo_empresa_ck; "
                                      "ALTER TABLE nemra_fis.%1 ALTER COLUMN codigo_empresa TYPE numeric(4)")
                           .arg(QLatin1String(t)));
        QCOMPARE(admin.scalar(QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                                             "WHERE attrelid = 'nemra_fis.item_nota_fiscal_saida'::regclass "
                                             "AND attname = 'codigo_empresa'")).toString(),
                 QStringLiteral("numeric(4,0)"));
        for (const char *t : {"nota_fiscal_saida", "nota_fiscal_entrada"})
            admin.exec(QStringLiteral("DROP POLICY %1_do_usuario ON nemra_fis.%1; "
                                      "ALTER TABLE nemra_fis.%1 DROP COLUMN codigo_empresa_seg; "
                                      "CALL nemra_seg.restringe_por_empresa('nemra_fis.%1')")
                           .arg(QLatin1String(t)));
        QVERIFY(admin.scalar(QStringLiteral("SELECT pg_get_expr(polqual, polrelid) FROM pg_policy "
                                            "WHERE polname = 'nota_fiscal_saida_do_usuario'"))
                    .toString()
                    .contains(QLatin1String("(codigo_empresa)::integer")));
        admin.exec(QStringLiteral("CREATE PROCEDURE nemra_seg.restringe_por_empresa(tabela regclass) "
                                  "LANGUAGE plpgsql AS $$ BEGIN END $$"));
    }
    for (const QString &dir : {serverDir(), serverDir() + QStringLiteral("/demo")}) {
        const QString failure = loadScripts(earlier.name(), dir);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // "before" is the fresh copy, "after" the earlier load brought up to date.
    const QString difference = firstDifference(dump(fresh.name()), dump(earlier.name()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestServerScripts::badRolePasswordStopsTheLoad_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("missing") << QString();
    QTest::newRow("empty") << "";
    QTest::newRow("too short") << "ABCDEF0123456789ABCDEF01234";
    QTest::newRow("too long") << "ABCDEF0123456789ABCDEF012345678";
    QTest::newRow("small letters") << "abcdef0123456789abcdef0123456";
    QTest::newRow("other characters") << "ABCDEF0123456789ABCDEF01234-_";
}

void TestServerScripts::badRolePasswordStopsTheLoad()
{
    QFETCH(QString, password);
    ScratchDatabase db;
    const ProcessResult r = loadScript(db.name(), serverDir() + QStringLiteral("/30_acesso.sql"), password);
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains("NEMRA_ROLE_PASSWORD"), r.err.constData());
    if (!password.isEmpty()) {
        QVERIFY(!r.err.contains(password.toUtf8()));
        QVERIFY(!r.out.contains(password.toUtf8()));
    }
    // The stored hash is untouched: the deployed password still opens the role.
    PgConnection app(db.appConninfo());
    enableRole(app);
}

void TestServerScripts::clusterHasNoTcpPort()
{
    ScratchDatabase db;
    QCOMPARE(db.admin().scalar(QStringLiteral("SHOW listen_addresses")).toString(), QString());
}

void TestServerScripts::itemViewsHaveTheirColumns_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("columns");
    const QString common = QStringLiteral(
        "CODIGO_EMPRESA, SITUACAO_NFE, DATA_EMISSAO, DATA_SAIDA_ENTRADA, CODIGO_MATERIAL, CODIGO_PRODUTO, "
        "DESCRICAO, VALOR_CONTABIL, BASE_CALCULO_ICMS, ALIQUOTA_ICMS, ALIQUOTA_REDUCAO_ICMS, VALOR_ICMS, "
        "CST_ICMS, CFOP, DOCUMENTO, ESPECIE, SERIE, CATEGORIA, ID_NOTA_FISCAL");
    QTest::newRow("output items") << "NEMRA_FIS.V_NOTA_SAIDA_ICMS"
        << common + QStringLiteral(", UF_CLIENTE, SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO_CATEGORIA_PEDIDO, VALOR_CREDITO_PRESUMIDO");
    QTest::newRow("input items") << "NEMRA_FIS.V_NOTA_ENTRADA_ICMS"
        << common + QStringLiteral(", SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO_CATEGORIA_ENTRADA");
}

void TestServerScripts::itemViewsHaveTheirColumns()
{
    QFETCH(QString, view);
    QFETCH(QString, columns);
    ScratchDatabase db;
    PgConnection app(db.appConninfo());
    enableRole(app);
    const Outcome o = run(app, QStringLiteral("SELECT %1 FROM %2 WHERE false").arg(columns, view));
    QVERIFY2(o.ok, qPrintable(o.message));
    // Dates with a time of day keep it, to the second.
    const QString types = app.scalar(QStringLiteral(
        "SELECT string_agg(format_type(atttypid, atttypmod), ',') FROM pg_attribute "
        "WHERE attrelid = lower($1)::regclass AND attname IN ('data_emissao', 'data_saida_entrada')"), {view}).toString();
    QCOMPARE(types, QStringLiteral("timestamp(0) without time zone,timestamp(0) without time zone"));
}

NEMRA_TEST_MAIN(TestServerScripts)
#include "tst_server_scripts.moc"
