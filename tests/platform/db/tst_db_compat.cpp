// The compatibility schema (server/00_compat.sql) through the engine: Oracle functions,
// the date-with-text comparison through the session's date format, the month calendar of
// the report statements, index use, and reloading the script.
#include "Connections.h"
#include "NemraTest.h"
#include "db/Database.h"
#include "db/Error.h"
#include "db/Query.h"

#include <memory>

using namespace nemra::db;
using nemra::test::ScratchDatabase;

namespace {

const QString Null = QStringLiteral("<null>");

// The month calendar of the report statements, as the statements write it.
const QStringList Calendar = {
    "SELECT TMP.MES, TMP.MES_EXTENSO, TMP.DATA_INICIO, LAST_DAY(TMP.DATA_INICIO) DATA_FINAL, TMP.ANO",
    "  FROM (SELECT TO_CHAR(ADD_MONTHS(TO_DATE('01/01/'||:ANO,'DD/MM/RRRR'), LEVEL - 1),'MM') MES,",
    "               TO_CHAR(ADD_MONTHS(TO_DATE('01/01/'||:ANO,'DD/MM/RRRR'), LEVEL - 1),'MONTH',",
    "                       'NLS_LANGUAGE=BRAZILIAN PORTUGUESE') MES_EXTENSO,",
    "               TO_CHAR(ADD_MONTHS(TO_DATE('01/01/'||:ANO,'DD/MM/RRRR'), LEVEL - 1),'DD/MM/RRRR') DATA_INICIO,",
    "               TO_CHAR(ADD_MONTHS(TO_DATE('01/01/'||:ANO,'DD/MM/RRRR'), LEVEL - 1),'RRRR') ANO",
    "          FROM NEMRA.DUAL",
    "       CONNECT BY LEVEL <= 12) TMP",
    " WHERE TMP.MES = DECODE(NVL(:MES,0),0,TMP.MES,:MES)",
    " ORDER BY TMP.MES"};

} // namespace

// Most tests share one connection, m_database, whose session date format initTestCase sets to
// day/month/year; text compared with dates depends on it. Statements are made through query(),
// which keeps them alive until cleanupTestCase. A test that needs another session format opens its
// own Database, and a test that changes a session setting puts it back for those that follow.
class TestCompat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void expressions_data();
    void expressions();
    void dateComparedWithTextThroughTheSessionFormat();
    void dateComparedWithTextUnderOracleDefaultFormat();
    void calendar_data();
    void calendar();
    void monthListOfTheReportWindow();
    void textBoundAgainstIndexedDateUsesTheIndex();
    void precomputedSubqueryComparesAsInDoes();
    void scriptReloads();

private:
    // The reference stays valid until cleanupTestCase clears the list: the vector holds pointers,
    // so its growth moves those and not the queries. A test can therefore hold several at once.
    Query &query(const QStringList &sql);

    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<Database> m_database;
    std::vector<std::unique_ptr<Query>> m_queries;
};

void TestCompat::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
    // 30,000 rows, 37 minutes apart, reach from January 2023 into February 2025, so a one-day
    // range is a tiny part of the table. ANALYZE gives the planner its statistics at once. The
    // grant is needed because the administrator creates the table while the tests read it as the
    // application user.
    m_db->admin().exec(QStringLiteral(
        "CREATE TABLE public.docs (id serial PRIMARY KEY, emissao timestamp(0) NOT NULL);"
        "INSERT INTO public.docs (emissao) SELECT timestamp '2023-01-01' + g * interval '37 minutes'"
        "  FROM generate_series(1, 30000) g;"
        "CREATE INDEX docs_emissao_ix ON public.docs (emissao);"
        "ANALYZE public.docs;"
        "GRANT SELECT ON public.docs TO PUBLIC;"));
    m_database = std::make_unique<Database>();
    m_database->setDatabaseName("Data_Base");
    // The database is still closed after this; the first query opened on it makes the connection.
    m_database->setParams(nemra::test::appParams(*m_db));
    // What NEMRA.SET_NLS_PARAMETERS sets (kept independent of it here).
    query({"select set_config('nemra.nls_date_format', 'DD/MM/RRRR', false) x from dual"}).open();
}

