// Forward-only queries against the live cluster: rows read in batches from a server-side
// cursor and never all held, what moving back or editing says, other statements run while
// a result is being read, errors in the middle of a result (failing row, statement timeout,
// lost connection) and the connection afterwards, and statements sent ahead of their reading.
#include "Connections.h"
#include "NemraTest.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Error.h"
#include "db/Query.h"

#include <QFile>
#include <QSignalSpy>

#include <functional>
#include <libpq-fe.h>
#include <map>
#include <memory>

using namespace nemra::db;
using nemra::test::ScratchDatabase;

namespace {

// Resident memory of this process, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : -1;
}

} // namespace

class TestForward : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readsEveryRowInOrderInBatches();
    void serverTextsOfARowAtOnce();
    void emptyResult();
    void movingBackOrEditingIsRefused_data();
    void movingBackOrEditingIsRefused();
    void onlySingleStatements();
    void twoResultsReadSideBySide();
    void otherStatementsRunAndCommitWhileReading();
    void errorInTheMiddle_data();
    void errorInTheMiddle();
    void errorOfARowAfterAnotherStatementRan_data();
    void errorOfARowAfterAnotherStatementRan();
    void lostConnectionInTheMiddle();
    void nextBatchIsReadWhileTheCallerWorks();
    void sentAheadTheServerWorksWhileTheCallerDoesNot();
    void memoryStaysFlatOverAMillionRows();

private:
    Query *query(const QStringList &sql, int fetchSize = 1000);
    // The connection has no transaction left open and no cursor left on the server.
    void verifyConnectionClean();

    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<Database> m_database;
    std::vector<std::unique_ptr<Query>> m_queries;
};

void TestForward::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
    m_db->admin().exec(QStringLiteral(
        "CREATE TABLE public.log (id integer PRIMARY KEY);"
        "GRANT ALL ON public.log TO PUBLIC;"
        "CREATE FUNCTION public.slow_at(n numeric, at numeric) RETURNS numeric LANGUAGE plpgsql VOLATILE AS $$"
        " BEGIN IF n = at THEN PERFORM pg_sleep(3); END IF; RETURN n; END $$;"
        "GRANT EXECUTE ON FUNCTION public.slow_at(numeric, numeric) TO PUBLIC;"
        // Counts the rows the server has worked out; a sequence is seen by other sessions at once.
        "CREATE SEQUENCE public.rows_made;"
        "GRANT ALL ON SEQUENCE public.rows_made TO PUBLIC;"
        "CREATE FUNCTION public.made(n numeric) RETURNS numeric LANGUAGE plpgsql VOLATILE AS $$"
        " BEGIN PERFORM nextval('public.rows_made'); RETURN n; END $$;"
        "GRANT EXECUTE ON FUNCTION public.made(numeric) TO PUBLIC;"));
}

void TestForward::cleanupTestCase()
{
    m_db.reset();
}

void TestForward::init()
{
    m_database = std::make_unique<Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setParams(nemra::test::appParams(*m_db));
}

void TestForward::cleanup()
{
    m_queries.clear();
    m_database.reset();
}

Query *TestForward::query(const QStringList &sql, int fetchSize)
{
    m_queries.push_back(std::make_unique<Query>());
    Query *q = m_queries.back().get();
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->setSql(sql);
    q->setForwardOnly(true);
    q->setFetchSize(fetchSize);
    return q;
}

void TestForward::verifyConnectionClean()
{
    QCOMPARE(PQtransactionStatus(m_database->connection().raw()), PQTRANS_IDLE);
    Query check;
    check.setDatabaseName(QStringLiteral("Data_Base"));
    check.setSql({"select count(*) n from pg_cursors where name like 'nemra_fwd%'"});
    check.open();
    QCOMPARE(check.fieldByName("N")->asInteger(), 0);
}

