// Sessions, handles and the states of a Database against the live cluster: attaching and
// detaching a host connection, refusal across sessions, the after-connect event of an own
// connection, the parameter list and its mapping to libpq, and threads that open
// connections of their own while others come and go.
#include "Connections.h"
#include "NemraTest.h"
#include "db/Connection.h"
#include "db/ConnectionParameters.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Error.h"
#include "db/Query.h"
#include "db/Session.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace nemra::db;
using nemra::test::ScratchDatabase;

namespace {

// The server process behind the connection a Database uses, read through a query.
int backendPid(const QString &databaseName, const QString &session = Engine::defaultSessionName())
{
    // Comparing this number tells whether two names lead to one server session. On a closed
    // Database the query opens the connection first, which some tests use on purpose.
    Query q;
    q.setDatabaseName(databaseName);
    q.setSessionName(session);
    q.setSql({QStringLiteral("select pg_backend_pid() pid from dual")});
    q.open();
    return q.fieldByName(QStringLiteral("pid"))->asInteger();
}

} // namespace

// The tests move Database objects through their three states: Closed, Attached to a handle
// somebody else opened, and Own, with a connection the Database opened itself. Ownership decides
// the ending: whoever calls openConnection also closes that handle, while an own connection ends
// with its Database. Names are looked up per session in the process-wide Engine, so each test must
// leave no Database behind, and most keep theirs as local variables.
class TestEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void parameterLines_data();
    void parameterLines();
    void malformedServerNameDoesNotEchoItsText();
    void attachAndDetachLeaveTheHostConnectionOpen();
    void destroyingAnAttachedDatabaseLeavesTheHostConnectionOpen();
    void attachRefusedAcrossSessionsAndForUnknownHandles();
    void queriesResolveTheirDatabasePerSession();
    void ownConnectionRunsAfterConnectOnce();
    void afterConnectErrorReachesTheQueryAndTheConnectionStaysOpen();
    void parameterListReplacedWholeOnlyWhileClosed();
    void closingClosesEveryDataset();
    void duplicateNameInOneSessionRefused();
    void refusedLoginGivesTheServerMessage();
    void threadsOpenAndRegisterSideBySide();

private:
    std::unique_ptr<ScratchDatabase> m_db;
};

void TestEngine::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
}

void TestEngine::cleanupTestCase()
{
    m_db.reset();
}

void TestEngine::parameterLines_data()
{
    using Pairs = QList<QPair<QString, QString>>;
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Pairs>("expected");  // besides client_encoding, options and the application name

    // Only the first equals sign splits a line, so the password keeps its own, along with the
    // semicolon, blank and quote.
    QTest::newRow("service name, user, password; driver lines ignored")
        << QStringList{"SERVER NAME=nemra_prod", "NET PROTOCOL=TNS", "USER NAME=ana", "PASSWORD=s=e;c r'et",
                       "SQLPASSTHRU MODE=SHARED AUTOCOMMIT", "DEFAULT COMPANY=1"}
        << Pairs{{"service", "nemra_prod"}, {"user", "ana"}, {"password", "s=e;c r'et"}};
    // The server name is itself a list of keywords here, so it is taken apart instead of being
    // passed as a service. The quotes around the database name are removed.
    QTest::newRow("connection string, names in any case")
        << QStringList{"server name=host=/run/pg port=5433 dbname='my db'", "user name=bob"}
        << Pairs{{"host", "/run/pg"}, {"port", "5433"}, {"dbname", "my db"}, {"user", "bob"}};
    // The string names carl and the list names dora; a single user, dora, may remain.
    QTest::newRow("URI; the list's user wins over the string's")
        << QStringList{"SERVER NAME=postgresql://carl@localhost/nemra", "USER NAME=dora"}
        << Pairs{{"user", "dora"}, {"host", "localhost"}, {"dbname", "nemra"}};
    QTest::newRow("empty list: libpq defaults") << QStringList{} << Pairs{};
}

