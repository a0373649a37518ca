// Exact numbers against the live cluster: numeric and integer columns keep the server's
// value (ids of 17 digits, amounts with cents beyond a double's 15 digits) beside the double
// offered for arithmetic, in the fields, in the cached and the forward-only mode, and in the
// export's CSV, where two invoices that a double cannot tell apart stay two lines. A
// forward-only query's CSV is written from the server's text: the same bytes as through the
// fields' values.
#include "Connections.h"
#include "NemraTest.h"
#include "batch/ExportCommand.h"
#include "db/Database.h"
#include "db/Error.h"
#include "db/ExactNumber.h"
#include "db/Query.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <memory>

using namespace nemra::db;
using nemra::test::ScratchDatabase;

namespace {

// The two ways a query holds its rows, as rows of a data-driven test.
void addQueryModes()
{
    // The tests fetch this column by name, so it must stay "forward" and bool for each test whose
    // data function calls addQueryModes().
    QTest::addColumn<bool>("forward");
    QTest::newRow("cached") << false;
    QTest::newRow("forward-only") << true;
}

} // namespace

// Sends numbers through real queries, and compares the exact value, its text, the text shown to
// the user, the double and the CSV with what the server was given. Every query is tried both
// cached and forward-only, because the two take different routes to the CSV. initTestCase()
// prepares one scratch database, one small table and the "Data_Base" connection that the queries
// share, so the table must come out of each test unchanged. The tests of canonicalText() and
// csvField() call those functions directly and need no connection.
class TestExact : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void fieldsKeepTheServersValue_data();
    void fieldsKeepTheServersValue();
    void distinctIdsStayDistinct_data();
    void distinctIdsStayDistinct();
    void csvWritesExactValues_data();
    void csvWritesExactValues();
    void csvSameFromServerTextAsFromValues();
    void serverTextOnlyInForwardBatches();
    void canonicalTextIsTheExactValue();
    void csvFieldForms_data();
    void csvFieldForms();

private:
    // A small fetchSize makes a forward-only query cross from one batch to the next within a few
    // rows.
    QByteArray csv(const QString &sql, bool forward, int fetchSize = 1000);

    // The connection is declared after the database it uses, so that it is also destroyed first if
    // cleanupTestCase() has not run.
    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<Database> m_database;
};

void TestExact::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
    // At this size doubles lie 16 apart and 99902024010000016 is one of them, so the ids ending in
    // 17 and 18 round to it and all three look equal as doubles. The amounts cover 16 digits, a
    // trailing zero and a negative zero. The grant is needed because the admin connection creates
    // the table while the queries run as the application's user.
    m_db->admin().exec(QStringLiteral(
        "CREATE TABLE public.nota (id_nota_fiscal numeric(18) PRIMARY KEY, valor numeric(18,2), fator float8);"
        "INSERT INTO public.nota VALUES (99902024010000016, 12345678901234.56, 0.1),"
        "  (99902024010000017, 4752.10, 1e-11), (99902024010000018, -0.00, 175.00000000000003);"
        "GRANT SELECT ON public.nota TO PUBLIC;"));
    m_database = std::make_unique<Database>();
    // The queries find their connection by this name, so it must match the one they pass to
    // setDatabaseName().
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setParams(nemra::test::appParams(*m_db));
}

void TestExact::cleanupTestCase()
{
    // The connection goes before the database: PostgreSQL by default refuses to drop a database
    // that still has sessions.
    m_database.reset();
    m_db.reset();
}