void TestForward::readsEveryRowInOrderInBatches()
{
    Query *q = query({"select level n, 'row ' || level txt, level * 1.5 half from dual",
                      " where level <> :skip connect by level <= 2501 order by 1"},
                     1000);
    q->paramByName("skip").setAsFloat(2501);
    QSignalSpy moved(q, &Query::currentRowChanged);
    q->open();
    QVERIFY(!q->isEmpty());
    QVERIFY(q->bof() && !q->eof());
    QCOMPARE(q->fieldNames(), (QStringList{"N", "TXT", "HALF"}));
    q->first();  // still on the first row: allowed
    int expected = 0;
    for (; !q->eof(); q->next()) {
        ++expected;
        QCOMPARE(q->fieldByName("N")->asInteger(), expected);
        QCOMPARE(q->fieldByName("TXT")->asString(), QStringLiteral("row %1").arg(expected));
        QCOMPARE(q->fieldByName("HALF")->asFloat(), expected * 1.5);
        QCOMPARE(q->recNo(), expected);
        QCOMPARE(q->currentRow(), expected - 1);
    }
    QCOMPARE(expected, 2500);
    QCOMPARE(q->fieldByName("N")->asInteger(), 2500);  // eof stays on the last row
    QCOMPARE(q->cellValue(2499, 0).toInt(), 2500);      // the current batch is held
    QVERIFY(!q->cellValue(0, 0).isValid());              // the first one is gone
    QCOMPARE(moved.count(), 2500);  // open, then each move
    q->next();
    QVERIFY(q->eof());
    verifyConnectionClean();  // read to the end: cursor closed, transaction ended

    // last() reads to the end; a new open starts again.
    q->close();
    q->open();
    q->last();
    QVERIFY(q->eof());
    QCOMPARE(q->recNo(), 2500);
    QCOMPARE(q->fieldByName("N")->asInteger(), 2500);
    q->close();
    q->open();
    QCOMPARE(q->moveBy(1200), 1200);
    QCOMPARE(q->fieldByName("N")->asInteger(), 1201);
    q->setRecNo(2000);
    QCOMPARE(q->fieldByName("N")->asInteger(), 2000);
    q->close();  // closed before its end: the cursor goes too
    verifyConnectionClean();
}

// A row's server texts at once are the fields' own, nulls included, from batch to batch; a
// cached query has none.
void TestForward::serverTextsOfARowAtOnce()
{
    Query *q = query({"select level n, case when mod(level, 2) = 0 then 'row ' || level end txt, level * 1.5 half",
                      " from dual connect by level <= 5 order by 1"},
                     2);
    q->open();
    std::vector<QByteArrayView> texts(3);
    int rows = 0;
    for (; !q->eof(); q->next(), ++rows) {
        QVERIFY(q->currentServerTexts(texts.data()));
        for (int c = 0; c < 3; ++c) {
            QByteArrayView own;
            QVERIFY(q->field(c)->serverText(&own));
            QCOMPARE(texts[size_t(c)].isNull(), own.isNull());
            QCOMPARE(texts[size_t(c)], own);
        }
        QCOMPARE(texts[0], QByteArray::number(rows + 1));
        QCOMPARE(texts[1].isNull(), rows % 2 == 0);
    }
    QCOMPARE(rows, 5);

    Query *cached = query({"select 1 n from dual"});
    cached->setForwardOnly(false);
    cached->open();
    texts[0] = "as it was";
    QVERIFY(!cached->currentServerTexts(texts.data()));
    QCOMPARE(texts[0], "as it was");
}

void TestForward::emptyResult()
{
    Query *q = query({"select 1 x from dual where 1 = 0"});
    q->open();
    QVERIFY(q->isActive() && q->isEmpty() && q->bof() && q->eof());
    QCOMPARE(q->recNo(), 0);
    QVERIFY(q->fieldByName("X")->isNull());
    q->first();
    q->next();
    QVERIFY(q->eof());
    verifyConnectionClean();
}

