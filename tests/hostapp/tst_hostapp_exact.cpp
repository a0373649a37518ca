// Exact numbers against the live cluster: numeric and integer columns keep the server's
// value (ids of 17 digits, amounts with cents beyond a double's 15 digits) beside the double
// offered for arithmetic, in the fields, in the cached and the forward-only mode, and in the
// export's CSV, where two invoices that a double cannot tell apart stay two lines.
#include "Connections.h"
#include "NemraTest.h"
#include "batch/ExportCommand.h"
#include "db/Database.h"
#include "db/Error.h"
#include "db/Query.h"

#include <QBuffer>

#include <memory>

using namespace nemra::db;
using nemra::test::ScratchDatabase;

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
    void csvWritesExactValues();
    void csvFieldForms_data();
    void csvFieldForms();

private:
    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<Database> m_database;
};

void TestExact::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
    m_db->admin().exec(QStringLiteral(
        "CREATE TABLE public.nota (id_nota_fiscal numeric(18) PRIMARY KEY, valor numeric(18,2), fator float8);"
        "INSERT INTO public.nota VALUES (99902024010000016, 12345678901234.56, 0.1),"
        "  (99902024010000017, 4752.10, 1e-11), (99902024010000018, -0.00, 175.00000000000003);"
        "GRANT SELECT ON public.nota TO PUBLIC;"));
    m_database = std::make_unique<Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setParams(nemra::test::appParams(*m_db));
}

void TestExact::cleanupTestCase()
{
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

    QTest::newRow("numeric(18) id") << "99902024010000017::numeric(18)" << QVariant(99902024010000017LL)
                                    << "99902024010000017" << "99902024010000017" << 99902024010000017.0;
    QTest::newRow("largest bigint") << "9223372036854775807::bigint" << QVariant(9223372036854775807LL)
                                    << "9223372036854775807" << "9223372036854775807" << 9223372036854775807.0;
    QTest::newRow("integer") << "-42::integer" << QVariant(-42LL) << "-42" << "-42" << -42.0;
    QTest::newRow("cents beyond 15 digits") << "12345678901234.56::numeric(18,2)" << QVariant("12345678901234.56")
                                            << "12345678901234.56" << "12345678901234,6" << 12345678901234.56;
    QTest::newRow("scale zeros dropped") << "4752.10::numeric(18,2)" << QVariant("4752.1") << "4752.1" << "4752,1"
                                         << 4752.1;
    QTest::newRow("whole amount") << "250.00::numeric(18,2)" << QVariant(250LL) << "250" << "250" << 250.0;
    QTest::newRow("negative zero") << "-0.00::numeric" << QVariant(0LL) << "0" << "0" << 0.0;
    QTest::newRow("many decimals") << "0.1234567890123456789::numeric" << QVariant("0.1234567890123456789")
                                   << "0.1234567890123456789" << "0,123456789012346" << 0.1234567890123456789;
    QTest::newRow("whole beyond 64 bits") << "1e20::numeric" << QVariant("100000000000000000000")
                                          << "100000000000000000000" << "100000000000000000000" << 1e20;
    QTest::newRow("tiny") << "0.00000000001234::numeric" << QVariant("0.00000000001234") << "0.00000000001234"
                          << "1,234E-11" << 1.234e-11;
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
        q.setSql({"select " + expression + " v from dual"});
        q.open();
        const Field *f = q.fieldByName("V");
        QCOMPARE(f->type(), FieldType::Float);
        QCOMPARE(f->isExact(), !expression.contains("float8"));
        QCOMPARE(f->exactValue(), exact);
        QCOMPARE(f->exactValue().typeId(), exact.typeId());
        QCOMPARE(f->asExactText(), text);
        QCOMPARE(f->asString(), shown);
        QCOMPARE(f->asFloat(), nearest);
        QCOMPARE(f->value().typeId(), int(QMetaType::Double));  // arithmetic as before
        QCOMPARE(q.cellValue(0, 0).typeId(), int(QMetaType::Double));
        QCOMPARE(q.cellExactValue(0, 0), exact);
    }
}

void TestExact::distinctIdsStayDistinct_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("cached") << false;
    QTest::newRow("forward-only") << true;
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
    for (; !q.eof(); q.next())
        ids << q.fieldByName("ID_NOTA_FISCAL")->asExactText();
    QCOMPARE(ids, (QStringList{"99902024010000016", "99902024010000017", "99902024010000018"}));
    if (forward)
        return;
    QVERIFY(q.locate("ID_NOTA_FISCAL", QVariant(99902024010000017LL)));
    QCOMPARE(q.recNo(), 2);
    QCOMPARE(q.fieldByName("VALOR")->asExactText(), QStringLiteral("4752.1"));
    // An edit holds a double, shown as the double's shortest text.
    q.edit();
    q.fieldByName("VALOR")->setAsFloat(0.5);
    q.post();
    QCOMPARE(q.fieldByName("VALOR")->exactValue(), QVariant("0.5"));
    QCOMPARE(q.fieldByName("VALOR")->asString(), QStringLiteral("0,5"));
}

// The export writes what the server sent: ids and amounts exactly, double-precision values
// as before (at most 15 significant digits, no binary noise).
void TestExact::csvWritesExactValues()
{
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({"select id_nota_fiscal, valor, fator from nota order by 1"});
    q.open();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    writeCsv(q, out);
    QCOMPARE(out.data(), QByteArray("ID_NOTA_FISCAL,VALOR,FATOR\r\n"
                                    "99902024010000016,12345678901234.56,0.1\r\n"
                                    "99902024010000017,4752.1,0\r\n"
                                    "99902024010000018,0,175\r\n"));
}

void TestExact::csvFieldForms_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number") << QVariant(99902024010000017LL) << "99902024010000017";
    QTest::newRow("negative whole number") << QVariant(-9223372036854775807LL) << "-9223372036854775807";
    QTest::newRow("int") << QVariant(12) << "12";
    QTest::newRow("exact decimal text") << QVariant("12345678901234.56") << "12345678901234.56";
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
