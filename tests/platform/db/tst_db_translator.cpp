// The Oracle-dialect translation, without a server: each construct, and text that looks
// like a construct inside literals, quoted names and comments, which must stay as it is.
#include "NemraTest.h"
#include "db/OracleTranslator.h"
#include "db/SqlTokenizer.h"
#include "db/TranslationCache.h"

#include <QRandomGenerator>

using nemra::db::OracleTranslator;
using nemra::db::Translation;

// The data-driven tests feed Oracle text to the static functions of OracleTranslator and compare
// the PostgreSQL text, bind names and flags exactly, blanks included. The later tests check
// properties instead of exact output: where a password may appear, that tokens join back to their
// input, and that damaged, random or very long text is survived. Nothing is shared between tests,
// so they can run in any order.
class TestTranslator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statement_data();
    void statement();
    void module_statements_data();
    void module_statements();
    void blocks_data();
    void blocks();
    void setRoleKeepsThePasswordOutOfSqlText();
    void setRoleMalformedIsRefusedLocally();
    void parameterNames_data();
    void parameterNames();
    void quotedNamesFoldAsOracleReadsThem_data();
    void quotedNamesFoldAsOracleReadsThem();
    void tokensCoverTheTextExactly();
    void cacheKeepsByExactTextButNeverSecrets();
    void randomAndTruncatedInputNeverCrash();
    void fuzzTokensJoinBackAndLiteralsSurvive();
    void longInputsStayUsable();
};

