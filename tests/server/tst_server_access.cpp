// NEMRA_USER and its password, what login users reach with and without it, users' rights.
// The role alone opens nothing: the fiscal tables answer only sessions that passed the
// password check (row security on every one of them), and errors raised by conditions never
// tell anything about rows the session may not read.
#include "NemraTest.h"
#include "ServerTestUtil.h"

#include <QCoreApplication>

using namespace nemra::test;
using namespace nemra::test::server;

class TestServerAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrongPasswordIsRefused_data();
    void wrongPasswordIsRefused();
    void rightPasswordIsAccepted_data();
    void rightPasswordIsAccepted();
    void fiscalObjectsNeedTheRole_data();
    void fiscalObjectsNeedTheRole();
    void privateTablesStayClosed_data();
    void privateTablesStayClosed();
    void rightsFollowTheLoginUser();
    void roleWithoutPasswordReadsNothing();
    void roleMadePermanentReadsNothing();
    void markCannotBeSetOrCopied();
    void everyFiscalTableHasRowSecurity();
    void errorsTellNothingOfHiddenRows_data();
    void errorsTellNothingOfHiddenRows();
};

namespace {

// Every table of the fiscal schemas.
QStringList fiscalTables(PgConnection &admin)
{
    QStringList out;
    for (const QVariantList &r : admin.rows(QStringLiteral(
             "SELECT format('%I.%I', n.nspname, c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
             "WHERE n.nspname IN ('nemra_fis', 'nemra_mat', 'nemra_ven') AND c.relkind IN ('r', 'p') ORDER BY 1")))
        out.append(r.at(0).toString());
    return out;
}

// A login user like any of the host system: member of nemra_user, inherits nothing. Dropped
// (with what it owns in the test database) when it goes out of scope.
struct ExtraLogin
{
    explicit ExtraLogin(ScratchDatabase &db) : db(db), server(TestSettings::get().adminConninfo(QStringLiteral("postgres")))
    {
        name = QStringLiteral("t_login_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter());
        server.exec(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN NOINHERIT PASSWORD 'login-senha'; "
                                   "GRANT nemra_user TO %1").arg(name));
    }
    ~ExtraLogin()
    {
        db.admin().tryExec(QStringLiteral("DELETE FROM nemra.usuario_empresa WHERE usuario = '%1'").arg(name));
        server.tryExec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name));
    }
    QString conninfo() const { return TestSettings::get().conninfo(db.name(), name, QStringLiteral("login-senha")); }
    static int &counter() { static int n = 0; return n; }

    ScratchDatabase &db;
    PgConnection server;
    QString name;
};

} // namespace

void TestServerAccess::wrongPasswordIsRefused_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("password");
    const QString right = TestSettings::get().rolePassword;
    QTest::newRow("wrong") << "NEMRA_USER" << "WRONGPASSWORD0000000000000000";
    QTest::newRow("empty") << "NEMRA_USER" << "";
    QTest::newRow("missing") << "NEMRA_USER" << QString();
    QTest::newRow("right plus one") << "NEMRA_USER" << right + QLatin1Char('X');
    QTest::newRow("right minus one") << "NEMRA_USER" << right.chopped(1);
    QTest::newRow("lower case") << "NEMRA_USER" << right.toLower() + QLatin1Char('a');
    QTest::newRow("unknown role") << "OUTRO_PAPEL" << right;
}

void TestServerAccess::wrongPasswordIsRefused()
{
    QFETCH(QString, role);
    QFETCH(QString, password);
    ScratchDatabase db;
    PgConnection app(db.appConninfo());
    const Outcome o = run(app, QStringLiteral("SELECT nemra.habilita_papel($1, $2)"), {role, password});
    QVERIFY(!o.ok);
    QCOMPARE(o.sqlState, QStringLiteral("28P01"));
    QCOMPARE(o.message, QStringLiteral("missing or invalid password for role \"%1\"").arg(role));
    // The message never carries the password that was tried.
    if (!password.isEmpty())
        QVERIFY(!o.message.contains(password));
}

