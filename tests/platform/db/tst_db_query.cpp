// Query against the live cluster: fields and their types, the cursor, typed parameters
// bound once for every occurrence, cached edits, SQL line edits, errors, transaction blocks
// and a lost connection.
#include "Connections.h"
#include "NemraTest.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Error.h"
#include "db/Query.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>

using namespace nemra::db;
using nemra::test::ScratchDatabase;

// Runs statements in Oracle's dialect through Query on a PostgreSQL scratch database and checks
// what a caller sees: values, cursor position, errors and what the server keeps. One scratch
// database serves the whole run, while each test gets a fresh Database and its own queries. A
// Query finds its Database by the name "Data_Base", so init() and query() must use the same name.
// Two tests share the rows of blk: the transaction block test counts ids below 100 and the
// procedure test uses id 100, so neither disturbs the other, whatever their order.
class TestQuery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fieldsTypesAndConversions();
    void serverTextConvertsExactly_data();
    void serverTextConvertsExactly();
    void cursorOverRows();
    void cursorOnEmptyResult();
    void parametersTypedAndBoundOnce();
    void parameterErrors();
    void cachedEditsStayInTheCache();
    void sqlLineEditsCloseAndRetranslate();
    void serverErrorsCarryMessageStateAndStatement();
    void blockRunsInOneTransaction();
    void singleCallBlockRunsInAutocommit();
    void lostConnectionGivesAnError();

private:
    Query *query(const QStringList &sql);

    // Lives for the whole run. Its admin() connection stands apart from the tested one, so it can
    // create tables and end the tested session from outside.
    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<Database> m_database;
    // Owns what query() hands out, so several queries of one test stay alive side by side until
    // cleanup().
    std::vector<std::unique_ptr<Query>> m_queries;
};

void TestQuery::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
    // The grants let a role that does not own these objects use them. The primary key of blk is
    // what makes the repeated insert fail in blockRunsInOneTransaction().
    m_db->admin().exec(QStringLiteral(
        "CREATE TABLE public.blk (id integer PRIMARY KEY);"
        "GRANT ALL ON public.blk TO PUBLIC;"
        "CREATE PROCEDURE public.commits_inside() LANGUAGE plpgsql AS $$"
        " BEGIN INSERT INTO public.blk VALUES (100); COMMIT; END $$;"
        "GRANT EXECUTE ON PROCEDURE public.commits_inside() TO PUBLIC;"));
}

void TestQuery::cleanupTestCase()
{
    m_db.reset();
}

void TestQuery::init()
{
    // Name and parameters are all a test needs from here: no test opens the Database itself, a
    // query's open() or execSql() is enough to reach the server.
    m_database = std::make_unique<Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setParams(nemra::test::appParams(*m_db));
}

void TestQuery::cleanup()
{
    // The queries go before the Database they work through; the reverse order would leave open
    // queries behind without it.
    m_queries.clear();
    m_database.reset();
}

// Gives back a query that is set up but not opened, so the caller can still set parameters. The
// pointer is owned by m_queries and must not be deleted or kept past cleanup(). Further calls
// leave it valid, because a growing vector moves the unique_ptrs and not the Query objects.
Query *TestQuery::query(const QStringList &sql)
{
    m_queries.push_back(std::make_unique<Query>());
    Query *q = m_queries.back().get();
    q->setObjectName(QStringLiteral("Q_Test"));
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->setSql(sql);
    return q;
}

