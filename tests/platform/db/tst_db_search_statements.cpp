// The search windows' statements on PostgreSQL, in the shapes the windows build them: the
// caller's statement wrapped in "SELECT * FROM (" ... ")" (or "SELECT T.*  FROM (" ...
// ") T "), the marker lines, a WHERE line made of Upper("COL") / Lower("COL") / "COL", an
// operator and a quoted word, an ORDER BY line, the active-state line; the caller's
// statement may select ROWID. Column names come back in capitals, as the windows then use
// them in double quotes; columns may be numbers or dates; the word may hold quotes and
// backslashes; an empty word compared with "=" or "<>" finds nothing, as Oracle reads ''.
#include "Connections.h"
#include "NemraTest.h"
#include "db/Database.h"
#include "db/Error.h"
#include "db/Query.h"

#include <memory>

using namespace nemra::db;
using nemra::test::ScratchDatabase;

namespace {

// Assembles statements as lists of lines, the way the search windows do, runs them through Query
// and compares the first column of the result with the expected values. searchWindow() and
// multiSelect() build the lines, statements_data() pairs them with results, and statements() reads
// them through firstColumn(). One Database serves the whole run, because the date format is set
// once on its session. The tests only read the table cliente, so their order does not matter. This
// statement selects codigo first, which makes the first column identify the row.
const QString Caller = QStringLiteral("select codigo, nome, cidade, cadastro, obs from cliente");

// The lines of TF_PesquisaGlobal2/5 after Open and a search (and maybe a title click).
QStringList searchWindow(const QString &caller, const QString &whereLine, const QString &orderLine = QString())
{
    QStringList lines{"SELECT * FROM (", caller, ")", "/* Clausula WHERE */"};
    // An empty clause adds no line at all, so without an order the marker comment is the last
    // line. statements() uses that to tell whether the order was asked for.
    if (!whereLine.isEmpty())
        lines << whereLine;
    lines << "/* Clausula ORDER BY */";
    if (!orderLine.isEmpty())
        lines << orderLine;
    return lines;
}

// The lines of TF_PesquisaGlobal5Report after a search with the active-state line.
QStringList multiSelect(const QString &caller, const QString &whereLine, const QString &activeLine)
{
    // The active-state line stands after the ORDER BY marker but begins with AND: the marker is a
    // comment, so the line continues the WHERE condition. The WHERE line therefore can't be empty
    // when an active-state line is given.
    return {"SELECT T.*  FROM (", caller, ") T ", "/* Clausula WHERE */", whereLine, "/* Clausula ORDER BY */",
            activeLine};
}

} // namespace

class TestSearchStatements : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void statements_data();
    void statements();
    void columnNamesComeBackInCapitals();
    void rowidIsAStableRowIdentifier();

private:
    QStringList firstColumn(const QStringList &sql);

    std::unique_ptr<ScratchDatabase> m_db;
    // Declared after m_db and so destroyed before it, in the same order as cleanupTestCase().
    std::unique_ptr<Database> m_database;
};

void TestSearchStatements::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
    // The rows are chosen to tell cases apart: 1, 7, 12 and 120 sort differently as numbers and as
    // text, the names mix capitals and accents, and obs holds a backslash, a percent sign and an
    // underscore. City, date and obs each have one null. The doubled backslashes are C++ escapes
    // and the doubled quote is SQL's.
    m_db->admin().exec(QStringLiteral(
        "CREATE TABLE public.cliente (codigo numeric(10) PRIMARY KEY, nome varchar(60), cidade varchar(40),"
        "  ativo numeric(1) NOT NULL, cadastro timestamp(0), obs varchar(40));"
        "INSERT INTO public.cliente VALUES"
        " (1, 'João da Silva', 'São Paulo', 1, '2024-01-31', 'c:\\temp\\x'),"
        " (12, 'Maria D''Ávila', 'Curitiba', 1, '2023-12-01 10:00', '100%'),"
        " (120, 'Antônio Souza', NULL, 0, NULL, 'a_b'),"
        " (7, 'JOSÉ SILVA', 'Salvador', 1, '2024-02-29', NULL);"
        "GRANT SELECT ON public.cliente TO PUBLIC;"));
    m_database = std::make_unique<Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setParams(nemra::test::appParams(*m_db));
    // The session's date format, as NEMRA.SET_NLS_PARAMETERS sets it.
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // The false makes the setting last for the session instead of the current transaction. It
    // reaches the later statements because they run on the same connection.
    q.setSql({"select set_config('nemra.nls_date_format', 'DD/MM/RRRR', false) x from dual"});
    q.open();
}

