// Session state kept by the server: current company, date format, hand-over rows, NEMRA.DUAL,
// and what sessions that ended left behind.
#include "NemraTest.h"
#include "ServerTestUtil.h"

#include <memory>
#include <stdexcept>

using namespace nemra::test;
using namespace nemra::test::server;

class TestServerSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void currentCompanyBelongsToItsSession();
    void nlsParametersLastForTheSession();
    void handOverRowsArePrivateToTheirSession();
    void dualHasExactlyOneRow();
    void rowsOfEndedSessionsGoWhenASessionStarts_data();
    void rowsOfEndedSessionsGoWhenASessionStarts();
};

namespace {

// Rows a session owns in each session table, counted as the administrator.
QList<int> rowsOf(PgConnection &admin, const QString &sessao)
{
    QList<int> n;
    for (const char *t : {"nemra.nemra_session", "nemra_fis.inconsistencia_pendente",
                          "nemra_fis.inconsistencia_contabilizacao"})
        n.append(admin.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE sessao = $1").arg(QLatin1String(t)), {sessao}).toInt());
    return n;
}

// A module session with rows in every session table: hand-over rows, a refused accounting
// run's findings, recorded.
QString sessionWithRows(PgConnection &c)
{
    enableRole(c);
    c.exec(QStringLiteral("INSERT INTO nemra.nemra_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '1', 1)"));
    const Outcome refused = run(c, QStringLiteral("CALL nemra_fis.pkg_contabil__simula_recusa(1, 3)"));
    if (refused.ok || !refused.message.contains(QLatin1String("CTB_ONLINE")))
        throw std::runtime_error("the accounting run did not refuse");
    c.exec(QStringLiteral("CALL nemra_fis.pkg_inconsistencia_contabil__grava_inconsistencia()"));
    return c.scalar(QStringLiteral("SELECT nemra.sessao_id()")).toString();
}

} // namespace

void TestServerSession::currentCompanyBelongsToItsSession()
{
    ScratchDatabase db;
    PgConnection a(db.appConninfo()), b(db.appConninfo());
    const QString get = QStringLiteral("SELECT nemra.pkg_nemra__get_empresa()");

    QVERIFY(a.scalar(get).isNull());   // no company until one is set

    a.exec(QStringLiteral("CALL nemra.pkg_nemra__set_empresa(3)"));
    b.rows(QStringLiteral("CALL nemra.pkg_nemra__set_empresa($1)"), {QStringLiteral("5")});
    QCOMPARE(a.scalar(get).toInt(), 3);
    QCOMPARE(b.scalar(get).toInt(), 5);

    // The role switch of the connect sequence keeps the company; a later set replaces it.
    enableRole(a);
    QCOMPARE(a.scalar(get).toInt(), 3);
    a.exec(QStringLiteral("CALL nemra.pkg_nemra__set_empresa(2)"));
    QCOMPARE(a.scalar(get).toInt(), 2);
    QCOMPARE(b.scalar(get).toInt(), 5);

    // A rolled-back change is undone with its transaction.
    a.exec(QStringLiteral("BEGIN; CALL nemra.pkg_nemra__set_empresa(9); ROLLBACK"));
    QCOMPARE(a.scalar(get).toInt(), 2);
}

void TestServerSession::nlsParametersLastForTheSession()
{
    ScratchDatabase db;
    PgConnection a(db.appConninfo()), b(db.appConninfo());
    const QString format = QStringLiteral("SELECT current_setting('nemra.nls_date_format', true)");

    a.exec(QStringLiteral("CALL nemra.set_nls_parameters()"));
    // Later statements of the same session still see it (a transaction-local setting would not).
    QCOMPARE(a.scalar(format).toString(), QStringLiteral("DD/MM/RRRR"));
    QCOMPARE(a.scalar(QStringLiteral("SELECT '03/04/2024'::date")).toString(), QStringLiteral("2024-04-03"));
    // Other sessions keep their own.
    QVERIFY(b.scalar(format).toString().isEmpty());
}

void TestServerSession::handOverRowsArePrivateToTheirSession()
{
    ScratchDatabase db;
    PgConnection a(db.appConninfo()), b(db.appConninfo());
    const QString count = QStringLiteral("SELECT count(*) FROM nemra.nemra_session WHERE name LIKE '*BDE*%'");

    a.exec(QStringLiteral("INSERT INTO nemra.nemra_session (name, c_value, n_value) VALUES "
                          "('*BDE*LANGUAGE', '1', 2), ('*BDE*DEFAULT COMPANY', '3', 1), ('*BDE*USER NAME', 'x', 3)"));
    b.exec(QStringLiteral("INSERT INTO nemra.nemra_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1)"));

    QCOMPARE(a.scalar(count).toInt(), 3);
    QCOMPARE(b.scalar(count).toInt(), 1);

    // B's delete of "all" hand-over rows removes only its own.
    QCOMPARE(b.rows(QStringLiteral("DELETE FROM nemra.nemra_session WHERE name LIKE '*BDE*%' RETURNING c_value")).size(), 1);
    QCOMPARE(a.scalar(count).toInt(), 3);

    // B cannot write rows in A's name, nor move rows to another session.
    const QString idA = a.scalar(QStringLiteral("SELECT nemra.sessao_id()")).toString();
    QVERIFY(idA != b.scalar(QStringLiteral("SELECT nemra.sessao_id()")).toString());
    const Outcome forged = run(b, QStringLiteral("INSERT INTO nemra.nemra_session (name, c_value, sessao) VALUES ('*BDE*X', 'y', $1)"), {idA});
    QVERIFY(!forged.ok);
    QCOMPARE(forged.sqlState, QStringLiteral("42501"));
    b.exec(QStringLiteral("INSERT INTO nemra.nemra_session (name, c_value) VALUES ('*BDE*Y', 'z')"));
    const Outcome moved = run(b, QStringLiteral("UPDATE nemra.nemra_session SET sessao = $1"), {idA});
    QVERIFY(!moved.ok);
    QCOMPARE(moved.sqlState, QStringLiteral("42501"));
    QCOMPARE(a.scalar(count).toInt(), 3);

    // After SET ROLE (the module reads the rows on the host's session, role already set)
    // the session is still the same and still owns its rows; the delete consumes them.
    enableRole(a);
    QCOMPARE(a.scalar(QStringLiteral("SELECT nemra.sessao_id()")).toString(), idA);
    const auto rows = a.rows(QStringLiteral("SELECT name, c_value FROM nemra.nemra_session "
                                            "WHERE name LIKE '*BDE*%' ORDER BY n_value"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).at(0).toString(), QStringLiteral("*BDE*DEFAULT COMPANY"));
    a.exec(QStringLiteral("DELETE FROM nemra.nemra_session WHERE name LIKE '*BDE*%'"));
    QCOMPARE(a.scalar(count).toInt(), 0);
    QCOMPARE(b.scalar(count).toInt(), 1);
}

void TestServerSession::dualHasExactlyOneRow()
{
    ScratchDatabase db;
    PgConnection app(db.appConninfo());
    QCOMPARE(app.scalar(QStringLiteral("SELECT count(*) FROM nemra.dual")).toInt(), 1);
    QVERIFY(!run(app, QStringLiteral("INSERT INTO nemra.dual VALUES ('X')")).ok);
    QVERIFY(!run(db.admin(), QStringLiteral("INSERT INTO nemra.dual VALUES ('Y')")).ok);
    QVERIFY(!run(db.admin(), QStringLiteral("INSERT INTO nemra.dual VALUES ('X')")).ok);
}

// A session that ends without clearing its rows (closed, or its server process killed as in
// a crash) leaves them until a new module session passes the role's password check; then
// they go, and the rows of sessions still alive stay.
void TestServerSession::rowsOfEndedSessionsGoWhenASessionStarts_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("closed") << false;
    QTest::newRow("killed") << true;
}

