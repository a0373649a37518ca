// The credit-reversal statements (Qr_RelatorioSinteticoEstornoCredito,
// Qr_RelatorioAnaliticoEstornoCredito) through the report-run object, on small fixtures:
// the factor from the averages, the rules per company, excluded materials, the zero rows
// of the chosen company, the invoice rows of kinds 2 and 3 and the analytic month figures
// against the synthetic ones.
#include "reports/reversal/ReversalReportRun.h"

#include "NemraTest.h"
#include "ReversalFixture.h"
#include "db/Query.h"

#include <cmath>

using namespace nemra::test;
using estornos::reversal::ReversalReportRun;

// The tests share one fixture and its database. Each books documents, and some also add history,
// rules or a replaced average function, before comparing the rows from run(). cleanup() takes back
// the documents, the history and the function, but not the rules: a test that adds a rule must
// delete it itself, and before its first comparison, since a failing QCOMPARE leaves the test
// function at once.
class TestReportsCredit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void exampleMonth();
    void factorZeroReversesTheWholeCredit();
    void averageWithoutRetornoDividesByOne_data();
    void averageWithoutRetornoDividesByOne();
    void nullAverageLeavesTheResultEmpty();
    void documentSelection_data();
    void documentSelection();
    void chosenCompanyHasEveryMonthAndSiblingsTheirOwnRows();
    void companyWithoutCgcGivesZeroMonths();
    void excludedMaterialListedWithNothingToReverse();
    void invoiceRowsOfBenefitedAndWithoutReturnOutputs();
    void analyticMonthFiguresEqualTheSyntheticMonth();
    void ruleItemUnderTwoRulesWithoutReturn();
    void rowsTyingOnTheOrderInAFixedOrder();

private:
    // detalhe 1 returns the synthetic statement, with rows per company and month; 0 returns the
    // analytic one, with rows per item for inputs and returns and summed rows per invoice for the
    // outputs.
    std::vector<Row> run(int detalhe, const QString &mes, double empresa = 10);
    void sql(const QString &statement) { m_fx->sql(statement); }
    void exampleMay();

    std::unique_ptr<ReversalFixture> m_fx;
    QString m_average;  // the server's definition of the average function
};

void TestReportsCredit::initTestCase()
{
    m_fx = std::make_unique<ReversalFixture>();
    // pg_get_functiondef returns a complete CREATE OR REPLACE FUNCTION statement, so cleanup() can
    // run the text as it is. It has to be read here, before a test replaces the function. The
    // argument types in the name select the overload and must follow any change of its signature.
    m_average = m_fx->db().admin()
                    .scalar("SELECT pg_get_functiondef('nemra_fis.media_creditos_proporcional(numeric,text,text,numeric,text)'::regprocedure)")
                    .toString();
}

void TestReportsCredit::cleanupTestCase()
{
    m_fx.reset();
}

void TestReportsCredit::cleanup()
{
    m_fx->clearInvoices();
    // The average takes history rows into account, so leftovers would shift later results, as
    // exampleMonth() shows when 1.20 becomes 1.207. The delete has no condition, so history rows
    // set up by a fixture would not outlast the first test either.
    sql("DELETE FROM nemra_fis.historico_credito_proporcional");
    // Runs after every test, whether or not it replaced the function, so a test that does so needs
    // no restoring code of its own and a failure cannot leave the replacement in place.
    sql(m_average);
}

std::vector<Row> TestReportsCredit::run(int detalhe, const QString &mes, double empresa)
{
    // The second argument, 1, selects the credit-reversal pair of statements, where the
    // own-consumption tests pass 0.
    return m_fx->run(detalhe, 1, mes, empresa);
}

// Booked credit 1000; benefited outputs 0.30 and outputs without return 1.20, which the
// average (no history) returns as they are.
void TestReportsCredit::exampleMay()
{
    // Category 4 marks a benefited output and category 1 an output without return. The ninth
    // argument of saida is the presumed credit, 0.01 here; with 0 the output would not count as
    // benefited. The input counts by its ICMS, 1000, and both outputs by their value.
    sql("SELECT entrada(1, 10, '2024-05-12 10:00', 1, 2, 5000, 5000, 1000);"
        "SELECT saida(2, 10, '2024-05-10 08:00', 4, 1, 0.30, 0.30, 0.05, 0.01);"
        "SELECT saida(3, 10, '2024-05-11 09:00', 1, 1, 1.20, 1.20, 0.22)");
}