void TestExact::fieldsKeepTheServersValue_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("exact");     // exactValue()
    QTest::addColumn<QString>("text");       // asExactText()
    QTest::addColumn<QString>("shown");      // asString(), pt_BR: whole numbers exactly, fractions as doubles
    QTest::addColumn<double>("nearest");     // asFloat()

    // The id is odd, and doubles of this size are multiples of 16, so the exact columns can match
    // only if the value never passed through a double.
    QTest::newRow("numeric(18) id") << "99902024010000017::numeric(18)" << QVariant(99902024010000017LL)
                                    << "99902024010000017" << "99902024010000017" << 99902024010000017.0;
    // The nearest double is 9223372036854775808, one more than the value and outside the signed
    // 64-bit range, so the exact integer cannot be recovered from it.
    QTest::newRow("largest bigint") << "9223372036854775807::bigint" << QVariant(9223372036854775807LL)
                                    << "9223372036854775807" << "9223372036854775807" << 9223372036854775807.0;
    QTest::newRow("integer") << "-42::integer" << QVariant(-42LL) << "-42" << "-42" << -42.0;
    // Sixteen digits: the exact text keeps 12345678901234.56, while the shown text stops at 15
    // significant digits and so rounds to 12345678901234,6.
    QTest::newRow("cents beyond 15 digits") << "12345678901234.56::numeric(18,2)" << QVariant("12345678901234.56")
                                            << "12345678901234.56" << "12345678901234,6" << 12345678901234.56;
    QTest::newRow("scale zeros dropped") << "4752.10::numeric(18,2)" << QVariant("4752.1") << "4752.1" << "4752,1"
                                         << 4752.1;
    // A decimal column with a whole value gives a 64-bit integer, not the text "250". The kind of
    // exact value follows the number, not the column's scale.
    QTest::newRow("whole amount") << "250.00::numeric(18,2)" << QVariant(250LL) << "250" << "250" << 250.0;
    // The sign of zero is dropped, and the result is an integer 0 like any other whole value.
    QTest::newRow("negative zero") << "-0.00::numeric" << QVariant(0LL) << "0" << "0" << 0.0;
    QTest::newRow("many decimals") << "0.1234567890123456789::numeric" << QVariant("0.1234567890123456789")
                                   << "0.1234567890123456789" << "0,123456789012346" << 0.1234567890123456789;
    // 1e20 is above the 64-bit limit of about 9.22e18, so the exact value falls back to text. A
    // whole number is still shown in full and not rounded to 15 digits.
    QTest::newRow("whole beyond 64 bits") << "1e20::numeric" << QVariant("100000000000000000000")
                                          << "100000000000000000000" << "100000000000000000000" << 1e20;
    // The exact text is written out with all its zeros, while the shown text goes through the
    // double and takes an exponent.
    QTest::newRow("tiny") << "0.00000000001234::numeric" << QVariant("0.00000000001234") << "0.00000000001234"
                          << "1,234E-11" << 1.234e-11;
    // The largest double is about 1.8e308, so asFloat() gives infinity, yet both texts still hold
    // the 1 and its 400 zeros.
    QTest::newRow("beyond a double's range") << "1e400::numeric" << QVariant("1" + QString(400, '0'))
                                             << "1" + QString(400, '0') << "1" + QString(400, '0')
                                             << std::numeric_limits<double>::infinity();
    // Double precision stays a double; its exact text is the shortest that reads back.
    QTest::newRow("double precision") << "(0.1::float8 + 0.2::float8)" << QVariant(0.1 + 0.2)
                                      << "0.30000000000000004" << "0,3" << 0.1 + 0.2;
}

