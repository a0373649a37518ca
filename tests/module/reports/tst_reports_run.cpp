// The report-run object (choice of statement, components, binding, reruns, errors) and the
// four statements over the whole demo year, checked against sums worked out independently
// in plain PostgreSQL and against each other.
#include "reports/reversal/ReversalReportRun.h"

#include "NemraTest.h"
#include "ReversalFixture.h"
#include "db/Error.h"
#include "db/Query.h"

#include <QSet>

#include <cmath>

using namespace nemra::test;
using estornos::reversal::ReversalParameters;
using estornos::reversal::ReversalReportRun;

namespace {

// Per company and month (or per month with company 0) of the demo year, for company 1's
// CGC: the own-consumption and credit-reversal amounts, classified by calendar month with
// to_char, written without the statements' building blocks.
const char *kIndependentSums = R"SQL(
WITH emp AS (
  SELECT codigo_empresa FROM nemra_fis.empresa
   WHERE btrim(cgc) = (SELECT btrim(cgc) FROM nemra_fis.empresa WHERE codigo_empresa = 1)),
saida AS (
  SELECT s.*, to_char(s.data_emissao, 'YYYY-MM') mes_emissao, to_char(s.data_saida_entrada, 'YYYY-MM') mes_saida
    FROM nemra_fis.v_nota_saida_icms s
   WHERE s.codigo_empresa IN (SELECT codigo_empresa FROM emp) AND s.situacao_nfe NOT IN ('C', 'G')),
entrada AS (
  SELECT n.*, to_char(n.data_saida_entrada, 'YYYY-MM') mes_entrada
    FROM nemra_fis.v_nota_entrada_icms n
   WHERE n.codigo_empresa IN (SELECT codigo_empresa FROM emp) AND n.situacao_nfe NOT IN ('C', 'G')),
regra AS (
  SELECT s.*, igi.sequencial_item_grupo_icms item
    FROM saida s
    JOIN nemra_mat.material m ON m.codigo_material = s.codigo_material
    JOIN nemra_ven.produto p ON p.codigo_produto = m.codigo_material
    JOIN nemra_mat.estado e ON e.uf = s.uf_cliente
    JOIN nemra_ven.item_grupo_icms igi ON igi.sequencial_grupo_icms = p.sequencial_grupo_icms
     AND igi.sequencial_categoria_pedido = s.sequencial_categoria_pedido AND igi.destino = e.codigo_regiao_uf),
v AS (
  SELECT r.codigo_empresa, r.mes_emissao mes, 'cp' k, r.valor_contabil valor
    FROM regra r JOIN nemra_fis.estorno_consumo_proprio c ON c.sequencial_item_grupo_icms = r.item
  UNION ALL
  SELECT r.codigo_empresa, r.mes_emissao, 'fat', r.valor_contabil
    FROM regra r JOIN nemra_fis.estorno_faturamento_efetivo c ON c.sequencial_item_grupo_icms = r.item
  UNION ALL
  SELECT n.codigo_empresa, n.mes_entrada, 'esc', n.valor_icms
    FROM entrada n JOIN nemra_fis.estorno_categoria_escriturada c ON c.sequencial_categoria_entrada = n.sequencial_categoria_entrada
   WHERE n.base_calculo_icms > 0
  UNION ALL
  SELECT s.codigo_empresa, s.mes_saida, 'dev', s.valor_icms
    FROM saida s JOIN nemra_fis.estorno_categoria_devolucao c ON c.sequencial_categoria_pedido = s.sequencial_categoria_pedido
   WHERE s.base_calculo_icms > 0
  UNION ALL
  SELECT r.codigo_empresa, r.mes_emissao, 'benef', r.valor_contabil FROM regra r WHERE r.valor_credito_presumido > 0
  UNION ALL
  SELECT r.codigo_empresa, r.mes_emissao, 'semret', r.valor_contabil
    FROM regra r JOIN nemra_fis.estorno_saidas_sem_retorno x ON x.sequencial_item_grupo_icms = r.item
    JOIN nemra_fis.parametro_livros pl ON pl.id_parametro_livro = x.id_parametro_livro AND pl.codigo_empresa = r.codigo_empresa
  UNION ALL
  SELECT n.codigo_empresa, n.mes_entrada, 'cesc',
         CASE WHEN EXISTS (SELECT 1 FROM nemra_fis.estorno_material_escriturada x
                            WHERE x.id_estorno_benef_escriturada = b.id_estorno_benef_escriturada
                              AND x.codigo_material = n.codigo_material) THEN 0 ELSE n.valor_icms END
    FROM entrada n JOIN nemra_fis.estorno_benef_escriturada b ON b.sequencial_categoria_entrada = n.sequencial_categoria_entrada
    JOIN nemra_fis.parametro_livros pl ON pl.id_parametro_livro = b.id_parametro_livro AND pl.codigo_empresa = n.codigo_empresa
    JOIN nemra_mat.material m ON m.codigo_material = n.codigo_material
   WHERE n.base_calculo_icms > 0
  UNION ALL
  SELECT s.codigo_empresa, s.mes_saida, 'cdev',
         CASE WHEN EXISTS (SELECT 1 FROM nemra_fis.estorno_material_devolucao x
                            WHERE x.id_estorno_benef_devolucao = b.id_estorno_benef_devolucao
                              AND x.codigo_material = s.codigo_material) THEN 0 ELSE s.valor_icms END
    FROM saida s JOIN nemra_fis.estorno_benef_devolucao b ON b.sequencial_categoria_pedido = s.sequencial_categoria_pedido
    JOIN nemra_fis.parametro_livros pl ON pl.id_parametro_livro = b.id_parametro_livro AND pl.codigo_empresa = s.codigo_empresa
    JOIN nemra_mat.material m ON m.codigo_material = s.codigo_material
   WHERE s.base_calculo_icms > 0)
SELECT codigo_empresa::text, substr(mes, 6), k, sum(valor)::text FROM v WHERE mes LIKE '2024-%'
 GROUP BY 1, 2, 3
)SQL";