void TestQuery::fieldsTypesAndConversions()
{
    // One row with a column for each case. The quoted "Mixed" must reach the server with its case
    // kept, or the alias and its use would no longer match.
    Query *q = query({"select 1.5::numeric n, 7::integer i, 'abc'::varchar(10) v, 'xy'::text t,",
                      "       timestamp '2024-01-31 18:00:00' d, '\\x424d'::bytea b, true flag,",
                      "       null::numeric nn, ''::text empty, 2.5e0::float8 f, \"Mixed\".c",
                      "  from dual, (select 1 c) \"Mixed\""});
    q->open();
    // Unquoted aliases come back in capitals, as in Oracle. The last column has no alias and takes
    // the name of its source column, c.
    QCOMPARE(q->fieldNames(), (QStringList{"N", "I", "V", "T", "D", "B", "FLAG", "NN", "EMPTY", "F", "C"}));
    // Lookup by name ignores case: "n" and "N" reach the same field here and below.
    QCOMPARE(q->fieldByName("n")->type(), FieldType::Float);
    QCOMPARE(q->fieldByName("I")->type(), FieldType::Float);  // every number is a Float
    QCOMPARE(q->fieldByName("v")->type(), FieldType::String);
    // The size is the declared length of varchar(10), not the three letters of the value.
    QCOMPARE(q->fieldByName("v")->size(), 10);
    QCOMPARE(q->fieldByName("d")->type(), FieldType::DateTime);
    QCOMPARE(q->fieldByName("b")->type(), FieldType::Blob);

    QCOMPARE(q->fieldByName("N")->asFloat(), 1.5);
    QCOMPARE(q->fieldByName("N")->asString(), QStringLiteral("1,5"));  // pt_BR regional settings
    QCOMPARE(q->fieldByName("I")->asInteger(), 7);
    QCOMPARE(q->fieldByName("F")->asInteger(), 2);  // ties go to even
    QCOMPARE(q->fieldByName("V")->asString(), QStringLiteral("abc"));
    QCOMPARE(q->fieldByName("D")->asDateTime(), QDateTime(QDate(2024, 1, 31), QTime(18, 0)));
    // Days are counted from 30 December 1899: 31 January 2024 is day 45322, and 18:00 adds 18/24 =
    // 0.75.
    QCOMPARE(q->fieldByName("D")->asDays(), 45322.75);
    QCOMPARE(q->fieldByName("D")->asString(), QStringLiteral("31/01/2024 18:00:00"));
    // The hex bytes 42 and 4d are the letters B and M.
    QCOMPARE(q->fieldByName("B")->asBytes(), QByteArray("BM"));
    QCOMPARE(q->fieldByName("FLAG")->asBoolean(), true);
    QVERIFY(q->fieldByName("NN")->isNull());
    // A null number reads as 0.0, so only isNull() tells it from a real zero.
    QCOMPARE(q->fieldByName("NN")->asFloat(), 0.0);
    QVERIFY(q->fieldByName("EMPTY")->isNull());  // Oracle reads the empty string as null
    QVERIFY_THROWS_EXCEPTION(Error, q->fieldByName("V")->asFloat());

    // findField() answers a missing name with null, while fieldByName() throws and puts the name
    // in the message.
    QVERIFY(q->findField("nope") == nullptr);
    try {
        q->fieldByName("NOPE");
        QFAIL("a missing field must throw");
    } catch (const Error &e) {
        QVERIFY(QString::fromUtf8(e.what()).contains("NOPE"));
    }
}

