// nemra_dev.gera_massa: the requested counts, the rules covered, the same rows for the same seed.
#include "NemraTest.h"
#include "RuleCoverage.h"
#include "ServerTestUtil.h"

using namespace nemra::test;
using namespace nemra::test::server;

namespace {

// All generated rows of the group for 2024, items of both sides and history, in one hash.
QString fingerprint(PgConnection &c)
{
    return c.scalar(QStringLiteral(
        "SELECT md5(string_agg(t, '|' ORDER BY t)) FROM ("
        " SELECT s::text AS t FROM nemra_fis.v_nota_saida_icms s"
        "  WHERE codigo_empresa IN (90, 91) AND data_emissao >= '2024-01-01' AND data_emissao < '2025-01-01'"
        " UNION ALL SELECT e::text FROM nemra_fis.v_nota_entrada_icms e"
        "  WHERE codigo_empresa IN (90, 91) AND data_emissao >= '2024-01-01' AND data_emissao < '2025-01-01'"
        " UNION ALL SELECT h::text FROM nemra_fis.historico_credito_proporcional h"
        "  WHERE codigo_empresa IN (90, 91) AND ano = '2024') x")).toString();
}

} // namespace

class TestServerGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void requestedCountsPerMonth();
    void rulesAreCovered_data();
    void rulesAreCovered();
    void sameSeedSameRows();

private:
    ScratchDatabase *m_db = nullptr;
};

void TestServerGenerator::initTestCase()
{
    m_db = new ScratchDatabase;
    const auto r = m_db->admin().rows(QStringLiteral("SELECT * FROM nemra_dev.gera_massa(90, 2024, 203, 11)"));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.at(0).at(0).toInt(), 12 * 51);     // invoices: four items each, the last one three
    QCOMPARE(r.at(0).at(1).toInt(), 12 * 203);
    QCOMPARE(r.at(0).at(2).toInt(), 12 * 51);
    QCOMPARE(r.at(0).at(3).toInt(), 12 * 203);
}

void TestServerGenerator::cleanupTestCase()
{
    delete m_db;
}

void TestServerGenerator::requestedCountsPerMonth()
{
    // Counted through the views, by issue month and per side, over the two companies.
    for (const char *view : {"nemra_fis.v_nota_saida_icms", "nemra_fis.v_nota_entrada_icms"}) {
        const auto rows = m_db->admin().rows(QStringLiteral(
            "SELECT to_char(data_emissao, 'YYYY-MM'), count(*), count(DISTINCT codigo_empresa) FROM %1 "
            "WHERE codigo_empresa IN (90, 91) GROUP BY 1 ORDER BY 1").arg(QLatin1String(view)));
        QCOMPARE(rows.size(), 12);
        for (int m = 0; m < 12; ++m) {
            QCOMPARE(rows.at(m).at(0).toString(), QStringLiteral("2024-%1").arg(m + 1, 2, 10, QLatin1Char('0')));
            QCOMPARE(rows.at(m).at(1).toInt(), 203);
            QCOMPARE(rows.at(m).at(2).toInt(), 2);
        }
    }
    QCOMPARE(m_db->admin().scalar(QStringLiteral(
        "SELECT count(DISTINCT trim(cgc)) FROM nemra_fis.empresa WHERE codigo_empresa IN (90, 91)")).toInt(), 1);
}

void TestServerGenerator::rulesAreCovered_data()
{
    QTest::addColumn<QString>("sql");
    for (const CoverageRule &r : coverageRules())
        if (!r.demoOnly)
            QTest::newRow(r.name) << QString::fromUtf8(r.sql);
}

void TestServerGenerator::rulesAreCovered()
{
    QFETCH(QString, sql);
    const QVariant n = m_db->admin().scalar(sql, {QStringLiteral("{90,91}")});
    QVERIFY2(n.toLongLong() > 0, qPrintable(QStringLiteral("count %1").arg(n.toString())));
}

void TestServerGenerator::sameSeedSameRows()
{
    PgConnection &admin = m_db->admin();
    const QString first = fingerprint(admin);
    QVERIFY(!first.isEmpty());

    // Another group and another year leave this group's rows alone.
    admin.exec(QStringLiteral("SELECT * FROM nemra_dev.gera_massa(92, 2024, 50, 11); "
                              "SELECT * FROM nemra_dev.gera_massa(90, 2023, 50, 11)"));
    QCOMPARE(fingerprint(admin), first);

    // Running again replaces the year: a different seed gives other rows, the same seed the same ones.
    admin.exec(QStringLiteral("SELECT * FROM nemra_dev.gera_massa(90, 2024, 203, 12)"));
    QVERIFY(fingerprint(admin) != first);
    admin.exec(QStringLiteral("SELECT * FROM nemra_dev.gera_massa(90, 2024, 203, 11)"));
    QCOMPARE(fingerprint(admin), first);

    // Also in a database of its own.
    ScratchDatabase other;
    other.admin().exec(QStringLiteral("SELECT * FROM nemra_dev.gera_massa(90, 2024, 203, 11)"));
    QCOMPARE(fingerprint(other.admin()), first);
}

NEMRA_TEST_MAIN(TestServerGenerator)
#include "tst_server_generator.moc"