// One statement in, one statement out, with its bind names.
void TestTranslator::statement_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("postgres");
    // A name's place in this list is its parameter number: the first name is $1, the second $2.
    QTest::addColumn<QStringList>("binds");

    // Bind names match without regard to case, so :ANO reuses the $1 of :ano, and the list keeps
    // the first spelling.
    QTest::newRow("bind used twice gets one number")
        << "select * from t where a = :ano and b = :mes or c = :ANO"
        << "select * from t where a = $1 and b = $2 or c = $1" << QStringList{"ano", "mes"};
    QTest::newRow("numeric bind name")
        << "select nemra.pkg_erro.mensagem_erro(:1) mensagem from dual"
        << "select nemra.pkg_erro__mensagem_erro($1) mensagem from dual" << QStringList{"1"};
    QTest::newRow("casts, assignment and lone colons are not binds")
        << "select a::int, b := 1, ':x', c : d from t" << "select a::int, b := 1, ':x', c : d from t"
        << QStringList{};
    // Without the alias PostgreSQL would name the column after the function, date_trunc, and a
    // lookup by the name sysdate would fail. In an expression, as in the next row, no column name
    // is at stake and no alias is added.
    QTest::newRow("sysdate alone in the select list keeps its column name")
        << "select sysdate from dual" << "select date_trunc('second', LOCALTIMESTAMP) AS sysdate from dual"
        << QStringList{};
    QTest::newRow("sysdate in an expression")
        << "select x from t where d < SYSDATE - 1"
        << "select x from t where d < date_trunc('second', LOCALTIMESTAMP) - 1" << QStringList{};
    QTest::newRow("qualified sysdate and user are columns")
        << "select t.sysdate, t.user, user.x from t" << "select t.sysdate, t.user, user.x from t" << QStringList{};
    QTest::newRow("user in a condition")
        << "select 1 from t where owner = USER" << "select 1 from t where owner = session_user" << QStringList{};
    // USER is a reserved word in PostgreSQL, so the added alias has to be quoted.
    QTest::newRow("user alone in the select list")
        << "select user, 1 from dual" << "select session_user AS \"user\", 1 from dual" << QStringList{};
    // PostgreSQL has no packages: the package and function names are joined by two underscores
    // into one function name inside the schema.
    QTest::newRow("package function with arguments")
        << "select NEMRA_FIS.PKG_X.F(1, :a) v from dual" << "select NEMRA_FIS.PKG_X__F(1, $1) v from dual"
        << QStringList{"a"};
    // Oracle lets a function without arguments be called by name alone. PostgreSQL would read that
    // as a column, so the empty parentheses are added.
    QTest::newRow("package function without parentheses in a condition")
        << "SELECT LOGOTIPO FROM NEMRA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = NEMRA.PKG_NEMRA.GET_EMPRESA"
        << "SELECT LOGOTIPO FROM NEMRA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = NEMRA.PKG_NEMRA__GET_EMPRESA()"
        << QStringList{};
    // The joined name becomes one quoted identifier. All-capital parts are folded to lower case
    // first, since quoting would otherwise keep the capitals.
    QTest::newRow("quoted package parts")
        << "select \"NEMRA\".\"PKG_NEMRA\".\"GET_EMPRESA\" e from dual"
        << "select \"nemra\".\"pkg_nemra__get_empresa\"() e from dual" << QStringList{};
    // Two parts may be an alias and a column, or a schema and a function, so the translator leaves
    // them alone; three parts are what marks a package call.
    QTest::newRow("two-part names stay") << "select a.b, s.f(1) from s.t a" << "select a.b, s.f(1) from s.t a"
                                         << QStringList{};
    QTest::newRow("four-part names stay") << "select a.b.c.d from t" << "select a.b.c.d from t" << QStringList{};
    QTest::newRow("delete without from")
        << "delete nemra.nemra_session where name like '*BDE*%'"
        << "delete FROM nemra.nemra_session where name like '*BDE*%' ESCAPE ''" << QStringList{};
    QTest::newRow("delete with from stays") << "DELETE FROM t WHERE a = 1" << "DELETE FROM t WHERE a = 1"
                                            << QStringList{};
    // PostgreSQL has no CONNECT BY. The join with a series from 1 to 12 yields twelve rows, and
    // its column named level is what LEVEL then refers to. The blank before the removed clause
    // stays, hence the trailing one expected here.
    QTest::newRow("connect by level over dual")
        << "SELECT LEVEL N FROM DUAL CONNECT BY LEVEL <= 12"
        << "SELECT LEVEL N FROM DUAL CROSS JOIN generate_series(1, 12) AS connect_by_level(level) "
        << QStringList{};
    // A strict bound is lowered by one: LEVEL < 4 becomes a series from 1 to 3.
    QTest::newRow("connect by level below a bound")
        << "SELECT LEVEL FROM dual CONNECT BY LEVEL < 4 ORDER BY 1"
        << "SELECT LEVEL FROM dual CROSS JOIN generate_series(1, 3) AS connect_by_level(level)  ORDER BY 1"
        << QStringList{};
    // A bound that is not a plain number is rounded down and cast, because the series needs an
    // integer: with N = 2.5 the sum is 3.5 and the series ends at 3. OFFSET 0 stops PostgreSQL
    // from merging the subquery into the outer query, so the outer filter is applied after the
    // rows are made.
    QTest::newRow("connect by over NEMRA.DUAL with alias and a bound expression, in a subquery")
        << "SELECT * FROM (SELECT LEVEL L FROM NEMRA.DUAL D CONNECT BY LEVEL <= :N + 1) TMP WHERE TMP.L > 1"
        << "SELECT * FROM (SELECT LEVEL L FROM NEMRA.DUAL D CROSS JOIN generate_series(1, CAST(floor($1 + 1) "
           "AS integer)) AS connect_by_level(level)  OFFSET 0) TMP WHERE TMP.L > 1"
        << QStringList{"N"};
    // The join belongs to the FROM clause, so it is placed ahead of WHERE although CONNECT BY came
    // after it.
    QTest::newRow("connect by with a where clause before it")
        << "select level from dual where 1 = 1 connect by level <= 2"
        << "select level from dual CROSS JOIN generate_series(1, 2) AS connect_by_level(level) where 1 = 1 "
        << QStringList{};
    // FETCH FIRST already keeps the subquery from being merged, so OFFSET 0 would add nothing.
    QTest::newRow("a subquery that limits itself gets no fence")
        << "select * from (select level n from dual connect by level <= 3 fetch first 2 rows only) x"
        << "select * from (select level n from dual CROSS JOIN generate_series(1, 3) AS connect_by_level(level)  "
           "fetch first 2 rows only) x"
        << QStringList{};
    QTest::newRow("connect by over another table is not ours")
        << "select level from t connect by level <= 2" << "select level from t connect by level <= 2"
        << QStringList{};
    // The alias goes directly after the closing parenthesis, before the comment, and is a
    // generated name that the rest of the statement does not use.
    QTest::newRow("subquery in FROM without alias gets one")
        << "SELECT * FROM (\nselect a from t\n)\n/* Clausula WHERE */\nWHERE UPPER(\"A\") LIKE '%X%'\n"
           "/* Clausula ORDER BY */"
        << "SELECT * FROM (\nselect a from t\n) nemra_sq1\n/* Clausula WHERE */\nWHERE UPPER(\"a\") LIKE '%X%' ESCAPE ''\n"
           "/* Clausula ORDER BY */"
        << QStringList{};
    QTest::newRow("subquery with alias and IN subquery stay")
        << "SELECT T.*  FROM (select 1 x from dual) T  where x in (select 1 from dual)"
        << "SELECT T.*  FROM (select 1 x from dual) T  where x in (select 1 from dual)" << QStringList{};
    // An array built by a subquery that does not depend on the outer row is computed once and then
    // compared with every row. The added parenthesis must close after the one that matches IN (,
    // past the nested subquery, and not at the first one met.
    QTest::newRow("IN over a subquery hinted to be worked out once")
        << "select * from t where t.e in (select /*+ PRECOMPUTE_SUBQUERY */ u.e from u where u.g = (select g from u where e = :e)) and x = 1"
        << "select * from t where t.e = ANY (ARRAY(select /*+ PRECOMPUTE_SUBQUERY */ u.e from u where u.g = (select g from u where e = $1))) and x = 1"
        << QStringList{"e"};
    QTest::newRow("the hint in lower case, among others, with blanks and comments around it")
        << "select 1 from t where e IN ( -- the group\n SELECT /*+ index(u) precompute_subquery */ e FROM u)"
        << "select 1 from t where e = ANY (ARRAY( -- the group\n SELECT /*+ index(u) precompute_subquery */ e FROM u))"
        << QStringList{};
    // Four near misses: = ANY would turn NOT IN into its opposite, a comment without the plus sign
    // is no hint, = ( is not IN, and PRECOMPUTE_SUBQUERY_X merely begins with the hint's name.
    QTest::newRow("NOT IN, a plain comment, a hint not after IN ( SELECT and a longer word stay")
        << "select 1 from t where a not in (select /*+ PRECOMPUTE_SUBQUERY */ e from u)"
           " and b in (select /* PRECOMPUTE_SUBQUERY */ e from u)"
           " and c = (select /*+ PRECOMPUTE_SUBQUERY */ max(e) from u)"
           " and d in (select /*+ PRECOMPUTE_SUBQUERY_X */ e from u)"
        << "select 1 from t where a not in (select /*+ PRECOMPUTE_SUBQUERY */ e from u)"
           " and b in (select /* PRECOMPUTE_SUBQUERY */ e from u)"
           " and c = (select /*+ PRECOMPUTE_SUBQUERY */ max(e) from u)"
           " and d in (select /*+ PRECOMPUTE_SUBQUERY_X */ e from u)"
        << QStringList{};
    // Here FROM separates the arguments of EXTRACT. An alias after the inner parenthesis would be
    // a syntax error.
    QTest::newRow("FROM inside EXTRACT is no table list")
        << "select extract(year from (select d from t)) from dual"
        << "select extract(year from (select d from t)) from dual" << QStringList{};
    // In Oracle a text trimmed down to nothing is null, while PostgreSQL keeps an empty string.
    // NULLIF restores the null, so two blank values do not compare as equal.
    QTest::newRow("trim reads blanks as null")
        << "WHERE TRIM(T.CGC) = (SELECT TRIM(E.CGC) FROM X E)"
        << "WHERE NULLIF(TRIM(T.CGC), '') = (SELECT NULLIF(TRIM(E.CGC), '') FROM X E)" << QStringList{};
    // Oracle reads '' as null, so these comparisons are not true for any row, and NULL gives the
    // same in PostgreSQL. The '' joined with || must stay: in PostgreSQL 'x' || NULL is null,
    // where Oracle gives 'x'.
    QTest::newRow("empty string compared is null")
        << "select 1 from t where a = '' or '' <> b or c like '' or d = 'x' || ''"
        << "select 1 from t where a = NULL or NULL <> b or c like NULL ESCAPE '' or d = 'x' || ''" << QStringList{};
    // Only a '' that is the whole item is replaced. As an argument of replace it stays, since
    // PostgreSQL's replace returns null when any argument is null.
    QTest::newRow("empty string as a select-list item is null")
        << "select '' DESCRICAO_PRODUTO, 'a' || '' x, '', replace(a, 'b', '') from t"
        << "select NULL DESCRICAO_PRODUTO, 'a' || '' x, NULL, replace(a, 'b', '') from t" << QStringList{};
    // The nearest PostgreSQL has to ROWID is ctid, cast to text so that it can be compared with a
    // text bind. The alias is added just for select-list items without a name: r2 is kept, and
    // conditions and ORDER BY get none.
    QTest::newRow("ROWID alone in the select list, qualified, in a condition")
        << "select ROWID, c.ROWID r2, s.c.rowid from s.c where rowid = :r order by ROWID"
        << "select CAST(ctid AS text) AS rowid, CAST(c.ctid AS text) r2, CAST(s.c.ctid AS text) AS rowid from s.c "
           "where CAST(ctid AS text) = $1 order by CAST(ctid AS text)"
        << QStringList{"r"};
    // ROWID is left alone where it names a column or a function. The quoted one is merely folded
    // to lower case, like other quoted names in capitals.
    QTest::newRow("a column alias named ROWID, a quoted \"ROWID\" and a ROWID function stay")
        << "select x rowid, y as ROWID, \"ROWID\", rowid(1) from t"
        << "select x rowid, y as ROWID, \"rowid\", rowid(1) from t" << QStringList{};
    // PostgreSQL takes a backslash in a pattern as an escape unless ESCAPE '' is given; Oracle has
    // no default escape. The clause must follow the whole pattern, after the last || operand, and
    // is not added where the statement has its own. A pattern continued by another operator, as in
    // 'c' + 1, is left as it is.
    QTest::newRow("LIKE patterns get no escape character")
        << "select 1 from t where a like :w and b not like '%' || :w || '%' and c like upper(d) || 'x' or e like f.g "
           "and h like 'a' escape '!' and (i like 'b') and j like 'c' + 1"
        << "select 1 from t where a like $1 ESCAPE '' and b not like '%' || $1 || '%' ESCAPE '' and c like upper(d) || "
           "'x' ESCAPE '' or e like f.g ESCAPE '' and h like 'a' escape '!' and (i like 'b' ESCAPE '') and j like 'c' + 1"
        << QStringList{"w"};
    QTest::newRow("caret not-equal") << "select 1 from t where a ^= 2" << "select 1 from t where a <> 2"
                                     << QStringList{};
    QTest::newRow("constructs inside literals, quoted names and comments stay")
        << "select 'SYSDATE :x user a.b.c DELETE x', \"sysdate\", \"a.b.c\" /* :y SYSDATE a.b.c */ -- :z user\n"
           "from dual"
        << "select 'SYSDATE :x user a.b.c DELETE x', \"sysdate\", \"a.b.c\" /* :y SYSDATE a.b.c */ -- :z user\n"
           "from dual"
        << QStringList{};
    QTest::newRow("doubled quotes inside a literal")
        << "select 'it''s :x' from dual where a = :y" << "select 'it''s :x' from dual where a = $1"
        << QStringList{"y"};
    // PostgreSQL nests block comments and Oracle does not. Left alone, the inner opener would need
    // a second closer and the rest of the statement would be swallowed as comment.
    QTest::newRow("nested comment opener neutralised")
        << "select 1 /* a /* b */ from dual" << "select 1 /* a / * b */ from dual" << QStringList{};
    // The word NONE needs no password, so this takes the ordinary path and is not marked secret,
    // as the test body checks for all rows.
    QTest::newRow("a role without password passes through") << "SET ROLE NONE" << "SET ROLE NONE" << QStringList{};
}

