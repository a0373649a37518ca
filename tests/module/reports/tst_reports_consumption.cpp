// The own-consumption statements (Qr_RelatorioSintetico, Qr_RelatorioAnalitico) through the
// report-run object, on small fixtures: the month calendar and its keys, the month window
// (documents with a time of day on a month's last day included), the document filters, the
// company set, the factor and the analytic rows against the synthetic month.
#include "reports/reversal/ReversalReportRun.h"

#include "NemraTest.h"
#include "ReversalFixture.h"
#include "db/Query.h"

using namespace nemra::test;
using estornos::reversal::ReversalReportRun;

// Qt Test runs the test slots one after another and calls cleanup() after each of them, and after
// each data row of the table-driven ones, so no test can build on documents that another one
// booked. A test books documents through sql(), runs a statement through run() and compares the
// rows with figures worked out by hand. Several tests run both statements on the same documents,
// because the analytic rows have to agree with the synthetic month.
class TestReportsConsumption : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void exampleMonth();
    void monthKeys_data();
    void monthKeys();
    void documentSelection_data();
    void documentSelection();
    void companyWithoutCgcGivesZeroMonths();
    void factorZeroOrMissingReversesNothing();
    void analyticRowsOrderAndMonthFigures();
    void analyticEmptyPeriodHasNoRows();
    void itemsOfOneDescriptionInAFixedOrder();

private:
    // detalhe 1 returns the synthetic statement, one row per month; 0 returns the analytic one,
    // one row per counted item. mes is a two-digit month, or "00" for the whole year. The default
    // company 10 is the one exampleMay() books for.
    std::vector<Row> run(int detalhe, const QString &mes, double empresa = 10);
    void sql(const QString &statement) { m_fx->sql(statement); }
    void exampleMay();

    // Created once in initTestCase() and shared by the tests, so a change to the database lasts
    // until cleanup() or the test itself takes it back.
    std::unique_ptr<ReversalFixture> m_fx;
};

void TestReportsConsumption::initTestCase()
{
    m_fx = std::make_unique<ReversalFixture>();
}

void TestReportsConsumption::cleanupTestCase()
{
    // Ends the fixture within the test run instead of leaving it to the destructor of the test
    // object.
    m_fx.reset();
}

void TestReportsConsumption::cleanup()
{
    // A failing QCOMPARE only returns from the test function, so this also runs after a failed
    // test and the next one still starts without documents.
    m_fx->clearInvoices();
    // Configuration rows a case added.
    sql("DELETE FROM nemra_fis.estorno_consumo_proprio WHERE id_estorno_consumo_proprio >= 90");
}

std::vector<Row> TestReportsConsumption::run(int detalhe, const QString &mes, double empresa)
{
    // The second argument, 0, selects the own-consumption pair of statements; the credit-reversal
    // tests pass 1 there.
    return m_fx->run(detalhe, 0, mes, empresa);
}

// Own consumption 250, billing 1000, booked 800, returns 100 in May, for company 10.
void TestReportsConsumption::exampleMay()
{
    // The fourth argument is the category: for saida 1 is billing, 2 own consumption and 3 a
    // return; for entrada 1 is the booked purchase. The fifth is the material, and the last three
    // are document value, ICMS base and ICMS. Consumption and billing count by value (250 and
    // 1000), input and returns by ICMS (800 and 100).
    sql("SELECT saida(1, 10, '2024-05-10 08:00', 2, 1, 250, 250, 45);"
        "SELECT saida(2, 10, '2024-05-11 09:00', 1, 1, 1000, 1000, 180);"
        "SELECT entrada(3, 10, '2024-05-12 10:00', 1, 2, 5000, 4000, 800);"
        "SELECT saida(4, 10, '2024-05-13 11:00', 3, 2, 600, 550, 100)");
}