void TestExact::fieldsKeepTheServersValue()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, exact);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(double, nearest);
    for (const bool forward : {false, true}) {
        Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setForwardOnly(forward);
        // The expression is pasted into the statement so that the server does the cast and sends
        // the column's real type.
        q.setSql({"select " + expression + " v from dual"});
        q.open();
        const Field *f = q.fieldByName("V");
        // Integers and bigints are reported as Float too. Callers tell them apart by isExact(),
        // not by the field's type.
        QCOMPARE(f->type(), FieldType::Float);
        // The expectation is read from the row's own text, so a new double-precision row must
        // spell its type "float8".
        QCOMPARE(f->isExact(), !expression.contains("float8"));
        QCOMPARE(f->exactValue(), exact);
        // QVariant can call 250 and 250.0 equal, so the stored type is compared as well.
        QCOMPARE(f->exactValue().typeId(), exact.typeId());
        QCOMPARE(f->asExactText(), text);
        QCOMPARE(f->asString(), shown);
        // QCOMPARE on doubles allows a small relative difference, so this cannot prove exactness.
        // The checks above do that.
        QCOMPARE(f->asFloat(), nearest);
        QCOMPARE(f->value().typeId(), int(QMetaType::Double));  // arithmetic as before
        QCOMPARE(q.cellValue(0, 0).typeId(), int(QMetaType::Double));
        // The access by row and column must agree with the field's, without making the cell
        // current through a Field.
        QCOMPARE(q.cellExactValue(0, 0), exact);
    }
}

void TestExact::distinctIdsStayDistinct_data()
{
    addQueryModes();
}

void TestExact::distinctIdsStayDistinct()
{
    QFETCH(bool, forward);
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setForwardOnly(forward);
    q.setSql({"select id_nota_fiscal, valor from nota order by 1"});
    q.open();
    QStringList ids;
    // Starts without first(), since open() already stands on the first row. A forward-only query
    // is read in this one direction.
    for (; !q.eof(); q.next())
        ids << q.fieldByName("ID_NOTA_FISCAL")->asExactText();
    QCOMPARE(ids, (QStringList{"99902024010000016", "99902024010000017", "99902024010000018"}));
    // The rest searches the rows and edits one, which is tried on the cached rows only.
    if (forward)
        return;
    // As doubles all three ids equal the first one, so a search that compared doubles would stop
    // at record 1. Landing on record 2 shows that the ids were compared exactly.
    QVERIFY(q.locate("ID_NOTA_FISCAL", QVariant(99902024010000017LL)));
    QCOMPARE(q.recNo(), 2);
    QCOMPARE(q.fieldByName("VALOR")->asExactText(), QStringLiteral("4752.1"));
    // An edit holds a double, shown as the double's shortest text.
    q.edit();
    q.fieldByName("VALOR")->setAsFloat(0.5);
    // Must not reach the table: the application's user was granted only SELECT there, and
    // csvWritesExactValues() later expects 4752.1 in this row.
    q.post();
    QCOMPARE(q.fieldByName("VALOR")->exactValue(), QVariant("0.5"));
    QCOMPARE(q.fieldByName("VALOR")->asString(), QStringLiteral("0,5"));
}

QByteArray TestExact::csv(const QString &sql, bool forward, int fetchSize)
{
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setForwardOnly(forward);
    // Set before open(), so that it already holds for the first batch.
    q.setFetchSize(fetchSize);
    q.setSqlText(sql);
    q.open();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Called right after open(), with the query on its first row. The header line comes from
    // writeCsv() too.
    writeCsv(q, out);
    return out.data();
}

void TestExact::csvWritesExactValues_data()
{
    addQueryModes();
}

// The export writes what the server sent: ids and amounts exactly, double-precision values
// as before (at most 15 significant digits, no binary noise).
void TestExact::csvWritesExactValues()
{
    QFETCH(bool, forward);
    // With a fetch size of 2 the three rows come as batches of two and one. In FATOR, a double,
    // 1e-11 comes out as 0 and 175.00000000000003 as 175, whereas the ids and amounts keep every
    // digit.
    QCOMPARE(csv(QStringLiteral("select id_nota_fiscal, valor, fator from nota order by 1"), forward, 2),
             QByteArray("ID_NOTA_FISCAL,VALOR,FATOR\r\n"
                        "99902024010000016,12345678901234.56,0.1\r\n"
                        "99902024010000017,4752.1,0\r\n"
                        "99902024010000018,0,175\r\n"));
}