void TestTranslator::statement()
{
    QFETCH(QString, oracle);
    QFETCH(QString, postgres);
    QFETCH(QStringList, binds);
    const Translation t = OracleTranslator::translate(oracle);
    QVERIFY(t.error.isEmpty());
    QVERIFY(!t.transaction);
    QVERIFY(!t.secret);
    QCOMPARE(t.statements.size(), 1);
    QCOMPARE(t.statements.first().sql, postgres);
    QCOMPARE(t.statements.first().bindNames, binds);
    // Without a secret, the text for display is the original Oracle text and not the translation.
    QCOMPARE(t.displayText, oracle);
}

// The exact statements the module sends, as they must reach PostgreSQL.
void TestTranslator::module_statements_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("postgres");

    QTest::newRow("EmpresaAtual") << "select NEMRA.PKG_NEMRA.Get_Empresa EMPRESA from dual"
                                  << "select NEMRA.PKG_NEMRA__Get_Empresa() EMPRESA from dual";
    QTest::newRow("NomeEmpresa") << "select RAZAO_SOCIAL NOME from NEMRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"
                                 << "select RAZAO_SOCIAL NOME from NEMRA_FIS.EMPRESA WHERE Codigo_Empresa=$1";
    // The column already has an alias, so none is added; it is only folded, from "USER" to "user".
    QTest::newRow("UsuarioBanco") << "select user \"USER\" from dual" << "select session_user \"user\" from dual";
    // A quoted name in mixed case keeps its spelling, so the column is still called Data.
    QTest::newRow("DataHoraServidor") << "SELECT SYSDATE \"Data\" FROM DUAL"
                                      << "SELECT date_trunc('second', LOCALTIMESTAMP) \"Data\" FROM DUAL";
    QTest::newRow("LerParametrosSessao select")
        << "select * from nemra.nemra_session where name like '*BDE*%' order by n_value"
        << "select * from nemra.nemra_session where name like '*BDE*%' ESCAPE '' order by n_value";
    // Several rules at once: :MES appears twice and shares $2, the series replaces CONNECT BY, and
    // the subquery gets its fence. The Oracle functions (TO_CHAR, ADD_MONTHS, DECODE, NVL) pass
    // through by name, so the server has to provide them.
    QTest::newRow("calendar filter")
        << "SELECT * FROM (SELECT TO_CHAR(ADD_MONTHS(TO_DATE('01/01/'||:ANO,'DD/MM/RRRR'), LEVEL - 1),'MM') MES "
           "FROM NEMRA.DUAL CONNECT BY LEVEL <= 12) TMP WHERE TMP.MES = DECODE(NVL(:MES,0),0,TMP.MES,:MES)"
        << "SELECT * FROM (SELECT TO_CHAR(ADD_MONTHS(TO_DATE('01/01/'||$1,'DD/MM/RRRR'), LEVEL - 1),'MM') MES "
           "FROM NEMRA.DUAL CROSS JOIN generate_series(1, 12) AS connect_by_level(level)  OFFSET 0) TMP "
           "WHERE TMP.MES = DECODE(NVL($2,0),0,TMP.MES,$2)";
}