void TestReportsCredit::exampleMonth()
{
    exampleMay();
    const std::vector<Row> rows = run(1, "05");
    QCOMPARE(m_fx->reportRun().query(ReversalReportRun::SinteticoEstornoCredito).fieldNames(),
             (QStringList{"CODIGO_EMPRESA", "ANO", "MES", "MES_EXTENSO", "SAIDA_BENEFICIADAS", "MEDIA_SAIDAS",
                          "SAIDA_SEM_RETORNO", "MEDIA_SEM_RETORNO", "ESCRITURADO", "DEVOLUCAO", "CREDITO", "FATOR",
                          "ESTORNO", "CREDITO_APROPRIADO"}));
    QCOMPARE(int(rows.size()), 1);
    const Row &r = rows.front();
    QCOMPARE(num(r, "CODIGO_EMPRESA"), 10.0);
    QCOMPARE(text(r, "ANO"), QStringLiteral("2024"));
    QCOMPARE(text(r, "MES"), QStringLiteral("05"));
    QCOMPARE(num(r, "SAIDA_BENEFICIADAS"), 0.3);
    QCOMPARE(num(r, "MEDIA_SAIDAS"), 0.3);
    QCOMPARE(num(r, "SAIDA_SEM_RETORNO"), 1.2);
    QCOMPARE(num(r, "MEDIA_SEM_RETORNO"), 1.2);
    // The factor is the benefited average over the average without return as a percentage, 0.3 /
    // 1.2 * 100 = 25. Of the credit of 1000 that reverses 250 and leaves 750 to be kept.
    QCOMPARE(num(r, "CREDITO"), 1000.0);
    QCOMPARE(num(r, "FATOR"), 25.0);
    QCOMPARE(num(r, "ESTORNO"), 250.0);
    QCOMPARE(num(r, "CREDITO_APROPRIADO"), 750.0);

    // The average rounds to three places and the amount to reverse to cents.
    sql("INSERT INTO nemra_fis.historico_credito_proporcional VALUES (10, 'R', '2024', '01', 1.21), (10, 'R', '2024', '02', 1.21)");
    // The two history rows join the month's own amount, so three values are averaged. Both rows
    // are of type 'R', so MEDIA_SAIDAS stays 0.3 and only the divisor moves.
    const Row h = run(1, "05").front();
    QCOMPARE(num(h, "MEDIA_SEM_RETORNO"), 1.207);  // (1.20 + 2.42) / 3 = 1.20666..
    QCOMPARE(num(h, "ESTORNO"), 248.55);           // 1000 * 0.3 / 1.207 = 248.5501..
    // Taken from the rounded amount, 1000 - 248.55, so the two figures always add up to the
    // credit.
    QCOMPARE(num(h, "CREDITO_APROPRIADO"), 751.45);
}

void TestReportsCredit::factorZeroReversesTheWholeCredit()
{
    // No benefited output: MEDIA_SAIDAS 0, factor 0.
    sql("SELECT entrada(1, 10, '2024-05-12', 1, 2, 5000, 5000, 1000.456);"
        "SELECT saida(3, 10, '2024-05-11', 1, 1, 1.20, 1.20, 0.22)");
    // A factor of 0 means here that no output was benefited, and the whole credit is reversed
    // instead of nothing. This case has to be handled apart from the product of credit and factor,
    // which would give 0.
    const Row r = run(1, "05").front();
    QCOMPARE(num(r, "FATOR"), 0.0);
    // The input was booked with 1000.456, so the rounding to 1000.46 happens when the item is
    // stored and not in the statement.
    QCOMPARE(num(r, "CREDITO"), 1000.46);  // stored with two places
    QCOMPARE(num(r, "ESTORNO"), 1000.46);
    QCOMPARE(num(r, "CREDITO_APROPRIADO"), 0.0);
    // The analytic statement calls the month's amount ICMS_ESTORNAR where the synthetic one calls
    // it ESTORNO.
    for (const Row &item : run(0, "05")) {
        QCOMPARE(num(item, "ICMS_ESTORNAR"), 1000.46);
        QCOMPARE(num(item, "CREDITO_APROPRIADO"), 0.0);
    }
}

void TestReportsCredit::averageWithoutRetornoDividesByOne_data()
{
    // The column holds SQL text and not a number, so that NULL can go into the function body the
    // same way as 0 or -2.
    QTest::addColumn<QString>("average");
    // The three cases share one expected result: an average without return that is zero, negative
    // or empty is replaced by 1 as the divisor. Otherwise 0 would divide by zero, -2 would turn
    // the factor negative and NULL would empty it.
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-2";
    QTest::newRow("empty") << "NULL";
}

