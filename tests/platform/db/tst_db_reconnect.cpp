// A lost connection opened again under its handle (Engine::reconnect): the Databases attached
// to the handle go on working without knowing, cached results stay, forward-only cursors of
// the old connection end; a refused reconnection leaves the old connection in place. And the
// cheap check (Connection::probe) that sees a session the server ended, without a statement.
#include "Connections.h"
#include "NemraTest.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Error.h"
#include "db/Query.h"

#include <memory>

using namespace nemra::db;
using nemra::test::PgConnection;
using nemra::test::ScratchDatabase;

class TestReconnect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void probeSeesAnEndedSessionWithoutAStatement();
    void reconnectKeepsTheHandleAndItsDatabases();
    void refusedReconnectLeavesTheOldConnection();
    void unknownHandle();

private:
    int backendOf(Handle handle) { return Engine::instance().connection(handle).backendPid(); }
    void endBackend(int pid);
    QString lastStatementOf(int pid);
    // A statement as the module sends it (Oracle's dialect, a bind) on Data_Base.
    double moduleQuery(double value);

    std::unique_ptr<ScratchDatabase> m_db;
    Handle m_handle = 0;
    std::unique_ptr<Database> m_database;
};

void TestReconnect::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
}

void TestReconnect::cleanupTestCase()
{
    m_db.reset();
}

void TestReconnect::init()
{
    m_handle = Engine::instance().openConnection(nemra::test::appParams(*m_db));
    m_database = std::make_unique<Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->attach(m_handle);  // as the module's DBSync does
}

void TestReconnect::cleanup()
{
    m_database.reset();
    Engine::instance().closeConnection(m_handle);
}

void TestReconnect::endBackend(int pid)
{
    QVERIFY(m_db->admin().scalar(QStringLiteral("SELECT pg_terminate_backend($1::integer, 10000)"),
                                 {QString::number(pid)})
                .toString() == QLatin1String("t"));
}

QString TestReconnect::lastStatementOf(int pid)
{
    return m_db->admin().scalar(QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = $1::integer"),
                                {QString::number(pid)})
        .toString();
}

double TestReconnect::moduleQuery(double value)
{
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("select :valor * 2 DOBRO from dual")});
    q.paramByName(QStringLiteral("valor")).setAsFloat(value);
    q.open();
    return q.fieldByName(QStringLiteral("DOBRO"))->asFloat();
}

void TestReconnect::probeSeesAnEndedSessionWithoutAStatement()
{
    Connection &connection = Engine::instance().connection(m_handle);
    QCOMPARE(moduleQuery(21), 42.0);
    const int pid = backendOf(m_handle);
    const QString last = lastStatementOf(pid);
    QVERIFY2(last.contains(QLatin1String("DOBRO")), qPrintable(last));
    for (int i = 0; i < 3; ++i)
        QVERIFY(connection.probe());
    QCOMPARE(lastStatementOf(pid), last);  // nothing was sent

    endBackend(pid);
    QVERIFY(connection.isAlive());  // libpq has not looked yet
    QVERIFY(!connection.probe());
    QVERIFY(!connection.isAlive());
    try {
        moduleQuery(1);
        QFAIL("a statement on the lost connection must fail");
    } catch (const Error &e) {
        QCOMPARE(e.sqlState(), QStringLiteral("08006"));
    }
}

void TestReconnect::reconnectKeepsTheHandleAndItsDatabases()
{
    Engine &engine = Engine::instance();
    Query cached;
    cached.setDatabaseName(QStringLiteral("Data_Base"));
    cached.setSql({QStringLiteral("select level N from dual connect by level <= 3")});
    cached.open();
    Query forward;
    forward.setDatabaseName(QStringLiteral("Data_Base"));
    forward.setForwardOnly(true);
    forward.setFetchSize(2);
    forward.setSql({QStringLiteral("select level N from dual connect by level <= 5")});
    forward.open();
    const int before = backendOf(m_handle);

    endBackend(before);
    QVERIFY_THROWS_EXCEPTION(Error, moduleQuery(1));  // every action fails until reconnected
    QVERIFY_THROWS_EXCEPTION(Error, moduleQuery(1));

    engine.reconnect(m_handle);
    QVERIFY(engine.isOpen(m_handle));
    QCOMPARE(m_database->state(), Database::State::Attached);
    QCOMPARE(m_database->handle(), m_handle);
    QVERIFY(engine.connection(m_handle).probe());
    QVERIFY(backendOf(m_handle) != before);
    QCOMPARE(moduleQuery(21), 42.0);  // the attached Database reaches the new connection

    // What was read stays; a cursor of the old connection is over.
    QVERIFY(cached.isActive());
    cached.last();
    QCOMPARE(cached.fieldByName(QStringLiteral("N"))->asInteger(), 3);
    QCOMPARE(forward.fieldByName(QStringLiteral("N"))->asInteger(), 1);
    forward.next();
    QVERIFY_THROWS_EXCEPTION(Error, forward.next());  // the next batch: that cursor is over
    QVERIFY(!forward.isActive());
    forward.open();  // and opens again on the new one
    QCOMPARE(forward.fieldByName(QStringLiteral("N"))->asInteger(), 1);
}

void TestReconnect::refusedReconnectLeavesTheOldConnection()
{
    Engine &engine = Engine::instance();
    endBackend(backendOf(m_handle));
    {
        // The database refuses new connections meanwhile (set from outside it).
        PgConnection server(nemra::test::TestSettings::get().adminConninfo(QStringLiteral("postgres")));
        const QString allow = QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS %2").arg(m_db->name());
        server.exec(allow.arg(QLatin1String("false")));
        QString message, state;
        try {
            engine.reconnect(m_handle);
        } catch (const Error &e) {
            message = QString::fromUtf8(e.what());
            state = e.sqlState();
        }
        server.exec(allow.arg(QLatin1String("true")));
        QVERIFY2(message.contains(QLatin1String("not currently accepting connections")), qPrintable(message));
        QCOMPARE(state, QStringLiteral("08001"));
    }
    QVERIFY(engine.isOpen(m_handle));
    QCOMPARE(m_database->handle(), m_handle);
    QVERIFY(!engine.connection(m_handle).probe());
    QVERIFY_THROWS_EXCEPTION(Error, moduleQuery(1));

    engine.reconnect(m_handle);  // the server accepts again
    QCOMPARE(moduleQuery(2), 4.0);
}

void TestReconnect::unknownHandle()
{
    try {
        Engine::instance().reconnect(m_handle + 1000);
        QFAIL("an unknown handle must be refused");
    } catch (const Error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid database handle"));
    }
}

NEMRA_TEST_MAIN(TestReconnect)
#include "tst_db_reconnect.moc"