void TestQuery::serverTextConvertsExactly_data()
{
    QTest::addColumn<QString>("expression");
    // The variant's type selects the check in serverTextConvertsExactly(): a double, a date and
    // time, or an invalid variant when no fixed value can be expected.
    QTest::addColumn<QVariant>("expected");
    const auto dt = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return QVariant(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
    };
    QTest::newRow("numeric") << "12345678.125::numeric" << QVariant(12345678.125);
    QTest::newRow("negative") << "-0.5::numeric" << QVariant(-0.5);
    QTest::newRow("exponent") << "1e-5::float8" << QVariant(1e-5);
    // The server's text has more digits than a double holds, so it must round to the same double
    // as the C++ literal.
    QTest::newRow("many digits") << "0.1234567890123456789::numeric" << QVariant(0.1234567890123456789);
    // Expected as a double, since integer columns are Float fields too.
    QTest::newRow("integer") << "-42::integer" << QVariant(-42.0);
    QTest::newRow("nan") << "'NaN'::float8" << QVariant(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("infinity") << "'-Infinity'::float8" << QVariant(-std::numeric_limits<double>::infinity());
    QTest::newRow("date") << "date '2024-02-29'" << dt(2024, 2, 29);
    QTest::newRow("timestamp") << "timestamp '2024-12-31 23:59:59'" << dt(2024, 12, 31, 23, 59, 59);
    QTest::newRow("fraction") << "timestamp '2024-01-02 03:04:05.678'" << dt(2024, 1, 2, 3, 4, 5, 678);
    QTest::newRow("time zone") << "timestamptz '2024-01-02 03:04:05+00'" << QVariant();  // shape only
}

void TestQuery::serverTextConvertsExactly()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    Query *q = query({"select " + expression + " v from dual"});
    q->open();
    const Field *f = q->fieldByName("V");
    if (!expected.isValid()) {  // a zone-bearing value keeps the session's wall-clock time
        QVERIFY(f->asDateTime().isValid());
        // Hours and minutes depend on the session's time zone: 03:04:05 UTC is 00:04:05 at -03 and
        // 08:34:05 at +05:30. The seconds stay 5 in both.
        QCOMPARE(f->asDateTime().time().second(), 5);
        return;
    }
    if (expected.typeId() == QMetaType::Double) {
        const double want = expected.toDouble();
        // NaN is not equal to itself, so it gets a test of its own instead of a comparison with
        // the expected value.
        if (std::isnan(want))
            QVERIFY(std::isnan(f->asFloat()));
        else
            QCOMPARE(f->asFloat(), want);
    } else {
        QCOMPARE(f->asDateTime(), expected.toDateTime());
    }
}

void TestQuery::cursorOverRows()
{
    Query *q = query({"select level n from dual connect by level <= 3 order by 1"});
    // Connected before open(), so moves made while opening are recorded as well.
    QSignalSpy moved(q, &Query::currentRowChanged);
    q->open();
    // The Field is fetched once and follows the cursor: the same pointer reads 1, 2 and 3 as the
    // row changes.
    Field *n = q->fieldByName("N");
    QCOMPARE(q->recordCount(), 3);
    // bof is already true on the first row after open(), without a step back past it.
    QVERIFY(q->bof() && !q->eof());
    QCOMPARE(q->recNo(), 1);
    QCOMPARE(n->asInteger(), 1);

    q->next();
    QCOMPARE(n->asInteger(), 2);
    QVERIFY(!q->bof() && !q->eof());
    q->next();
    q->next();  // past the last row: eof, still on the last row
    QVERIFY(q->eof());
    QCOMPARE(n->asInteger(), 3);
    // The step past the end did not leave row 3, so one step back lands on row 2 and clears eof.
    q->prior();
    QCOMPARE(n->asInteger(), 2);
    QVERIFY(!q->eof());
    q->first();
    QVERIFY(q->bof());
    q->prior();
    QVERIFY(q->bof());
    QCOMPARE(q->recNo(), 1);
    q->last();
    // last() sets eof by itself, with no further next().
    QVERIFY(q->eof());
    QCOMPARE(q->recNo(), 3);

    q->first();
    // moveBy() returns the rows really moved: from row 1 of 3 a step of 5 stops at row 3, which is
    // 2.
    QCOMPARE(q->moveBy(5), 2);
    QVERIFY(q->eof());
    QCOMPARE(q->moveBy(-1), -1);
    QCOMPARE(n->asInteger(), 2);
    // A number past the end is brought back to the last row, here 99 to 3.
    q->setRecNo(99);
    QCOMPARE(q->recNo(), 3);
    QVERIFY(q->locate("n", 2.0));
    QCOMPARE(q->recNo(), 2);
    // A failed search leaves the cursor on row 2, where the search before it ended.
    QVERIFY(!q->locate("n", 7.0));
    QCOMPARE(q->recNo(), 2);
    // Row and column count from 0, so row 2 is the third record. The cursor does not move for it,
    // as the last signal below still reports row 1.
    QCOMPARE(q->cellValue(2, 0).toDouble(), 3.0);
    // The calls above change the row ten times; the lower bound leaves room in how often the
    // signal is sent.
    QVERIFY(moved.count() >= 8);
    QCOMPARE(moved.last().first().toInt(), 1);  // 0-based row of the last move
}