void TestEngine::parameterLines()
{
    using Pairs = QList<QPair<QString, QString>>;
    QFETCH(QStringList, lines);
    QFETCH(Pairs, expected);
    const Pairs pairs = ConnectionParameters::fromLines(lines);
    QHash<QString, QString> got;
    // A later pair replaces an earlier one of the same name, so the checks see one value for each
    // keyword.
    for (const auto &p : pairs)
        got.insert(p.first, p.second);
    for (const auto &e : expected)
        QCOMPARE(got.value(e.first), e.second);
    QCOMPARE(got.value("client_encoding"), QStringLiteral("UTF8"));
    QVERIFY(got.value("options").contains("search_path=compat,pg_catalog,public"));
    // The three additions are the encoding, the options and the application name. The exact count
    // catches driver lines that slipped through as keywords.
    QCOMPARE(got.size(), expected.size() + 3);
}

void TestEngine::malformedServerNameDoesNotEchoItsText()
{
    // libpq would quote the malformed piece, which may be part of a password.
    try {
        // The blank ends the password at "ab", and "cdSECRET" is then a word without an equals
        // sign, which makes the string malformed.
        ConnectionParameters::fromLines({"SERVER NAME=host=x password=ab cdSECRET"});
        QFAIL("a malformed connection string must be refused");
    } catch (const Error &e) {
        QVERIFY(!QString::fromUtf8(e.what()).contains("SECRET"));
    }
}

void TestEngine::attachAndDetachLeaveTheHostConnectionOpen()
{
    Engine &engine = Engine::instance();
    // Opened directly in the engine, without a Database, as a host program would do it.
    const Handle host = engine.openConnection(nemra::test::appParams(*m_db));
    const int hostPid = engine.connection(host).backendPid();
    {
        // The inner block destroys the Database before the host connection is closed.
        Database db;
        db.setDatabaseName("Data_Base");
        int afterConnect = 0;
        // Must stay at zero: the event belongs to connections the Database opens itself, not to
        // those handed to it.
        db.setAfterConnect([&] { ++afterConnect; });
        db.attach(host);
        QCOMPARE(db.state(), Database::State::Attached);
        QCOMPARE(db.handle(), host);
        QCOMPARE(backendPid("Data_Base"), hostPid);  // the host's own server session
        QCOMPARE(afterConnect, 0);

        db.detach();
        QCOMPARE(db.state(), Database::State::Closed);
        QCOMPARE(db.handle(), Handle(0));
        QVERIFY(engine.isOpen(host));
        QVERIFY(engine.connection(host).isAlive());

        db.attach(host);  // DBSync attaches again after replacing the parameter list
        QCOMPARE(backendPid("Data_Base"), hostPid);
        // On an attached Database, close() lets go of the handle and leaves the connection alone,
        // as detach() does.
        db.close();
        QVERIFY(engine.connection(host).isAlive());
    }
    engine.closeConnection(host);
    QVERIFY(!engine.isOpen(host));
}

void TestEngine::destroyingAnAttachedDatabaseLeavesTheHostConnectionOpen()
{
    Engine &engine = Engine::instance();
    const Handle host = engine.openConnection(nemra::test::appParams(*m_db));
    // On the heap, so that it can be destroyed while the query still exists.
    auto db = std::make_unique<Database>();
    db->setDatabaseName("Data_Base");
    db->attach(host);
    Query q;
    q.setDatabaseName("Data_Base");
    q.setSql({"select 1 x from dual"});
    q.open();
    db.reset();
    QVERIFY(!q.isActive());  // its datasets are closed
    QVERIFY(engine.isOpen(host));
    // Running a statement proves that the server connection still works, which the engine's own
    // bookkeeping could not show.
    QCOMPARE(engine.connection(host).execute(QStringLiteral("select 2")).rows.first().first().toDouble(), 2.0);
    engine.closeConnection(host);
}