// Rounds to cents, half away from zero: 1234.5678 becomes 123456.78, then 123457, then 1234.57.
// Totals the test adds up itself in binary floating point pick up tiny errors on the way, and this
// takes them off before they are compared with the statement's figures.
double round2(double v)
{
    return std::round(v * 100) / 100;
}

} // namespace

// Qt Test runs the private slots in declaration order and calls choice_data() to fill the table
// for choice(). The slots share no members: those that need a server build their own
// ScratchDatabase and session, so one can be changed or run alone without touching the others.
class TestReportsRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choice_data();
    void choice();
    void queriesAreComponentsOfTheOwner();
    void rerunBindsAfresh();
    void databaseErrorReachesTheCaller();
    void wholeDemoYear();
};

// The four names are spelled out for each row because they follow no single pattern, for example
// ppDBPpl_Analitico beside ppDBP_AnaliticoEstornoCredito, so a rule that built them from one
// another would miss. The odd index rows pin the fallback of choose().
void TestReportsRun::choice_data()
{
    QTest::addColumn<int>("detalhe");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("pipeline");
    QTest::addColumn<QString>("report");
    QTest::newRow("analytic own consumption") << 0 << 0 << "Qr_RelatorioAnalitico" << "DS_RelatorioAnalitico"
                                              << "ppDBPpl_Analitico" << "RB_RelatorioAnaliticos";
    QTest::newRow("analytic credit") << 0 << 1 << "Qr_RelatorioAnaliticoEstornoCredito"
                                     << "DS_RelatorioAnaliticoEstornoCredito" << "ppDBP_AnaliticoEstornoCredito"
                                     << "RB_RelatorioAnaliticosEstornoCredito";
    // Type index 2 gives the same names as index 1: index 0 alone means own consumption, and other
    // values fall to credit reversal.
    QTest::newRow("analytic, type index 2") << 0 << 2 << "Qr_RelatorioAnaliticoEstornoCredito"
                                            << "DS_RelatorioAnaliticoEstornoCredito" << "ppDBP_AnaliticoEstornoCredito"
                                            << "RB_RelatorioAnaliticosEstornoCredito";
    QTest::newRow("synthetic own consumption") << 1 << 0 << "Qr_RelatorioSintetico" << "DS_RelatorioSintetico"
                                               << "ppDBPpl_Sintetico" << "RB_RelatorioSintetico";
    // A radio group with nothing selected reports -1. Since index 0 alone is analytic, -1 lands on
    // the synthetic statement and is not rejected.
    QTest::newRow("no detail item chosen") << -1 << 0 << "Qr_RelatorioSintetico" << "DS_RelatorioSintetico"
                                           << "ppDBPpl_Sintetico" << "RB_RelatorioSintetico";
    QTest::newRow("synthetic credit") << 1 << 1 << "Qr_RelatorioSinteticoEstornoCredito"
                                      << "DS_RelatorioSinteticoEstornoCredito" << "ppDBP_SinteticoEstornoCredito"
                                      << "RB_RelatorioSinteticoEstornoCredito";
    // Both indices are off the list here, 3 and -1, so both fallbacks apply together and the
    // result is synthetic credit.
    QTest::newRow("no type item chosen") << 3 << -1 << "Qr_RelatorioSinteticoEstornoCredito"
                                         << "DS_RelatorioSinteticoEstornoCredito" << "ppDBP_SinteticoEstornoCredito"
                                         << "RB_RelatorioSinteticoEstornoCredito";
}