void TestQuery::cursorOnEmptyResult()
{
    Query *q = query({"select 1 x from dual where 1 = 0"});
    q->open();
    QVERIFY(q->isActive());
    QVERIFY(q->isEmpty());
    QVERIFY(q->bof() && q->eof());
    // With no rows the 1-based recNo() is 0 and the 0-based currentRow() is -1.
    QCOMPARE(q->recNo(), 0);
    QCOMPARE(q->currentRow(), -1);
    // The fields exist even without a row, and read as null.
    QVERIFY(q->fieldByName("X")->isNull());
    q->next();
    QVERIFY(q->eof());
    QCOMPARE(q->moveBy(3), 0);
    // There is no row to edit, so edit() throws instead of making one.
    QVERIFY_THROWS_EXCEPTION(Error, q->edit());
}

void TestQuery::parametersTypedAndBoundOnce()
{
    Query *q = query({"select :a + :A s, pg_typeof(:a)::text ta, :s || :S cat, pg_typeof(:s)::text ts,",
                      "       pg_typeof(:d)::text td, :d dv, case when :tenth = 0.1 then 1 else 0 end exact,",
                      "       pg_typeof(:n)::text tn, case when :n is null then 1 else 0 end n_null,",
                      "       case when :e is null then 1 else 0 end e_null",
                      "  from dual"});
    // Twelve occurrences make six parameters: a, s, d, tenth, n and e. Names match without regard
    // to case, and the "::" of a cast does not start a parameter.
    QCOMPARE(q->paramCount(), 6);
    q->paramByName("A").setAsFloat(2.5);
    q->paramByName("s").setAsString("x");
    q->paramByName("d").setAsDateTime(QDateTime(QDate(2024, 1, 31), QTime(10, 0, 5)));
    q->paramByName("tenth").setAsFloat(0.1);
    // A null still carries its type, which the server reports as numeric in TN.
    q->paramByName("n").setNull(ParamType::Float);
    q->paramByName("e").setAsString(QString());
    q->open();
    QCOMPARE(q->fieldByName("S")->asFloat(), 5.0);
    QCOMPARE(q->fieldByName("TA")->asString(), QStringLiteral("numeric"));
    QCOMPARE(q->fieldByName("CAT")->asString(), QStringLiteral("xx"));
    QCOMPARE(q->fieldByName("TS")->asString(), QStringLiteral("text"));
    QCOMPARE(q->fieldByName("TD")->asString(), QStringLiteral("timestamp without time zone"));
    QCOMPARE(q->fieldByName("DV")->asDateTime(), QDateTime(QDate(2024, 1, 31), QTime(10, 0, 5)));
    // The value is compared as numeric, so it must arrive as 0.1. The full binary expansion of the
    // double, 0.1000000000000000055..., would be unequal and give 0.
    QCOMPARE(q->fieldByName("EXACT")->asInteger(), 1);
    QCOMPARE(q->fieldByName("TN")->asString(), QStringLiteral("numeric"));
    QCOMPARE(q->fieldByName("N_NULL")->asInteger(), 1);
    QCOMPARE(q->fieldByName("E_NULL")->asInteger(), 1);  // an empty text is sent as null

    // New SQL keeps the values of the names that remain.
    q->setSql({"select :a * 2 v, :b w from dual"});
    // Replacing the SQL closes the query, so the old rows can't be read under the new statement.
    QVERIFY(!q->isActive());
    QCOMPARE(q->paramByName("a").type(), ParamType::Float);
    QCOMPARE(q->paramByName("b").type(), ParamType::Unknown);
    q->paramByName("b").setAsString("y");
    q->open();
    // The value 2.5 was set before setSql() and not again: 2.5 * 2 = 5.
    QCOMPARE(q->fieldByName("V")->asFloat(), 5.0);
}

void TestQuery::parameterErrors()
{
    Query *q = query({"select :u v from dual"});
    QVERIFY_THROWS_EXCEPTION(Error, q->paramByName("other"));
    try {
        q->open();
        QFAIL("a parameter without a value must be refused");
    } catch (const Error &e) {
        // The message names the parameter, so the caller can tell which value is missing.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("No value for parameter 'u'"));
    }
    QVERIFY(!q->isActive());
}