void TestServerAccess::rightPasswordIsAccepted_data()
{
    QTest::addColumn<QString>("role");
    QTest::newRow("as the module writes it") << "NEMRA_USER";
    QTest::newRow("lower case role name") << "nemra_user";
}

void TestServerAccess::rightPasswordIsAccepted()
{
    QFETCH(QString, role);
    ScratchDatabase db;
    PgConnection app(db.appConninfo());
    const Outcome o = run(app, QStringLiteral("SELECT nemra.habilita_papel($1, $2)"),
                          {role, TestSettings::get().rolePassword});
    QVERIFY2(o.ok, qPrintable(o.message));
}

void TestServerAccess::fiscalObjectsNeedTheRole_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("companies") << "SELECT count(*) FROM nemra_fis.empresa";
    QTest::newRow("output items") << "SELECT count(*) FROM nemra_fis.v_nota_saida_icms";
    QTest::newRow("input items") << "SELECT count(*) FROM nemra_fis.v_nota_entrada_icms";
    QTest::newRow("materials") << "SELECT count(*) FROM nemra_mat.material";
    QTest::newRow("states") << "SELECT count(*) FROM nemra_mat.estado";
    QTest::newRow("rule items") << "SELECT count(*) FROM nemra_ven.item_grupo_icms";
    QTest::newRow("reversal rules") << "SELECT count(*) FROM nemra_fis.estorno_saidas_sem_retorno";
    QTest::newRow("book parameters") << "SELECT count(*) FROM nemra_fis.parametro_livros";
    QTest::newRow("average") << "SELECT nemra_fis.media_creditos_proporcional(1, '2024', '01', 1, 'B')";
    QTest::newRow("inconsistencies") << "SELECT count(*) FROM nemra_fis.inconsistencia_contabilizacao";
    QTest::newRow("record inconsistencies") << "CALL nemra_fis.pkg_inconsistencia_contabil__grava_inconsistencia()";
}

void TestServerAccess::fiscalObjectsNeedTheRole()
{
    QFETCH(QString, sql);
    ScratchDatabase db;
    PgConnection app(db.appConninfo());

    const Outcome before = run(app, sql);
    QVERIFY(!before.ok);
    QCOMPARE(before.sqlState, QStringLiteral("42501"));
    QVERIFY2(before.message.startsWith(QLatin1String("permission denied")), qPrintable(before.message));

    enableRole(app);
    const Outcome after = run(app, sql);
    QVERIFY2(after.ok, qPrintable(after.message));
}

void TestServerAccess::privateTablesStayClosed_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("password hashes") << "SELECT count(*) FROM nemra_seg.papel_senha";
    QTest::newRow("window rights") << "SELECT count(*) FROM nemra.usuario_direito";
    QTest::newRow("company rights") << "SELECT count(*) FROM nemra.usuario_empresa";
    QTest::newRow("grant oneself a company") << "INSERT INTO nemra.usuario_empresa VALUES (session_user, 1)";
    QTest::newRow("change a company") << "UPDATE nemra_fis.empresa SET razao_social = 'x'";
    QTest::newRow("change an error text") << "UPDATE nemra.erro_mensagem SET mensagem = 'x'";
    QTest::newRow("generator") << "SELECT * FROM nemra_dev.gera_massa(90, 2024, 1, 1)";
}

void TestServerAccess::privateTablesStayClosed()
{
    QFETCH(QString, sql);
    ScratchDatabase db;
    PgConnection app(db.appConninfo());
    enableRole(app);   // not even with the role
    const Outcome o = run(app, sql);
    QVERIFY(!o.ok);
    QCOMPARE(o.sqlState, QStringLiteral("42501"));
}