void TestEngine::attachRefusedAcrossSessionsAndForUnknownHandles()
{
    Engine &engine = Engine::instance();
    const Handle other = engine.openConnection(nemra::test::appParams(*m_db), "Other");
    QCOMPARE(engine.sessionOf(other), QStringLiteral("Other"));
    // Session names are found without regard to case: "other" finds "Other".
    QVERIFY(engine.findSession("other")->handles().contains(other));

    Database db;
    db.setDatabaseName("Data_Base");
    try {
        db.attach(other);
        QFAIL("attaching a handle of another session must be refused");
    } catch (const Error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Database handle owned by a different session"));
    }
    // A refused attach leaves the Database as it was, ready for another attempt.
    QCOMPARE(db.state(), Database::State::Closed);

    Database sameSession;
    sameSession.setSessionName("Other");
    sameSession.setDatabaseName("Data_Base");
    // The same handle is accepted as soon as the Database belongs to the handle's session.
    sameSession.attach(other);
    QCOMPARE(sameSession.state(), Database::State::Attached);

    engine.closeConnection(other);
    QVERIFY_THROWS_EXCEPTION(Error, db.attach(other));  // no longer open
    QCOMPARE(db.state(), Database::State::Closed);
}

void TestEngine::queriesResolveTheirDatabasePerSession()
{
    Engine &engine = Engine::instance();
    const Handle a = engine.openConnection(nemra::test::appParams(*m_db));
    const Handle b = engine.openConnection(nemra::test::appParams(*m_db), "Second");
    Database inDefault, inSecond;
    inDefault.setDatabaseName("Data_Base");
    inSecond.setSessionName("Second");
    inSecond.setDatabaseName("DATA_BASE");  // names compare without regard to case
    inDefault.attach(a);
    inSecond.attach(b);
    // Without a session argument the lookup covers the default session only, so the two equal
    // names do not collide.
    QCOMPARE(engine.findDatabase("data_base"), &inDefault);
    QCOMPARE(engine.findDatabase("Data_Base", "Second"), &inSecond);
    QCOMPARE(backendPid("Data_Base"), engine.connection(a).backendPid());
    QCOMPARE(backendPid("Data_Base", "Second"), engine.connection(b).backendPid());

    Query nowhere;
    nowhere.setDatabaseName("No_Such_Base");
    nowhere.setSql({"select 1 from dual"});
    try {
        nowhere.open();
        QFAIL("an unknown database name must fail");
    } catch (const Error &e) {
        // The message has to name the database that was not found, so that a wrong name in a form
        // can be traced.
        QVERIFY(QString::fromUtf8(e.what()).contains("No_Such_Base"));
    }
    // Both let go of their handles before the connections are closed under them.
    inDefault.close();
    inSecond.close();
    engine.closeConnection(a);
    engine.closeConnection(b);
}

void TestEngine::ownConnectionRunsAfterConnectOnce()
{
    Database db;
    db.setDatabaseName("Data_Base");
    db.setParams(nemra::test::appParams(*m_db));
    QStringList ran;
    // The database must already count as open when the event runs; otherwise the query in it would
    // try to open the connection again.
    db.setAfterConnect([&] {
        // The event's own queries reach the connection just opened.
        Query q;
        q.setDatabaseName("Data_Base");
        q.setSql({"select pg_backend_pid() pid from dual"});
        q.open();
        ran << q.fieldByName("PID")->asString();
    });
    QCOMPARE(db.state(), Database::State::Closed);
    const int pid = backendPid("Data_Base");  // a query on a closed database opens it
    QCOMPARE(db.state(), Database::State::Own);
    // A second query reuses the connection, so the list still has one entry, and that entry is the
    // process number of the first query.
    backendPid("Data_Base");
    QCOMPARE(ran, QStringList{QString::number(pid)});

    const Handle own = db.handle();
    QVERIFY(Engine::instance().isOpen(own));
    db.close();
    QVERIFY(!Engine::instance().isOpen(own));  // an own connection is closed by its database
    // Reopening makes a new connection, and the event runs once for each of those.
    db.open();
    QCOMPARE(ran.size(), 2);
}