void TestQuery::cachedEditsStayInTheCache()
{
    // Both columns are computed, so there is no table an edit could be written to.
    Query *q = query({"select level sel, 'row ' || level lbl from dual connect by level <= 2 order by 1"});
    q->open();
    QSignalSpy changed(q, &Query::rowDataChanged);
    Field *sel = q->fieldByName("SEL");
    QVERIFY_THROWS_EXCEPTION(Error, sel->setAsFloat(9));  // not in edit state

    q->edit();
    sel->setAsString("0");  // converted to the field's type
    QCOMPARE(sel->asFloat(), 0.0);
    QCOMPARE(q->cellValue(0, 0).toDouble(), 0.0);  // the grid sees the edit at once
    q->post();
    QCOMPARE(q->state(), Query::State::Browse);
    // Edit, assignment and post together give one signal, not one for each step.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(sel->asFloat(), 0.0);

    q->edit();
    sel->setAsFloat(5);
    // cancel() goes back to the last posted value, 0, and not to the 1 the server sent.
    q->cancel();
    QCOMPARE(sel->asFloat(), 0.0);

    q->edit();
    sel->setAsString("3,5");  // regional decimal comma
    q->next();                // moving posts
    // Read by row number, because next() has already moved the cursor to the second row.
    QCOMPARE(q->cellValue(0, 0).toDouble(), 3.5);
    q->edit();
    QVERIFY_THROWS_EXCEPTION(Error, sel->setAsString("abc"));
    q->cancel();

    q->close();  // nothing was sent: the server's rows are unchanged
    q->open();
    QCOMPARE(q->fieldByName("SEL")->asFloat(), 1.0);
}

void TestQuery::sqlLineEditsCloseAndRetranslate()
{
    // The lookup windows' pattern: the caller's statement wrapped, then WHERE and ORDER BY
    // lines placed by their marker comments.
    Query *q = query({"SELECT * FROM (", "select level n, 'item ' || level \"Descrição\" from dual connect by level <= 5",
                      ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"});
    QSignalSpy closed(q, &Query::closed);
    q->open();
    QCOMPARE(q->recordCount(), 5);
    QCOMPARE(q->fieldNames(), (QStringList{"N", "Descrição"}));

    q->insertSqlLine(4, "WHERE \"N\" >= 4");
    QVERIFY(!q->isActive());
    QCOMPARE(closed.count(), 1);
    q->appendSqlLine("ORDER BY \"N\" DESC");
    q->open();
    QCOMPARE(q->recordCount(), 2);
    // The condition leaves 4 and 5, and the descending order puts 5 first.
    QCOMPARE(q->fieldByName("N")->asInteger(), 5);

    q->setSqlLine(4, "WHERE UPPER(\"Descrição\") LIKE '%ITEM 2%'");
    q->removeSqlLines(6);
    q->open();
    QCOMPARE(q->recordCount(), 1);
    // The quoted name keeps its case in fieldNames(), yet lookup still ignores case.
    QCOMPARE(q->fieldByName("descrição")->asString(), QStringLiteral("item 2"));
    QVERIFY_THROWS_EXCEPTION(Error, q->setSqlLine(40, "x"));
}

void TestQuery::serverErrorsCarryMessageStateAndStatement()
{
    struct Case { QStringList sql; QString state; QString message; };
    const QList<Case> cases = {
        {{"select 1/0 x from dual"}, "22012", "division by zero"},
        {{"select x from nope"}, "42P01", "relation \"nope\" does not exist"},
        {{"selec 1 from dual"}, "42601", "syntax error at or near \"selec\""},
        {{"select 'a' x", "  from dual where 1 = 'b'"}, "22P02", "invalid input syntax for type integer: \"b\""},
    };
    for (const Case &c : cases) {
        Query *q = query(c.sql);
        try {
            q->open();
            QFAIL(qPrintable("must fail: " + c.sql.join(' ')));
        } catch (const Error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), c.message);
            QCOMPARE(e.sqlState(), c.state);
            // The error carries the caller's own lines joined by newlines, not the text translated
            // for PostgreSQL. The last case has two lines to show it.
            QCOMPARE(e.statement(), c.sql.join('\n'));
        }
        // Runs after each failure: a transaction left in its failed state would refuse this
        // statement too.
        Query *after = query({"select 2 x from dual"});  // the connection is still usable
        after->open();
        QCOMPARE(after->fieldByName("X")->asInteger(), 2);
    }
    // open() throws for a statement that gives no rows, while execSql() takes it. Deleting nothing
    // is no error, and the id -1 keeps blk unchanged for the block tests.
    Query *noRows = query({"delete blk where id = -1"});
    QVERIFY_THROWS_EXCEPTION(Error, noRows->open());
    noRows->execSql();
    Query *active = query({"select 1 x from dual"});
    active->open();
    QVERIFY_THROWS_EXCEPTION(Error, active->execSql());

    // The engine's own errors never show a role password either.
    const QString secret = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
    Query *nowhere = query({"SET ROLE NEMRA_USER IDENTIFIED BY " + secret});
    // No Database carries this name, so the error comes from the engine and not from the server.
    nowhere->setDatabaseName(QStringLiteral("No_Such_Base"));
    try {
        nowhere->execSql();
        QFAIL("an unknown database must be refused");
    } catch (const Error &e) {
        QVERIFY(QString::fromUtf8(e.what()).contains(QLatin1String("No_Such_Base")));
        QVERIFY(!e.statement().contains(secret));
        QVERIFY(e.statement().contains(QLatin1String("SET ROLE")));
    }
}

