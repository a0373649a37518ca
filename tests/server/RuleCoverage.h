/*
 * Supplies a list of named SQL checks that a test runs one by one, binding the same company array
 * to each. The longer queries share their opening through two macros, which rely on the compiler
 * joining adjacent string literals: NEMRA_REGRA_CTE opens the WITH clause, and NEMRA_MESES_CTE
 * starts with it and adds a second table after a comma. A query therefore begins with at most one
 * of them and goes on with its SELECT, without a WITH of its own. The macros stay defined in
 * whatever includes this header.
 */
#pragma once
// The rules of the report statements that the demo data and the data generator must
// exercise, each as a query counting the rows that exercise it for a set of companies
// ($1, a numeric array such as '{1,2,3}'). A count of 0 means the data lost that case.
#include <QList>
#include <QString>

namespace nemra::test::server {

// One check of the list. It is a plain aggregate filled by position in coverageRules(), so
// reordering the fields or inserting one means changing the entries there too. Both pointers refer
// to string literals, which live as long as the program: copies of a rule are cheap and nothing
// has to be freed. Text built at run time would not fit here without an owner that outlives the
// list.
struct CoverageRule
{
    // Tells which case is meant when a check fails, so it describes the data that has to exist,
    // not the query.
    const char *name;
    // Gives one row with one number. $1 may appear several times in the text but is bound once,
    // and the cast to numeric[] lets it be sent as text. Test the result for being greater than 0,
    // not just different from 0: the check for both kinds of average history subtracts 1 from the
    // number of distinct kinds, so two kinds give 1, one gives 0 and no history at all gives -1.
    const char *sql;
    // True for the checks built on NEMRA_MESES_CTE, whose twelve months are fixed to 2024. With
    // documents from 2023 only, the check for a month without documents would count 12 and the
    // other two 0, whatever the data holds.
    bool demoOnly;   // a fixed calendar feature the generator does not promise
};

// Output items with their ICMS rule item, as the statements find it.
#define NEMRA_REGRA_CTE                                                                              \
    "WITH regra AS (SELECT n.*, i.sequencial_item_grupo_icms FROM nemra_fis.v_nota_saida_icms n "    \
    " JOIN nemra_mat.material m ON m.codigo_material = n.codigo_material "                          \
    " JOIN nemra_ven.produto p ON p.codigo_produto = m.codigo_material "                            \
    " JOIN nemra_mat.estado e ON e.uf = n.uf_cliente "                                              \
    " JOIN nemra_ven.item_grupo_icms i ON i.sequencial_grupo_icms = p.sequencial_grupo_icms "       \
    "  AND i.sequencial_categoria_pedido = n.sequencial_categoria_pedido "                          \
    "  AND i.destino = e.codigo_regiao_uf "                                                         \
    " WHERE n.codigo_empresa = ANY($1::numeric[]) AND n.situacao_nfe NOT IN ('C', 'G')) "

// Per month of 2024 (by the dates the own-consumption statement uses): own consumption,
// billing, booked ICMS and returns of the companies.
#define NEMRA_MESES_CTE                                                                              \
    NEMRA_REGRA_CTE                                                                                   \
    ", meses AS (SELECT m.mes, "                                                                     \
    "  (SELECT coalesce(sum(r.valor_contabil), 0) FROM regra r JOIN nemra_fis.estorno_consumo_proprio c " \
    "    USING (sequencial_item_grupo_icms) WHERE date_trunc('month', r.data_emissao) = m.mes) AS consumo, " \
    "  (SELECT coalesce(sum(r.valor_contabil), 0) FROM regra r JOIN nemra_fis.estorno_faturamento_efetivo c " \
    "    USING (sequencial_item_grupo_icms) WHERE date_trunc('month', r.data_emissao) = m.mes) AS faturamento, " \
    "  (SELECT coalesce(sum(n.valor_icms), 0) FROM nemra_fis.v_nota_entrada_icms n "                \
    "    JOIN nemra_fis.estorno_categoria_escriturada c USING (sequencial_categoria_entrada) "      \
    "    WHERE n.codigo_empresa = ANY($1::numeric[]) AND n.situacao_nfe NOT IN ('C', 'G') "         \
    "      AND n.base_calculo_icms > 0 AND date_trunc('month', n.data_saida_entrada) = m.mes) AS escriturado, " \
    "  (SELECT coalesce(sum(n.valor_icms), 0) FROM nemra_fis.v_nota_saida_icms n "                  \
    "    JOIN nemra_fis.estorno_categoria_devolucao c USING (sequencial_categoria_pedido) "         \
    "    WHERE n.codigo_empresa = ANY($1::numeric[]) AND n.situacao_nfe NOT IN ('C', 'G') "         \
    "      AND n.base_calculo_icms > 0 AND date_trunc('month', n.data_saida_entrada) = m.mes) AS devolucao " \
    " FROM generate_series('2024-01-01'::timestamp, '2024-12-01', '1 month') AS m (mes)) "

// Builds the list anew on each call. In the shared part, regra uses inner joins, so an output item
// without a matching rule item drops out; the check for such items has to start from the view and
// use NOT EXISTS over the same joins. In meses, coalesce turns a month without rows into 0, since
// comparisons with null would drop the month. Own consumption and billing go by issue date, booked
// ICMS and returns by the date of entry or leaving. An item matched by two own-consumption rows is
// summed twice: a value of 100 adds 200.
inline QList<CoverageRule> coverageRules()
{
    // Some conditions need a closer look. The month-end check adds an hour: 31 March 23:00 becomes
    // 1 April 00:00, which equals the start of March plus one month, while 22:59 does not match.
    // The base reduction check multiplies two counts, so 5 items without a reduction and none with
    // one give 0: both kinds must exist. For sibling companies, the smaller code comes first so
    // that a pair counts once, and the stored texts must differ although their trimmed forms
    // agree. The checks for double matches group by document and item and keep groups of more than
    // one row.
    return {
        {"cancelled output", "SELECT count(*) FROM nemra_fis.v_nota_saida_icms WHERE codigo_empresa = ANY($1::numeric[]) AND situacao_nfe = 'C'", false},
        {"denied output", "SELECT count(*) FROM nemra_fis.v_nota_saida_icms WHERE codigo_empresa = ANY($1::numeric[]) AND situacao_nfe = 'G'", false},
        {"cancelled input", "SELECT count(*) FROM nemra_fis.v_nota_entrada_icms WHERE codigo_empresa = ANY($1::numeric[]) AND situacao_nfe = 'C'", false},
        {"booked category with ICMS base 0",
         "SELECT count(*) FROM nemra_fis.v_nota_entrada_icms n JOIN nemra_fis.estorno_categoria_escriturada USING (sequencial_categoria_entrada) "
         "WHERE n.codigo_empresa = ANY($1::numeric[]) AND n.situacao_nfe = 'A' AND n.base_calculo_icms = 0", false},
        {"return with ICMS base 0",
         "SELECT count(*) FROM nemra_fis.v_nota_saida_icms n JOIN nemra_fis.estorno_categoria_devolucao USING (sequencial_categoria_pedido) "
         "WHERE n.codigo_empresa = ANY($1::numeric[]) AND n.situacao_nfe = 'A' AND n.base_calculo_icms = 0", false},
        {"own consumption with ICMS base 0",
         NEMRA_REGRA_CTE "SELECT count(*) FROM regra JOIN nemra_fis.estorno_consumo_proprio USING (sequencial_item_grupo_icms) WHERE base_calculo_icms = 0", false},
        {"sibling companies under one CGC, one stored with blanks",
         "SELECT count(*) FROM nemra_fis.empresa a JOIN nemra_fis.empresa b ON trim(a.cgc) = trim(b.cgc) AND a.codigo_empresa < b.codigo_empresa "
         "WHERE a.cgc <> b.cgc AND a.codigo_empresa = ANY($1::numeric[]) AND b.codigo_empresa = ANY($1::numeric[]) "
         "AND EXISTS (SELECT 1 FROM nemra_fis.v_nota_saida_icms n WHERE n.codigo_empresa = a.codigo_empresa) "
         "AND EXISTS (SELECT 1 FROM nemra_fis.v_nota_saida_icms n WHERE n.codigo_empresa = b.codigo_empresa)", false},
        {"booked input on its rule's exclusion list",
         "SELECT count(*) FROM nemra_fis.v_nota_entrada_icms n JOIN nemra_fis.estorno_benef_escriturada r USING (sequencial_categoria_entrada) "
         "JOIN nemra_fis.parametro_livros p ON p.id_parametro_livro = r.id_parametro_livro AND p.codigo_empresa = n.codigo_empresa "
         "JOIN nemra_fis.estorno_material_escriturada x ON x.id_estorno_benef_escriturada = r.id_estorno_benef_escriturada "
         " AND x.codigo_material = n.codigo_material WHERE n.codigo_empresa = ANY($1::numeric[]) AND n.situacao_nfe = 'A'", false},
        {"return on its rule's exclusion list",
         "SELECT count(*) FROM nemra_fis.v_nota_saida_icms n JOIN nemra_fis.estorno_benef_devolucao r USING (sequencial_categoria_pedido) "
         "JOIN nemra_fis.parametro_livros p ON p.id_parametro_livro = r.id_parametro_livro AND p.codigo_empresa = n.codigo_empresa "
         "JOIN nemra_fis.estorno_material_devolucao x ON x.id_estorno_benef_devolucao = r.id_estorno_benef_devolucao "
         " AND x.codigo_material = n.codigo_material WHERE n.codigo_empresa = ANY($1::numeric[]) AND n.situacao_nfe = 'A'", false},
        {"input matched by two credit rules",
         "SELECT count(*) FROM (SELECT n.id_nota_fiscal, n.sequencia_item FROM nemra_fis.v_nota_entrada_icms n "
         "JOIN nemra_fis.estorno_benef_escriturada r USING (sequencial_categoria_entrada) "
         "JOIN nemra_fis.parametro_livros p ON p.id_parametro_livro = r.id_parametro_livro AND p.codigo_empresa = n.codigo_empresa "
         "WHERE n.codigo_empresa = ANY($1::numeric[]) GROUP BY 1, 2 HAVING count(*) > 1) t", false},
        {"output matched by two own-consumption rows",
         NEMRA_REGRA_CTE "SELECT count(*) FROM (SELECT r.id_nota_fiscal, r.sequencia_item FROM regra r "
         "JOIN nemra_fis.estorno_consumo_proprio c USING (sequencial_item_grupo_icms) GROUP BY 1, 2 HAVING count(*) > 1) t", false},
        {"document on a month's last day at 23:00",
         "SELECT (SELECT count(*) FROM nemra_fis.v_nota_saida_icms WHERE codigo_empresa = ANY($1::numeric[]) "
         "   AND data_emissao + interval '1 hour' = date_trunc('month', data_emissao) + interval '1 month') "
         "     + (SELECT count(*) FROM nemra_fis.v_nota_entrada_icms WHERE codigo_empresa = ANY($1::numeric[]) "
         "   AND data_saida_entrada + interval '1 hour' = date_trunc('month', data_saida_entrada) + interval '1 month')", false},
        {"document entered or leaving in the month after its issue",
         "SELECT (SELECT count(*) FROM nemra_fis.v_nota_saida_icms WHERE codigo_empresa = ANY($1::numeric[]) "
         "   AND date_trunc('month', data_saida_entrada) > date_trunc('month', data_emissao)) "
         "     + (SELECT count(*) FROM nemra_fis.v_nota_entrada_icms WHERE codigo_empresa = ANY($1::numeric[]) "
         "   AND date_trunc('month', data_saida_entrada) > date_trunc('month', data_emissao))", false},
        {"item without ICMS rate",
         "SELECT count(*) FROM nemra_fis.v_nota_entrada_icms WHERE codigo_empresa = ANY($1::numeric[]) AND aliquota_icms IS NULL AND base_calculo_icms > 0", false},
        {"items with and without base reduction",
         "SELECT count(*) FILTER (WHERE aliquota_reducao_icms IS NULL) * count(*) FILTER (WHERE aliquota_reducao_icms > 0) "
         "FROM nemra_fis.v_nota_saida_icms WHERE codigo_empresa = ANY($1::numeric[])", false},
        {"presumed credit with a rule item", NEMRA_REGRA_CTE "SELECT count(*) FROM regra WHERE valor_credito_presumido > 0", false},
        {"output without return under a rule of its company",
         NEMRA_REGRA_CTE "SELECT count(*) FROM regra r JOIN nemra_fis.estorno_saidas_sem_retorno s USING (sequencial_item_grupo_icms) "
         "JOIN nemra_fis.parametro_livros p ON p.id_parametro_livro = s.id_parametro_livro AND p.codigo_empresa = r.codigo_empresa", false},
        {"output item without a rule item",
         "SELECT count(*) FROM nemra_fis.v_nota_saida_icms n WHERE n.codigo_empresa = ANY($1::numeric[]) AND n.situacao_nfe = 'A' "
         "AND n.sequencial_categoria_pedido IN (SELECT sequencial_categoria_pedido FROM nemra_ven.item_grupo_icms) "
         "AND NOT EXISTS (SELECT 1 FROM nemra_mat.material m JOIN nemra_ven.produto p ON p.codigo_produto = m.codigo_material "
         " JOIN nemra_mat.estado e ON e.uf = n.uf_cliente JOIN nemra_ven.item_grupo_icms i ON i.sequencial_grupo_icms = p.sequencial_grupo_icms "
         " AND i.sequencial_categoria_pedido = n.sequencial_categoria_pedido AND i.destino = e.codigo_regiao_uf "
         " WHERE m.codigo_material = n.codigo_material)", false},
        {"average history of both kinds",
         "SELECT count(DISTINCT tipo) - 1 FROM nemra_fis.historico_credito_proporcional WHERE codigo_empresa = ANY($1::numeric[]) AND ano = '2024'", false},
        {"month without documents",
         NEMRA_MESES_CTE "SELECT count(*) FROM meses WHERE consumo = 0 AND faturamento = 0 AND escriturado = 0 AND devolucao = 0", true},
        {"month whose returns exceed its booked ICMS",
         NEMRA_MESES_CTE "SELECT count(*) FROM meses WHERE devolucao > escriturado AND consumo > 0 AND faturamento > 0", true},
        {"month with own consumption and no billing",
         NEMRA_MESES_CTE "SELECT count(*) FROM meses WHERE consumo > 0 AND faturamento = 0", true},
    };
}

} // namespace nemra::test::server