void TestReportsConsumption::exampleMonth()
{
    exampleMay();
    const std::vector<Row> rows = run(1, "05");
    QCOMPARE(int(rows.size()), 1);
    // The list is compared with its order, so adding, renaming or moving a column of the statement
    // fails here.
    QCOMPARE(m_fx->reportRun().query(ReversalReportRun::Sintetico).fieldNames(),
             (QStringList{"MES", "MES_EXTENSO", "CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO", "CREDITO",
                          "FATOR", "ICMS_ESTORNAR"}));
    const Row &r = rows.front();
    QCOMPARE(text(r, "MES"), QStringLiteral("05"));
    QCOMPARE(text(r, "MES_EXTENSO"), QStringLiteral("MAIO     "));  // padded to FEVEREIRO's length
    // Credit is booked less returned, 800 - 100 = 700. The factor is consumption over billing as a
    // percentage, 250 / 1000 * 100 = 25. The ICMS to reverse is 700 * 25 / 100 = 175.
    QCOMPARE(num(r, "CONSUMO_PROPRIO"), 250.0);
    QCOMPARE(num(r, "FATURAMENTO"), 1000.0);
    QCOMPARE(num(r, "ESCRITURADO"), 800.0);
    QCOMPARE(num(r, "DEVOLUCAO"), 100.0);
    QCOMPARE(num(r, "CREDITO"), 700.0);
    QCOMPARE(num(r, "FATOR"), 25.0);
    QCOMPARE(num(r, "ICMS_ESTORNAR"), 175.0);

    // Returns above the booked credit: negative credit and ICMS to reverse, nothing clamped.
    sql("SELECT saida(5, 10, '2024-05-20 11:00', 3, 2, 9000, 9000, 1000)");
    // Returns are now 100 + 1000 = 1100, so the credit is 800 - 1100 = -300. Returns have no part
    // in the factor, which stays 25, and -300 * 0.25 = -75.
    const Row n = run(1, "05").front();
    QCOMPARE(num(n, "CREDITO"), -300.0);
    QCOMPARE(num(n, "ICMS_ESTORNAR"), -75.0);
}

void TestReportsConsumption::monthKeys_data()
{
    QTest::addColumn<QString>("mes");
    QTest::addColumn<QStringList>("months");
    QStringList all;
    for (int m = 1; m <= 12; ++m)
        all << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    QTest::newRow("00 is the whole year") << "00" << all;
    QTest::newRow("05 is May") << "05" << QStringList{"05"};
    QTest::newRow("12 is December") << "12" << QStringList{"12"};
    // The key has to be the two-digit text, so "5" is not taken for "05". An unknown key gives no
    // rows at all, unlike a month without documents, which still gives its row.
    QTest::newRow("5 matches no month") << "5" << QStringList{};
    QTest::newRow("13 matches no month") << "13" << QStringList{};
}

void TestReportsConsumption::monthKeys()
{
    QFETCH(QString, mes);
    QFETCH(QStringList, months);
    exampleMay();
    const std::vector<Row> rows = run(1, mes);
    QStringList got;
    for (const Row &r : rows) {
        got << text(r, "MES");
        // A month without documents is a row of zeros.
        if (text(r, "MES") != QLatin1String("05")) {
            // QCOMPARE allows doubles a tolerance relative to their size, so against 0.0 only an
            // exact zero passes. FATOR is in the list because a month without billing has nothing
            // to divide by.
            for (const char *c : {"CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO", "CREDITO", "FATOR",
                                  "ICMS_ESTORNAR"})
                QCOMPARE(num(r, c), 0.0);
        }
    }
    // Comparing the whole list also checks the calendar order, and covers the unknown keys, for
    // which the loop above has no row to look at.
    QCOMPARE(got, months);
    if (months.size() == 12) {
        QCOMPARE(text(rows.at(0), "MES_EXTENSO"), QStringLiteral("JANEIRO  "));
        // The padding has to count characters, not bytes: Ç takes two bytes in UTF-8, yet the name
        // still gets four spaces to reach nine characters.
        QCOMPARE(text(rows.at(2), "MES_EXTENSO"), QStringLiteral("MARÇO    "));
        QCOMPARE(num(rows.at(4), "ICMS_ESTORNAR"), 175.0);
    }
}