void TestCompat::cleanupTestCase()
{
    // Queries go first, then the connection they use, then the scratch database, which must have
    // no user left when it is dropped.
    m_queries.clear();
    m_database.reset();
    m_db.reset();
}

Query &TestCompat::query(const QStringList &sql)
{
    // Stored before it is set up, so the list owns the query even if setting the text throws.
    m_queries.push_back(std::make_unique<Query>());
    Query &q = *m_queries.back();
    q.setDatabaseName("Data_Base");
    q.setSql(sql);
    return q;
}

void TestCompat::expressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");  // as text; Null for null

    // DECODE: compared in the type of the first search value; nulls match.
    QTest::newRow("decode text against number, numerically") << "DECODE(CAST('00' AS VARCHAR(2)), 0, 'all', 'one')" << "all";
    // The first search value is a number, so '05' is compared as 5. That is not 0, and the default
    // is taken; '00' in the row above does equal 0.
    QTest::newRow("decode text against number, not zero") << "DECODE(CAST('05' AS VARCHAR(2)), 0, 'all', 'one')" << "one";
    QTest::newRow("decode second pair") << "DECODE(2, 1, 'a', 2, 'b', 'c')" << "b";
    // Without a match and without a default the result is null.
    QTest::newRow("decode without default") << "DECODE(3, 1, 'a', 2, 'b')" << Null;
    QTest::newRow("decode nulls match") << "DECODE(NULL, NULL, 'nulls match', 'no')" << "nulls match";
    // Here the first search value is text, so 1.5 is turned into text before the comparison.
    QTest::newRow("decode number against text") << "DECODE(1.5, '1.5', 'as text', 'no')" << "as text";
    // NVL makes the null factor 0, the first pair matches, and the result is 0 where the product
    // would have been 10.
    QTest::newRow("decode null factor gives 0")
        << "DECODE(NVL(CAST(NULL AS NUMERIC),0),0,0,(2.5*4))" << "0";
    // 0.25 is not 0, so the default 700*0.25 is returned, with the two decimals that numeric
    // multiplication keeps.
    QTest::newRow("decode factor times credit") << "DECODE(NVL(0.25,0),0,0,(700*0.25))" << "175.00";
    QTest::newRow("decode zero factor reverses all") << "DECODE(0,0,1,0.25)" << "1";
    // NVL: the result in the first argument's type; the empty string is null.
    QTest::newRow("nvl empty string") << "NVL('', 'x')" << "x";
    QTest::newRow("nvl null literal and number") << "NVL(NULL, 5)" << "5";
    // The addition shows that the result is a number and not text.
    QTest::newRow("nvl numeric") << "NVL(CAST(NULL AS NUMERIC), 0) + 1" << "1";
    // The first argument is text, so '07' keeps its leading zero although the substitute is a
    // number.
    QTest::newRow("nvl text and number") << "NVL(CAST('07' AS VARCHAR(2)), 0)" << "07";
    // Trimming three blanks leaves an empty string, which counts as null, so NVL supplies its
    // second argument.
    QTest::newRow("trim of blanks is null") << "NVL(TRIM('   '), 'blank')" << "blank";
    // Both sides count as null, so the comparison is unknown and CASE falls through to ELSE.
    QTest::newRow("empty string compared is null") << "CASE WHEN '' = '' THEN 'equal' ELSE 'unknown' END" << "unknown";
    // TO_CHAR / TO_DATE with RRRR and the Portuguese month names.
    QTest::newRow("month name padded to FEVEREIRO")
        << "TO_CHAR(TO_DATE('01/03/2024','DD/MM/RRRR'),'MONTH','NLS_LANGUAGE=BRAZILIAN PORTUGUESE')" << "MARÇO    ";
    // With nine letters this name sets the width for all: MARÇO has five and gets four blanks.
    QTest::newRow("longest month name")
        << "TO_CHAR(TO_DATE('01/02/2024','DD/MM/RRRR'),'MONTH','NLS_LANGUAGE=BRAZILIAN PORTUGUESE')" << "FEVEREIRO";
    // The FM prefix drops the padding, and the mixed case of the pattern gives only the first
    // letter as a capital.
    QTest::newRow("month name without padding")
        << "TO_CHAR(TO_DATE('01/09/2024','DD/MM/RRRR'),'FMMonth','NLS_LANGUAGE=BRAZILIAN PORTUGUESE')" << "Setembro";
    // The language argument decides the names; without it MAY comes back, padded with six blanks
    // to the same nine places.
    QTest::newRow("english month by default") << "TO_CHAR(TO_DATE('01/05/2024','DD/MM/RRRR'),'MONTH')" << "MAY      ";
    QTest::newRow("MM") << "TO_CHAR(TO_DATE('15/09/2024','DD/MM/RRRR'),'MM')" << "09";
    QTest::newRow("RRRR reads two digits") << "TO_CHAR(TO_DATE('05/01/24','DD/MM/RRRR'),'DD/MM/RRRR')" << "05/01/2024";
    QTest::newRow("RRRR reads four digits") << "TO_CHAR(TO_DATE('05/01/1999','DD/MM/RRRR'),'RRRR')" << "1999";
    // 95 becomes 1995, while 24 in the RRRR row above becomes 2024.
    QTest::newRow("RR fifties and later are the last century") << "TO_DATE('05/01/95','DD/MM/RR')" << "1995-01-05 00:00:00";
    QTest::newRow("date with time")
        << "TO_CHAR(TO_DATE('15/09/2024 13:45:10','DD/MM/RRRR HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')"
        << "2024-09-15 13:45:10";
    QTest::newRow("a value of type date") << "TO_CHAR(CAST(TO_DATE('05/03/2024','DD/MM/RRRR') AS DATE),'DD/MM/RRRR')" << "05/03/2024";
    // Uses the DD/MM/RRRR that initTestCase set for this session, so a session with another format
    // would read the text differently or refuse it.
    QTest::newRow("to_date without format reads the session format") << "TO_DATE('29/02/2024')" << "2024-02-29 00:00:00";
    QTest::newRow("to_date of an empty string") << "TO_DATE('', 'DD/MM/RRRR')" << Null;
    // The pattern reserves a place for the sign, which is a blank for a positive number: three
    // characters for a two-digit code.
    QTest::newRow("number code with sign blank")
        << "TO_CHAR(3,'09')||' - '||'EMPRESA'" << " 03 - EMPRESA";
    // Neither the zero before the point nor the trailing one is written.
    QTest::newRow("number as Oracle writes it") << "TO_CHAR(0.50)" << ".5";
    QTest::newRow("to_number") << "TO_NUMBER(' 42 ')" << "42";
    // Date arithmetic.
    QTest::newRow("add_months to a shorter month") << "ADD_MONTHS(TO_DATE('31/01/2024','DD/MM/RRRR'), 1)" << "2024-02-29 00:00:00";
    // 29 February is the last day of its month, so the result moves to the last day of March. The
    // row above shows the other case, where 31 January is cut to 29 February.
    QTest::newRow("add_months keeps the last day") << "ADD_MONTHS(TO_DATE('29/02/2024','DD/MM/RRRR'), 1)" << "2024-03-31 00:00:00";
    // Twelve months back from March 2024 is March 2023, and two more is January 2023.
    QTest::newRow("add_months backwards") << "ADD_MONTHS(TO_DATE('15/03/2024','DD/MM/RRRR'), -14)" << "2023-01-15 00:00:00";
    QTest::newRow("last_day") << "LAST_DAY(TO_DATE('10/02/2023','DD/MM/RRRR'))" << "2023-02-28 00:00:00";
    // Text is accepted in place of a date and read in the session's format: 10 February, not 2
    // October.
    QTest::newRow("last_day of text") << "LAST_DAY('10/02/2024')" << "2024-02-29 00:00:00";
    QTest::newRow("trunc to the year") << "TRUNC(TO_DATE('17/05/2024 10:30','DD/MM/RRRR HH24:MI'),'YYYY')" << "2024-01-01 00:00:00";
    QTest::newRow("trunc to the day") << "TRUNC(TO_DATE('17/05/2024 10:30','DD/MM/RRRR HH24:MI'))" << "2024-05-17 00:00:00";
    // Numbers count in days: one and a half days after midnight on 31 January is noon on 1
    // February.
    QTest::newRow("date plus days") << "TO_DATE('31/01/2024','DD/MM/RRRR') + 1.5" << "2024-02-01 12:00:00";
    // ROUND on floats: half away from zero on the decimal value.
    QTest::newRow("round float to cents") << "ROUND(CAST(1.005 AS FLOAT), 2)" << "1.01";
    // Rounding half to even would give 2 here.
    QTest::newRow("round float half up") << "ROUND(CAST(2.5 AS FLOAT))" << "3";
    QTest::newRow("round float half down negative") << "ROUND(CAST(-2.5 AS FLOAT))" << "-3";
    QTest::newRow("round numeric") << "ROUND(1234.5678, 2)" << "1234.57";
    // The right side is the minute plus its whole seconds, so a fraction in SYSDATE would break
    // the equality. CASE has no ELSE, so that would show as null.
    QTest::newRow("sysdate is whole seconds") << "CASE WHEN SYSDATE = TRUNC(SYSDATE, 'MI') + (TO_NUMBER(TO_CHAR(SYSDATE, 'SS')) / 86400) THEN 'whole' END" << "whole";
}