void TestSearchStatements::cleanupTestCase()
{
    // The Database goes first, since it is connected to the scratch database dropped next.
    m_database.reset();
    m_db.reset();
}

// Opens the statement in a query of its own and walks it to the end. Errors are not caught here,
// so the caller decides how to report them.
QStringList TestSearchStatements::firstColumn(const QStringList &sql)
{
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(sql);
    q.open();
    QStringList values;
    // An empty result has eof set right after open(), so the list stays empty.
    for (; !q.eof(); q.next())
        values << q.field(0)->asString();
    return values;
}

void TestSearchStatements::statements_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QStringList>("codes");  // first column, in the rows' order

    QTest::newRow("after Open: every row, no alias given")
        << searchWindow(Caller + " order by codigo", QString()) << QStringList{"1", "7", "12", "120"};
    // Capitals sort before small letters, so "JOSÉ SILVA" (7) comes before "João da Silva" (1):
    // the second letters, O and o, decide.
    QTest::newRow("initial sort by OrderField")
        << searchWindow(Caller, QString(), "ORDER BY \"NOME\"") << QStringList{"120", "7", "1", "12"};
    QTest::newRow("Maiúsculas, Contendo, accented word")
        << searchWindow(Caller, "WHERE Upper(\"NOME\") LIKE '%SILVA%' ", "ORDER BY \"CODIGO\"") << QStringList{"1", "7"};
    QTest::newRow("Maiúsculas, accents upper-cased by the server")
        << searchWindow(Caller, "WHERE Upper(\"CIDADE\") LIKE '%SÃO%' ") << QStringList{"1"};
    QTest::newRow("Minúsculas, Iniciado")
        << searchWindow(Caller, "WHERE Lower(\"NOME\") LIKE 'jo%' ", "ORDER BY \"CODIGO\"") << QStringList{"1", "7"};
    QTest::newRow("Idêntico, Finalizado") << searchWindow(Caller, "WHERE \"NOME\" LIKE '%Souza' ") << QStringList{"120"};
    // The doubled quote stands for one, so the pattern looks for D'ÁVILA.
    QTest::newRow("a quote in the word") << searchWindow(Caller, "WHERE Upper(\"NOME\") LIKE '%D''ÁVILA%' ")
                                         << QStringList{"12"};
    // By default PostgreSQL takes a backslash in LIKE as an escape: the pattern would then ask for
    // a literal percent sign after TEMP and miss row 1. Oracle has no default escape.
    QTest::newRow("a backslash in the word is a plain character")
        << searchWindow(Caller, "WHERE Upper(\"OBS\") LIKE '%:\\TEMP\\%' ") << QStringList{"1"};
    // PostgreSQL by default rejects a pattern that ends in its escape character. Here it must run
    // and find nothing, as no obs ends in a backslash.
    QTest::newRow("a word ending in a backslash")
        << searchWindow(Caller, "WHERE \"OBS\" LIKE '%\\' ") << QStringList{};
    QTest::newRow("percent and underscore stay wildcards")
        << searchWindow(Caller, "WHERE Upper(\"OBS\") LIKE '%A_B%' ") << QStringList{"120"};
    // Row 120 is missing because its city is null, and null LIKE '%%' is not true.
    QTest::newRow("empty word with Contendo: every non-null value")
        << searchWindow(Caller, "WHERE Upper(\"CIDADE\") LIKE '%%' ", "ORDER BY \"CODIGO\"")
        << QStringList{"1", "7", "12"};
    QTest::newRow("empty word with =: nothing") << searchWindow(Caller, "WHERE Upper(\"NOME\") = '' ") << QStringList{};
    // Plain PostgreSQL would return the four rows here, as no name is empty. Read as null, the
    // word makes the comparison unknown for each row.
    QTest::newRow("empty word with <>: nothing") << searchWindow(Caller, "WHERE \"NOME\" <> '' ") << QStringList{};
    QTest::newRow("empty word with >=: nothing") << searchWindow(Caller, "WHERE Lower(\"NOME\") >= '' ") << QStringList{};
    // LIKE needs the number as text: 12 and 120 both contain "12".
    QTest::newRow("number column, Maiúsculas, Contendo")
        << searchWindow(Caller, "WHERE Upper(\"CODIGO\") LIKE '%12%' ", "ORDER BY \"CODIGO\"") << QStringList{"12", "120"};
    QTest::newRow("number column, Minúsculas, =") << searchWindow(Caller, "WHERE Lower(\"CODIGO\") = '12' ")
                                                  << QStringList{"12"};
    QTest::newRow("number column, Idêntico, Iniciado")
        << searchWindow(Caller, "WHERE \"CODIGO\" LIKE '12%' ", "ORDER BY \"CODIGO\"") << QStringList{"12", "120"};
    // The comparison is by number, so 12 and 120 are above 7. As text, "12" would sort before "7"
    // and nothing would be found.
    QTest::newRow("number column, Idêntico, >") << searchWindow(Caller, "WHERE \"CODIGO\" > '7' ", "ORDER BY \"CODIGO\"")
                                                << QStringList{"12", "120"};
    // The dates become text such as 31/01/2024, so rows 1 and 7 match. Row 12 gives 01/12/2023 and
    // row 120 has no date.
    QTest::newRow("date column through the session's format, Contendo")
        << searchWindow(Caller, "WHERE Upper(\"CADASTRO\") LIKE '%/2024%' ", "ORDER BY \"CODIGO\"")
        << QStringList{"1", "7"};
    QTest::newRow("date column, Idêntico, Iniciado") << searchWindow(Caller, "WHERE \"CADASTRO\" LIKE '29/02%' ")
                                                     << QStringList{"7"};
    // The word has no time and row 1 is stored at midnight, so the two are equal.
    QTest::newRow("date column, =") << searchWindow(Caller, "WHERE \"CADASTRO\" = '31/01/2024' ") << QStringList{"1"};
    // The four names contain an A. By city the order is Curitiba, Salvador, São Paulo, and the
    // null city of row 120 comes last.
    QTest::newRow("a title click after a search keeps it")
        << searchWindow(Caller, "WHERE Upper(\"NOME\") LIKE '%A%' ", "ORDER BY \"CIDADE\"")
        << QStringList{"12", "7", "1", "120"};
    // Three customers have ativo = 1, so n is 3 for rows 12, 7 and 1, and the quoted '3' is
    // compared with a number. The caller's descending order must survive the wrapping.
    QTest::newRow("caller's statement with a bind-free subquery and its own order")
        << searchWindow("select c.codigo, (select count(*) from cliente x where x.ativo = c.ativo) n from cliente c "
                        "where c.codigo < 100 order by c.codigo desc",
                        "WHERE \"N\" = '3' ")
        << QStringList{"12", "7", "1"};

    // The first column is the constant 0, so the expected lists below only count rows.
    const QString multi = QStringLiteral("select 0 SEL, codigo, nome, ativo from cliente");
    // Names with an O are those of rows 1, 7 and 120. The first two are active, which gives two
    // rows here and one in the inactive case.
    QTest::newRow("multi-select, active only") << multiSelect(multi, "WHERE Upper(\"NOME\") LIKE '%O%' ", " AND ATIVO = 1 ")
                                               << QStringList{"0", "0"};
    QTest::newRow("multi-select, inactive only")
        << multiSelect(multi, "WHERE Upper(\"NOME\") LIKE '%O%' ", " AND ATIVO = 0 ") << QStringList{"0"};
    QTest::newRow("multi-select, both states") << multiSelect(multi, "WHERE Upper(\"NOME\") LIKE '%%' ", "")
                                               << QStringList{"0", "0", "0", "0"};
}