void TestReportsCredit::averageWithoutRetornoDividesByOne()
{
    QFETCH(QString, average);
    // A stand-in average: the amount for 'B', a fixed answer for 'R'.
    sql(QStringLiteral("CREATE OR REPLACE FUNCTION nemra_fis.media_creditos_proporcional(p_codigo_empresa numeric,"
                       " p_ano text, p_mes text, p_valor numeric, p_tipo text) RETURNS numeric LANGUAGE sql AS"
                       " $$ SELECT CASE WHEN p_tipo = 'B' THEN p_valor ELSE %1 END $$")
            .arg(average));
    // Only a benefited output is booked. The replaced function hands its 0.25 back unchanged as
    // the benefited average.
    sql("SELECT entrada(1, 10, '2024-05-12', 1, 2, 5000, 5000, 1000);"
        "SELECT saida(2, 10, '2024-05-10', 4, 1, 0.25, 0.25, 0.05, 0.01)");
    const Row r = run(1, "05").front();
    // 0.25 / 1 * 100 = 25, so 250 of the 1000 is reversed.
    QCOMPARE(num(r, "FATOR"), 25.0);
    QCOMPARE(num(r, "ESTORNO"), 250.0);
    QCOMPARE(num(r, "CREDITO_APROPRIADO"), 750.0);
}

void TestReportsCredit::nullAverageLeavesTheResultEmpty()
{
    // The reverse of the test above: now the benefited average is empty and the other one is
    // passed through. The replacement keeps the parameter names and the return type, because
    // PostgreSQL refuses to change either with CREATE OR REPLACE.
    sql("CREATE OR REPLACE FUNCTION nemra_fis.media_creditos_proporcional(p_codigo_empresa numeric,"
        " p_ano text, p_mes text, p_valor numeric, p_tipo text) RETURNS numeric LANGUAGE sql AS"
        " $$ SELECT CASE WHEN p_tipo = 'B' THEN NULL ELSE p_valor END $$");
    exampleMay();
    const Row r = run(1, "05").front();
    QCOMPARE(num(r, "CREDITO"), 1000.0);
    // An empty average has to stay empty in each figure derived from it. Read as 0 it would make
    // the factor 0 and reverse the whole credit of 1000. CREDITO does not depend on the averages
    // and keeps its value.
    for (const char *c : {"MEDIA_SAIDAS", "FATOR", "ESTORNO", "CREDITO_APROPRIADO"})
        QVERIFY2(r.value(c).isNull(), c);
    const std::vector<Row> items = run(0, "05");
    // One row each for the input, the benefited output and the output without return.
    QCOMPARE(int(items.size()), 3);
    for (const Row &item : items) {
        QCOMPARE(num(item, "CREDITO"), 1000.0);
        for (const char *c : {"MEDIA_SAIDAS", "FATOR", "ICMS_ESTORNAR", "CREDITO_APROPRIADO"})
            QVERIFY2(item.value(c).isNull(), c);
    }
}