void TestTranslator::module_statements()
{
    QFETCH(QString, oracle);
    QFETCH(QString, postgres);
    const Translation t = OracleTranslator::translate(oracle);
    QCOMPARE(t.statements.size(), 1);
    QCOMPARE(t.statements.first().sql, postgres);
}

void TestTranslator::blocks_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("postgres");
    // One list of names for each statement of the block, in the same order; a statement without
    // binds has an empty list.
    QTest::addColumn<QList<QStringList>>("binds");
    QTest::addColumn<bool>("transaction");

    // BEGIN and END are dropped, and a bare procedure name becomes a CALL, which needs parentheses
    // even without arguments.
    QTest::newRow("procedure without arguments")
        << "BEGIN NEMRA.SET_NLS_PARAMETERS; END;" << QStringList{"CALL NEMRA.SET_NLS_PARAMETERS()"}
        << QList<QStringList>{{}} << false;
    QTest::newRow("package procedure with a bind")
        << "BEGIN NEMRA.PKG_NEMRA.SET_EMPRESA(:empresa); END;"
        << QStringList{"CALL NEMRA.PKG_NEMRA__SET_EMPRESA($1)"} << QList<QStringList>{{"empresa"}} << false;
    QTest::newRow("pieces joined without line breaks")
        << "BEGIN  NEMRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"
        << QStringList{"CALL NEMRA_FIS.PKG_INCONSISTENCIA_CONTABIL__grava_inconsistencia()"}
        << QList<QStringList>{{}} << false;
    // An Oracle block succeeds or fails as a whole. Once split into two statements it needs the
    // transaction flag to keep that; a block with a single statement does not.
    QTest::newRow("call and delete in one transaction")
        << "BEGIN  NEMRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
           "NEMRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"
        << QStringList{"CALL NEMRA_FIS.PKG_INCONSISTENCIA_CONTABIL__zera_inconsistencia()",
                       "DELETE FROM NEMRA_FIS.INCONSISTENCIA_CONTABILIZACAO"}
        << QList<QStringList>{{}, {}} << true;
    // Each statement is sent on its own, so numbering starts again: y is $2 in the update and $1
    // in the call. The null statement disappears, the slash after END is ignored, and the
    // semicolon inside 'a;b' does not split.
    QTest::newRow("several statements, binds numbered per statement, trailing slash, empty statement")
        << "begin\n  update t set a = :x where b = :y;\n  null;\n  p(:y, 'a;b');\nend;\n/"
        << QStringList{"update t set a = $1 where b = $2", "CALL p($1, 'a;b')"}
        << QList<QStringList>{{"x", "y"}, {"y"}} << true;
}