void TestSearchStatements::statements()
{
    QFETCH(QStringList, sql);
    QFETCH(QStringList, codes);
    QStringList got;
    try {
        got = firstColumn(sql);
    } catch (const Error &e) {
        // Reports the server's message and state under the data row's name, instead of an uncaught
        // exception.
        QFAIL(qPrintable(QStringLiteral("%1 [%2]").arg(e.message(), e.sqlState())));
    }
    // The order is compared when the statement ends in an ORDER BY line, and for the count(*)
    // caller, which brings its own. The multi-select lists hold equal values, so order makes no
    // difference there. Other results are sorted as text on both sides.
    if (sql.first().startsWith(QLatin1String("SELECT T.*")) || sql.at(1).contains(QLatin1String("count(*)")) ||
        sql.last().startsWith(QLatin1String("ORDER BY")))
        QCOMPARE(got, codes);
    else {
        got.sort();
        codes.sort();
        QCOMPARE(got, codes);
    }
}

// The windows fill their column list with the field names and write them back in quotes.
void TestSearchStatements::columnNamesComeBackInCapitals()
{
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(searchWindow("select codigo, nome as \"Nome Completo\", cidade \"CIDADE_ATUAL\", upper(nome) from cliente",
                          QString()));
    q.open();
    const QStringList names = q.fieldNames();
    // Unquoted names turn to capitals and quoted ones keep their case. The expression without an
    // alias is named after its function, upper.
    QCOMPARE(names, (QStringList{"CODIGO", "Nome Completo", "CIDADE_ATUAL", "UPPER"}));
    // Each reported name is put back in quotes in both clauses, so a name whose case differed from
    // the server's column would fail here.
    for (const QString &name : names) {
        q.setSql(searchWindow("select codigo, nome as \"Nome Completo\", cidade \"CIDADE_ATUAL\", upper(nome) from cliente",
                              QStringLiteral("WHERE Upper(\"%1\") LIKE '%%' ").arg(name),
                              QStringLiteral("ORDER BY \"%1\"").arg(name)));
        try {
            q.open();
        } catch (const Error &e) {
            QFAIL(qPrintable(name + ": " + e.message()));
        }
        // Each column has at least one value that is not null, so '%%' must find rows even for the
        // city.
        QVERIFY(!q.isEmpty());
    }
}