// One document and where its value lands in the synthetic statement for company 10.
void TestReportsCredit::documentSelection_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("mes");  // empty: counts nowhere
    QTest::addColumn<QString>("column");
    QTest::addColumn<double>("value");

    QTest::newRow("booked input") << "SELECT entrada(1, 10, '2024-03-31 23:30', 1, 2, 900, 900, 162)" << "03"
                                  << "ESCRITURADO" << 162.0;
    // Issued on 20 March and entered on 1 April, so it counts in April: the entry date decides,
    // not p_emissao.
    QTest::newRow("booked input by entry date")
        << "SELECT entrada(1, 10, '2024-04-01 06:00', 1, 2, 900, 900, 162, p_emissao => '2024-03-20')" << "04"
        << "ESCRITURADO" << 162.0;
    QTest::newRow("input with base 0") << "SELECT entrada(1, 10, '2024-03-10', 1, 2, 900, 0, 162)" << ""
                                       << "ESCRITURADO" << 0.0;
    QTest::newRow("cancelled input") << "SELECT entrada(1, 10, '2024-03-10', 1, 2, 900, 900, 162, 'C')" << ""
                                     << "ESCRITURADO" << 0.0;
    QTest::newRow("input of an unknown material") << "SELECT entrada(1, 10, '2024-03-10', 1, 77, 900, 900, 162)" << ""
                                                  << "ESCRITURADO" << 0.0;
    QTest::newRow("input of an uncovered entry category")
        << "SELECT entrada(1, 10, '2024-03-10', 2, 2, 900, 900, 162)" << "" << "ESCRITURADO" << 0.0;
    // The month is given although the value is 0. An excluded material adds nothing to the month's
    // figures but is still listed, and a non-empty mes is what makes documentSelection() expect
    // one analytic row.
    QTest::newRow("excluded material") << "SELECT entrada(1, 10, '2024-03-10', 1, 3, 900, 900, 162)" << "03"
                                       << "ESCRITURADO" << 0.0;
    // Issued in March and shipped in the last minute of April, this tests the exit date and the
    // closing edge of the month together.
    QTest::newRow("return by exit date")
        << "SELECT saida(1, 10, '2024-03-31 22:00', 3, 2, 500, 500, 90, p_saida => '2024-04-30 23:59')" << "04"
        << "DEVOLUCAO" << 90.0;
    QTest::newRow("return with base 0") << "SELECT saida(1, 10, '2024-03-10', 3, 2, 500, 0, 90)" << "" << "DEVOLUCAO"
                                        << 0.0;
    QTest::newRow("denied return") << "SELECT saida(1, 10, '2024-03-10', 3, 2, 500, 500, 90, 0, 'G')" << ""
                                   << "DEVOLUCAO" << 0.0;
    // Counts with its value of 700 although base and ICMS are 0; the presumed credit of 12
    // qualifies it. The next case is the counterpart, with base and ICMS filled but a presumed
    // credit of 0, and it counts nowhere.
    QTest::newRow("benefited output") << "SELECT saida(1, 10, '2024-03-10', 4, 1, 700, 0, 0, 12)" << "03"
                                      << "SAIDA_BENEFICIADAS" << 700.0;
    QTest::newRow("output without presumed credit") << "SELECT saida(1, 10, '2024-03-10', 4, 1, 700, 700, 126, 0)"
                                                    << "" << "SAIDA_BENEFICIADAS" << 0.0;
    // The presumed credit alone is not enough: the item also needs a rule item for the customer's
    // state.
    QTest::newRow("benefited output without rule item")
        << "SELECT saida(1, 10, '2024-03-10', 4, 1, 700, 0, 0, 12, p_uf => 'AC')" << "" << "SAIDA_BENEFICIADAS" << 0.0;
    QTest::newRow("output without return") << "SELECT saida(1, 10, '2024-03-10', 1, 1, 800, 800, 144)" << "03"
                                           << "SAIDA_SEM_RETORNO" << 800.0;
    QTest::newRow("cancelled output without return")
        << "SELECT saida(1, 10, '2024-03-10', 1, 1, 800, 800, 144, 0, 'C')" << "" << "SAIDA_SEM_RETORNO" << 0.0;
}

void TestReportsCredit::documentSelection()
{
    QFETCH(QString, setup);
    QFETCH(QString, mes);
    QFETCH(QString, column);
    QFETCH(double, value);
    sql(setup);
    const std::vector<Row> rows = run(1, "00");
    // Exactly twelve, because the documents of the table all belong to company 10. A document of a
    // sibling would add a row.
    QCOMPARE(int(rows.size()), 12);
    for (const Row &r : rows) {
        QCOMPARE(num(r, "CODIGO_EMPRESA"), 10.0);
        for (const char *c : {"SAIDA_BENEFICIADAS", "SAIDA_SEM_RETORNO", "ESCRITURADO", "DEVOLUCAO"}) {
            // An empty mes matches no row, so 0 is expected in every cell. For the excluded
            // material the month matches, but its value is 0 as well.
            const double expected = (text(r, "MES") == mes && column == QLatin1String(c)) ? value : 0.0;
            QVERIFY2(num(r, c) == expected, qPrintable(QStringLiteral("month %1 %2: %3, expected %4")
                                                           .arg(text(r, "MES"), c)
                                                           .arg(num(r, c))
                                                           .arg(expected)));
        }
    }
    // The analytic statement lists the item (an excluded material too).
    QCOMPARE(int(run(0, "00").size()), mes.isEmpty() ? 0 : 1);
}