void TestForward::movingBackOrEditingIsRefused_data()
{
    QTest::addColumn<QString>("operation");
    for (const char *op : {"first", "prior", "moveBy(-1)", "setRecNo(1)", "locate", "edit", "recordCount"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestForward::movingBackOrEditingIsRefused()
{
    QFETCH(QString, operation);
    const std::map<QString, std::function<void(Query &)>> operations = {
        {"first", [](Query &q) { q.first(); }},
        {"prior", [](Query &q) { q.prior(); }},
        {"moveBy(-1)", [](Query &q) { q.moveBy(-1); }},
        {"setRecNo(1)", [](Query &q) { q.setRecNo(1); }},
        {"locate", [](Query &q) { q.locate("N", 1.0); }},
        {"edit", [](Query &q) { q.edit(); }},
        {"recordCount", [](Query &q) { (void)q.recordCount(); }},
    };
    Query *q = query({"select level n from dual connect by level <= 30"}, 10);
    q->open();
    q->moveBy(15);  // in the second batch
    try {
        operations.at(operation)(*q);
        QFAIL("a forward-only query must refuse this");
    } catch (const Error &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Operation not allowed on a forward-only query")),
                 qPrintable(e.message()));
    }
    // The query stays where it was and reads on.
    QVERIFY(q->isActive());
    QCOMPARE(q->fieldByName("N")->asInteger(), 16);
    q->next();
    QCOMPARE(q->fieldByName("N")->asInteger(), 17);
}

void TestForward::onlySingleStatements()
{
    for (const QStringList &sql : {QStringList{"BEGIN INSERT INTO log VALUES (1); INSERT INTO log VALUES (2); END;"},
                                   QStringList{"SET ROLE NEMRA_USER IDENTIFIED BY SECRET"}}) {
        Query *q = query(sql);
        QVERIFY_THROWS_EXCEPTION(Error, q->open());
        QVERIFY(!q->isActive());
    }
    Query *q = query({"select x from nope"});
    try {
        q->open();
        QFAIL("an unknown table must fail");
    } catch (const Error &e) {
        QCOMPARE(e.sqlState(), QStringLiteral("42P01"));
        QCOMPARE(e.statement(), QStringLiteral("select x from nope"));
    }
    verifyConnectionClean();
}

void TestForward::twoResultsReadSideBySide()
{
    Query *a = query({"select level n from dual connect by level <= 55 order by 1"}, 10);
    Query *b = query({"select 100 + level n from dual connect by level <= 37 order by 1"}, 7);
    a->open();
    b->open();
    int na = 0, nb = 0;
    while (!a->eof() || !b->eof()) {
        if (!a->eof()) {
            QCOMPARE(a->fieldByName("N")->asInteger(), ++na);
            a->next();
        }
        if (!b->eof()) {
            QCOMPARE(b->fieldByName("N")->asInteger(), 100 + ++nb);
            b->next();
        }
    }
    QCOMPARE(na, 55);
    QCOMPARE(nb, 37);
    verifyConnectionClean();
}

void TestForward::otherStatementsRunAndCommitWhileReading()
{
    Query *q = query({"select level n from dual connect by level <= 3000 order by 1"}, 100);
    q->open();
    q->moveBy(150);
    // Another statement meanwhile runs on its own, committed at once, as any statement.
    Query *insert = query({"insert into log values (:id)"});
    insert->setForwardOnly(false);
    insert->paramByName("id").setAsFloat(7);
    insert->execSql();
    QCOMPARE(m_db->admin().scalar("select count(*) from public.log where id = 7").toInt(), 1);
    Query *read = query({"select count(*) c from log"});
    read->setForwardOnly(false);
    read->open();
    QCOMPARE(read->fieldByName("C")->asInteger(), 1);
    // A procedure that commits inside still runs (no transaction is left open around it).
    m_db->admin().exec("CREATE PROCEDURE public.commits() LANGUAGE plpgsql AS $$ BEGIN INSERT INTO public.log VALUES (8);"
                       " COMMIT; END $$; GRANT EXECUTE ON PROCEDURE public.commits() TO PUBLIC;");
    Query *call = query({"BEGIN commits; END;"});
    call->setForwardOnly(false);
    call->execSql();

    for (int expected = 151; expected <= 3000; ++expected) {
        QCOMPARE(q->fieldByName("N")->asInteger(), expected);
        q->next();
    }
    QVERIFY(q->eof());
    verifyConnectionClean();
    m_db->admin().exec("DELETE FROM public.log; DROP PROCEDURE public.commits();");
}

void TestForward::errorInTheMiddle_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("state");
    QTest::newRow("failing row") << QString() << "select 1 / (level - 2500) x from dual connect by level <= 5000"
                                 << "22012";
    QTest::newRow("statement timeout") << "SET statement_timeout = 300"
                                       << "select slow_at(level, 2500) x from dual connect by level <= 5000" << "57014";
}

void TestForward::errorInTheMiddle()
{
    QFETCH(QString, setup);
    QFETCH(QString, select);
    QFETCH(QString, state);
    if (!setup.isEmpty()) {
        Query *s = query({setup});
        s->execSql();
    }
    Query *q = query({select});
    q->open();
    int rows = 0;
    try {
        for (; !q->eof(); q->next())
            ++rows;
        QFAIL("the failing row must raise an error");
    } catch (const Error &e) {
        QCOMPARE(e.sqlState(), state);
        QCOMPARE(e.statement(), select);
    }
    QCOMPARE(rows, 2000);  // the two batches before the failing one
    QVERIFY(!q->isActive());
    if (!setup.isEmpty())
        query({"RESET statement_timeout"})->execSql();
    verifyConnectionClean();
    q->open();  // and the query itself can run again
    QCOMPARE(q->fieldByName("X")->asInteger(), state == "22012" ? 0 : 1);
    q->close();
    verifyConnectionClean();
}

void TestForward::errorOfARowAfterAnotherStatementRan_data()
{
    QTest::addColumn<int>("failing");
    // Past the batch asked for ahead: the other statement makes the server keep the rest of
    // the result itself, which runs the failing row then.
    QTest::newRow("kept by the server") << 2500;
    // In the batch asked for ahead, which the connection takes in before the other statement.
    QTest::newRow("in the batch read ahead") << 1500;
}

void TestForward::errorOfARowAfterAnotherStatementRan()
{
    // Either way the error goes to the query that reads the rows, the other statement runs,
    // and what it wrote stays.
    QFETCH(int, failing);
    const QString select = QStringLiteral("select 1 / (level - %1) x from dual connect by level <= 5000").arg(failing);
    Query *q = query({select});
    q->open();
    Query *insert = query({"insert into log values (9)"});
    insert->setForwardOnly(false);
    insert->execSql();
    QCOMPARE(m_db->admin().scalar("select count(*) from public.log where id = 9").toInt(), 1);
    int rows = 0;
    try {
        for (; !q->eof(); q->next())
            ++rows;
        QFAIL("the failing row must raise an error");
    } catch (const Error &e) {
        QCOMPARE(e.sqlState(), QStringLiteral("22012"));
        QCOMPARE(e.statement(), select);
    }
    QCOMPARE(rows, 1000);  // the batch read before the other statement
    QVERIFY(!q->isActive());
    verifyConnectionClean();
    QCOMPARE(m_db->admin().scalar("select count(*) from public.log where id = 9").toInt(), 1);
    m_db->admin().exec("DELETE FROM public.log");
}

void TestForward::lostConnectionInTheMiddle()
{
    Query *pid = query({"select pg_backend_pid() p from dual"});
    pid->open();
    const int backend = pid->fieldByName("P")->asInteger();
    pid->close();
    Query *q = query({"select level n from dual connect by level <= 5000"}, 100);
    q->open();
    m_db->admin().exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
    try {
        for (; !q->eof(); q->next()) {
        }
        QFAIL("reading on a lost connection must fail");
    } catch (const Error &e) {
        QVERIFY2(e.sqlState() == "08006" || e.sqlState() == "57P01", qPrintable(e.sqlState()));
    }
    QVERIFY(!q->isActive());
    QVERIFY(!m_database->connection().isAlive());
    QVERIFY_THROWS_EXCEPTION(Error, q->open());
}

void TestForward::nextBatchIsReadWhileTheCallerWorks()
{
    // The reader holds the first batch and asks for nothing more: the server works out the
    // second one meanwhile, and not the third.
    m_db->admin().exec("ALTER SEQUENCE public.rows_made RESTART");
    Query *q = query({"select made(level) n from dual connect by level <= 3500"}, 1000);
    q->open();
    auto made = [this] { return m_db->admin().scalar("select last_value from public.rows_made").toInt(); };
    QTRY_COMPARE_WITH_TIMEOUT(made(), 2000, 10000);
    QTest::qWait(200);
    QCOMPARE(made(), 2000);
    // The rows come in order all the same, and the cursor goes at the end.
    int expected = 0;
    for (; !q->eof(); q->next())
        QCOMPARE(q->fieldByName("N")->asInteger(), ++expected);
    QCOMPARE(expected, 3500);
    QCOMPARE(made(), 3500);
    verifyConnectionClean();

    // Closed while a batch is on its way: nothing is left on the server.
    q->close();
    q->open();
    q->moveBy(10);
    q->close();
    verifyConnectionClean();
}

void TestForward::sentAheadTheServerWorksWhileTheCallerDoesNot()
{
    auto made = [this] { return m_db->admin().scalar("select last_value from public.rows_made").toInt(); };
    // The first row takes a while on the server: sending does not wait for it, and the
    // server works out every row meanwhile (the cursor is alone in its transaction, which is
    // committed ahead), without the caller asking again.
    m_db->admin().exec("ALTER SEQUENCE public.rows_made RESTART");
    Query *q = query({"select slow_at(made(level), 1) n from dual connect by level <= 1500"}, 1000);
    q->openAhead();
    QVERIFY(!q->isActive() && q->isOpeningAhead());
    QVERIFY(made() < 1000);
    QTRY_COMPARE_WITH_TIMEOUT(made(), 1500, 10000);
    q->open();
    QVERIFY(q->isActive() && !q->isOpeningAhead());
    QCOMPARE(q->fieldNames(), QStringList{"N"});
    int expected = 0;
    for (; !q->eof(); q->next())
        QCOMPARE(q->fieldByName("N")->asInteger(), ++expected);
    QCOMPARE(expected, 1500);
    verifyConnectionClean();

    // Two connections work side by side, each query on its own.
    Database second;
    second.setDatabaseName(QStringLiteral("Data_Base_2"));
    second.setParams(nemra::test::appParams(*m_db));
    Query pid;
    pid.setDatabaseName(QStringLiteral("Data_Base"));
    pid.setSql({"select pg_backend_pid() p from dual"});
    pid.open();
    Query *a = query({"select pg_backend_pid() p, level n from dual connect by level <= 2500"});
    Query *b = query({"select pg_backend_pid() p, -level n from dual connect by level <= 2500"});
    b->setDatabaseName(QStringLiteral("Data_Base_2"));
    a->openAhead();
    b->openAhead();
    b->open();
    a->open();
    QCOMPARE(a->fieldByName("P")->asInteger(), pid.fieldByName("P")->asInteger());
    QVERIFY(b->fieldByName("P")->asInteger() != pid.fieldByName("P")->asInteger());
    int sum = 0;
    for (; !a->eof() || !b->eof();) {
        if (!a->eof())
            sum += a->fieldByName("N")->asInteger(), a->next();
        if (!b->eof())
            sum += b->fieldByName("N")->asInteger(), b->next();
    }
    QCOMPARE(sum, 0);
    verifyConnectionClean();

    // Beside a cursor being read on the same connection, the first batch is asked for ahead
    // (a commit would make the server work out the rest of the other one first).
    m_db->admin().exec("ALTER SEQUENCE public.rows_made RESTART");
    Query *reading = query({"select level n from dual connect by level <= 3000"});
    reading->open();
    Query *beside = query({"select made(level) n from dual connect by level <= 2500"});
    beside->openAhead();
    QTRY_COMPARE_WITH_TIMEOUT(made(), 1000, 10000);
    QTest::qWait(200);
    QCOMPARE(made(), 1000);
    beside->open();
    sum = 0;
    for (; !reading->eof(); reading->next())
        sum += reading->fieldByName("N")->asInteger();
    for (; !beside->eof(); beside->next())
        sum -= beside->fieldByName("N")->asInteger();
    QCOMPARE(sum, 3000 * 3001 / 2 - 2500 * 2501 / 2);
    verifyConnectionClean();

    // The statement's own error comes from open(); the connection stays usable. A query
    // closed before it is opened (as a change of its database or SQL closes it) leaves nothing
    // on the server; a cached one is not sent ahead.
    Query *failing = query({"select 1 / (level - 3) x from dual connect by level <= 5"});
    failing->openAhead();
    try {
        failing->open();
        QFAIL("open() did not throw");
    } catch (const Error &e) {
        QCOMPARE(e.sqlState(), QStringLiteral("22012"));
    }
    QVERIFY(!failing->isActive() && !failing->isOpeningAhead());
    verifyConnectionClean();
    Query *dropped = query({"select level n from dual connect by level <= 5"});
    dropped->openAhead();
    dropped->close();
    QVERIFY(!dropped->isOpeningAhead());
    verifyConnectionClean();
    Query cached;
    cached.setDatabaseName(QStringLiteral("Data_Base"));
    cached.setSql({"select 1 n from dual"});
    QVERIFY_THROWS_EXCEPTION(Error, cached.openAhead());
}

void TestForward::memoryStaysFlatOverAMillionRows()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer holds freed memory back in its quarantine: resident size says nothing here");
#endif
    Query *q = query({"select level n, rpad('x', 100, 'y') txt from dual connect by level <= 1000000"});
    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    qint64 peak = before;
    q->open();
    qint64 rows = 0, sum = 0;
    for (; !q->eof(); q->next()) {
        ++rows;
        sum += q->fieldByName("N")->asInteger();
        if (rows % 50000 == 0)
            peak = qMax(peak, residentBytes());
    }
    QCOMPARE(rows, qint64(1000000));
    QCOMPARE(sum, qint64(500000500000));
    // Held all at once, these rows take several hundred megabytes.
    QVERIFY2(peak - before < 48 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 MiB").arg((peak - before) >> 20)));
    verifyConnectionClean();
}

NEMRA_TEST_MAIN(TestForward)
#include "tst_db_forward.moc"