// One document (or a configuration change) and where its value lands for company 10.
void TestReportsConsumption::documentSelection_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("mes");     // the month that gets the value, empty: none
    QTest::addColumn<QString>("column");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("items");  // rows of the analytic statement

    // %1 is the company, %2 the issue date and %3 a tail for further arguments, such as ", 0, 'C'"
    // for presumed credit and status. Each arg() call fills the lowest marker still open, so the
    // calls must come in this order.
    const QString cp = "SELECT saida(1, %1, '%2', 2, 1, 250, 250, 45%3)";
    QTest::newRow("own consumption") << cp.arg(10).arg("2024-03-15 10:00").arg("") << "03" << "CONSUMO_PROPRIO" << 250.0 << 1;
    // A window that ended at 2024-04-30 00:00 would lose this document, which is 23 hours later.
    QTest::newRow("23:00 on the month's last day") << cp.arg(10).arg("2024-04-30 23:00").arg("") << "04"
                                                   << "CONSUMO_PROPRIO" << 250.0 << 1;
    QTest::newRow("last second of February") << cp.arg(10).arg("2024-02-29 23:59:59").arg("") << "02"
                                             << "CONSUMO_PROPRIO" << 250.0 << 1;
    // The other edge of the window: midnight belongs to the month it opens. A window closed at
    // both ends would also count the 250 in April, and documentSelection() checks that month too.
    QTest::newRow("midnight opening a month") << cp.arg(10).arg("2024-05-01 00:00").arg("") << "05"
                                              << "CONSUMO_PROPRIO" << 250.0 << 1;
    QTest::newRow("last moment of the year before") << cp.arg(10).arg("2023-12-31 23:59:59").arg("") << ""
                                                    << "CONSUMO_PROPRIO" << 0.0 << 0;
    QTest::newRow("31 December late") << cp.arg(10).arg("2024-12-31 22:30").arg("") << "12" << "CONSUMO_PROPRIO"
                                      << 250.0 << 1;
    QTest::newRow("cancelled") << cp.arg(10).arg("2024-03-15 10:00").arg(", 0, 'C'") << "" << "CONSUMO_PROPRIO" << 0.0 << 0;
    QTest::newRow("denied") << cp.arg(10).arg("2024-03-15 10:00").arg(", 0, 'G'") << "" << "CONSUMO_PROPRIO" << 0.0 << 0;
    // Outputs that count by value ignore the base. Base 0 shuts out only inputs and returns, as
    // the cases further down show.
    QTest::newRow("own consumption with base 0 counts") << "SELECT saida(1, 10, '2024-03-15', 2, 1, 250, 0, 0)" << "03"
                                                        << "CONSUMO_PROPRIO" << 250.0 << 1;
    QTest::newRow("billing with base 0 counts") << "SELECT saida(1, 10, '2024-03-15', 1, 1, 900, 0, 0)" << "03"
                                                << "FATURAMENTO" << 900.0 << 1;
    // Issued on 31 March and shipped on 2 April, it counts in March. A return goes the other way:
    // the case below is issued on 30 June, leaves on 1 July and counts in July.
    QTest::newRow("billing placed by issue date")
        << "SELECT saida(1, 10, '2024-03-31 18:00', 1, 1, 900, 900, 162, p_saida => '2024-04-02')" << "03"
        << "FATURAMENTO" << 900.0 << 1;
    QTest::newRow("booked input") << "SELECT entrada(1, 10, '2024-06-30 16:00', 1, 2, 1000, 1000, 180)" << "06"
                                  << "ESCRITURADO" << 180.0 << 1;
    // The third argument of entrada is the entry date; the issue date comes separately through
    // p_emissao. Issued on 28 June and entered on 1 July, the input counts in July.
    QTest::newRow("input placed by entry date")
        << "SELECT entrada(1, 10, '2024-07-01 08:00', 1, 2, 1000, 1000, 180, p_emissao => '2024-06-28')" << "07"
        << "ESCRITURADO" << 180.0 << 1;
    QTest::newRow("input of another entry category") << "SELECT entrada(1, 10, '2024-06-10', 2, 2, 1000, 1000, 180)"
                                                     << "" << "ESCRITURADO" << 0.0 << 0;
    QTest::newRow("input with base 0") << "SELECT entrada(1, 10, '2024-06-10', 1, 2, 1000, 0, 180)" << ""
                                       << "ESCRITURADO" << 0.0 << 0;
    QTest::newRow("denied input") << "SELECT entrada(1, 10, '2024-06-10', 1, 2, 1000, 1000, 180, 'G')" << ""
                                  << "ESCRITURADO" << 0.0 << 0;
    QTest::newRow("return placed by exit date")
        << "SELECT saida(1, 10, '2024-06-30 20:00', 3, 2, 500, 500, 90, p_saida => '2024-07-01 07:00')" << "07"
        << "DEVOLUCAO" << 90.0 << 1;
    QTest::newRow("return with base 0") << "SELECT saida(1, 10, '2024-06-10', 3, 2, 500, 0, 90)" << "" << "DEVOLUCAO"
                                        << 0.0 << 0;
    QTest::newRow("cancelled return") << "SELECT saida(1, 10, '2024-06-10', 3, 2, 500, 500, 90, 0, 'C')" << ""
                                      << "DEVOLUCAO" << 0.0 << 0;
    // The sibling's 250 goes into the single March row of the report for company 10, not into a
    // row of its own. Company 12 in the next case has another CGC and adds nothing.
    QTest::newRow("sibling company is summed") << cp.arg(11).arg("2024-03-15 10:00").arg("") << "03"
                                               << "CONSUMO_PROPRIO" << 250.0 << 1;
    QTest::newRow("company of another CGC") << cp.arg(12).arg("2024-03-15 10:00").arg("") << "" << "CONSUMO_PROPRIO"
                                            << 0.0 << 0;
    // Customer state and material both decide whether an item finds a rule item. This case and the
    // next three keep the document valid and break only that link, and the item then drops out of
    // both statements.
    QTest::newRow("customer state without a rule item")
        << "SELECT saida(1, 10, '2024-03-15', 2, 1, 250, 250, 45, p_uf => 'AC')" << "" << "CONSUMO_PROPRIO" << 0.0 << 0;
    QTest::newRow("unknown customer state") << "SELECT saida(1, 10, '2024-03-15', 2, 1, 250, 250, 45, p_uf => 'XX')"
                                            << "" << "CONSUMO_PROPRIO" << 0.0 << 0;
    QTest::newRow("material without product") << "SELECT saida(1, 10, '2024-03-15', 2, 2, 250, 250, 45)" << ""
                                               << "CONSUMO_PROPRIO" << 0.0 << 0;
    QTest::newRow("unknown material") << "SELECT saida(1, 10, '2024-03-15', 2, 77, 250, 250, 45)" << ""
                                      << "CONSUMO_PROPRIO" << 0.0 << 0;
    // Rule item 200 already counts through a fixture rule, so row 90 makes the same item match
    // twice: 2 * 250 = 500 in the month and two analytic rows. The id 90 lets cleanup() remove the
    // rule.
    QTest::newRow("rule item listed twice counts twice")
        << "INSERT INTO nemra_fis.estorno_consumo_proprio VALUES (90, 200);"
           "SELECT saida(1, 10, '2024-03-15', 2, 1, 250, 250, 45)"
        << "03" << "CONSUMO_PROPRIO" << 500.0 << 2;
}