void TestCompat::expressions()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    // Casting to text lets one string column check numbers, dates and text alike. Dates therefore
    // appear in the server's year-month-day output.
    Query &q = query({"select CAST((" + expression + ") AS VARCHAR(4000)) v from dual"});
    q.open();
    QCOMPARE(q.recordCount(), 1);
    const Field *v = q.fieldByName("V");
    QCOMPARE(v->isNull() ? Null : v->asString(), expected);
}

void TestCompat::dateComparedWithTextThroughTheSessionFormat()
{
    Query &q = query({"select CASE WHEN :d > :ini THEN 1 ELSE 0 END after_start,",
                      "       CASE WHEN :d < :fim THEN 1 ELSE 0 END before_next_day,",
                      "       CASE WHEN :d <= :ini THEN 1 ELSE 0 END within_first_day,",
                      "       CASE WHEN :d BETWEEN :ini AND :fim THEN 1 ELSE 0 END between_texts,",
                      "       CASE WHEN :ini < :d THEN 1 ELSE 0 END text_first,",
                      "       CASE WHEN TO_DATE('31/01/2024 23:00','DD/MM/RRRR HH24:MI') > '31/01/2024' THEN 1 ELSE 0 END literal,",
                      "       CASE WHEN TO_DATE('31/01/2024 23:00','DD/MM/RRRR HH24:MI') = TO_CHAR(TO_DATE('31/01/2024','DD/MM/RRRR'),'DD/MM/RRRR')",
                      "            THEN 1 ELSE 0 END equal_to_midnight",
                      "  from dual"});
    q.paramByName("d").setAsDateTime(QDateTime(QDate(2024, 1, 31), QTime(23, 0)));
    // In the session's format the two texts mean midnight on 31 January and midnight on 1
    // February, and :d lies 23 hours after the first. Compared as plain text, "31/01/2024" would
    // sort after "01/02/2024" and BETWEEN could match nothing.
    q.paramByName("ini").setAsString("31/01/2024");
    q.paramByName("fim").setAsString("01/02/2024");  // day first: 1 February, not 2 January
    q.open();
    QCOMPARE(q.fieldByName("AFTER_START")->asInteger(), 1);
    QCOMPARE(q.fieldByName("BEFORE_NEXT_DAY")->asInteger(), 1);
    QCOMPARE(q.fieldByName("WITHIN_FIRST_DAY")->asInteger(), 0);
    QCOMPARE(q.fieldByName("BETWEEN_TEXTS")->asInteger(), 1);
    QCOMPARE(q.fieldByName("TEXT_FIRST")->asInteger(), 1);
    QCOMPARE(q.fieldByName("LITERAL")->asInteger(), 1);
    // The text stands for midnight, not for the whole day, so 23:00 on the same date is not equal
    // to it.
    QCOMPARE(q.fieldByName("EQUAL_TO_MIDNIGHT")->asInteger(), 0);
}