// Every kind of cell the statements give (and some they do not), across batches: the
// forward-only query's CSV, written from the server's text, is byte for byte the cached
// query's, written from the fields' values.
void TestExact::csvSameFromServerTextAsFromValues()
{
    // The rows mix what the two routes could treat differently: trailing zeros, negative zeros,
    // NaN and the infinities as numeric and as float8, nulls in each type, dates and times, and
    // texts that need quoting or begin with a character a spreadsheet reads as a formula. Row 9
    // holds a line break, which shifts the line numbers checked below.
    const QString sql = QStringLiteral(
        "select n, t, v, i, b, f, d, ts from (values"
        " (1, 'plain', 250.00::numeric(18,2), 7::integer, 9223372036854775807::bigint, 0.1::float8,"
        "  date '2024-06-30', timestamp '2024-06-30 00:00:00'),"
        " (2, 'a, comma', -0.00::numeric, -32768::integer, -1::bigint, 1e-11::float8, null, timestamp '2024-06-30 13:45:59'),"
        " (3, 'say \"hi\"', 4752.10::numeric, 0::integer, null, 175.00000000000003::float8, date '0044-03-15',"
        "  timestamp '2024-06-30 13:45:59.25'),"
        " (4, '=SUM(A1:A2)', 12345678901234.56::numeric, null, 0::bigint, 'NaN'::float8, null, null),"
        " (5, '+1', 'NaN'::numeric, 1::integer, 1::bigint, 'Infinity'::float8, null, null),"
        " (6, '-1', 'Infinity'::numeric, 2::integer, 2::bigint, '-Infinity'::float8, null, null),"
        " (7, '@x', '-Infinity'::numeric, 3::integer, 3::bigint, -0.0::float8, null, null),"
        " (8, E'\\ttab', 0.00000000001234::numeric, 4::integer, 4::bigint, 1e300::float8, null, null),"
        " (9, E'line\\nbreak', 1e400::numeric, 5::integer, 5::bigint, 12345.678::float8, null, null),"
        " (10, E'\\rreturn', 0.1234567890123456789::numeric, 6::integer, 6::bigint, -2.5::float8, null, null),"
        " (11, 'ação é ü 中', -123456789012345678901234.5::numeric, 7::integer, 7::bigint, 3::float8, null, null),"
        " (12, '', 99902024010000017::numeric(18), 8::integer, 8::bigint, null, null, null),"
        " (13, null, -0.5::numeric, 9::integer, 9::bigint, 0::float8, null, null),"
        " (14, ' spaced ', 1000000::numeric(18,4), 10::integer, 10::bigint, 1::float8, null, null)"
        ") x(n, t, v, i, b, f, d, ts) order by n");
    // The cached query's output is the reference; its fetch size does not vary.
    const QByteArray cached = csv(sql, false);
    // The 14 rows come one at a time, then as four batches of three and one of two, then all at
    // once, so batch borders fall in different places.
    for (const int fetchSize : {1, 3, 1000})
        QCOMPARE(csv(sql, true, fetchSize), cached);
    // Not two paths agreeing on a wrong text: the cells that matter, as a spreadsheet gets them.
    const QList<QByteArray> lines = cached.split('\n');
    // Index 0 is the header. Splitting at the line feed leaves the carriage return on each line. A
    // timestamp at midnight is written as a date alone, so both last cells read the same.
    QCOMPARE(lines.value(1), QByteArray("1,plain,250,7,9223372036854775807,0.1,30/06/2024,30/06/2024\r"));
    QCOMPARE(lines.value(2), QByteArray("2,\"a, comma\",0,-32768,-1,0,,30/06/2024 13:45:59\r"));
    // Quotes inside the text are doubled and the cell is quoted. The quarter second is dropped
    // from the time, and the year 44 keeps its four digits.
    QCOMPARE(lines.value(3), QByteArray("3,\"say \"\"hi\"\"\",4752.1,0,,175,15/03/0044,30/06/2024 13:45:59\r"));
    // A leading equals sign gets an apostrophe in front so that a spreadsheet takes the cell as
    // text. Plus, minus, at sign, tab and carriage return are treated alike in the rows below.
    QCOMPARE(lines.value(4), QByteArray("4,'=SUM(A1:A2),12345678901234.56,,0,nan,,\r"));
    // The same special value is spelled by column type: "NaN" as the server writes it for numeric,
    // but "inf" for the double. The server-text route has to reproduce the double's spelling.
    QCOMPARE(lines.value(5), QByteArray("5,'+1,NaN,1,1,inf,,\r"));
    QCOMPARE(lines.value(6), QByteArray("6,'-1,Infinity,2,2,-inf,,\r"));
    QCOMPARE(lines.value(7), QByteArray("7,'@x,-Infinity,3,3,0,,\r"));
    // 1e300 is written out in digits instead of with an exponent, so only the beginning of the
    // line is compared.
    QVERIFY(lines.value(8).startsWith("8,'\ttab,0.00000000001234,4,4,1000000000000000"));
    // The line feed inside row 9 cuts it in two here, so from this point row n stands at index n +
    // 1.
    QCOMPARE(lines.value(9), QByteArray("9,\"line"));
    QCOMPARE(lines.value(10), "break\",1" + QByteArray(400, '0') + ",5,5,12345.678,,\r");
    // A leading carriage return needs both treatments: the apostrophe in front, then quotes around
    // the whole cell.
    QCOMPARE(lines.value(11), QByteArray("10,\"'\rreturn\",0.1234567890123456789,6,6,-2.5,,\r"));
    QCOMPARE(lines.value(12), QByteArray("11,ação é ü 中,-123456789012345678901234.5,7,7,3,,\r"));
    // An empty text and a null both give an empty cell; row 13 on the next line has the null.
    QCOMPARE(lines.value(13), QByteArray("12,,99902024010000017,8,8,,,\r"));
    QCOMPARE(lines.value(14), QByteArray("13,,-0.5,9,9,0,,\r"));
    QCOMPARE(lines.value(15), QByteArray("14, spaced ,1000000,10,10,1,,\r"));
}