void TestServerAccess::rightsFollowTheLoginUser()
{
    ScratchDatabase db;
    const TestSettings &s = TestSettings::get();
    // A second login user, like any user of the host system: member of the role, no rights.
    const QString other = QStringLiteral("t_outro_%1").arg(QCoreApplication::applicationPid());
    PgConnection server(s.adminConninfo(QStringLiteral("postgres")));
    server.exec(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN NOINHERIT PASSWORD 'outro-senha'; "
                               "GRANT nemra_user TO %1").arg(other));
    struct DropRole {
        PgConnection &server; QString name;
        ~DropRole() { server.tryExec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name)); }
    } dropRole{server, other};

    // The development login's right to every company (row 0) is replaced by company 7.
    db.admin().exec(QStringLiteral("DELETE FROM nemra.usuario_empresa WHERE usuario = '%1'; "
                                   "INSERT INTO nemra.usuario_empresa VALUES ('%1', 7), ('%2', 8)").arg(s.appUser, other));

    const QString print = QStringLiteral("SELECT nemra.tem_permissao($1, $2)");
    const QString company = QStringLiteral("SELECT nemra.permissao_empresa($1)");
    {
        PgConnection app(db.appConninfo());
        for (int pass = 0; pass < 2; ++pass) {
            // The answers follow the login user, also after SET ROLE.
            QCOMPARE(app.scalar(print, {"print", "F_REstornoConsumoProprio"}).toInt(), 1);
            QCOMPARE(app.scalar(print, {"PRINT", "f_restornoconsumoproprio"}).toInt(), 1);
            QCOMPARE(app.scalar(print, {"print", "F_OutraJanela"}).toInt(), 0);
            QCOMPARE(app.scalar(print, {"delete", "F_REstornoConsumoProprio"}).toInt(), 0);
            QCOMPARE(app.scalar(company, {"7"}).toInt(), 1);
            QCOMPARE(app.scalar(company, {"8"}).toInt(), 0);
            if (pass == 0)
                enableRole(app);
        }
    }
    PgConnection o(s.conninfo(db.name(), other, QStringLiteral("outro-senha")));
    QCOMPARE(o.scalar(print, {"print", "F_REstornoConsumoProprio"}).toInt(), 0);
    QCOMPARE(o.scalar(company, {"7"}).toInt(), 0);
    QCOMPARE(o.scalar(company, {"8"}).toInt(), 1);
    QCOMPARE(o.scalar(company, {"0"}).toInt(), 0);
    // Company 0 is the right to every company.
    db.admin().exec(QStringLiteral("INSERT INTO nemra.usuario_empresa VALUES ('%1', 0)").arg(other));
    for (const char *c : {"0", "7", "8", "1234"})
        QCOMPARE(o.scalar(company, {QString::fromLatin1(c)}).toInt(), 1);
}

// A login that sets the role without its password (plain SET ROLE, as any client can) reaches
// the tables but reads no row and writes none; the same login after the password check reads
// them.
void TestServerAccess::roleWithoutPasswordReadsNothing()
{
    ScratchDatabase db(true);
    const QStringList tables = fiscalTables(db.admin());
    QVERIFY(tables.size() >= 20);
    PgConnection plain(db.appConninfo()), checked(db.appConninfo());
    plain.exec(QStringLiteral("SET ROLE nemra_user"));
    enableRole(checked);
    int withRows = 0;
    for (const QString &t : tables) {
        const QString count = QStringLiteral("SELECT count(*) FROM %1").arg(t);
        const Outcome o = run(plain, count);
        QVERIFY2(o.ok, qPrintable(t + QLatin1String(": ") + o.message));
        QVERIFY2(plain.scalar(count).toInt() == 0, qPrintable(t));
        const int all = db.admin().scalar(count).toInt();
        QCOMPARE(checked.scalar(count).toInt(), all);   // the demo login sees every demo company
        withRows += all > 0 ? 1 : 0;
    }
    QVERIFY(withRows >= 15);
    for (const char *view : {"nemra_fis.v_nota_saida_icms", "nemra_fis.v_nota_entrada_icms"})
        QCOMPARE(plain.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(view))).toInt(), 0);
    QCOMPARE(plain.scalar(QStringLiteral("SELECT nemra_fis.media_creditos_proporcional(1, '2024', '03', 100, 'B')")).toDouble(), 100.0);
    // Nor may it write the session's findings of an accounting run.
    const Outcome write = run(plain, QStringLiteral("INSERT INTO nemra_fis.inconsistencia_pendente (codigo_empresa) VALUES (1)"));
    QVERIFY(!write.ok);
    QCOMPARE(write.sqlState, QStringLiteral("42501"));
    QCOMPARE(plain.scalar(QStringLiteral("SELECT nemra.sessao_habilitada()")).toString(), QStringLiteral("f"));
    QCOMPARE(checked.scalar(QStringLiteral("SELECT nemra.sessao_habilitada()")).toString(), QStringLiteral("t"));
}