void TestCompat::dateComparedWithTextUnderOracleDefaultFormat()
{
    // A second Database may also be called Data_Base because it belongs to another session. It
    // never sets nemra.nls_date_format, so the schema's default applies.
    Database other;
    other.setSessionName("Unformatted");
    other.setDatabaseName("Data_Base");
    other.setParams(nemra::test::appParams(*m_db));
    Query q;
    // Session and database name together select the connection; with the name alone the query
    // would reach the shared one.
    q.setSessionName("Unformatted");
    q.setDatabaseName("Data_Base");
    q.setSql({"select CASE WHEN TO_DATE('31/01/2024','DD/MM/RRRR') = :t THEN 1 ELSE 0 END same from dual"});
    q.paramByName("t").setAsString("31-JAN-24");
    q.open();
    QCOMPARE(q.fieldByName("SAME")->asInteger(), 1);
    // Closed before the parameter changes, so that the next open runs the statement again with the
    // new text.
    q.close();
    q.paramByName("t").setAsString("31/01/2024");
    QVERIFY_THROWS_EXCEPTION(Error, q.open());  // not the session's format
}

void TestCompat::calendar_data()
{
    QTest::addColumn<QString>("mes");
    QTest::addColumn<QStringList>("months");
    // In the statement's DECODE, '00' equals 0 numerically, so each month is compared with itself
    // and all twelve stay.
    QTest::newRow("all months") << "00"
                                << QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};
    QTest::newRow("one month") << "05" << QStringList{"05"};
    // "5" is not 0, so the month is compared with it as text, and '05' = '5' is false for every
    // row.
    QTest::newRow("not two digits") << "5" << QStringList{};
    // An empty string is bound as null, which NVL turns into 0, the same path as "00".
    QTest::newRow("empty is all") << "" << QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};
}

