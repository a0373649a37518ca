// NEMRA_USER and its password, what login users reach with and without it, users' rights.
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
};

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

    db.admin().exec(QStringLiteral("INSERT INTO nemra.usuario_empresa VALUES ('%1', 7), ('%2', 8)").arg(s.appUser, other));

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
}

NEMRA_TEST_MAIN(TestServerAccess)
#include "tst_server_access.moc"