// PostgreSQL lets a login make SET ROLE its own default (ALTER ROLE self SET role); no server
// script can refuse that statement. Its sessions then start as nemra_user, without the
// password check, and read nothing until they pass it.
void TestServerAccess::roleMadePermanentReadsNothing()
{
    ScratchDatabase db(true);
    ExtraLogin login(db);
    db.admin().exec(QStringLiteral("INSERT INTO nemra.usuario_empresa VALUES ('%1', 3)").arg(login.name));
    {
        PgConnection self(login.conninfo());
        self.exec(QStringLiteral("ALTER ROLE %1 SET role = 'nemra_user'").arg(login.name));
    }
    PgConnection c(login.conninfo());
    QCOMPARE(c.scalar(QStringLiteral("SELECT current_user")).toString(), QStringLiteral("nemra_user"));
    const QString count = QStringLiteral("SELECT count(*) FROM nemra_fis.v_nota_saida_icms");
    QCOMPARE(c.scalar(count).toInt(), 0);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM nemra_mat.material")).toInt(), 0);

    const Outcome o = run(c, QStringLiteral("SELECT nemra.habilita_papel($1, $2)"),
                          {QStringLiteral("NEMRA_USER"), TestSettings::get().rolePassword});
    QVERIFY2(o.ok, qPrintable(o.message));
    // Its own company only.
    QCOMPARE(c.scalar(count).toInt(),
             db.admin().scalar(QStringLiteral("SELECT count(*) FROM nemra_fis.v_nota_saida_icms WHERE codigo_empresa = 3")).toInt());
    QVERIFY(c.scalar(count).toInt() > 0);
}

// The session's mark is a setting any session can write; what it holds is worth something only
// in the session whose password check made it.
void TestServerAccess::markCannotBeSetOrCopied()
{
    ScratchDatabase db(true);
    PgConnection checked(db.appConninfo()), other(db.appConninfo());
    enableRole(checked);
    const QString key = checked.scalar(QStringLiteral("SELECT current_setting('nemra.marca_papel')")).toString();
    QCOMPARE(key.size(), 32);
    const QString count = QStringLiteral("SELECT count(*) FROM nemra_fis.v_nota_saida_icms");
    QVERIFY(checked.scalar(count).toInt() > 0);

    other.exec(QStringLiteral("SET ROLE nemra_user"));
    for (const QString &value : {key, key.toUpper(), QStringLiteral("0123456789abcdef0123456789abcdef")}) {
        other.rows(QStringLiteral("SELECT set_config('nemra.marca_papel', $1, false)"), {value});
        QCOMPARE(other.scalar(count).toInt(), 0);
        QCOMPARE(other.scalar(QStringLiteral("SELECT nemra.sessao_habilitada()")).toString(), QStringLiteral("f"));
    }
    // Another login in its own session, holding the key, is not the login it was made for either.
    ExtraLogin login(db);
    db.admin().exec(QStringLiteral("INSERT INTO nemra.usuario_empresa VALUES ('%1', 0)").arg(login.name));
    PgConnection c(login.conninfo());
    c.exec(QStringLiteral("SET ROLE nemra_user"));
    c.rows(QStringLiteral("SELECT set_config('nemra.marca_papel', $1, false)"), {key});
    QCOMPARE(c.scalar(count).toInt(), 0);
    // The marked session is unaffected, and a reset drops its mark with its role.
    QVERIFY(checked.scalar(count).toInt() > 0);
    checked.exec(QStringLiteral("RESET ALL; SET ROLE nemra_user"));
    QCOMPARE(checked.scalar(count).toInt(), 0);
}

