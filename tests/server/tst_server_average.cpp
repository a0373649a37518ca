// nemra_fis.media_creditos_proporcional: year-to-date average over the history table.
#include "NemraTest.h"
#include "ServerTestUtil.h"

using namespace nemra::test;
using namespace nemra::test::server;

// Runs each data row through one SELECT on the live server and compares the rounded result. The
// database and the application connection are built once and shared by the rows, which works
// because a row only reads the seeded history. The seed carries rows of another company, kind and
// year, plus a gap at month 03, so a wrong filter or divisor changes a result.
class TestServerAverage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void average_data();
    void average();

private:
    ScratchDatabase *m_db = nullptr;
    PgConnection *m_app = nullptr;
};

void TestServerAverage::initTestCase()
{
    m_db = new ScratchDatabase;
    m_db->admin().exec(QStringLiteral(
        "INSERT INTO nemra_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (1, 'A', '1'), (2, 'B', '1');"
        "INSERT INTO nemra_fis.historico_credito_proporcional (codigo_empresa, tipo, ano, mes, valor) VALUES"
        " (1, 'B', '2024', '01', 100), (1, 'B', '2024', '02', 200), (1, 'B', '2024', '04', 999),"
        " (1, 'R', '2024', '01', 50),"
        " (2, 'B', '2024', '01', 7000),"
        " (1, 'B', '2023', '12', 5000)"));
    // Called as the report statements call it: application login with the role.
    m_app = new PgConnection(m_db->appConninfo());
    enableRole(*m_app);
}

void TestServerAverage::cleanupTestCase()
{
    delete m_app;
    delete m_db;
}

void TestServerAverage::average_data()
{
    QTest::addColumn<QString>("empresa");
    QTest::addColumn<QString>("mes");
    QTest::addColumn<QString>("valor");    // null: no amount
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("expected"); // null: no result

    QTest::newRow("no amount") << "1" << "03" << QString() << "B" << QString();
    // (100 + 200 + 300) / 3 = 200. The stored 999 of month 04 lies after the asked month and stays
    // out.
    QTest::newRow("earlier months of the year") << "1" << "03" << "300" << "B" << "200";
    // Month 03 has no row and must not count as zero: (100 + 200 + 999 + 1) / 4 = 325, where
    // dividing by five months would give 260.
    QTest::newRow("gaps are left out") << "1" << "05" << "1" << "B" << "325";
    QTest::newRow("first month, last year ignored") << "1" << "01" << "80" << "B" << "80";
    QTest::newRow("kinds apart") << "1" << "03" << "10" << "R" << "30";
    QTest::newRow("companies apart") << "2" << "02" << "1000" << "B" << "4000";
    QTest::newRow("company without history") << "3" << "06" << "123.456" << "B" << "123.456";
    // Zero is an amount, unlike null: (100 + 0) / 2 = 50. The 200 stored for month 02 itself is
    // not used.
    QTest::newRow("zero amount") << "1" << "02" << "0" << "B" << "50";
    // 300.001 / 3 = 100.00033..., which the round in the query cuts to three places.
    QTest::newRow("rounded by the statements") << "1" << "04" << "0.001" << "B" << "100.000";
}

void TestServerAverage::average()
{
    QFETCH(QString, empresa);
    QFETCH(QString, mes);
    QFETCH(QString, valor);
    QFETCH(QString, tipo);
    QFETCH(QString, expected);

    // Typed as the engine binds them: numbers as numeric, strings as text.
    const QVariant got = m_app->scalar(
        QStringLiteral("SELECT round(nemra_fis.media_creditos_proporcional($1::numeric, '2024', $2::text, $3::numeric, $4::text), 3)"),
        {empresa, mes, valor, tipo});
    if (expected.isNull()) {
        QVERIFY(got.isNull());
    } else {
        QVERIFY(!got.isNull());
        // Compared as numbers, so the trailing zeros that round(..., 3) adds do not matter:
        // 200.000 equals 200.
        QCOMPARE(got.toString().toDouble(), expected.toDouble());
    }
}

NEMRA_TEST_MAIN(TestServerAverage)
#include "tst_server_average.moc"