void TestTranslator::blocks()
{
    QFETCH(QString, oracle);
    QFETCH(QStringList, postgres);
    QFETCH(QList<QStringList>, binds);
    QFETCH(bool, transaction);
    const Translation t = OracleTranslator::translate(oracle);
    QVERIFY(t.error.isEmpty());
    QStringList sql;
    QList<QStringList> names;
    for (const auto &s : t.statements) {
        sql << s.sql;
        names << s.bindNames;
    }
    QCOMPARE(sql, postgres);
    QCOMPARE(names, binds);
    QCOMPARE(t.transaction, transaction);
}

void TestTranslator::setRoleKeepsThePasswordOutOfSqlText()
{
    const QString password = QStringLiteral("1ABCDEFGHIJKLMNOPQRSTUVWXYZ9");
    const Translation t = OracleTranslator::translate(QStringLiteral("SET ROLE NEMRA_USER IDENTIFIED BY ") + password);
    QVERIFY(t.secret);
    QVERIFY(t.error.isEmpty());
    // The order matters: the first statement hands role and password to the server function, and
    // the second then switches to the role.
    QCOMPARE(t.statements.size(), 2);
    QCOMPARE(t.statements.at(0).sql, QStringLiteral("SELECT nemra.habilita_papel($1, $2)"));
    // The password travels as a parameter value, apart from the SQL text. The role name is passed
    // as it was written, while the SET ROLE below uses it folded to lower case.
    QCOMPARE(t.statements.at(0).fixedValues, (QStringList{QStringLiteral("NEMRA_USER"), password}));
    QCOMPARE(t.statements.at(1).sql, QStringLiteral("SET ROLE \"nemra_user\""));
    QVERIFY(!t.statements.at(1).sql.contains(password));
    QVERIFY(!t.displayText.contains(password));
    QVERIFY(t.displayText.startsWith(QStringLiteral("SET ROLE NEMRA_USER IDENTIFIED BY")));

    // The password is the rest of the text as it stands: quotes and a ';' are part of it.
    const Translation quoted = OracleTranslator::translate(QStringLiteral("set role \"Papel\" identified by \"pa\"\"ss\";"));
    // The role loses its quotes and keeps its mixed case, but the password keeps its quotes, its
    // doubled quotes and the final semicolon.
    QCOMPARE(quoted.statements.at(0).fixedValues, (QStringList{QStringLiteral("Papel"), QStringLiteral("\"pa\"\"ss\";")}));
    QCOMPARE(quoted.statements.at(1).sql, QStringLiteral("SET ROLE \"Papel\""));
    // A colon at the start of a password must not be taken for a bind, or the caller would be
    // asked for a value named after the password.
    QVERIFY(OracleTranslator::parameterNames(QStringLiteral("SET ROLE R IDENTIFIED BY :NOTABIND")).isEmpty());
}