void TestReportsCredit::chosenCompanyHasEveryMonthAndSiblingsTheirOwnRows()
{
    // The sibling's booked input and return fall under its own rules; a rule of company 10
    // does not apply to company 11's documents and the reverse (company 12 is not in the set).
    sql("SELECT entrada(1, 11, '2024-03-10', 1, 2, 900, 900, 162);"
        "SELECT saida(2, 11, '2024-03-11', 3, 3, 500, 500, 90);"  // excluded only by company 10's return rule
        "SELECT entrada(3, 12, '2024-03-10', 1, 2, 900, 900, 99);"
        "SELECT entrada(4, 10, '2024-03-12', 1, 2, 100, 100, 10)");
    const std::vector<Row> rows = run(1, "00");
    // Twelve calendar rows for the chosen company and one more for company 11 in March, the only
    // month in which it has documents. Siblings get no zero rows. With a sibling present, the row
    // index is therefore no longer the month less one.
    QCOMPARE(int(rows.size()), 13);
    QStringList order;
    for (const Row &r : rows)
        order << text(r, "MES");
    QCOMPARE(order, (QStringList{"01", "02", "03", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"}));
    for (const Row &r : rows) {
        if (text(r, "MES") != QLatin1String("03")) {
            QCOMPARE(num(r, "CODIGO_EMPRESA"), 10.0);
            QCOMPARE(num(r, "CREDITO"), 0.0);
            QCOMPARE(num(r, "ESTORNO"), 0.0);
        } else if (num(r, "CODIGO_EMPRESA") == 11.0) {
            // Material 3 on the return counts in full here, since company 11's own rule does not
            // exclude it: 162 - 90 = 72. Under company 10's rule the return would be worth 0 and
            // the credit would stay 162.
            QCOMPARE(num(r, "ESCRITURADO"), 162.0);
            QCOMPARE(num(r, "DEVOLUCAO"), 90.0);
            QCOMPARE(num(r, "CREDITO"), 72.0);
        } else {
            QCOMPARE(num(r, "CODIGO_EMPRESA"), 10.0);
            QCOMPARE(num(r, "ESCRITURADO"), 10.0);
            QCOMPARE(num(r, "DEVOLUCAO"), 0.0);
        }
    }
    // The analytic statement sums the month over both companies.
    const std::vector<Row> items = run(0, "03");
    // Invoices 1, 2 and 4. Invoice 3 belongs to company 12 and is left out.
    QCOMPARE(int(items.size()), 3);
    for (const Row &item : items) {
        // The booked amounts are 162 + 10 = 172 and the only return is 90, so the credit is 82.
        // The analytic figures therefore match neither of the two synthetic March rows, only their
        // sum.
        QCOMPARE(num(item, "ESCRITURADO"), 172.0);
        QCOMPARE(num(item, "DEVOLUCAO"), 90.0);
        QCOMPARE(num(item, "CREDITO"), 82.0);
    }
}

void TestReportsCredit::companyWithoutCgcGivesZeroMonths()
{
    sql("SELECT entrada(1, 13, '2024-03-10', 1, 2, 900, 900, 162)");
    const std::vector<Row> rows = run(1, "00", 13);
    QCOMPARE(int(rows.size()), 12);
    for (const Row &r : rows) {
        // The zero rows carry the code of the chosen company even though it has no company set to
        // take documents from.
        QCOMPARE(num(r, "CODIGO_EMPRESA"), 13.0);
        QCOMPARE(num(r, "CREDITO"), 0.0);
    }
    QVERIFY(run(0, "00", 13).empty());
}

void TestReportsCredit::excludedMaterialListedWithNothingToReverse()
{
    // Input and return each come once with material 3, which is excluded, and once with material
    // 2, which counts.
    sql("SELECT entrada(1, 10, '2024-03-10', 1, 3, 900, 900, 162);"
        "SELECT entrada(2, 10, '2024-03-11', 1, 2, 100, 100, 18);"
        "SELECT saida(3, 10, '2024-03-12', 3, 3, 500, 500, 90);"
        "SELECT saida(4, 10, '2024-03-13', 3, 2, 50, 50, 9)");
    const std::vector<Row> items = run(0, "03");
    QCOMPARE(int(items.size()), 4);
    QStringList got;
    for (const Row &r : items)
        got << QStringLiteral("%1:%2:%3:%4")
                   .arg(num(r, "ORDER_TIPO"))
                   .arg(num(r, "CODIGO_MATERIAL"))
                   .arg(num(r, "VALOR_ICMS"))
                   .arg(num(r, "VALOR_ICMS_ESTORNAR"));
    // Read as kind, material, ICMS and ICMS to reverse. The document's own ICMS stays visible, 162
    // and 90, and only the amount that counts towards the reversal drops to 0.
    QCOMPARE(got, (QStringList{"0:3:162:0", "0:2:18:18", "1:3:90:0", "1:2:9:9"}));
    QCOMPARE(text(items.at(0), "TIPO"), QStringLiteral("ICMS - INSUMOS Escriturado"));
    QCOMPARE(text(items.at(2), "TIPO"), QStringLiteral("ICMS - INSUMOS Devolução"));
    for (const Row &r : items) {
        // The month takes 18 and not 162 + 18 = 180, and 9 and not 90 + 9 = 99. The month's
        // figures are thus the sums of VALOR_ICMS_ESTORNAR per kind, not of VALOR_ICMS.
        QCOMPARE(num(r, "ESCRITURADO"), 18.0);
        QCOMPARE(num(r, "DEVOLUCAO"), 9.0);
    }
    const Row month = run(1, "03").front();
    QCOMPARE(num(month, "ESCRITURADO"), 18.0);
    QCOMPARE(num(month, "DEVOLUCAO"), 9.0);
}

void TestReportsCredit::invoiceRowsOfBenefitedAndWithoutReturnOutputs()
{
    // Invoice 1: two benefited items with one CST and CFOP, a third with another CFOP.
    // Invoice 2: two items without return. A booked input so that the month has a credit.
    sql("SELECT saida(1, 10, '2024-03-10 14:00', 4, 1, 100, 0, 10, 5, p_cfop => '5910', p_item => 1);"
        "SELECT saida(1, 10, '2024-03-10 14:00', 4, 1, 200, 0, 20, 5, p_cfop => '5910', p_item => 2);"
        "SELECT saida(1, 10, '2024-03-10 14:00', 4, 1, 50, 0, 5, 5, p_cfop => '6910', p_item => 3);"
        "SELECT saida(2, 10, '2024-03-09 09:00', 1, 1, 400, 400, 72, p_item => 1);"
        "SELECT saida(2, 10, '2024-03-09 09:00', 1, 1, 600, 600, 108, p_item => 2);"
        "SELECT entrada(3, 10, '2024-03-08', 1, 2, 1000, 1000, 180)");
    // Outputs come as one row per invoice, CST and CFOP. Items 1 and 2 of invoice 1 merge into 100
    // + 200 = 300 with ICMS 30, while item 3 keeps its own row of 50. Invoice 2 merges into 400 +
    // 600 = 1000 with ICMS 72 + 108 = 180.
    const std::vector<Row> items = run(0, "03");
    QCOMPARE(m_fx->reportRun().query(ReversalReportRun::AnaliticoEstornoCredito).fieldNames(),
             (QStringList{"CODIGO_EMPRESA", "MES", "MES_EXTENSO", "TIPO", "ORDER_TIPO", "DOCUMENTO", "ESPECIE", "SERIE",
                          "DATA_EMISSAO", "CATEGORIA", "CODIGO_MATERIAL", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO",
                          "VALOR_CONTABIL", "CST_ICMS", "CFOP", "BASE_CALCULO_ICMS", "ALIQUOTA_ICMS",
                          "ALIQUOTA_REDUCAO_ICMS", "VALOR_ICMS", "VALOR_ICMS_ESTORNAR", "SEQUENCIAL_CATEGORIA_PEDIDO",
                          "DESCRICAO_CATEGORIA_PEDIDO", "ID_NOTA_FISCAL", "SAIDA_BENEFICIADAS", "MEDIA_SAIDAS",
                          "SAIDA_SEM_RETORNO", "MEDIA_SEM_RETORNO", "ESCRITURADO", "DEVOLUCAO", "CREDITO", "FATOR",
                          "ICMS_ESTORNAR", "CREDITO_APROPRIADO"}));
    QStringList got;
    for (const Row &r : items)
        got << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(num(r, "ORDER_TIPO"))
                   .arg(num(r, "ID_NOTA_FISCAL"))
                   .arg(text(r, "CFOP"))
                   .arg(num(r, "VALOR_CONTABIL"))
                   .arg(num(r, "VALOR_ICMS"));
    // Kinds in order; the two rows of invoice 1 tie on the sort keys.
    QCOMPARE(got.at(0), QStringLiteral("0 3 1101 1000 180"));
    // The two fixed positions are compared before the sort, because the sorted list no longer
    // tells in which order the statement returned its rows.
    QCOMPARE(got.at(3), QStringLiteral("3 2 5101 1000 180"));
    // Sorting keeps this test independent of which CFOP of invoice 1 comes first;
    // rowsTyingOnTheOrderInAFixedOrder() checks that order.
    got.sort();
    QCOMPARE(got, (QStringList{"0 3 1101 1000 180", "2 1 5910 300 30", "2 1 6910 50 5", "3 2 5101 1000 180"}));
    QCOMPARE(text(items.at(1), "TIPO"), QStringLiteral("FATURAMENTO - Saídas Beneficiadas"));
    QCOMPARE(text(items.at(3), "TIPO"), QStringLiteral("FATURAMENTO - Saídas sem Retorno"));
    for (int i = 1; i < 4; ++i) {
        const Row &r = items.at(i);
        // A row that sums several items cannot name one material, product or order category, so
        // these fields are empty.
        for (const char *c : {"CODIGO_MATERIAL", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "BASE_CALCULO_ICMS",
                              "SEQUENCIAL_CATEGORIA_PEDIDO", "DESCRICAO_CATEGORIA_PEDIDO"})
            QVERIFY2(r.value(c).isNull(), c);
        // These must hold a real 0 and not be empty. The null check comes first so that the test
        // does not rest on how num() reads an empty field.
        for (const char *c : {"ALIQUOTA_ICMS", "ALIQUOTA_REDUCAO_ICMS", "VALOR_ICMS_ESTORNAR"}) {
            QVERIFY2(!r.value(c).isNull(), c);
            QCOMPARE(num(r, c), 0.0);
        }
        QCOMPARE(text(r, "CST_ICMS"), QStringLiteral("000"));
        // Row 3 is the category 1 invoice; rows 1 and 2 are the two CFOP rows of the category 4
        // invoice.
        QCOMPARE(text(r, "CATEGORIA"), QString::fromLatin1(i == 3 ? "CAT1" : "CAT4"));
        QVERIFY(r.value("DATA_EMISSAO").toDateTime().isValid());
    }
    // Month: benefited 350, without return 1000, factor 0.35, credit 180.
    for (const Row &r : items) {
        QCOMPARE(num(r, "SAIDA_BENEFICIADAS"), 350.0);
        QCOMPARE(num(r, "SAIDA_SEM_RETORNO"), 1000.0);
        QCOMPARE(num(r, "FATOR"), 35.0);
        // 180 * 0.35 = 63 is reversed and 180 - 63 = 117 kept. The input row carries these month
        // figures just like the output rows.
        QCOMPARE(num(r, "ICMS_ESTORNAR"), 63.0);
        QCOMPARE(num(r, "CREDITO_APROPRIADO"), 117.0);
    }
}

void TestReportsCredit::analyticMonthFiguresEqualTheSyntheticMonth()
{
    exampleMay();
    sql("SELECT entrada(10, 10, '2024-06-12', 1, 2, 800, 800, 144);"
        "SELECT saida(11, 10, '2024-06-01', 3, 2, 100, 100, 18);"
        "SELECT saida(12, 10, '2024-06-03', 4, 1, 333, 0, 0, 1);"
        "SELECT saida(13, 10, '2024-06-04', 1, 1, 999, 999, 179.82);"
        "INSERT INTO nemra_fis.historico_credito_proporcional VALUES (10, 'B', '2024', '05', 0.30), (10, 'R', '2024', '05', 1.20)");
    const std::vector<Row> months = run(1, "00");
    const std::vector<Row> items = run(0, "00");
    // Three rows for May and four for June, which has one document of each kind, the return
    // included.
    QCOMPARE(int(items.size()), 7);
    QStringList order;
    for (const Row &r : items) {
        order << text(r, "MES") + QString::number(num(r, "ORDER_TIPO"));
        // The index works only while no sibling company adds a row of its own, so the next line
        // checks that the row really is the month of the item.
        const Row &month = months.at(text(r, "MES").toInt() - 1);
        QCOMPARE(text(month, "MES"), text(r, "MES"));
        for (const char *c : {"SAIDA_BENEFICIADAS", "MEDIA_SAIDAS", "SAIDA_SEM_RETORNO", "MEDIA_SEM_RETORNO",
                              "ESCRITURADO", "DEVOLUCAO", "CREDITO", "FATOR", "CREDITO_APROPRIADO"})
            QCOMPARE(num(r, c), num(month, c));
        // Compared outside the loop because the two statements name this column differently.
        QCOMPARE(num(r, "ICMS_ESTORNAR"), num(month, "ESTORNO"));
    }
    QCOMPARE(order, (QStringList{"050", "052", "053", "060", "061", "062", "063"}));
    // June: averages (333 + 0.30) / 2 and (999 + 1.20) / 2 from the history.
    QCOMPARE(num(months.at(5), "MEDIA_SAIDAS"), 166.65);
    QCOMPARE(num(months.at(5), "MEDIA_SEM_RETORNO"), 500.1);
    // The June credit is 144 - 18 = 126, and 126 * 166.65 / 500.1 = 41.987.., which rounds to
    // 41.99. Multiplying by 100, rounding and dividing again rounds to cents, as the statement
    // does.
    QCOMPARE(num(months.at(5), "ESTORNO"), std::round(126 * 166.65 / 500.1 * 100) / 100);
}

// A rule item that two rules without return of the same company cover: each output item
// under it counts for both, in the month's figures as in the analytic rows.
void TestReportsCredit::ruleItemUnderTwoRulesWithoutReturn()
{
    sql("INSERT INTO nemra_fis.estorno_saidas_sem_retorno VALUES (3, 100, 10)");
    exampleMay();
    // Invoice 14 has a presumed credit of 0.02, so it counts as a benefited output as well as an
    // output without return.
    sql("SELECT saida(13, 10, '2024-06-04', 1, 1, 999, 999, 179.82);"
        "SELECT saida(14, 10, '2024-06-05', 1, 1, 1, 1, 0.18, 0.02)");
    const std::vector<Row> months = run(1, "00");
    const std::vector<Row> items = run(0, "00");
    // Both results are already in memory, so the rule can go before the first comparison.
    // cleanup() does not touch this table, and a rule left behind would double the amounts without
    // return in later tests.
    sql("DELETE FROM nemra_fis.estorno_saidas_sem_retorno WHERE id_estorno_saidas_sem_retorno = 3");
    // May has 1.20 counted twice, 2.4, and June (999 + 1) counted twice, 2000.
    QCOMPARE(num(months.at(4), "SAIDA_SEM_RETORNO"), 2 * 1.2);
    QCOMPARE(num(months.at(5), "SAIDA_SEM_RETORNO"), 2 * 1000.0);
    // Not doubled: the added rule concerns outputs without return only, so the benefited value of
    // invoice 14 is counted once.
    QCOMPARE(num(months.at(5), "SAIDA_BENEFICIADAS"), 1.0);
    QVERIFY(!items.empty());
    for (const Row &r : items) {
        const Row &month = months.at(text(r, "MES").toInt() - 1);
        for (const char *c : {"SAIDA_BENEFICIADAS", "SAIDA_SEM_RETORNO", "ESCRITURADO", "DEVOLUCAO", "CREDITO"})
            QCOMPARE(num(r, c), num(month, c));
    }
}

// Rows that tie on the described order (sibling companies in a month; the invoice rows of
// one invoice; an item matched by two rules) come in one order on every run, whatever the
// order in which the server produced them.
void TestReportsCredit::rowsTyingOnTheOrderInAFixedOrder()
{
    // A second book parameter set of company 10 whose booked-credit rule does not exclude
    // material 3: the item is listed once per rule, worth 0 under rule 1 and 162 under rule 4.
    sql("INSERT INTO nemra_fis.parametro_livros (id_parametro_livro, codigo_empresa) VALUES (13, 10);"
        "INSERT INTO nemra_fis.estorno_benef_escriturada VALUES (4, 1, 13)");
    // Inserted in the reverse of the expected order: the sibling first, the larger CFOP first.
    sql("SELECT entrada(1, 11, '2024-03-10', 1, 2, 900, 900, 99);"
        "SELECT entrada(2, 10, '2024-03-10', 1, 3, 900, 900, 162);"
        "SELECT saida(3, 10, '2024-03-11 10:00', 4, 1, 50, 0, 5, 5, p_cfop => '6910', p_item => 1);"
        "SELECT saida(3, 10, '2024-03-11 10:00', 4, 1, 100, 0, 10, 5, p_cfop => '5910', p_item => 2)");
    // The rows of both statements are collected first and compared only after the extra rule is
    // gone, so a failed comparison cannot leave it in the database.
    QStringList companies;
    for (const Row &r : run(1, "03"))
        companies << text(r, "CODIGO_EMPRESA");
    QStringList got;
    for (const Row &r : run(0, "03"))
        got << QStringLiteral("%1 %2 %3 %4")
                   .arg(num(r, "ORDER_TIPO"))
                   .arg(num(r, "ID_NOTA_FISCAL"))
                   .arg(text(r, "CFOP"))
                   .arg(num(r, "VALOR_ICMS_ESTORNAR"));
    // The rule names parameter set 13, so it is deleted before the set, in the reverse of the
    // order in which the two were inserted.
    sql("DELETE FROM nemra_fis.estorno_benef_escriturada WHERE id_estorno_benef_escriturada = 4;"
        "DELETE FROM nemra_fis.parametro_livros WHERE id_parametro_livro = 13");
    // Company 10 comes first although the sibling's invoice was booked before its own.
    QCOMPARE(companies, (QStringList{"10", "11"}));
    // Invoices 1 and 2 share kind and issue date, so the invoice id puts the sibling's row first.
    // The item listed under two rules comes by amount to reverse, 0 before 162, and the rows of
    // invoice 3 by CFOP, 5910 before 6910.
    QCOMPARE(got, (QStringList{"0 1 1101 99", "0 2 1101 0", "0 2 1101 162", "2 3 5910 0", "2 3 6910 0"}));
}

// As the Q_OBJECT class is defined in this .cpp, its moc output has to be included below for the
// slots to be found and linked.
NEMRA_TEST_MAIN(TestReportsCredit)
#include "tst_reports_credit.moc"