void TestEngine::afterConnectErrorReachesTheQueryAndTheConnectionStaysOpen()
{
    Database db;
    db.setDatabaseName("Data_Base");
    db.setParams(nemra::test::appParams(*m_db));
    int calls = 0;
    db.setAfterConnect([&] {
        ++calls;
        Query q;
        q.setDatabaseName("Data_Base");
        // The wrong role password makes the server refuse the statement, so the event throws after
        // the login itself has succeeded.
        q.setSql({"SET ROLE NEMRA_USER IDENTIFIED BY WRONGPASSWORD"});
        q.execSql();
    });
    Query q;
    q.setDatabaseName("Data_Base");
    q.setSql({"select user \"USER\" from dual"});
    try {
        q.open();
        QFAIL("the after-connect error must reach the query");
    } catch (const Error &e) {
        // 28P01 is PostgreSQL's code for an invalid password; it reaches the caller's open()
        // unchanged.
        QCOMPARE(e.sqlState(), QStringLiteral("28P01"));
        // The error carries its statement, from which the role's password must have been removed.
        QVERIFY(!e.statement().contains("WRONGPASSWORD"));
    }
    QCOMPARE(db.state(), Database::State::Own);
    q.open();  // the connection stayed open; the event does not run again
    QCOMPARE(q.fieldByName("user")->asString(), nemra::test::TestSettings::get().appUser);
    QCOMPARE(calls, 1);
}

void TestEngine::parameterListReplacedWholeOnlyWhileClosed()
{
    const Handle host = Engine::instance().openConnection(nemra::test::appParams(*m_db));
    Database db;
    db.setParams({"SERVER NAME=x", "LANGUAGE=2", "language=3"});
    // Names are compared without regard to case, so both lines match and the first one wins.
    QCOMPARE(db.paramValue("Language"), QStringLiteral("2"));  // the first line of that name
    // A missing name gives a null string, which a caller can tell from a line with an empty value.
    QVERIFY(db.paramValue("DEFAULT COMPANY").isNull());
    db.attach(host);
    QVERIFY_THROWS_EXCEPTION(Error, db.setParams({"LANGUAGE=1"}));
    // The refused call has changed nothing: the three old lines are still there.
    QCOMPARE(db.params().size(), 3);
    db.detach();
    db.setParams({"DEFAULT COMPANY=3"});
    // The new list replaces the old one completely; nothing of the three earlier lines is merged
    // in.
    QCOMPARE(db.params(), QStringList{"DEFAULT COMPANY=3"});
    db.setParams({});
    QVERIFY(db.params().isEmpty());
    Engine::instance().closeConnection(host);
}

void TestEngine::closingClosesEveryDataset()
{
    const Handle host = Engine::instance().openConnection(nemra::test::appParams(*m_db));
    Database db;
    db.setDatabaseName("Data_Base");
    db.attach(host);
    // Declared after db, so both are destroyed before the Database they are registered with.
    Query q1, q2;
    for (Query *q : {&q1, &q2}) {
        q->setDatabaseName("Data_Base");
        q->setSql({"select 1 x from dual"});
        q->open();
    }
    QCOMPARE(db.datasets().size(), 2);
    // Closes the queries but keeps the connection, unlike close().
    db.closeDatasets();
    QVERIFY(!q1.isActive() && !q2.isActive());
    QCOMPARE(db.state(), Database::State::Attached);

    q1.open();
    db.attach(host);  // attaching closes first: datasets included
    QVERIFY(!q1.isActive());
    QCOMPARE(db.state(), Database::State::Attached);
    Engine::instance().closeConnection(host);
}

void TestEngine::duplicateNameInOneSessionRefused()
{
    Database first;
    first.setDatabaseName("Data_Base");
    Database second;
    // Differs from the first name only in case, which is enough for a clash within one session.
    QVERIFY_THROWS_EXCEPTION(Error, second.setDatabaseName("DATA_BASE"));
    // Moving to another session first makes the same name free again.
    second.setSessionName("Third");
    second.setDatabaseName("Data_Base");
    QCOMPARE(Engine::instance().findDatabase("Data_Base", "Third"), &second);
}