void TestReportsConsumption::documentSelection()
{
    QFETCH(QString, setup);
    QFETCH(QString, mes);
    QFETCH(QString, column);
    QFETCH(double, value);
    QFETCH(int, items);
    sql(setup);
    // The whole year is read although the document belongs to one month at most, so a value that
    // lands in a wrong month as well is noticed.
    const std::vector<Row> rows = run(1, "00");
    QCOMPARE(int(rows.size()), 12);
    for (const Row &r : rows) {
        for (const char *c : {"CONSUMO_PROPRIO", "FATURAMENTO", "ESCRITURADO", "DEVOLUCAO"}) {
            // At most one cell of the 12 months by 4 columns may differ from 0. With an empty mes
            // no row matches, and 0 is expected everywhere.
            const double expected = (text(r, "MES") == mes && column == QLatin1String(c)) ? value : 0.0;
            QVERIFY2(num(r, c) == expected,
                     qPrintable(QStringLiteral("month %1 %2: %3, expected %4").arg(text(r, "MES"), c).arg(num(r, c)).arg(expected)));
        }
    }
    // The analytic statement lists exactly the items that count.
    const std::vector<Row> listed = run(0, "00");
    QCOMPARE(int(listed.size()), items);
    for (const Row &r : listed)
        QCOMPARE(text(r, "MES"), mes);
}

void TestReportsConsumption::companyWithoutCgcGivesZeroMonths()
{
    sql("SELECT saida(1, 13, '2024-03-15', 2, 1, 250, 250, 45);"
        "SELECT saida(2, 13, '2024-03-16', 1, 1, 1000, 1000, 180)");
    // The twelve months come from the calendar and not from the documents, so they must appear
    // even when the company set finds nothing.
    const std::vector<Row> rows = run(1, "00", 13);
    QCOMPARE(int(rows.size()), 12);
    // One sum can stand for three columns because the two documents could only add positive
    // amounts, which cannot cancel out.
    for (const Row &r : rows)
        QCOMPARE(num(r, "CONSUMO_PROPRIO") + num(r, "FATURAMENTO") + num(r, "ICMS_ESTORNAR"), 0.0);
    QVERIFY(run(0, "00", 13).empty());
}