void TestServerSession::rowsOfEndedSessionsGoWhenASessionStarts()
{
    QFETCH(bool, killed);
    ScratchDatabase db;
    PgConnection &admin = db.admin();
    auto alive = std::make_unique<PgConnection>(db.appConninfo());
    auto ending = std::make_unique<PgConnection>(db.appConninfo());
    const QString idAlive = sessionWithRows(*alive);
    const QString idEnding = sessionWithRows(*ending);
    const QList<int> full{1, 3, 3};
    QCOMPARE(rowsOf(admin, idEnding), full);

    const QString pid = ending->scalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
    if (killed)
        admin.rows(QStringLiteral("SELECT pg_terminate_backend($1::int, 10000)"), {pid});
    ending.reset();
    for (int i = 0; i < 100 && admin.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = $1::int"), {pid}).toInt(); ++i)
        QTest::qWait(50);
    QCOMPARE(admin.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = $1::int"), {pid}).toInt(), 0);

    // Nothing removes them by itself, nor does a session that never enables the role.
    PgConnection idle(db.appConninfo());
    idle.exec(QStringLiteral("INSERT INTO nemra.nemra_session (name, c_value) VALUES ('*BDE*X', 'y')"));
    QCOMPARE(rowsOf(admin, idEnding), full);

    PgConnection next(db.appConninfo());
    enableRole(next);
    QCOMPARE(rowsOf(admin, idEnding), (QList<int>{0, 0, 0}));
    QCOMPARE(rowsOf(admin, idAlive), full);
    // The sessions' marks of the role's password check: the ended one's went with its rows.
    const QString marks = QStringLiteral("SELECT count(*) FROM nemra_seg.sessao_papel WHERE sessao = $1");
    QCOMPARE(admin.scalar(marks, {idEnding}).toInt(), 0);
    QCOMPARE(admin.scalar(marks, {idAlive}).toInt(), 1);
    // The idle session is alive: its row stays.
    QCOMPARE(idle.scalar(QStringLiteral("SELECT count(*) FROM nemra.nemra_session")).toInt(), 1);
    // The survivor still works with its rows.
    QCOMPARE(alive->scalar(QStringLiteral("SELECT count(*) FROM nemra_fis.inconsistencia_contabilizacao")).toInt(), 3);
}

NEMRA_TEST_MAIN(TestServerSession)
#include "tst_server_session.moc"