void TestEngine::refusedLoginGivesTheServerMessage()
{
    QStringList params = nemra::test::appParams(*m_db);
    // Anchored at the start of the line, so only the login password is replaced.
    params.replaceInStrings(QRegularExpression("^PASSWORD=.*"), "PAQIBLAS=IunUwfRspkeFzo38");
    try {
        Engine::instance().openConnection(params);
        QFAIL("a wrong password must be refused");
    } catch (const Error &e) {
        const QString msg = QString::fromUtf8(e.what());
        // This is PostgreSQL's English wording, so the check needs a server that does not
        // translate its messages.
        QVERIFY2(msg.contains("password authentication failed"), qPrintable(msg));
        QVERIFY(!msg.contains("NocHadDdoqxNtu88"));
        // No statement has run yet, so the code is the general one for a connection that could not
        // be established.
        QCOMPARE(e.sqlState(), QStringLiteral("08001"));
    }
}

// Threads each open a connection of their own and query it, while databases are made, moved
// to other sessions, looked up and dropped on every thread: the engine's lists stay whole,
// and each thread's queries reach its own connection.
void TestEngine::threadsOpenAndRegisterSideBySide()
{
    Engine &engine = Engine::instance();
    const QStringList params = nemra::test::appParams(*m_db);
    constexpr int kThreads = 8;
    constexpr int kChurn = 400;
    // Sized before the threads start, so each thread writes to its own element and no lock is
    // needed.
    std::vector<int> pids(kThreads, 0);
    std::vector<QString> failures(kThreads);
    std::atomic<int> started{0};
    auto work = [&](int t) {
        try {
            const QString name = QStringLiteral("Side_%1").arg(t);
            Database own;
            own.setDatabaseName(name);
            own.setParams(params);
            // Every thread registers its Database and then waits until all have done so. Their
            // open() calls therefore overlap instead of running one after another.
            ++started;
            while (started < kThreads) {
            }
            own.open();
            for (int i = 0; i < kChurn; ++i) {
                // Lives for one round only, so every round adds a Database to the engine's lists
                // and removes it again. Eight threads with 400 rounds of four names make 12,800
                // renames.
                Database passing;
                // Renamed while the other threads read the names of its session's databases.
                for (int r = 0; r < 4; ++r)
                    passing.setDatabaseName(QStringLiteral("Passing_%1_%2_%3").arg(t).arg(i).arg(r));
                // Odd rounds move it to one of three sessions shared between the threads; Other_0,
                // for example, is used by threads 0, 3 and 6 at once.
                passing.setSessionName(i % 2 ? QStringLiteral("Other_%1").arg(t % 3) : QString());
                // Compares addresses: the lookup has to return this thread's own object, even
                // while the others change the list.
                if (engine.findDatabase(name) != &own)
                    throw Error(QStringLiteral("lost %1").arg(name));
            }
            pids[size_t(t)] = backendPid(name);
        } catch (const std::exception &e) {
            // An exception leaving a thread would end the whole process, so its text is kept and
            // checked after the join.
            failures[size_t(t)] = QString::fromUtf8(e.what());
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(work, t);
    for (std::thread &t : threads)
        t.join();

    for (int t = 0; t < kThreads; ++t)
        QVERIFY2(failures[size_t(t)].isEmpty(), qPrintable(failures[size_t(t)]));
    std::vector<int> distinct = pids;
    std::sort(distinct.begin(), distinct.end());
    // Sorting brings equal numbers together, so unique() returns the end only if no two threads
    // shared a server process.
    QVERIFY(std::unique(distinct.begin(), distinct.end()) == distinct.end());
    // The smallest comes first after sorting, so this one check covers them all; a thread that
    // never stored its number would leave a 0.
    QVERIFY(distinct.front() > 0);
    // Every Database of the threads is gone by now. A name still listed would mean that its
    // destructor, or a move between sessions, had left an entry behind.
    for (const QString &session : engine.sessionNames())
        for (const Database *db : engine.findSession(session)->databases())
            QVERIFY2(!db->databaseName().startsWith(QLatin1String("Side_")) &&
                         !db->databaseName().startsWith(QLatin1String("Passing_")),
                     qPrintable(db->databaseName()));
}

NEMRA_TEST_MAIN(TestEngine)
#include "tst_db_engine.moc"