void TestReportsConsumption::factorZeroOrMissingReversesNothing()
{
    // Own consumption without billing, booked credit in the same month.
    sql("SELECT saida(1, 10, '2024-03-15', 2, 1, 250, 250, 45);"
        "SELECT entrada(2, 10, '2024-03-16', 1, 2, 1000, 1000, 300)");
    // Without billing the factor is 0, and 300 * 0 leaves nothing to reverse. The credit-reversal
    // statement reads a factor of 0 the opposite way and reverses the whole credit.
    Row r = run(1, "03").front();
    QCOMPARE(num(r, "CREDITO"), 300.0);
    QCOMPARE(num(r, "FATOR"), 0.0);
    QCOMPARE(num(r, "ICMS_ESTORNAR"), 0.0);
    for (const Row &item : run(0, "03")) {
        QCOMPARE(num(item, "CREDITO"), 300.0);
        QCOMPARE(num(item, "FATOR"), 0.0);
        QCOMPARE(num(item, "ICMS_ESTORNAR"), 0.0);
    }
    // Billing without own consumption.
    m_fx->clearInvoices();
    // Invoice ids 1 and 2 are used again, hence the clearing in the middle of the test. Now the
    // factor is a real quotient, 0 / 250 = 0.
    sql("SELECT saida(1, 10, '2024-03-15', 1, 1, 250, 250, 45);"
        "SELECT entrada(2, 10, '2024-03-16', 1, 2, 1000, 1000, 300)");
    r = run(1, "03").front();
    QCOMPARE(num(r, "FATOR"), 0.0);
    QCOMPARE(num(r, "ICMS_ESTORNAR"), 0.0);
}