void TestCompat::calendar()
{
    QFETCH(QString, mes);
    QFETCH(QStringList, months);
    Query &q = query(Calendar);
    // The year is bound as a float, yet '01/01/'||:ANO has to read '01/01/2024', without decimals,
    // for TO_DATE to accept it.
    q.paramByName("ANO").setAsFloat(2024);
    q.paramByName("MES").setAsString(mes);
    q.open();
    QStringList got;
    for (q.first(); !q.eof(); q.next())
        got << q.fieldByName("MES")->asString();
    QCOMPARE(got, months);
    if (mes == "05") {
        q.first();
        QCOMPARE(q.fieldByName("MES_EXTENSO")->asString(), QStringLiteral("MAIO     "));
        QCOMPARE(q.fieldByName("DATA_INICIO")->asString(), QStringLiteral("01/05/2024"));
        // DATA_INICIO is text by the time LAST_DAY gets it, so this date also depends on the
        // session's format.
        QCOMPARE(q.fieldByName("DATA_FINAL")->asDateTime(), QDateTime(QDate(2024, 5, 31), QTime(0, 0)));
        QCOMPARE(q.fieldByName("ANO")->asString(), QStringLiteral("2024"));
    }
}

void TestCompat::monthListOfTheReportWindow()
{
    Query &q = query({"SELECT '00' NUMERO, '<Todos>' MES FROM DUAL",
                      "UNION ALL",
                      "SELECT TO_CHAR(ADD_MONTHS(TRUNC(SYSDATE, 'YYYY'), LEVEL - 1), 'MM') NUMERO,",
                      "       TO_CHAR(ADD_MONTHS(TRUNC(SYSDATE, 'YYYY'), LEVEL - 1), 'MONTH', 'NLS_LANGUAGE=BRAZILIAN PORTUGUESE') MES",
                      "  FROM DUAL CONNECT BY LEVEL <= 12",
                      " ORDER BY NUMERO"});
    q.open();
    QCOMPARE(q.recordCount(), 13);
    QCOMPARE(q.fieldByName("MES")->asString(), QStringLiteral("<Todos>"));
    // Record numbers start at 1, so 13 is the last row.
    q.setRecNo(13);
    QCOMPARE(q.fieldByName("NUMERO")->asString(), QStringLiteral("12"));
    QCOMPARE(q.fieldByName("MES")->asString(), QStringLiteral("DEZEMBRO "));
}