void TestExact::serverTextOnlyInForwardBatches()
{
    for (const bool forward : {false, true}) {
        Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setForwardOnly(forward);
        q.setSql({"select 250.00::numeric(18,2) v, null::text n, 'ação' t from dual"});
        q.open();
        // The starting text is a marker that shows whether serverText() wrote to the view. A view
        // owns no bytes, so each result is read before the query moves on.
        QByteArrayView text("untouched");
        // The return value tells whether there is server text at all: false for cached rows, where
        // the caller has to use the field's value and the view stays as it was.
        QCOMPARE(q.fieldByName("V")->serverText(&text), forward);
        if (!forward) {
            QCOMPARE(text, QByteArrayView("untouched"));
            continue;
        }
        QCOMPARE(text, QByteArrayView("250.00"));  // as sent: the scale's zeros too
        // A null cell still returns true and hands back a null view, so it cannot be confused with
        // a row that has no server text.
        QVERIFY(q.fieldByName("N")->serverText(&text));
        QVERIFY(text.isNull());
        QVERIFY(q.fieldByName("T")->serverText(&text));
        QCOMPARE(QString::fromUtf8(text), QStringLiteral("ação"));
        q.next();
        QVERIFY(q.eof());
    }
}

// canonicalText() of a number as the server writes it is the exact value's text (what the
// fields give), for the awkward cases and for many random decimals of every scale.
void TestExact::canonicalTextIsTheExactValue()
{
    // The reference route: parse the server's text, turn it into the exact value and write that as
    // text. The shortcut under test must give the same characters.
    const auto exactText = [](const QByteArray &server) {
        return ExactNumber::toText(ExactNumber::toExactValue(ExactNumber::fromServerText(server.constData(),
                                                                                       int(server.size()))));
    };
    // Includes a point with nothing after it, both ends of the 64-bit range and the first number
    // past them, where the exact value changes from integer to text.
    QList<QByteArray> cases{"0", "-0", "0.00", "-0.00", "250.00", "4752.10", "-0.5", "0.000001", "1.", "10",
                            "100000000000000000000", "99902024010000017", "9223372036854775807",
                            "-9223372036854775808", "9223372036854775808", "12345678901234.56",
                            "0.00000000000000000000001", "123456789012345.0", "1234567890123456.0",
                            "0.1234567890123456789"};
    // A fixed seed gives the same numbers on every run, so a failure can be repeated.
    QRandomGenerator random(20241215);
    for (int k = 0; k < 20000; ++k) {
        QByteArray s = random.bounded(2) ? "-" : "";
        // Gives 0 to 24 whole digits and 0 to 11 decimals, so the numbers fall on both sides of
        // the 64-bit limit.
        const int whole = int(random.bounded(25)), fraction = int(random.bounded(12));
        // The first digit is 1 to 9 because a leading zero, as in "007", is not a form
        // canonicalText() accepts.
        s += QByteArray::number(random.bounded(1, 10));
        for (int i = 1; i < whole; ++i)
            s += char('0' + random.bounded(10));
        // With no whole digits the digit just written is replaced by a zero: "-7" becomes "-0",
        // and with decimals added perhaps "-0.250".
        if (whole == 0)
            s = s.left(s.size() - 1) + "0";
        if (fraction) {
            s += '.';
            // A third of the digits are forced to zero, so about four in ten are zeros and
            // trailing zeros to be dropped come up often.
            for (int i = 0; i < fraction; ++i)
                s += char('0' + (random.bounded(3) ? random.bounded(10) : 0));
        }
        cases << s;
    }
    for (const QByteArray &server : std::as_const(cases)) {
        const QByteArrayView canonical = ExactNumber::canonicalText(server);
        // A null result means "not a plain decimal", so for these cases it is a failure in itself
        // and is checked before the texts are compared.
        QVERIFY2(!canonical.isNull(), server.constData());
        QVERIFY2(QString::fromLatin1(canonical) == exactText(server),
                 qPrintable(QStringLiteral("%1: %2 against %3")
                                .arg(QString::fromLatin1(server), QString::fromLatin1(canonical), exactText(server))));
    }
    // Not plain decimals: the caller goes through the value.
    for (const QByteArray &other : {QByteArray("NaN"), QByteArray("Infinity"), QByteArray("-Infinity"), QByteArray(""),
                                    QByteArray("-"), QByteArray(".5"), QByteArray("007"), QByteArray("1e5"),
                                    QByteArray("+1"), QByteArray("1.2.3")})
        QVERIFY2(ExactNumber::canonicalText(other).isNull(), other.constData());
}

void TestExact::csvFieldForms_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number") << QVariant(99902024010000017LL) << "99902024010000017";
    // One above the lowest 64-bit value, because C++ has no literal for -9223372036854775808
    // itself: the minus sign is applied to a number that does not fit.
    QTest::newRow("negative whole number") << QVariant(-9223372036854775807LL) << "-9223372036854775807";
    QTest::newRow("int") << QVariant(12) << "12";
    // Exact decimals arrive as text and must pass through digit for digit, without being rounded
    // as a double would be.
    QTest::newRow("exact decimal text") << QVariant("12345678901234.56") << "12345678901234.56";
    // The sum is 0.30000000000000004 as a double; at 15 significant digits it is 0.3, the form the
    // export gives float8 columns.
    QTest::newRow("double keeps its rounding") << QVariant(0.1 + 0.2) << "0.3";
}

void TestExact::csvFieldForms()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(csvField(value), text);
}

NEMRA_TEST_MAIN(TestExact)
#include "tst_hostapp_exact.moc"