void TestTranslator::setRoleMalformedIsRefusedLocally()
{
    // Never sent to the server, where a syntax error would log the text with the password.
    const Translation t = OracleTranslator::translate(QStringLiteral("SET ROLE IDENTIFIED BY SECRET99"));
    // The secret flag is set even though translation failed, so a caller can tell that the
    // original text must not be shown or logged.
    QVERIFY(t.secret);
    QVERIFY(!t.error.isEmpty());
    QVERIFY(t.statements.isEmpty());
    QVERIFY(!t.displayText.contains(QStringLiteral("SECRET99")));
}

void TestTranslator::parameterNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    // The literal and the comment give no names, and :b is the same bind as :B, so three names
    // remain: B, a and A1.
    QTest::newRow("first spelling, first occurrence order")
        << "select :B, :a, :b, ':c', /* :d */ :A1 from dual" << QStringList{"B", "a", "A1"};
    QTest::newRow("block") << "BEGIN P(:empresa); END;" << QStringList{"empresa"};
    QTest::newRow("none") << "select 1 from dual" << QStringList{};
}

void TestTranslator::parameterNames()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QCOMPARE(OracleTranslator::parameterNames(sql), names);
}

void TestTranslator::quotedNamesFoldAsOracleReadsThem_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("postgres");
    // Oracle stores unquoted names in capitals and PostgreSQL in lower case. A quoted name all in
    // capitals therefore means the plain name and is folded; a name with any lower-case letter was
    // meant exactly and stays.
    QTest::newRow("capitals fold") << "CODIGO_EMPRESA" << "codigo_empresa";
    QTest::newRow("reserved word") << "USER" << "user";
    QTest::newRow("mixed case stays") << "Data" << "Data";
    QTest::newRow("lower case stays") << "mensagem" << "mensagem";
    // Folding has to cover letters beyond ASCII, or the name would come out half folded.
    QTest::newRow("accented capitals") << "CÓDIGO" << "código";
    QTest::newRow("no letters") << "123" << "123";
}

void TestTranslator::quotedNamesFoldAsOracleReadsThem()
{
    QFETCH(QString, content);
    QFETCH(QString, postgres);
    QCOMPARE(OracleTranslator::postgresQuotedName(content), postgres);
}

void TestTranslator::tokensCoverTheTextExactly()
{
    // Blanks and comments must come back as tokens too, since the joined text has to equal the
    // input character for character.
    const QString sql = QStringLiteral("select 'a''b' \"x\"\"y\", 1.5e3, .5, :p1, a||b -- c\n/* d */ from t where x<>y");
    QString joined;
    for (const auto &t : nemra::db::SqlTokenizer::tokenize(sql))
        joined += t.text;
    QCOMPARE(joined, sql);
}