// Sends the two radio indices through choose() and then components(), the same two steps that link
// a user's choice to its query, data source, pipeline and report names. No database is needed for
// this.
void TestReportsRun::choice()
{
    QFETCH(int, detalhe);
    QFETCH(int, tipo);
    QFETCH(QString, query);
    QFETCH(QString, dataSource);
    QFETCH(QString, pipeline);
    QFETCH(QString, report);
    const auto c = ReversalReportRun::components(ReversalReportRun::choose(detalhe, tipo));
    QCOMPARE(c.query, query);
    QCOMPARE(c.dataSource, dataSource);
    QCOMPARE(c.pipeline, pipeline);
    QCOMPARE(c.report, report);
    // Worked out from the index and not from a data column, so the rows with -1 and 3 must come
    // back as not analytic.
    QCOMPARE(c.analytic, detalhe == 0);
}

// The queries must exist as soon as the run object is built, before run() is called, and must be
// found by name under the owner passed to it. Code that looks them up by object name depends on
// that.
void TestReportsRun::queriesAreComponentsOfTheOwner()
{
    // Declared before the run object, so it is destroyed after it: locals go in reverse order, and
    // the owner must still be there while the run object is torn down.
    QObject owner;
    ReversalReportRun run(&owner);
    for (const char *name : {"Qr_RelatorioAnalitico", "Qr_RelatorioAnaliticoEstornoCredito", "Qr_RelatorioSintetico",
                             "Qr_RelatorioSinteticoEstornoCredito"}) {
        // findChild matches both type and object name, so a null result means that one of the two
        // is wrong. The check below ends the test before the pointer is used.
        auto *q = owner.findChild<nemra::db::Query *>(QLatin1String(name));
        QVERIFY2(q, name);
        QCOMPARE(q->databaseName(), QStringLiteral("Data_Base"));
        // Each name once, whatever the number of places it is used in.
        QStringList params;
        for (const auto &p : q->params())
            params << p.name();
        // Sorting makes the comparison independent of where the parameters stand in the text. A
        // list is used and not a set, so a parameter registered twice would show up as an extra
        // entry.
        params.sort();
        QCOMPARE(params, (QStringList{"ANO", "CODIGO_EMPRESA", "MES"}));
    }
}

// Runs one object three times: May 2024, June 2025, then another choice. The first two must reuse
// the same query with new binds, and the third must leave that query alone.
void TestReportsRun::rerunBindsAfresh()
{
    ScratchDatabase db;
    db.admin().exec(QString::fromUtf8(reversalFixtureSql()));
    // The two documents differ in year, month and amount, so a bind left over from the first run
    // would show as 250 where 70 is expected, or as an empty result.
    db.admin().exec("SELECT saida(1, 10, '2024-05-10', 2, 1, 250, 250, 45);"
                    "SELECT saida(2, 10, '2025-06-10', 2, 1, 70, 70, 12)");
    ReportSession session(db, 10);
    ReversalReportRun run;
    // The fields are company, year, month key, detalhe and tipo, in that order. The closing 1, 0
    // therefore asks for the synthetic own-consumption statement.
    ReversalParameters p{10, 2024, "05", 1, 0};
    nemra::db::Query &q = run.run(p);
    QVERIFY(q.isActive());
    QCOMPARE(q.fieldByName("CONSUMO_PROPRIO")->asFloat(), 250.0);
    // Company and year are bound as numbers, the month as text. The month key has to keep its
    // leading zero: as a number, "05" would turn into 5 and no longer equal the two-character key.
    QCOMPARE(q.paramByName("CODIGO_EMPRESA").type(), nemra::db::ParamType::Float);
    QCOMPARE(q.paramByName("ANO").type(), nemra::db::ParamType::Float);
    QCOMPARE(q.paramByName("MES").type(), nemra::db::ParamType::String);

    p.ano = 2025;
    p.mes = "06";
    // Compares addresses: the second run has to hand back the very same query object, so the
    // reference taken after the first run stays usable.
    QCOMPARE(&run.run(p), &q);
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldByName("MES")->asString(), QStringLiteral("06"));
    QCOMPARE(q.fieldByName("CONSUMO_PROPRIO")->asFloat(), 70.0);
    QCOMPARE(run.lastChoice(), ReversalReportRun::Sintetico);

    // Another choice leaves the synthetic query open on its last result.
    p.detalhe = 0;
    QVERIFY(run.run(p).fieldByName("TIPO"));
    QCOMPARE(run.lastChoice(), ReversalReportRun::Analitico);
    QVERIFY(q.isActive());
    // Still the 70 of June 2025, read through the old reference after the analytic run. The
    // choices do not share a result set.
    QCOMPARE(q.fieldByName("CONSUMO_PROPRIO")->asFloat(), 70.0);
}

