// Empty text in the host's tables is stored as null, as the host's Oracle server stores it.
#include "NemraTest.h"
#include "ServerTestUtil.h"

using namespace nemra::test;
using namespace nemra::test::server;

// Writes empty strings into the host's tables and reads back what was stored. The data-driven
// tests cover single writes, by insert, update and bound parameter, and the refusal by NOT NULL
// columns; the grouping test shows the effect on a report-like query. The last test reads the
// catalog instead of writing, so it also covers tables that no data row names. Each test function
// call builds its own database, which lets rows reuse the same keys.
class TestServerEmptyText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyTextBecomesNull_data();
    void emptyTextBecomesNull();
    void notNullColumnsRefuseEmptyText_data();
    void notNullColumnsRefuseEmptyText();
    void emptyAndNullGroupTogether();
    void everyHostTableIsCovered();
};

void TestServerEmptyText::emptyTextBecomesNull_data()
{
    QTest::addColumn<bool>("asApplication");  // written by the application login, role enabled
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("read");       // the value that was written
    QTest::addColumn<QVariant>("expected");  // invalid: null
    QTest::newRow("hand-over value")
        << true << "INSERT INTO nemra.nemra_session (name, c_value, n_value) VALUES ('*BDE*SCHEMA CACHE DIR', '', 1)"
        << "SELECT c_value FROM nemra.nemra_session WHERE name = '*BDE*SCHEMA CACHE DIR'" << QVariant();
    QTest::newRow("hand-over value as a bound parameter")
        << true << "INSERT INTO nemra.nemra_session (name, c_value) VALUES ('*BDE*X', $1)"
        << "SELECT c_value FROM nemra.nemra_session WHERE name = '*BDE*X'" << QVariant();
    // Only text of length zero is converted; two blanks must come back as two blanks, neither
    // trimmed nor null.
    QTest::newRow("blanks stay")
        << true << "INSERT INTO nemra.nemra_session (name, c_value) VALUES ('*BDE*X', '  ')"
        << "SELECT c_value FROM nemra.nemra_session WHERE name = '*BDE*X'" << QVariant(QStringLiteral("  "));
    // Checks three columns in one value. The coalesce calls are needed because || with a null
    // operand would make the whole string null; uf shows that filled text in the same row is left
    // alone.
    QTest::newRow("company, on insert")
        << false << "INSERT INTO nemra_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, uf) VALUES (7, 'Sete', '', '', 'SP')"
        << "SELECT coalesce(nome_fantasia, 'null') || '/' || coalesce(cgc, 'null') || '/' || uf FROM nemra_fis.empresa WHERE codigo_empresa = 7"
        << QVariant(QStringLiteral("null/null/SP"));
    // The city is filled first, so a null read afterwards can only come from the UPDATE.
    QTest::newRow("company, on update")
        << false << "INSERT INTO nemra_fis.empresa (codigo_empresa, razao_social, cidade) VALUES (7, 'Sete', 'Santos'); "
                    "UPDATE nemra_fis.empresa SET cidade = '' WHERE codigo_empresa = 7"
        << "SELECT cidade FROM nemra_fis.empresa WHERE codigo_empresa = 7" << QVariant();
    // Covers two tables with one number: one item whose two codes are null plus one invoice whose
    // category is null makes 2. If either table kept its empty text, the sum would fall to 1.
    QTest::newRow("invoice item")
        << false << "INSERT INTO nemra_fis.empresa (codigo_empresa, razao_social) VALUES (7, 'Sete'); "
                    "INSERT INTO nemra_fis.nota_fiscal_saida (id_nota_fiscal, codigo_empresa, documento, categoria, data_emissao, uf_cliente) "
                    "VALUES (70, 7, 70, '', '2024-01-05', 'SP'); "
                    "INSERT INTO nemra_fis.item_nota_fiscal_saida (id_nota_fiscal, sequencia_item, descricao, cfop, cst_icms) "
                    "VALUES (70, 1, 'Item', '', '')"
        << "SELECT (SELECT count(*) FROM nemra_fis.item_nota_fiscal_saida WHERE cfop IS NULL AND cst_icms IS NULL AND descricao = 'Item')"
           " + (SELECT count(*) FROM nemra_fis.nota_fiscal_saida WHERE categoria IS NULL)"
        << QVariant(QStringLiteral("2"));
}