void TestTranslator::cacheKeepsByExactTextButNeverSecrets()
{
    // Room for three entries, so that the end of the test can fill it.
    nemra::db::TranslationCache cache(3);
    const auto a = cache.get(QStringLiteral("select 1 from dual"));
    const auto b = cache.get(QStringLiteral("select 1 from dual"));
    // The same pointer, not just equal content: the second request was answered from the cache,
    // which the single miss confirms.
    QCOMPARE(a.get(), b.get());
    QCOMPARE(cache.misses(), 1);
    cache.get(QStringLiteral("select 1 from  dual"));  // one blank more is another text
    QCOMPARE(cache.misses(), 2);
    cache.get(QStringLiteral("SET ROLE R IDENTIFIED BY PW"));
    // The SET ROLE text was translated but not kept, so no password stays in the cache: the size
    // is still the two plain selects.
    QCOMPARE(cache.size(), 2);
    cache.get(QStringLiteral("select 2 from dual"));
    cache.get(QStringLiteral("select 3 from dual"));  // full: starts over
    // The third select fits and the fourth finds the cache full. The check is on the limit alone
    // and does not fix how many entries remain.
    QVERIFY(cache.size() <= 3);
}

void TestTranslator::randomAndTruncatedInputNeverCrash()
{
    const QStringList seeds = {
        QStringLiteral("SELECT * FROM (SELECT LEVEL L FROM NEMRA.DUAL D CONNECT BY LEVEL <= :N) T WHERE T.L = :1"),
        QStringLiteral("BEGIN NEMRA.PKG_NEMRA.SET_EMPRESA(:empresa); DELETE X WHERE A = 'a''b'; END;"),
        QStringLiteral("SET ROLE NEMRA_USER IDENTIFIED BY \"AB\"\"C\""),
        QStringLiteral("select TRIM(x) \"Q\" /* c */ from (select sysdate, user from dual) -- e"),
    };
    const QString alphabet = QStringLiteral("'\":;()./*-\n ,=<>^|$#aZ_19:");
    // A fixed seed makes every run try the same texts, so a failure can be repeated.
    QRandomGenerator rng(20240131);
    for (const QString &seed : seeds) {
        // Cuts at every length, from the empty text to the whole seed, pass through every
        // half-open literal, comment and parenthesis. The results are ignored: returning at all is
        // what is tested.
        for (int cut = 0; cut <= seed.size(); ++cut) {
            OracleTranslator::translate(seed.left(cut));
            OracleTranslator::parameterNames(seed.left(cut));
        }
        for (int round = 0; round < 300; ++round) {
            QString s = seed;
            const int edits = 1 + int(rng.bounded(6));
            for (int e = 0; e < edits; ++e) {
                // The position may equal the length, so a character can also be added at the end.
                // Removal needs an existing character, hence the check below.
                const int pos = int(rng.bounded(int(s.size()) + 1));
                if (rng.bounded(2))
                    s.insert(pos, alphabet.at(int(rng.bounded(int(alphabet.size())))));
                else if (pos < s.size())
                    s.remove(pos, 1);
            }
            const Translation t = OracleTranslator::translate(s);
            // Whatever comes out, a secret never leaks into a statement text.
            if (t.secret)
                for (const auto &st : t.statements)
                    QVERIFY(!st.sql.contains(QStringLiteral("IDENTIFIED"), Qt::CaseInsensitive));
        }
    }
}

