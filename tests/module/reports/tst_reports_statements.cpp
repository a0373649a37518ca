// The statement text: the block substitution that builds it, and what every one of the
// four statements must be (one WITH chain, every block in place, one PostgreSQL statement
// after translation, nothing only PostgreSQL understands). What the statements return is
// tested on the server by tst_reports_consumption, tst_reports_credit and tst_reports_run.
#include "reports/reversal/ReversalReportRun.h"
#include "reports/reversal/ReversalStatements.h"

#include "NemraTest.h"
#include "db/OracleTranslator.h"

#include <QRegularExpression>

#include <stdexcept>

using estornos::reversal::expandBlocks;
using estornos::reversal::ReversalReportRun;
using estornos::reversal::SqlBlock;

class TestReportsStatements : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void expand_data();
    void expand();
    void unknownBlockThrows();
    void statements_data();
    void statements();
};

void TestReportsStatements::expand_data()
{
    QTest::addColumn<QString>("sqlTemplate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no placeholder") << "SELECT 1 FROM DUAL" << "SELECT 1 FROM DUAL";
    QTest::newRow("two blocks, one twice") << "{A} {B} {A}" << "alpha beta alpha";
    // A block's own text is not searched again: {B} inside A2 stays as written.
    QTest::newRow("inserted text is final") << "x {A2} y" << "x one {B} two y";
    // A placeholder next to the name characters of the template.
    QTest::newRow("adjacent") << "{A}{B}_{A}" << "alphabeta_alpha";
    QTest::newRow("not placeholders") << "{a} { A} {} {A-B} {A" << "{a} { A} {} {A-B} {A";
    QTest::newRow("nested braces") << "{{A}}" << "{alpha}";
    // Continuation lines take the placeholder's column; blank lines stay empty.
    QTest::newRow("multi-line block indented to its column") << "  JOIN ({LINES}) X\nEND"
                                                             << "  JOIN (SELECT 1\n          FROM T\n\n         WHERE 1 = 1) X\nEND";
    QTest::newRow("multi-line block on a later line") << "A\n    {LINES}" << "A\n    SELECT 1\n      FROM T\n\n     WHERE 1 = 1";
}

void TestReportsStatements::expand()
{
    QFETCH(QString, sqlTemplate);
    QFETCH(QString, expected);
    const QString a2 = QStringLiteral("one {B} two");
    const QString lines = QStringLiteral("SELECT 1\n  FROM T\n\n WHERE 1 = 1");
    QCOMPARE(expandBlocks(sqlTemplate, {{u"A", u"alpha"}, {u"B", u"beta"}, {u"A2", a2}, {u"LINES", lines}}),
             expected);
}

void TestReportsStatements::unknownBlockThrows()
{
    try {
        expandBlocks(u"SELECT {CALENDARIO} FROM {MISSING}", {{u"CALENDARIO", u"x"}});
        QFAIL("a placeholder without a block must throw");
    } catch (const std::invalid_argument &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("{MISSING}")), e.what());
    }
}

void TestReportsStatements::statements_data()
{
    QTest::addColumn<int>("choice");
    QTest::newRow("Qr_RelatorioAnalitico") << int(ReversalReportRun::Analitico);
    QTest::newRow("Qr_RelatorioAnaliticoEstornoCredito") << int(ReversalReportRun::AnaliticoEstornoCredito);
    QTest::newRow("Qr_RelatorioSintetico") << int(ReversalReportRun::Sintetico);
    QTest::newRow("Qr_RelatorioSinteticoEstornoCredito") << int(ReversalReportRun::SinteticoEstornoCredito);
}

void TestReportsStatements::statements()
{
    QFETCH(int, choice);
    const QString sql = ReversalReportRun::statement(ReversalReportRun::Choice(choice));
    QVERIFY2(sql.startsWith(QLatin1String("WITH\nCALENDARIO AS (\n")), qPrintable(sql.left(80)));
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Z0-9_]+\\}"));
    QVERIFY2(!sql.contains(placeholder), qPrintable(placeholder.match(sql).captured()));
    // Oracle's dialect: the engine translates it; a real Oracle server reads it as it is.
    for (const char *postgresOnly : {"MATERIALIZED", "::", "ILIKE", "LIMIT ", "generate_series", "$1"})
        QVERIFY2(!sql.contains(QLatin1String(postgresOnly)), postgresOnly);
    // Oracle names: at most 30 characters.
    static const QRegularExpression name(QStringLiteral("\\b[A-Z_][A-Z0-9_]{30,}\\b"));
    QVERIFY2(!sql.contains(name), qPrintable(name.match(sql).captured()));

    const nemra::db::Translation t = nemra::db::OracleTranslator::translate(sql);
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
    QCOMPARE(t.statements.size(), 1);
    QStringList binds = t.statements.first().bindNames;
    binds.sort();
    QCOMPARE(binds, (QStringList{"ANO", "CODIGO_EMPRESA", "MES"}));
}

NEMRA_TEST_MAIN(TestReportsStatements)
#include "tst_reports_statements.moc"