// An error raised by the server must leave run() as a db::Error and not be swallowed or turned
// into an empty report. The document is inserted first, so the session's missing date format is
// the one thing that differs from a normal run.
void TestReportsRun::databaseErrorReachesTheCaller()
{
    ScratchDatabase db;
    db.admin().exec(QString::fromUtf8(reversalFixtureSql()));
    db.admin().exec("SELECT saida(1, 10, '2024-05-10', 2, 1, 250, 250, 45)");
    // Without the session's date format the calendar's day/month/year text cannot be read.
    ReportSession session(db, 10);
    session.forgetDateFormat();
    ReversalReportRun run;
    try {
        run.run({10, 2024, "00", 1, 0});
        QFAIL("the statement must fail");
    } catch (const nemra::db::Error &e) {
        // The SQLSTATE must survive the trip to the caller, who can then tell one database error
        // from another without reading the message text.
        QVERIFY2(!e.sqlState().isEmpty(), e.what());
        // The failed query must not count as open, or later code could read rows from a result
        // that does not exist.
        QVERIFY(!run.query(ReversalReportRun::Sintetico).isActive());
    }
}

// Checks in layers: the synthetic own-consumption months against the independent sums, the
// analytic items against those months, the synthetic credit rows per company, and last the
// analytic credit rows against the sums and the server's average function. The later layers reuse
// the months and sums fetched at the start.
void TestReportsRun::wholeDemoYear()
{
    ScratchDatabase db(true);
    // Independent sums: key "company/month/kind" (company 0: all companies of the month).
    QMap<QString, double> expected;
    // A result row holds company, two-digit month, kind and sum. A row of company 1, month 03,
    // kind cp with 100 adds 100 to "1/03/cp" and again to "0/03/cp". The second entry needs +=
    // because several companies flow into it; a new key starts at 0.
    for (const QVariantList &r : db.admin().rows(QString::fromUtf8(kIndependentSums))) {
        const QString key = r.at(1).toString() + '/' + r.at(2).toString();
        expected[r.at(0).toString() + '/' + key] += r.at(3).toDouble();
        expected["0/" + key] += r.at(3).toDouble();
    }
    // The company is a double because the reports return it as a number; arg() writes 1.0 as "1",
    // which matches the key. A key that is not in the map gives 0, the right expectation for a
    // month without such documents.
    auto sum = [&](double empresa, const QString &mes, const char *kind) {
        return expected.value(QStringLiteral("%1/%2/%3").arg(empresa).arg(mes, QLatin1String(kind)));
    };
    // Guards against a hollow pass: with an empty demo year the sums would be 0 on both sides and
    // the comparisons below would still agree.
    QVERIFY2(sum(0, "01", "cp") > 0 && sum(0, "03", "benef") > 0 && sum(0, "03", "cesc") > 0,
             "the demo year has documents of every kind");

    ReportSession session(db, 1);
    ReversalReportRun run;
    // Runs one statement for company 1 in 2024 and copies its rows out. The copy matters: the June
    // run below reopens the query that months came from, and months is still read after that.
    auto rows = [&](int detalhe, int tipo, const QString &mes) { return rowsOf(run.run({1, 2024, mes, detalhe, tipo})); };

    // Own consumption, month by month.
    const std::vector<Row> months = rows(1, 0, "00");
    QCOMPARE(int(months.size()), 12);
    for (const Row &m : months) {
        const QString mes = text(m, "MES");
        const double cp = sum(0, mes, "cp"), fat = sum(0, mes, "fat"), esc = sum(0, mes, "esc"), dev = sum(0, mes, "dev");
        QCOMPARE(num(m, "CONSUMO_PROPRIO"), cp);
        QCOMPARE(num(m, "FATURAMENTO"), fat);
        QCOMPARE(num(m, "ESCRITURADO"), esc);
        QCOMPARE(num(m, "DEVOLUCAO"), dev);
        QCOMPARE(num(m, "CREDITO"), esc - dev);
        // With no own consumption or no billing the factor is 0, which also avoids a division by
        // zero. With cp 250 and fat 1000 it is 0.25; the report shows that as 25, hence the
        // multiplication by 100 in the next check.
        const double fator = cp > 0 && fat > 0 ? cp / fat : 0;
        QCOMPARE(num(m, "FATOR"), fator * 100);
        // QCOMPARE allows doubles a difference relative to their size, so 0 against 1e-17 would
        // fail. Adding 1 to both sides lifts values near zero to a size where that tolerance
        // works.
        QCOMPARE(num(m, "ICMS_ESTORNAR") + 1, (esc - dev) * fator + 1);
    }
    // One month alone is that month of the year.
    const std::vector<Row> june = rows(1, 0, "06");
    QCOMPARE(int(june.size()), 1);
    // Index 5 is June because the rows come in calendar order from index 0. Whole rows are
    // compared, so a column that depends on the rest of the year would be caught.
    QCOMPARE(june.front(), months.at(5));

    // The items add up to the months and carry their figures.
    QMap<QString, double> itemSums;
    for (const Row &r : rows(0, 0, "00")) {
        const QString mes = text(r, "MES");
        // The month text gives the position: "06" becomes 6 and then index 5. toInt reads base 10
        // by default, so "08" and "09" are not taken for octal.
        const Row &m = months.at(mes.toInt() - 1);
        for (const char *c : {"CREDITO", "FATOR", "ICMS_ESTORNAR"})
            QCOMPARE(num(r, c), num(m, c));
        // Kinds 0 and 1, own consumption and billing, are measured by document value; kinds 2 and
        // 4, booked input and return, by their ICMS. The map key is month plus kind, so "062" is
        // June, kind 2.
        const int kind = int(num(r, "ORDER_TIPO"));
        itemSums[mes + QString::number(kind)] += num(r, kind < 2 ? "VALOR_CONTABIL" : "VALOR_ICMS");
    }
    for (const Row &m : months) {
        const QString mes = text(m, "MES");
        QCOMPARE(round2(itemSums.value(mes + "0")), num(m, "CONSUMO_PROPRIO"));
        QCOMPARE(round2(itemSums.value(mes + "1")), num(m, "FATURAMENTO"));
        QCOMPARE(round2(itemSums.value(mes + "2")), num(m, "ESCRITURADO"));
        QCOMPARE(round2(itemSums.value(mes + "4")), num(m, "DEVOLUCAO"));
    }

    // Credit reversal, per company and month.
    const std::vector<Row> credit = rows(1, 1, "00");
    QSet<QString> seen;
    for (const Row &r : credit) {
        const double empresa = num(r, "CODIGO_EMPRESA");
        const QString mes = text(r, "MES");
        seen.insert(QStringLiteral("%1/%2").arg(empresa).arg(mes));
        QCOMPARE(num(r, "SAIDA_BENEFICIADAS"), sum(empresa, mes, "benef"));
        QCOMPARE(num(r, "SAIDA_SEM_RETORNO"), sum(empresa, mes, "semret"));
        QCOMPARE(num(r, "ESCRITURADO"), sum(empresa, mes, "cesc"));
        QCOMPARE(num(r, "DEVOLUCAO"), sum(empresa, mes, "cdev"));
        QCOMPARE(num(r, "CREDITO"), sum(empresa, mes, "cesc") - sum(empresa, mes, "cdev"));
        const double ms = num(r, "MEDIA_SAIDAS"), mr = num(r, "MEDIA_SEM_RETORNO");
        // A mean of 0 or less for the outputs without return is replaced by 1, so the factor
        // becomes the other mean itself: 0.3 over 0 gives 0.3.
        const double fator = ms / (mr > 0 ? mr : 1);
        QCOMPARE(num(r, "FATOR") + 1, fator * 100 + 1);
        // A factor of 0 reverses the whole credit: credit 200 gives a reversal of 200. A factor of
        // 0.25 would give 50. The margin of 0.011 accepts a difference of one cent from rounding,
        // plus a little binary noise.
        QVERIFY(std::abs(num(r, "ESTORNO") - round2(num(r, "CREDITO") * (fator == 0 ? 1 : fator))) < 0.011);
        QCOMPARE(num(r, "CREDITO_APROPRIADO") + 1, num(r, "CREDITO") - num(r, "ESTORNO") + 1);
    }
    for (int m = 1; m <= 12; ++m)
        QVERIFY(seen.contains(QStringLiteral("1/%1").arg(m, 2, 10, QLatin1Char('0'))));
    // The loop above sees just the rows that came back. This one goes the other way: a company and
    // month with a nonzero sum of a credit kind must have a row, so a dropped row is noticed. Keys
    // under company 0 are totals and are skipped.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!it.key().startsWith("0/") && it.value() != 0 && QStringList{"benef", "semret", "cesc", "cdev"}.contains(it.key().section('/', 2)))
            QVERIFY2(seen.contains(it.key().section('/', 0, 1)), qPrintable(it.key()));

    // Analytic credit: month sums over both companies, the kinds adding up to them.
    QMap<QString, double> kindSums;
    // Keeps the two averages per company and month, so the server function is asked once for a
    // pair and not again for each document row.
    QMap<QString, QPair<double, double>> averages;
    for (const Row &r : rows(0, 1, "00")) {
        const QString mes = text(r, "MES");
        QCOMPARE(num(r, "SAIDA_BENEFICIADAS"), sum(0, mes, "benef"));
        QCOMPARE(num(r, "SAIDA_SEM_RETORNO"), sum(0, mes, "semret"));
        QCOMPARE(num(r, "ESCRITURADO"), sum(0, mes, "cesc"));
        QCOMPARE(num(r, "DEVOLUCAO"), sum(0, mes, "cdev"));
        const int kind = int(num(r, "ORDER_TIPO"));
        // Kinds 0 and 1 add up the ICMS to reverse, in which excluded materials count as 0 just as
        // in the independent sums. Kinds 2 and 3 add up the document value.
        kindSums[mes + QString::number(kind)] += num(r, kind < 2 ? "VALOR_ICMS_ESTORNAR" : "VALOR_CONTABIL");
        // Each row's averages are the function's answers for the row's own company.
        const QString key = QStringLiteral("%1/%2").arg(num(r, "CODIGO_EMPRESA")).arg(mes);
        if (!averages.contains(key)) {
            // The totals go to the function as text with two decimals. The default number format
            // keeps six significant digits and would send 1234567.89 as 1.23457e+06, which changes
            // the amount.
            const QVariantList a = db.admin().rows(
                "SELECT round(nemra_fis.media_creditos_proporcional($1, '2024', $2, $3, 'B'), 3),"
                "       round(nemra_fis.media_creditos_proporcional($1, '2024', $2, $4, 'R'), 3)",
                {text(r, "CODIGO_EMPRESA"), mes, QString::number(num(r, "SAIDA_BENEFICIADAS"), 'f', 2),
                 QString::number(num(r, "SAIDA_SEM_RETORNO"), 'f', 2)}).front();
            averages.insert(key, {a.at(0).toDouble(), a.at(1).toDouble()});
        }
        QCOMPARE(num(r, "MEDIA_SAIDAS"), averages.value(key).first);
        QCOMPARE(num(r, "MEDIA_SEM_RETORNO"), averages.value(key).second);
    }
    QVERIFY(averages.contains("2/03"));  // both companies have rows
    for (int m = 1; m <= 12; ++m) {
        const QString mes = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        // The kind digits stand for booked input, return, benefited output and output without
        // return. Both sides cover the companies together, since the key holds no company.
        QCOMPARE(round2(kindSums.value(mes + "0")), sum(0, mes, "cesc"));
        QCOMPARE(round2(kindSums.value(mes + "1")), sum(0, mes, "cdev"));
        QCOMPARE(round2(kindSums.value(mes + "2")), sum(0, mes, "benef"));
        QCOMPARE(round2(kindSums.value(mes + "3")), sum(0, mes, "semret"));
    }
}

NEMRA_TEST_MAIN(TestReportsRun)
#include "tst_reports_run.moc"