// Seeded random texts built from the pieces the module's SQL is made of (keywords, names,
// quoted names, literals with doubled quotes, comments, binds, operators, non-Latin text,
// and pieces cut in half): the tokens always give the text back, the translator never
// fails, a string literal reaches the output unchanged (only '' may become NULL), and
// every bind becomes a numbered parameter.
void TestTranslator::fuzzTokensJoinBackAndLiteralsSurvive()
{
    // Parentheses are listed twice to be drawn more often. Lone quotes and comment openers are
    // there to leave literals and comments open to the end of the text.
    const QStringList pieces = {
        "SELECT", "select", "FROM", "from", "WHERE", "DUAL", "dual", "NEMRA.DUAL", "CONNECT", "BY", "LEVEL", "<=",
        "<", "=", "<>", "^=", "!=", "||", "::", ":=", "(", ")", "(", ")", ",", ";", ".", "*", "+", "-", "/",
        "AND", "OR", "ORDER", "GROUP", "UNION", "BEGIN", "END;", "DELETE", "SET", "ROLE", "TRIM", "SYSDATE", "user",
        "ROWID", "Upper", "LIKE", "ESCAPE", "NEMRA.PKG_NEMRA.GET_EMPRESA", "a.b.c", "T.*", "12", "1.5e3", ".5",
        "99902024010000016", "'texto'", "'it''s'", "''", "'", "\"", "\"CODIGO\"", "\"Descrição\"", "\"a\"\"b\"",
        ":ano", ":MES", ":1", ":empresa", ":", "/* c */", "/* a /* b */", "/*", "*/", "-- linha\n", "--", "\n", " ",
        "  ", "\t", "\r\n", "ação", "É", "日本", "😀", "\u00a0", "$", "#", "_x", "?", "%", "@"};
    QRandomGenerator rng(0x5eed2024);
    for (int round = 0; round < 4000; ++round) {
        QString sql;
        const int count = 1 + int(rng.bounded(40));
        for (int k = 0; k < count; ++k) {
            QString piece = pieces.at(int(rng.bounded(int(pieces.size()))));
            // About one piece in twelve is cut, to a length from 0 to one less than its own. A cut
            // emoji leaves half of a surrogate pair, which must come through as well.
            if (piece.size() > 1 && rng.bounded(12) == 0)  // a piece cut in half
                piece = piece.left(int(rng.bounded(int(piece.size()))));
            sql += piece;
            // A blank follows about two pieces in three; otherwise neighbours run together and
            // form new tokens, such as < and = making <=.
            if (rng.bounded(3))
                sql += QLatin1Char(' ');
        }

        const QList<nemra::db::SqlToken> tokens = nemra::db::SqlTokenizer::tokenize(sql);
        QString joined;
        int position = 0;
        for (const auto &t : tokens) {
            // Each token must start where the one before ended, so there is no gap or overlap, and
            // no token may be empty.
            QCOMPARE(t.position, position);
            QVERIFY(!t.text.isEmpty());
            position += int(t.text.size());
            joined += t.text;
        }
        QCOMPARE(joined, sql);

        const Translation tr = OracleTranslator::translate(sql);
        const QStringList names = OracleTranslator::parameterNames(sql);
        // A secret moves text out of the SQL on purpose, and an error yields nothing to compare,
        // so the checks below would not apply.
        if (tr.secret || !tr.error.isEmpty())
            continue;
        QString output;
        for (const auto &st : tr.statements)
            output += st.sql + QLatin1Char('\n');
        // An unterminated literal is left out because its end is undefined, and '' because it may
        // have become NULL.
        for (const auto &t : tokens)
            if (t.kind == nemra::db::SqlToken::String && !t.unterminated && t.text != QLatin1String("''"))
                QVERIFY2(output.contains(t.text), qPrintable(sql + " -> " + output));
        // A name in the list without its $ number in the text would make the server refuse the
        // number of values sent.
        for (const auto &st : tr.statements)
            for (int i = 1; i <= st.bindNames.size(); ++i)
                QVERIFY2(st.sql.contains(QLatin1Char('$') + QString::number(i)), qPrintable(sql + " -> " + st.sql));
        // In a block the same name can be counted once for each statement, so the totals are
        // comparable just for a single plain statement.
        if (tr.statements.size() == 1 && !tr.transaction)
            QCOMPARE(tr.statements.first().bindNames.size(), names.size());
    }
}

// Texts far longer than any statement still translate (the time a megabyte takes is a
// benchmark matter: bench/db/bench_translator).
void TestTranslator::longInputsStayUsable()
{
    QString connects = QStringLiteral("select level from t");
    QString binds = QStringLiteral("select 1 from dual where 1 = 1");
    for (int i = 0; i < 2000; ++i) {
        connects += QStringLiteral(" connect by level <= 1");
        // The two binds of a round differ only in case, so 4000 uses make 2000 names, and the last
        // round, i = 1999, must end in $2000 twice.
        binds += QStringLiteral(" and c%1 = :p%1 and d%1 = :P%1").arg(i);
    }
    // The table is t, so all 2000 CONNECT BY clauses are looked at and left as they are.
    QCOMPARE(OracleTranslator::translate(connects).statements.first().sql, connects);  // not over dual: unchanged
    const Translation t = OracleTranslator::translate(binds);
    QCOMPARE(t.statements.first().bindNames.size(), 2000);
    QVERIFY(t.statements.first().sql.endsWith(QStringLiteral(" and c1999 = $2000 and d1999 = $2000")));
}

NEMRA_TEST_MAIN(TestTranslator)
#include "tst_db_translator.moc"