// ROWID: a text that names the row for as long as it is not updated.
void TestSearchStatements::rowidIsAStableRowIdentifier()
{
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(searchWindow("SELECT ROWID, C.ROWID R2, NOME FROM CLIENTE C WHERE CODIGO IN (1, 7)", QString(),
                          "ORDER BY \"NOME\""));
    q.open();
    QCOMPARE(q.fieldNames(), (QStringList{"ROWID", "R2", "NOME"}));
    QCOMPARE(q.fieldByName("ROWID")->type(), FieldType::String);
    // Copied before next(), because the field then reads the second row.
    const QString first = q.fieldByName("ROWID")->asString();
    QVERIFY(!first.isEmpty());
    QCOMPARE(q.fieldByName("R2")->asString(), first);
    q.next();
    // By name the first row is customer 7 and the second customer 1, so their identifiers must
    // differ.
    QVERIFY(q.fieldByName("ROWID")->asString() != first);

    // The value finds its row again, in a search over the column and in a statement of its own.
    QCOMPARE(firstColumn(searchWindow("SELECT ROWID, NOME FROM CLIENTE", QStringLiteral("WHERE \"ROWID\" = '%1' ").arg(first))),
             QStringList{first});
    Query byRowid;
    byRowid.setDatabaseName(QStringLiteral("Data_Base"));
    byRowid.setSql({"select nome from cliente where rowid = :r"});
    // The identifier goes back as a text parameter, without a cast in the statement.
    byRowid.paramByName("r").setAsString(first);
    byRowid.open();
    QCOMPARE(byRowid.fieldByName("NOME")->asString(), QStringLiteral("JOSÉ SILVA"));  // first by name
}

NEMRA_TEST_MAIN(TestSearchStatements)
#include "tst_db_search_statements.moc"