void TestServerEmptyText::emptyTextBecomesNull()
{
    QFETCH(bool, asApplication);
    QFETCH(QString, write);
    QFETCH(QString, read);
    QFETCH(QVariant, expected);
    ScratchDatabase db;
    PgConnection app(db.appConninfo());
    PgConnection &c = asApplication ? app : db.admin();
    // A write with a placeholder gets an empty, non-null string as its parameter. The others go
    // through exec, since some hold several statements and PostgreSQL accepts only one command in
    // a parameterised query.
    if (write.contains(QLatin1String("$1")))
        c.rows(write, {QStringLiteral("")});
    else
        c.exec(write);
    const QVariant got = c.scalar(read);
    // Nullness is compared first, because toString() turns a null into an empty string and would
    // hide the very difference tested here.
    QCOMPARE(got.isNull(), !expected.isValid());
    if (expected.isValid())
        QCOMPARE(got.toString(), expected.toString());
}

void TestServerEmptyText::notNullColumnsRefuseEmptyText_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("hand-over name") << "INSERT INTO nemra.nemra_session (name, c_value) VALUES ('', 'x')";
    QTest::newRow("company name") << "INSERT INTO nemra_fis.empresa (codigo_empresa, razao_social) VALUES (7, '')";
    QTest::newRow("material description") << "INSERT INTO nemra_mat.material (codigo_material, descricao) VALUES (7, '')";
}

void TestServerEmptyText::notNullColumnsRefuseEmptyText()
{
    QFETCH(QString, write);
    ScratchDatabase db;
    const Outcome o = run(db.admin(), write);
    QVERIFY(!o.ok);
    // 23502 is PostgreSQL's not_null_violation. Checking the code, and not just the failure,
    // proves that the empty text had become null before the constraint was checked.
    QCOMPARE(o.sqlState, QStringLiteral("23502"));
}

// What the conversion is for: a value written as '' and one written as null are one group.
void TestServerEmptyText::emptyAndNullGroupTogether()
{
    ScratchDatabase db;
    db.admin().exec(QStringLiteral(
        "INSERT INTO nemra_fis.empresa (codigo_empresa, razao_social, nome_fantasia) VALUES "
        "(7, 'Sete', ''), (8, 'Oito', NULL), (9, 'Nove', 'Nove')"));
    const auto groups = db.admin().rows(QStringLiteral(
        "SELECT nome_fantasia, count(*) FROM nemra_fis.empresa GROUP BY 1 ORDER BY 1 NULLS FIRST"));
    // Without the conversion there would be three groups: '', null and 'Nove'. With it companies 7
    // and 8 share the null group, which NULLS FIRST puts at index 0.
    QCOMPARE(groups.size(), 2);
    QVERIFY(groups.at(0).at(0).isNull());
    QCOMPARE(groups.at(0).at(1).toInt(), 2);
}

// Every text column of every table of the host's schemas is in its table's trigger, so a table
// added after the script that makes the triggers is noticed.
void TestServerEmptyText::everyHostTableIsCovered()
{
    ScratchDatabase db;
    // Lists each text or varchar column of an ordinary table that no trigger calling
    // nemra.texto_vazio_nulo mentions as new.column in its definition. The \m and \M word
    // boundaries matter for names that begin alike: new.nome_fantasia must not count as cover for
    // a column called nome. System columns (attnum below 1) and dropped columns are left out.
    const auto missing = db.admin().rows(QStringLiteral(
        "SELECT format('%I.%I.%I', n.nspname, c.relname, a.attname) "
        "  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        " WHERE n.nspname IN ('nemra', 'nemra_fis', 'nemra_mat', 'nemra_ven') AND c.relkind = 'r' "
        "   AND a.atttypid IN ('text'::regtype, 'varchar'::regtype) "
        "   AND NOT EXISTS (SELECT 1 FROM pg_trigger g "
        "                    WHERE g.tgrelid = c.oid AND g.tgfoid = 'nemra.texto_vazio_nulo'::regproc "
        "                      AND pg_get_triggerdef(g.oid) ~ ('\\mnew\\.' || a.attname || '\\M')) "
        " ORDER BY 1"));
    QStringList names;
    for (const QVariantList &r : missing)
        names.append(r.at(0).toString());
    QVERIFY2(names.isEmpty(), qPrintable(names.join(QLatin1String(", "))));
    // An empty list above would also result if the schemas held no tables at all, so a minimum
    // number of triggers is required as well.
    QVERIFY(db.admin().scalar(QStringLiteral(
                "SELECT count(*) FROM pg_trigger WHERE tgfoid = 'nemra.texto_vazio_nulo'::regproc")).toInt() >= 20);
}

NEMRA_TEST_MAIN(TestServerEmptyText)
#include "tst_server_empty_text.moc"
