// Inconsistencies of a refused accounting run: provoke, record, list, reset - per session.
#include "NemraTest.h"
#include "ServerTestUtil.h"

using namespace nemra::test;
using namespace nemra::test::server;

namespace {

const char *const Grava = "CALL nemra_fis.pkg_inconsistencia_contabil__grava_inconsistencia()";
// What the module runs after showing the list: one transaction of two statements.
const char *const ZeraEApaga = "BEGIN;"
                               " CALL nemra_fis.pkg_inconsistencia_contabil__zera_inconsistencia();"
                               " DELETE FROM nemra_fis.inconsistencia_contabilizacao;"
                               " COMMIT";
const char *const Listed = "SELECT count(*) FROM nemra_fis.inconsistencia_contabilizacao";

} // namespace

class TestServerAccounting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusalIsRecordedListedAndReset();
    void anotherSessionSeesNothing();
    void refusalWithoutFindings();
};

void TestServerAccounting::refusalIsRecordedListedAndReset()
{
    ScratchDatabase db;
    PgConnection a(db.appConninfo());
    enableRole(a);

    const Outcome refused = run(a, QStringLiteral("CALL nemra_fis.pkg_contabil__simula_recusa($1, $2)"), {"2", "5"});
    QVERIFY(!refused.ok);
    QVERIFY2(refused.message.contains(QLatin1String("CTB_ONLINE")), qPrintable(refused.message));

    // The findings outlived the failed statement; recording them twice does not double them.
    a.exec(QString::fromLatin1(Grava));
    a.exec(QString::fromLatin1(Grava));
    const auto rows = a.rows(QStringLiteral(
        "select i.*, substr(i.descricao_erro, 1, 250) descricao"
        "  from nemra_fis.inconsistencia_contabilizacao i order by i.data, i.especie"));
    QCOMPARE(rows.size(), 5);
    int longOnes = 0, multiLine = 0;
    for (const QVariantList &r : rows) {
        QCOMPARE(r.at(0).toInt(), 2);                   // codigo_empresa
        for (int c = 1; c <= 5; ++c)                    // data, chave, especie, documento, descricao_erro
            QVERIFY(!r.at(c).isNull());
        const QString d = r.at(5).toString();
        if (d.size() > 250) {
            ++longOnes;
            QCOMPARE(r.last().toString(), d.left(250));
        }
        if (d.contains(QLatin1Char('\n')))
            ++multiLine;
    }
    QCOMPARE(longOnes, 1);
    QCOMPARE(multiLine, 1);

    a.exec(QString::fromLatin1(ZeraEApaga));
    QCOMPARE(a.scalar(QString::fromLatin1(Listed)).toInt(), 0);
    // The pending state is gone too: recording again finds nothing.
    a.exec(QString::fromLatin1(Grava));
    QCOMPARE(a.scalar(QString::fromLatin1(Listed)).toInt(), 0);
}

void TestServerAccounting::anotherSessionSeesNothing()
{
    ScratchDatabase db;
    PgConnection a(db.appConninfo()), b(db.appConninfo());
    enableRole(a);
    enableRole(b);

    QVERIFY(!run(a, QStringLiteral("CALL nemra_fis.pkg_contabil__simula_recusa(1, 3)")).ok);
    QVERIFY(!run(b, QStringLiteral("CALL nemra_fis.pkg_contabil__simula_recusa(1, 2)")).ok);
    a.exec(QString::fromLatin1(Grava));
    QCOMPARE(a.scalar(QString::fromLatin1(Listed)).toInt(), 3);
    QCOMPARE(b.scalar(QString::fromLatin1(Listed)).toInt(), 0);

    // B's plain DELETE and its reset touch neither A's list nor A's pending findings.
    QCOMPARE(b.rows(QStringLiteral("DELETE FROM nemra_fis.inconsistencia_contabilizacao RETURNING chave")).size(), 0);
    b.exec(QString::fromLatin1(ZeraEApaga));
    QCOMPARE(a.scalar(QString::fromLatin1(Listed)).toInt(), 3);
    QCOMPARE(a.scalar(QStringLiteral("SELECT count(*) FROM nemra_fis.inconsistencia_pendente")).toInt(), 3);
    QCOMPARE(b.scalar(QStringLiteral("SELECT count(*) FROM nemra_fis.inconsistencia_pendente")).toInt(), 0);

    // B cannot read A's rows by naming A's session either.
    const QString idA = a.scalar(QStringLiteral("SELECT nemra.sessao_id()")).toString();
    QCOMPARE(b.scalar(QStringLiteral("SELECT count(*) FROM nemra_fis.inconsistencia_contabilizacao WHERE sessao = $1"),
                      {idA}).toInt(), 0);
}

void TestServerAccounting::refusalWithoutFindings()
{
    ScratchDatabase db;
    PgConnection a(db.appConninfo());
    enableRole(a);
    QVERIFY(!run(a, QStringLiteral("CALL nemra_fis.pkg_contabil__simula_recusa(1, 4)")).ok);
    // A later refusal replaces the findings of the earlier one.
    const Outcome o = run(a, QStringLiteral("CALL nemra_fis.pkg_contabil__simula_recusa(1, 0)"));
    QVERIFY(!o.ok);
    QVERIFY(o.message.contains(QLatin1String("CTB_ONLINE")));
    a.exec(QString::fromLatin1(Grava));
    QCOMPARE(a.scalar(QString::fromLatin1(Listed)).toInt(), 0);
}

NEMRA_TEST_MAIN(TestServerAccounting)
#include "tst_server_accounting.moc"