void TestCompat::textBoundAgainstIndexedDateUsesTheIndex()
{
    // This makes sequential scans very expensive to the planner but does not forbid them. If the
    // comparison with text kept the index from being used, a Seq Scan would still appear in the
    // plan.
    query({"SET enable_seqscan = off"}).execSql();
    // Shared by both statements, so the plan examined belongs to the query whose rows are counted.
    const QStringList where = {"  FROM docs WHERE emissao BETWEEN :ini AND :fim"};
    Query &plan = query(QStringList{"EXPLAIN SELECT count(*) c"} + where);
    Query &count = query(QStringList{"SELECT count(*) c"} + where);
    for (Query *q : {&plan, &count}) {
        // Read day first, the range is 1 to 2 February. Row 1207 lies 44,659 minutes after 1
        // January and is the first past the lower bound at 44,640; row 1245, at 46,065, is the
        // last before 46,080. Month first, the range would cover a whole month.
        q->paramByName("ini").setAsString("01/02/2023");
        q->paramByName("fim").setAsString("02/02/2023");
        q->open();
    }
    QString text;
    // EXPLAIN returns one row for each line of the plan, so the lines are joined before searching.
    for (plan.first(); !plan.eof(); plan.next())
        text += plan.field(0)->asString() + '\n';
    QVERIFY2(text.contains("Index"), qPrintable(text));
    QVERIFY2(!text.contains("Seq Scan"), qPrintable(text));
    // 1 Feb 00:00 to 2 Feb 00:00 inclusive, one row every 37 minutes from 1 Jan 00:37.
    QCOMPARE(count.fieldByName("C")->asInteger(), 39);
    // The setting belongs to the connection the other tests share.
    query({"SET enable_seqscan = on"}).execSql();
}

// IN over a subquery hinted PRECOMPUTE_SUBQUERY reaches the server in another form; its
// answer (true, false or null) must be the plain IN's for every value and row set.
void TestCompat::precomputedSubqueryComparesAsInDoes()
{
    // A set without nulls, one with a null and an empty one. With the null in the set, 3 is
    // neither found nor ruled out, so the answer is null; with the empty set it is false even for
    // a null value.
    const QStringList rowSets = {"select 1 v from dual union all select 2 from dual",
                                 "select 1 v from dual union all select null from dual",
                                 "select 1 v from dual where 1 = 0"};
    const QStringList values = {"1", "3", "CAST(NULL AS NUMERIC)"};
    auto answer = [this](const QString &value, const QString &hint, const QString &rows) {
        const QString in = value + " IN (select " + hint + " v from (" + rows + ") s)";
        // Tests the condition and its negation, since only an unknown answer fails both. A single
        // CASE branch would report false and null alike.
        Query &q = query({"select CASE WHEN " + in + " THEN 'true' WHEN NOT (" + in +
                          ") THEN 'false' ELSE 'null' END r from dual"});
        q.open();
        return q.fieldByName("R")->asString();
    };
    int nulls = 0;
    for (const QString &rows : rowSets)
        for (const QString &value : values) {
            const QString plain = answer(value, QString(), rows);
            QCOMPARE(answer(value, "/*+ PRECOMPUTE_SUBQUERY */", rows), plain);
            // Expected count: the null value gives one null against the first set, 3 and the null
            // value give two against the second, and the empty set gives none. That makes the
            // three required below.
            nulls += plain == QLatin1String("null");
        }
    QVERIFY(nulls >= 3);  // the cases where the forms could part are among them
}

void TestCompat::scriptReloads()
{
    const QString script = QStringLiteral(NEMRA_SOURCE_DIR "/server/00_compat.sql");
    // Run twice, so that the script also has to work on top of its own result, while the shared
    // connection stays open.
    m_db->execFile(script);
    m_db->execFile(script);
    // A reload must not add a row to dual; a second one would double the result of every statement
    // that selects from it.
    QCOMPARE(m_db->admin().scalar("SELECT count(*) FROM compat.dual").toInt(), 1);
    // Runs on the connection opened before the reload, so existing sessions must find the
    // functions again. '03' is not 0 and comes back as text with its zero.
    Query &q = query({"select DECODE(NVL(:m,0),0,'all',:m) v from dual"});
    q.paramByName("m").setAsString("03");
    q.open();
    QCOMPARE(q.fieldByName("V")->asString(), QStringLiteral("03"));
}

NEMRA_TEST_MAIN(TestCompat)
#include "tst_db_compat.moc"
