// The demo database: every rule of the report statements has rows, the logos are real
// bitmaps, the development login sees the three companies.
#include "NemraTest.h"
#include "RuleCoverage.h"
#include "ServerTestUtil.h"

#include <QImage>

using namespace nemra::test;
using namespace nemra::test::server;

// Checks the demo data in one database that is built once and shared by the tests. The rule counts
// and the logos are read through the admin connection, while the login test opens an application
// connection of its own so that permissions take part. The rules come from coverageRules(), so a
// rule added there is tested here without a change to this class.
class TestServerDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyRuleHasRows_data();
    void everyRuleHasRows();
    void logosAreWindowsBitmaps();
    void developmentLoginSeesTheCompanies();

private:
    ScratchDatabase *m_db = nullptr;
};

void TestServerDemo::initTestCase()
{
    m_db = new ScratchDatabase(true);
}

void TestServerDemo::cleanupTestCase()
{
    delete m_db;
}

void TestServerDemo::everyRuleHasRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("empresas");
    for (const CoverageRule &r : coverageRules()) {
        // The second column is a PostgreSQL array literal, which everyRuleHasRows binds as $1.
        QTest::newRow(r.name) << QString::fromUtf8(r.sql) << "{1,2}";
    }
    // Company 3 reports alone: its rows must not be summed with the group's.
    QTest::newRow("company 3 alone") << "SELECT count(*) FROM nemra_fis.v_nota_saida_icms n JOIN nemra_fis.empresa e USING (codigo_empresa) "
                                        "WHERE n.codigo_empresa = ANY($1::numeric[]) AND trim(e.cgc) <> '12.345.678/0001-90'" << "{3}";
}

void TestServerDemo::everyRuleHasRows()
{
    QFETCH(QString, sql);
    QFETCH(QString, empresas);
    const QVariant n = m_db->admin().scalar(sql, {empresas});
    QVERIFY2(n.toLongLong() > 0, qPrintable(QStringLiteral("count %1").arg(n.toString())));
}

void TestServerDemo::logosAreWindowsBitmaps()
{
    const auto rows = m_db->admin().rows(QStringLiteral(
        "SELECT codigo_empresa, encode(logotipo, 'base64') FROM nemra_fis.empresa WHERE codigo_empresa IN (1, 2, 3) ORDER BY 1"));
    QCOMPARE(rows.size(), 3);
    for (const QVariantList &r : rows) {
        const QByteArray bytes = QByteArray::fromBase64(r.at(1).toString().toLatin1());
        QVERIFY2(bytes.startsWith("BM"), qPrintable(r.at(0).toString()));
        // Bytes 2 to 5 of a BMP header hold the file size, lowest byte first: 36 24 00 00 (hex)
        // gives 0x2436 = 9270. A truncated or padded logo fails the comparison below. The top byte
        // is widened before its shift because 24 places could reach the sign bit of an int.
        const quint32 declared = quint8(bytes[2]) | quint8(bytes[3]) << 8 | quint8(bytes[4]) << 16 | quint32(quint8(bytes[5])) << 24;
        QCOMPARE(declared, quint32(bytes.size()));
        const QImage image = QImage::fromData(bytes, "BMP");
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(96, 32));
    }
}

void TestServerDemo::developmentLoginSeesTheCompanies()
{
    PgConnection app(m_db->appConninfo());
    enableRole(app);
    // Q_Empresa's filter.
    const auto rows = app.rows(QStringLiteral(
        "SELECT codigo_empresa FROM nemra_fis.empresa WHERE nemra.permissao_empresa(empresa.codigo_empresa) = 1 ORDER BY 1"));
    QCOMPARE(rows.size(), 3);
    // The query is ordered, so with three rows the last one has to be company 3.
    QCOMPARE(rows.at(2).at(0).toInt(), 3);
    QCOMPARE(app.scalar(QStringLiteral("SELECT nemra.tem_permissao('print', 'F_REstornoConsumoProprio')")).toInt(), 1);
}

NEMRA_TEST_MAIN(TestServerDemo)
#include "tst_server_demo.moc"