// A table added to the fiscal schemas without a policy would be open to the role alone.
void TestServerAccess::everyFiscalTableHasRowSecurity()
{
    ScratchDatabase db;
    const auto rows = db.admin().rows(QStringLiteral(
        "SELECT format('%I.%I', n.nspname, c.relname), c.relrowsecurity, "
        "       count(p.oid), "
        "       bool_and(pg_get_expr(p.polqual, p.polrelid) ~ '(sessao_habilitada|usuario_empresas)\\(') "
        "  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "  LEFT JOIN pg_policy p ON p.polrelid = c.oid "
        " WHERE n.nspname IN ('nemra_fis', 'nemra_mat', 'nemra_ven') AND c.relkind IN ('r', 'p') "
        " GROUP BY 1, 2 ORDER BY 1"));
    QVERIFY(rows.size() >= 20);
    for (const QVariantList &r : rows) {
        const QString table = r.at(0).toString();
        QVERIFY2(r.at(1).toString() == QLatin1String("t"), qPrintable(table + QLatin1String(": row security off")));
        QVERIFY2(r.at(2).toInt() >= 1, qPrintable(table + QLatin1String(": no policy")));
        QVERIFY2(r.at(3).toString() == QLatin1String("t"), qPrintable(table + QLatin1String(": a policy without the session test")));
    }
}

// Conditions that raise errors on some values (a division, a date read from text) run after
// row security on the rows it hides: the same query that fails on a visible row passes when
// that row is hidden, so an error tells nothing about another company's data.
void TestServerAccess::errorsTellNothingOfHiddenRows_data()
{
    QTest::addColumn<QString>("condition");   // %1: a value only company 3 has
    QTest::addColumn<QString>("sqlState");    // of the error on a visible row
    QTest::newRow("division") << "1 / (valor_contabil - %1) <> 0" << "22012";
    QTest::newRow("date read from text")
        << "data_emissao >= CASE WHEN valor_contabil = %1 THEN 'sem data' ELSE '01/01/2000' END" << "22007";
}

void TestServerAccess::errorsTellNothingOfHiddenRows()
{
    QFETCH(QString, condition);
    QFETCH(QString, sqlState);
    ScratchDatabase db(true);
    const QString only3 = db.admin().scalar(QStringLiteral(
        "SELECT valor_contabil FROM nemra_fis.v_nota_saida_icms WHERE codigo_empresa = 3 "
        "EXCEPT SELECT valor_contabil FROM nemra_fis.v_nota_saida_icms WHERE codigo_empresa <> 3 LIMIT 1")).toString();
    QVERIFY(!only3.isEmpty());
    const QString sql = QStringLiteral("SELECT count(*) FROM nemra_fis.v_nota_saida_icms WHERE ") + condition.arg(only3);

    PgConnection app(db.appConninfo());
    enableRole(app);
    // As the module's connections: compat first (date compared with text), the date format.
    app.exec(QStringLiteral("SET search_path = compat, pg_catalog, public; CALL nemra.set_nls_parameters()"));
    const Outcome visible = run(app, sql);
    QVERIFY2(!visible.ok, "the condition fails on company 3's row");
    QCOMPARE(visible.sqlState, sqlState);

    db.admin().rows(QStringLiteral("DELETE FROM nemra.usuario_empresa WHERE usuario = $1 AND codigo_empresa = 3"),
                    {TestSettings::get().appUser});
    const Outcome hidden = run(app, sql);
    QVERIFY2(hidden.ok, qPrintable(hidden.message));
}

NEMRA_TEST_MAIN(TestServerAccess)
#include "tst_server_access.moc"