void TestReportsConsumption::analyticRowsOrderAndMonthFigures()
{
    exampleMay();
    // More items, out of order, in May and June; one of the sibling company; an input
    // without rates.
    sql("SELECT saida(10, 10, '2024-05-02 08:00', 1, 1, 100, 100, 18);"
        "SELECT saida(11, 11, '2024-05-02 08:00', 2, 1, 50, 50, 9);"
        "SELECT saida(1, 10, '2024-05-10 08:00', 2, 1, 30, 30, 5, p_item => 2);"
        "SELECT entrada(12, 10, '2024-05-01 00:00', 1, 2, 100, 100, 12, p_aliquota => NULL);"
        "SELECT saida(13, 10, '2024-06-03 08:00', 1, 1, 400, 400, 72);"
        "SELECT saida(14, 10, '2024-06-01 08:00', 2, 1, 40, 40, 7)");
    const std::vector<Row> months = run(1, "00");
    const std::vector<Row> items = run(0, "00");
    QCOMPARE(m_fx->reportRun().query(ReversalReportRun::Analitico).fieldNames(),
             (QStringList{"MES", "MES_EXTENSO", "TIPO", "ORDER_TIPO", "DOCUMENTO", "ESPECIE", "SERIE", "DATA_EMISSAO",
                          "CATEGORIA", "CODIGO_MATERIAL", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "VALOR_CONTABIL",
                          "CST_ICMS", "CFOP", "BASE_CALCULO_ICMS", "ALIQUOTA_ICMS", "ALIQUOTA_REDUCAO_ICMS",
                          "VALOR_ICMS", "CODIGO_EMPRESA", "SEQUENCIAL_CATEGORIA_PEDIDO", "DESCRICAO_CATEGORIA_PEDIDO",
                          "ID_NOTA_FISCAL", "CREDITO", "FATOR", "ICMS_ESTORNAR"}));

    // Order: month, kind (0, 1, 2, 4), issue date, invoice, description.
    QStringList got;
    for (const Row &r : items)
        got << QStringLiteral("%1 %2 %3 %4").arg(text(r, "MES")).arg(num(r, "ORDER_TIPO")).arg(num(r, "ID_NOTA_FISCAL")).arg(text(r, "DESCRICAO_PRODUTO"));
    // Invoice 11 of 2 May comes before invoice 1 of 10 May, so the issue date outranks the id. The
    // two items of invoice 1 follow by description, and June starts again at kind 0.
    QCOMPARE(got, (QStringList{"05 0 11 Item 1", "05 0 1 Item 1", "05 0 1 Item 2", "05 1 10 Item 1", "05 1 2 Item 1",
                               "05 2 12 Entrada 1", "05 2 3 Entrada 1", "05 4 4 Item 1", "06 0 14 Item 1",
                               "06 1 13 Item 1"}));
    QCOMPARE(text(items.at(0), "TIPO"), QStringLiteral("Faturamento - Consumo Próprio"));
    QCOMPARE(text(items.at(3), "TIPO"), QStringLiteral("Total Faturamento"));
    QCOMPARE(text(items.at(5), "TIPO"), QStringLiteral("ICMS - INSUMOS Escriturado"));
    QCOMPARE(text(items.at(7), "TIPO"), QStringLiteral("ICMS - INSUMOS Devolução"));
    QCOMPARE(num(items.at(0), "CODIGO_EMPRESA"), 11.0);
    // Input rows carry the entry category; a missing rate reads 0.
    QCOMPARE(num(items.at(5), "SEQUENCIAL_CATEGORIA_PEDIDO"), 1.0);
    QCOMPARE(text(items.at(5), "DESCRICAO_CATEGORIA_PEDIDO"), QStringLiteral("Compra"));
    // Tested apart from the number, so that the result does not depend on how num() reads an empty
    // field.
    QCOMPARE(items.at(5).value("ALIQUOTA_ICMS").isNull(), false);
    QCOMPARE(num(items.at(5), "ALIQUOTA_ICMS"), 0.0);
    QCOMPARE(num(items.at(5), "ALIQUOTA_REDUCAO_ICMS"), 0.0);
    QCOMPARE(text(items.at(7), "DESCRICAO_CATEGORIA_PEDIDO"), QStringLiteral("Devolução"));
    QCOMPARE(items.at(4).value("DATA_EMISSAO").toDateTime(), QDateTime(QDate(2024, 5, 11), QTime(9, 0)));

    // Every item row repeats its month's figures from the synthetic statement.
    for (const Row &item : items) {
        // MES less one is the index, "05" giving 4, which holds because the whole-year run returns
        // twelve rows in calendar order.
        const Row &month = months.at(text(item, "MES").toInt() - 1);
        for (const char *c : {"CREDITO", "FATOR", "ICMS_ESTORNAR"})
            QCOMPARE(num(item, c), num(month, c));
    }
    // May: own consumption 250 + 30 + 50, billing 1100, booked 812, returns 100.
    QCOMPARE(num(months.at(4), "FATOR"), 330.0 / 1100.0 * 100);
    // The credit is 812 - 100 = 712 and the factor 330 / 1100 = 0.3, so 213.6 is to be reversed.
    QCOMPARE(num(months.at(4), "ICMS_ESTORNAR"), 712 * 0.3);
}

void TestReportsConsumption::analyticEmptyPeriodHasNoRows()
{
    exampleMay();
    QVERIFY(run(0, "04").empty());
    // The four documents of exampleMay() have one item each.
    QCOMPARE(int(run(0, "05").size()), 4);
    QCOMPARE(int(run(1, "04").size()), 1);  // the synthetic statement still has its zero row
}

// Two items of one invoice with one description tie on the described order; they come by
// value on every run, whatever the order in which the server produced them.
void TestReportsConsumption::itemsOfOneDescriptionInAFixedOrder()
{
    // The values go in as 300, 100, 200, neither rising nor falling, so rows in insertion order or
    // its reverse cannot pass. The UPDATE gives all three items one description, which leaves only
    // the value to decide their order.
    sql("SELECT saida(1, 10, '2024-03-15 10:00', 2, 1, 300, 300, 54, p_item => 1);"
        "SELECT saida(1, 10, '2024-03-15 10:00', 2, 1, 100, 100, 18, p_item => 2);"
        "SELECT saida(1, 10, '2024-03-15 10:00', 2, 1, 200, 200, 36, p_item => 3);"
        "UPDATE nemra_fis.item_nota_fiscal_saida SET descricao = 'Bolo' WHERE id_nota_fiscal = 1");
    QStringList got;
    for (const Row &r : run(0, "03"))
        got << QString::number(num(r, "VALOR_CONTABIL"));
    QCOMPARE(got, (QStringList{"100", "200", "300"}));
}

// The moc file has to be included below because the Q_OBJECT class is defined in this .cpp and not
// in a header.
NEMRA_TEST_MAIN(TestReportsConsumption)
#include "tst_reports_consumption.moc"