void TestQuery::blockRunsInOneTransaction()
{
    // Leaves out id 100, which commits_inside() may have added and committed.
    auto count = [this] {
        Query *q = query({"select count(*) c from blk where id < 100"});
        q->open();
        return q->fieldByName("C")->asInteger();
    };
    Query *failing = query({"BEGIN", "  INSERT INTO blk VALUES (1);", "  INSERT INTO blk VALUES (1);", "END;"});
    try {
        failing->execSql();
        QFAIL("a duplicate key must fail");
    } catch (const Error &e) {
        QCOMPARE(e.sqlState(), QStringLiteral("23505"));
    }
    QCOMPARE(count(), 0);  // the first insert was rolled back with the second

    // With a = 2 the block inserts 2 and 3, then deletes 2, so one row is left. The parameter is
    // shared by the three statements.
    Query *ok = query({"BEGIN INSERT INTO blk VALUES (:a); INSERT INTO blk VALUES (:a + 1); DELETE blk WHERE id = :a; END;"});
    ok->paramByName("a").setAsFloat(2);
    ok->execSql();
    QCOMPARE(count(), 1);
}

// A block holding one procedure call goes out without a transaction around it, so the COMMIT
// inside the procedure works and row 100 stays. Blocks with several statements take the other
// path, shown in blockRunsInOneTransaction().
void TestQuery::singleCallBlockRunsInAutocommit()
{
    // A procedure that commits inside is refused within an explicit transaction.
    query({"BEGIN commits_inside; END;"})->execSql();
    Query *q = query({"select count(*) c from blk where id = 100"});
    q->open();
    QCOMPARE(q->fieldByName("C")->asInteger(), 1);
}

void TestQuery::lostConnectionGivesAnError()
{
    Query *pid = query({"select pg_backend_pid() p from dual"});
    pid->open();
    m_db->admin().exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid->fieldByName("P")->asInteger()));
    // The first attempt may still receive the server's farewell, 57P01; the second meets a
    // connection known to be lost. Both must fail, which also shows that a query does not
    // reconnect by itself.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Query *q = query({"select 1 x from dual"});
        try {
            q->open();
            QFAIL("a query on a lost connection must fail");
        } catch (const Error &e) {
            QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
            QVERIFY2(e.sqlState() == "08006" || e.sqlState() == "57P01", qPrintable(e.sqlState()));
        }
    }
    QVERIFY(!m_database->connection().isAlive());
}

NEMRA_TEST_MAIN(TestQuery)
#include "tst_db_query.moc"
