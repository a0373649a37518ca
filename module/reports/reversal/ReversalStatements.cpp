#include "ReversalStatements.h"

#include <iterator>
#include <stdexcept>
#include <vector>

namespace estornos::reversal {

QString expandBlocks(QStringView sqlTemplate, std::span<const SqlBlock> blocks)
{
    auto isNameChar = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               c == QLatin1Char('_');
    };
    QString out;
    out.reserve(sqlTemplate.size() * 2);
    qsizetype i = 0;
    while (i < sqlTemplate.size()) {
        const qsizetype open = sqlTemplate.indexOf(QLatin1Char('{'), i);
        if (open < 0) {
            out += sqlTemplate.mid(i);
            break;
        }
        out += sqlTemplate.mid(i, open - i);
        qsizetype close = open + 1;
        while (close < sqlTemplate.size() && isNameChar(sqlTemplate.at(close)))
            ++close;
        if (close == open + 1 || close >= sqlTemplate.size() || sqlTemplate.at(close) != QLatin1Char('}')) {
            out += QLatin1Char('{');  // not a placeholder
            i = open + 1;
            continue;
        }
        const QStringView name = sqlTemplate.mid(open + 1, close - open - 1);
        const SqlBlock *block = nullptr;
        for (const SqlBlock &b : blocks)
            if (b.name == name) {
                block = &b;
                break;
            }
        if (!block)
            throw std::invalid_argument("no text for the statement block {" + name.toString().toStdString() + "}");

        const QString indent(out.size() - (out.lastIndexOf(QLatin1Char('\n')) + 1), QLatin1Char(' '));
        qsizetype from = 0;
        for (;;) {
            const qsizetype eol = block->text.indexOf(QLatin1Char('\n'), from);
            const QStringView line = block->text.mid(from, eol < 0 ? -1 : eol - from);
            if (from > 0 && !line.isEmpty())
                out += indent;
            out += line;
            if (eol < 0)
                break;
            out += QLatin1Char('\n');
            from = eol + 1;
        }
        i = close + 1;
    }
    return out;
}

QString expandBlocks(QStringView sqlTemplate, std::initializer_list<SqlBlock> blocks)
{
    return expandBlocks(sqlTemplate, std::span<const SqlBlock>(blocks.begin(), blocks.size()));
}

namespace {

// ---------------------------------------------------------------- shared blocks

// The months of the chosen year that the month key keeps: all twelve for "00" (or an empty
// key), else the one whose MES is the key. A document lies in a month when its date is in
// [WINDOW_START, WINDOW_END): WINDOW_START is DATA_INICIO read through the connection's date
// format; WINDOW_END is the midnight after DATA_FINAL (the last day at midnight), so a
// document issued at 23:00 on the last day stays in its month. That is the month whose
// first day is the document's date truncated to the month: the row sets below place their
// documents by TRUNC(date,'MM') and meet the calendar on WINDOW_START.
constexpr QStringView kCalendario = uR"SQL(SELECT TMP.MES, TMP.MES_EXTENSO, TMP.ANO, TMP.DATA_INICIO,
       LAST_DAY(TMP.DATA_INICIO) DATA_FINAL,
       TO_DATE(TMP.DATA_INICIO) WINDOW_START,
       LAST_DAY(TMP.DATA_INICIO) + 1 WINDOW_END
  FROM (SELECT TO_CHAR(M.DATA_MES,'MM') MES,
               TO_CHAR(M.DATA_MES,'MONTH','NLS_LANGUAGE=BRAZILIAN PORTUGUESE') MES_EXTENSO,
               TO_CHAR(M.DATA_MES,'RRRR') ANO,
               TO_CHAR(M.DATA_MES,'DD/MM/RRRR') DATA_INICIO
          FROM (SELECT ADD_MONTHS(TO_DATE('01/01/'||:ANO,'DD/MM/RRRR'), LEVEL - 1) DATA_MES
                  FROM NEMRA.DUAL
               CONNECT BY LEVEL <= 12) M) TMP
 WHERE TMP.MES = DECODE(NVL(:MES,0),0,TMP.MES,:MES))SQL";

// The period the calendar covers, as bounds on a document's date: [PERIOD_START,
// PERIOD_END) is the chosen year, or the month of the key (a key that names no month
// gives a period without calendar months, so nothing). Worked out from the parameters and
// a fixed date, not from TO_DATE, so that the server settles the bounds once, when it
// plans the statement: it then reads only the period's documents (through the date's index
// for a month) instead of comparing each document with the calendar.
constexpr QStringView kPeriodStart =
    u"ADD_MONTHS(DATE '1900-01-01', (:ANO - 1900) * 12 + DECODE(NVL(:MES,0),0,0,TO_NUMBER(:MES) - 1))";
constexpr QStringView kPeriodEnd =
    u"ADD_MONTHS(DATE '1900-01-01', (:ANO - 1900) * 12 + DECODE(NVL(:MES,0),0,12,TO_NUMBER(:MES)))";

// The companies reported together with the chosen one: those under its (trimmed) CGC. The
// hint has the few codes worked out once, before the items are read, and the items compared
// with them as with a list; joined instead, the items' plan hangs on a guess of how many
// companies share a CGC.
constexpr QStringView kCompanySet = uR"SQL(SELECT /*+ PRECOMPUTE_SUBQUERY */ T.CODIGO_EMPRESA
  FROM NEMRA_FIS.EMPRESA T
 WHERE TRIM(T.CGC) = (SELECT TRIM(E.CGC)
                        FROM NEMRA_FIS.EMPRESA E
                       WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA))SQL";

// The ICMS rule item IGI of the output item NSI. An item without material, product,
// customer state or rule item drops out.
constexpr QStringView kIcmsRuleItem = uR"SQL(JOIN NEMRA_MAT.MATERIAL MAT ON MAT.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL
JOIN NEMRA_VEN.PRODUTO PRO ON PRO.CODIGO_PRODUTO = MAT.CODIGO_MATERIAL
JOIN NEMRA_MAT.ESTADO EST ON EST.UF = NSI.UF_CLIENTE
JOIN NEMRA_VEN.ITEM_GRUPO_ICMS IGI ON IGI.SEQUENCIAL_GRUPO_ICMS = PRO.SEQUENCIAL_GRUPO_ICMS
                                  AND IGI.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO
                                  AND IGI.DESTINO = EST.CODIGO_REGIAO_UF)SQL";

// The columns an analytic row takes from an output item NSI or an input item NEI (whose
// entry category stands in the order-category columns), and the same columns read back
// from a row set V.
constexpr QStringView kOutputItemColumns = uR"SQL(NSI.DOCUMENTO, NSI.ESPECIE, NSI.SERIE, NSI.DATA_EMISSAO, NSI.CATEGORIA,
NSI.CODIGO_MATERIAL, NSI.CODIGO_PRODUTO, NSI.DESCRICAO DESCRICAO_PRODUTO, NSI.VALOR_CONTABIL,
NSI.CST_ICMS, NSI.CFOP, NSI.BASE_CALCULO_ICMS, NSI.ALIQUOTA_ICMS, NSI.ALIQUOTA_REDUCAO_ICMS, NSI.VALOR_ICMS,
NSI.SEQUENCIAL_CATEGORIA_PEDIDO, NSI.DESCRICAO_CATEGORIA_PEDIDO, NSI.ID_NOTA_FISCAL)SQL";

constexpr QStringView kInputItemColumns = uR"SQL(NEI.DOCUMENTO, NEI.ESPECIE, NEI.SERIE, NEI.DATA_EMISSAO, NEI.CATEGORIA,
NEI.CODIGO_MATERIAL, NEI.CODIGO_PRODUTO, NEI.DESCRICAO DESCRICAO_PRODUTO, NEI.VALOR_CONTABIL,
NEI.CST_ICMS, NEI.CFOP, NEI.BASE_CALCULO_ICMS, NEI.ALIQUOTA_ICMS, NEI.ALIQUOTA_REDUCAO_ICMS, NEI.VALOR_ICMS,
NEI.SEQUENCIAL_CATEGORIA_ENTRADA SEQUENCIAL_CATEGORIA_PEDIDO,
NEI.DESCRICAO_CATEGORIA_ENTRADA DESCRICAO_CATEGORIA_PEDIDO, NEI.ID_NOTA_FISCAL)SQL";

constexpr QStringView kItemColumns = uR"SQL(V.DOCUMENTO, V.ESPECIE, V.SERIE, V.DATA_EMISSAO, V.CATEGORIA,
V.CODIGO_MATERIAL, V.CODIGO_PRODUTO, V.DESCRICAO_PRODUTO, V.VALOR_CONTABIL,
V.CST_ICMS, V.CFOP, V.BASE_CALCULO_ICMS, V.ALIQUOTA_ICMS, V.ALIQUOTA_REDUCAO_ICMS, V.VALOR_ICMS,
V.SEQUENCIAL_CATEGORIA_PEDIDO, V.DESCRICAO_CATEGORIA_PEDIDO, V.ID_NOTA_FISCAL)SQL";

// The printed item columns of an analytic row R up to VALOR_ICMS; a missing rate reads 0.
constexpr QStringView kPrintedItemColumns = uR"SQL(R.DOCUMENTO, R.ESPECIE, R.SERIE, R.DATA_EMISSAO, R.CATEGORIA,
R.CODIGO_MATERIAL, R.CODIGO_PRODUTO, R.DESCRICAO_PRODUTO, R.VALOR_CONTABIL,
R.CST_ICMS, R.CFOP, R.BASE_CALCULO_ICMS,
NVL(R.ALIQUOTA_ICMS,0) ALIQUOTA_ICMS,
NVL(R.ALIQUOTA_REDUCAO_ICMS,0) ALIQUOTA_REDUCAO_ICMS,
R.VALOR_ICMS)SQL";

// The order of the analytic rows R: by month (DATA_MES, the month's first day, orders as
// MES does, and MES_EXTENSO follows from it), kind, issue date, invoice and description.
// Rows that tie on these (the invoice rows of one invoice, an item matched by two rules,
// two items of one description) are ordered by the columns that tell them apart, so that
// the order is the same on every run whatever plan the server picks.
constexpr QStringView kAnalyticOrder = uR"SQL(-- By month, kind, issue date, invoice and description; rows that tie on these come by the
-- columns that tell them apart, the same way on every run.
ORDER BY R.DATA_MES, R.ORDER_TIPO, R.DATA_EMISSAO, R.ID_NOTA_FISCAL, R.DESCRICAO_PRODUTO,
         R.CST_ICMS, R.CFOP, R.CODIGO_MATERIAL, R.VALOR_CONTABIL, R.VALOR)SQL";

// The analytic rows R in that order, before they meet their figures. The server sorts them by
// month and kind first (two small keys, a quick pass), then each month and kind on its own,
// with the keys leading each row, where they are read fastest; the figures are then merged in
// by month, which keeps the order, so the final ORDER BY finds the rows sorted already and the
// first month's rows come out while the others are still being sorted. The final ORDER BY stays
// all the same: it is what the order rests on.
constexpr QStringView kSortedItemRows = uR"SQL(SELECT S.DATA_MES, S.ORDER_TIPO, S.DATA_EMISSAO, S.ID_NOTA_FISCAL, S.DESCRICAO_PRODUTO,
       S.CST_ICMS, S.CFOP, S.CODIGO_MATERIAL, S.VALOR_CONTABIL, S.VALOR,
       S.CODIGO_EMPRESA, S.TIPO, S.DOCUMENTO, S.ESPECIE, S.SERIE, S.CATEGORIA, S.CODIGO_PRODUTO,
       S.BASE_CALCULO_ICMS, S.ALIQUOTA_ICMS, S.ALIQUOTA_REDUCAO_ICMS, S.VALOR_ICMS,
       S.SEQUENCIAL_CATEGORIA_PEDIDO, S.DESCRICAO_CATEGORIA_PEDIDO
  FROM (SELECT * FROM ITEM_ROWS ORDER BY DATA_MES, ORDER_TIPO) S
 ORDER BY S.DATA_MES, S.ORDER_TIPO, S.DATA_EMISSAO, S.ID_NOTA_FISCAL, S.DESCRICAO_PRODUTO,
          S.CST_ICMS, S.CFOP, S.CODIGO_MATERIAL, S.VALOR_CONTABIL, S.VALOR)SQL";

// ---------------------------------------------------------------- own consumption

// Where the value row sets of the own-consumption statements come from: the items of the
// company set dated in the period, valid documents only.

// VALOR_CONSUMO_PROPRIO and VALOR_CONTABIL_FATURAMENTO: output items by issue date whose
// ICMS rule item a list names. The two differ only in the list, so one pass serves both:
// LISTA has a row per list entry with its kind (ORDER_TIPO 0 own consumption, 1 billing),
// and an item gets a row per entry that names its rule item, as a join with each list would.
constexpr QStringView kConsumptionAndBillingSource = uR"SQL(  FROM NEMRA_FIS.V_NOTA_SAIDA_ICMS NSI
  {ICMS_RULE_ITEM}
  JOIN (SELECT ECP.SEQUENCIAL_ITEM_GRUPO_ICMS, 0 ORDER_TIPO, 'Faturamento - Consumo Próprio' TIPO
          FROM NEMRA_FIS.ESTORNO_CONSUMO_PROPRIO ECP
         UNION ALL
        SELECT EFE.SEQUENCIAL_ITEM_GRUPO_ICMS, 1 ORDER_TIPO, 'Total Faturamento' TIPO
          FROM NEMRA_FIS.ESTORNO_FATURAMENTO_EFETIVO EFE) LISTA
    ON LISTA.SEQUENCIAL_ITEM_GRUPO_ICMS = IGI.SEQUENCIAL_ITEM_GRUPO_ICMS
 WHERE NSI.CODIGO_EMPRESA IN ({COMPANY_SET})
   AND NSI.DATA_EMISSAO >= {PERIOD_START}
   AND NSI.DATA_EMISSAO < {PERIOD_END}
   AND NSI.SITUACAO_NFE NOT IN ('C', 'G'))SQL";

// VALOR_ICMS_ESCRITURADO: input items by entry date of a listed entry category, with an
// ICMS base.
constexpr QStringView kBookedInputSource = uR"SQL(  FROM NEMRA_FIS.V_NOTA_ENTRADA_ICMS NEI
  JOIN NEMRA_FIS.ESTORNO_CATEGORIA_ESCRITURADA ECE
    ON ECE.SEQUENCIAL_CATEGORIA_ENTRADA = NEI.SEQUENCIAL_CATEGORIA_ENTRADA
 WHERE NEI.CODIGO_EMPRESA IN ({COMPANY_SET})
   AND NEI.DATA_SAIDA_ENTRADA >= {PERIOD_START}
   AND NEI.DATA_SAIDA_ENTRADA < {PERIOD_END}
   AND NEI.SITUACAO_NFE NOT IN ('C', 'G')
   AND NEI.BASE_CALCULO_ICMS > 0)SQL";

// VALOR_ICMS_DEVOLUCAO: output items by exit date of a listed order category, with an ICMS
// base.
constexpr QStringView kReturnSource = uR"SQL(  FROM NEMRA_FIS.V_NOTA_SAIDA_ICMS NSI
  JOIN NEMRA_FIS.ESTORNO_CATEGORIA_DEVOLUCAO ECD
    ON ECD.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO
 WHERE NSI.CODIGO_EMPRESA IN ({COMPANY_SET})
   AND NSI.DATA_SAIDA_ENTRADA >= {PERIOD_START}
   AND NSI.DATA_SAIDA_ENTRADA < {PERIOD_END}
   AND NSI.SITUACAO_NFE NOT IN ('C', 'G')
   AND NSI.BASE_CALCULO_ICMS > 0)SQL";

// The month's figures from VALORES (the four value columns by month, summed here) for each
// month of the calendar: the credit and the factor, own consumption over billing when both
// are above 0, else 0.
constexpr QStringView kConsumptionFigures = uR"SQL(SELECT S.DATA_MES, S.MES, S.MES_EXTENSO,
       S.CONSUMO_PROPRIO, S.FATURAMENTO, S.ESCRITURADO, S.DEVOLUCAO,
       S.ESCRITURADO - S.DEVOLUCAO CREDITO,
       CASE WHEN S.CONSUMO_PROPRIO > 0 AND S.FATURAMENTO > 0
            THEN S.CONSUMO_PROPRIO / S.FATURAMENTO ELSE 0 END FATOR
  FROM (SELECT CALENDARIO.WINDOW_START DATA_MES, CALENDARIO.MES, CALENDARIO.MES_EXTENSO,
               SUM(V.VALOR_CONSUMO_PROPRIO) CONSUMO_PROPRIO,
               SUM(V.VALOR_CONTABIL_FATURAMENTO) FATURAMENTO,
               SUM(V.VALOR_ICMS_ESCRITURADO) ESCRITURADO,
               SUM(V.VALOR_ICMS_DEVOLUCAO) DEVOLUCAO
          FROM CALENDARIO
          JOIN VALORES V ON V.DATA_MES = CALENDARIO.WINDOW_START
         GROUP BY CALENDARIO.WINDOW_START, CALENDARIO.MES, CALENDARIO.MES_EXTENSO) S)SQL";

// ---------------------------------------------------------------- credit reversal

// Where the benefit row sets come from: the items of the company set dated in the period,
// valid documents only. A rule hangs on a book parameter set and applies to the documents
// of that set's company; an item matched by two rules counts once per rule.

// "ICMS - INSUMOS Escriturado": input items by entry date whose entry category a
// booked-credit rule of their company covers, of a known material, with an ICMS base.
// EXC: the rule's exclusion of the item's material (at most one: rule and material are the
// exclusions' key); such an item is worth 0 (BOOKED_CREDIT_VALUE).
constexpr QStringView kBookedCreditSource = uR"SQL(  FROM NEMRA_FIS.V_NOTA_ENTRADA_ICMS NEI
  JOIN NEMRA_FIS.ESTORNO_BENEF_ESCRITURADA EBE
    ON EBE.SEQUENCIAL_CATEGORIA_ENTRADA = NEI.SEQUENCIAL_CATEGORIA_ENTRADA
  JOIN NEMRA_FIS.PARAMETRO_LIVROS PL
    ON PL.ID_PARAMETRO_LIVRO = EBE.ID_PARAMETRO_LIVRO AND PL.CODIGO_EMPRESA = NEI.CODIGO_EMPRESA
  JOIN NEMRA_MAT.MATERIAL MAT ON MAT.CODIGO_MATERIAL = NEI.CODIGO_MATERIAL
  LEFT JOIN NEMRA_FIS.ESTORNO_MATERIAL_ESCRITURADA EXC
    ON EXC.ID_ESTORNO_BENEF_ESCRITURADA = EBE.ID_ESTORNO_BENEF_ESCRITURADA
   AND EXC.CODIGO_MATERIAL = NEI.CODIGO_MATERIAL
 WHERE NEI.CODIGO_EMPRESA IN ({COMPANY_SET})
   AND NEI.DATA_SAIDA_ENTRADA >= {PERIOD_START}
   AND NEI.DATA_SAIDA_ENTRADA < {PERIOD_END}
   AND NEI.SITUACAO_NFE NOT IN ('C', 'G')
   AND NEI.BASE_CALCULO_ICMS > 0)SQL";

constexpr QStringView kBookedCreditValue = u"CASE WHEN EXC.CODIGO_MATERIAL IS NULL THEN NEI.VALOR_ICMS ELSE 0 END";

// "ICMS - INSUMOS Devolução": output items by exit date whose order category a return rule
// of their company covers, of a known material, with an ICMS base; an excluded material (EXC,
// at most one per rule and material, as above) is worth 0 (RETURNED_CREDIT_VALUE).
constexpr QStringView kReturnedCreditSource = uR"SQL(  FROM NEMRA_FIS.V_NOTA_SAIDA_ICMS NSI
  JOIN NEMRA_FIS.ESTORNO_BENEF_DEVOLUCAO EBD
    ON EBD.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO
  JOIN NEMRA_FIS.PARAMETRO_LIVROS PL
    ON PL.ID_PARAMETRO_LIVRO = EBD.ID_PARAMETRO_LIVRO AND PL.CODIGO_EMPRESA = NSI.CODIGO_EMPRESA
  JOIN NEMRA_MAT.MATERIAL MAT ON MAT.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL
  LEFT JOIN NEMRA_FIS.ESTORNO_MATERIAL_DEVOLUCAO EXC
    ON EXC.ID_ESTORNO_BENEF_DEVOLUCAO = EBD.ID_ESTORNO_BENEF_DEVOLUCAO
   AND EXC.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL
 WHERE NSI.CODIGO_EMPRESA IN ({COMPANY_SET})
   AND NSI.DATA_SAIDA_ENTRADA >= {PERIOD_START}
   AND NSI.DATA_SAIDA_ENTRADA < {PERIOD_END}
   AND NSI.SITUACAO_NFE NOT IN ('C', 'G')
   AND NSI.BASE_CALCULO_ICMS > 0)SQL";

constexpr QStringView kReturnedCreditValue = u"CASE WHEN EXC.CODIGO_MATERIAL IS NULL THEN NSI.VALOR_ICMS ELSE 0 END";

// The two kinds of benefit output by rule item: every rule item is of kind 2 once (for the
// items with a presumed credit), and of kind 3 once for each rule without return that covers
// it, with that rule's book parameter set.
constexpr QStringView kBenefitKinds = uR"SQL((SELECT RI.SEQUENCIAL_ITEM_GRUPO_ICMS, 2 ORDER_TIPO, 'FATURAMENTO - Saídas Beneficiadas' TIPO,
        NULL ID_PARAMETRO_LIVRO
   FROM NEMRA_VEN.ITEM_GRUPO_ICMS RI
  UNION ALL
 SELECT ESR.SEQUENCIAL_ITEM_GRUPO_ICMS, 3 ORDER_TIPO, 'FATURAMENTO - Saídas sem Retorno' TIPO,
        ESR.ID_PARAMETRO_LIVRO
   FROM NEMRA_FIS.ESTORNO_SAIDAS_SEM_RETORNO ESR))SQL";

// "FATURAMENTO - Saídas Beneficiadas" (ORDER_TIPO 2) and "FATURAMENTO - Saídas sem
// Retorno" (3): output items by issue date with an ICMS rule item, valued at VALOR_CONTABIL.
// Both read the same items, so one pass serves both: KIND gives an item a row of kind 2
// when it has a presumed credit, and a row of kind 3 for each rule without return that
// covers its rule item and whose book parameter set (KPL) is of the item's company. KIND's branches read one table each, so that the server
// merges them into the items' join (with the parameter set joined there too) and reads the
// items in parallel; a branch with a join of its own would be planned apart, and under row
// security that keeps the whole join in one process.
constexpr QStringView kBenefitOutputSource = uR"SQL(  FROM NEMRA_FIS.V_NOTA_SAIDA_ICMS NSI
  {ICMS_RULE_ITEM}
  JOIN {BENEFIT_KINDS} KIND
    ON KIND.SEQUENCIAL_ITEM_GRUPO_ICMS = IGI.SEQUENCIAL_ITEM_GRUPO_ICMS
  LEFT JOIN NEMRA_FIS.PARAMETRO_LIVROS KPL ON KPL.ID_PARAMETRO_LIVRO = KIND.ID_PARAMETRO_LIVRO
 WHERE NSI.CODIGO_EMPRESA IN ({COMPANY_SET})
   AND NSI.DATA_EMISSAO >= {PERIOD_START}
   AND NSI.DATA_EMISSAO < {PERIOD_END}
   AND NSI.SITUACAO_NFE NOT IN ('C', 'G')
   AND (KIND.ORDER_TIPO = 2 AND NSI.VALOR_CREDITO_PRESUMIDO > 0
        OR KIND.ORDER_TIPO = 3 AND KPL.CODIGO_EMPRESA = NSI.CODIGO_EMPRESA))SQL";

// The factor of the credit statements, from the averages of CALC; a month without outputs
// without return divides by 1.
constexpr QStringView kCreditFactor =
    u"(CALC.MEDIA_SAIDAS / CASE WHEN CALC.MEDIA_SEM_RETORNO > 0 THEN CALC.MEDIA_SEM_RETORNO ELSE 1 END)";

// Every statement is expanded with all the blocks; the row-set sources, which hold
// placeholders of their own, are expanded first, since inserted text is not searched again.
QString statement(QStringView statementTemplate)
{
    const SqlBlock shared[] = {{u"CALENDARIO", kCalendario},
                               {u"PERIOD_START", kPeriodStart},
                               {u"PERIOD_END", kPeriodEnd},
                               {u"COMPANY_SET", kCompanySet},
                               {u"ICMS_RULE_ITEM", kIcmsRuleItem},
                               {u"BENEFIT_KINDS", kBenefitKinds},
                               {u"OUTPUT_ITEM_COLUMNS", kOutputItemColumns},
                               {u"INPUT_ITEM_COLUMNS", kInputItemColumns},
                               {u"ITEM_COLUMNS", kItemColumns},
                               {u"PRINTED_ITEM_COLUMNS", kPrintedItemColumns},
                               {u"ANALYTIC_ORDER", kAnalyticOrder},
                               {u"SORTED_ITEM_ROWS", kSortedItemRows},
                               {u"CONSUMPTION_FIGURES", kConsumptionFigures},
                               {u"BOOKED_CREDIT_VALUE", kBookedCreditValue},
                               {u"RETURNED_CREDIT_VALUE", kReturnedCreditValue},
                               {u"CREDIT_FACTOR", kCreditFactor}};
    const QString sources[] = {expandBlocks(kConsumptionAndBillingSource, shared),
                               expandBlocks(kBookedInputSource, shared),
                               expandBlocks(kReturnSource, shared),
                               expandBlocks(kBookedCreditSource, shared),
                               expandBlocks(kReturnedCreditSource, shared),
                               expandBlocks(kBenefitOutputSource, shared)};
    std::vector<SqlBlock> all(std::begin(shared), std::end(shared));
    all.insert(all.end(), {{u"CONSUMPTION_AND_BILLING_SOURCE", sources[0]},
                           {u"BOOKED_INPUT_SOURCE", sources[1]},
                           {u"RETURN_SOURCE", sources[2]},
                           {u"BOOKED_CREDIT_SOURCE", sources[3]},
                           {u"RETURNED_CREDIT_SOURCE", sources[4]},
                           {u"BENEFIT_OUTPUT_SOURCE", sources[5]}});
    return expandBlocks(statementTemplate, all);
}

// ---------------------------------------------------------------- the statements

constexpr QStringView kRelatorioSintetico = uR"SQL(WITH
CALENDARIO AS (
  {CALENDARIO}
),
-- Each row set summed per month (the first day of the month of its date).
VALOR_CONSUMO_E_FATURAMENTO AS (
  SELECT TRUNC(NSI.DATA_EMISSAO,'MM') DATA_MES, LISTA.ORDER_TIPO, SUM(NSI.VALOR_CONTABIL) VALOR
  {CONSUMPTION_AND_BILLING_SOURCE}
   GROUP BY TRUNC(NSI.DATA_EMISSAO,'MM'), LISTA.ORDER_TIPO
),
VALOR_ICMS_ESCRITURADO AS (
  SELECT TRUNC(NEI.DATA_SAIDA_ENTRADA,'MM') DATA_MES, SUM(NEI.VALOR_ICMS) VALOR
  {BOOKED_INPUT_SOURCE}
   GROUP BY TRUNC(NEI.DATA_SAIDA_ENTRADA,'MM')
),
VALOR_ICMS_DEVOLUCAO AS (
  SELECT TRUNC(NSI.DATA_SAIDA_ENTRADA,'MM') DATA_MES, SUM(NSI.VALOR_ICMS) VALOR
  {RETURN_SOURCE}
   GROUP BY TRUNC(NSI.DATA_SAIDA_ENTRADA,'MM')
),
-- The four value columns, each row set in its own, and a row of zeros for every month of
-- the calendar, so that a month without documents has its row too.
VALORES AS (
  SELECT V.DATA_MES,
         DECODE(V.ORDER_TIPO,0,V.VALOR,0) VALOR_CONSUMO_PROPRIO,
         DECODE(V.ORDER_TIPO,1,V.VALOR,0) VALOR_CONTABIL_FATURAMENTO,
         0 VALOR_ICMS_ESCRITURADO,
         0 VALOR_ICMS_DEVOLUCAO
    FROM VALOR_CONSUMO_E_FATURAMENTO V
  UNION ALL
  SELECT V.DATA_MES, 0, 0, V.VALOR, 0
    FROM VALOR_ICMS_ESCRITURADO V
  UNION ALL
  SELECT V.DATA_MES, 0, 0, 0, V.VALOR
    FROM VALOR_ICMS_DEVOLUCAO V
  UNION ALL
  SELECT CALENDARIO.WINDOW_START, 0, 0, 0, 0
    FROM CALENDARIO
),
ESTORNO AS (
  {CONSUMPTION_FIGURES}
)
SELECT ESTORNO.MES, ESTORNO.MES_EXTENSO, ESTORNO.CONSUMO_PROPRIO, ESTORNO.FATURAMENTO,
       ESTORNO.ESCRITURADO, ESTORNO.DEVOLUCAO, ESTORNO.CREDITO,
       ESTORNO.FATOR * 100 FATOR,
       DECODE(NVL(ESTORNO.FATOR,0),0,0,(ESTORNO.CREDITO*ESTORNO.FATOR)) ICMS_ESTORNAR
  FROM ESTORNO
 ORDER BY ESTORNO.MES)SQL";

constexpr QStringView kRelatorioAnalitico = uR"SQL(WITH
CALENDARIO AS (
  {CALENDARIO}
),
-- Each row set with its items' month (the first day of the month of their date).
VALOR_CONSUMO_E_FATURAMENTO AS (
  SELECT TRUNC(NSI.DATA_EMISSAO,'MM') DATA_MES, LISTA.TIPO, LISTA.ORDER_TIPO, NSI.CODIGO_EMPRESA,
         {OUTPUT_ITEM_COLUMNS},
         NSI.VALOR_CONTABIL VALOR
  {CONSUMPTION_AND_BILLING_SOURCE}
),
VALOR_ICMS_ESCRITURADO AS (
  SELECT TRUNC(NEI.DATA_SAIDA_ENTRADA,'MM') DATA_MES, 'ICMS - INSUMOS Escriturado' TIPO, 2 ORDER_TIPO,
         NEI.CODIGO_EMPRESA,
         {INPUT_ITEM_COLUMNS},
         NEI.VALOR_ICMS VALOR
  {BOOKED_INPUT_SOURCE}
),
VALOR_ICMS_DEVOLUCAO AS (
  SELECT TRUNC(NSI.DATA_SAIDA_ENTRADA,'MM') DATA_MES, 'ICMS - INSUMOS Devolução' TIPO, 4 ORDER_TIPO,
         NSI.CODIGO_EMPRESA,
         {OUTPUT_ITEM_COLUMNS},
         NSI.VALOR_ICMS VALOR
  {RETURN_SOURCE}
),
-- The report's rows: one per item of each row set, with the amount it feeds (VALOR) and
-- its kind (ORDER_TIPO).
ITEM_ROWS AS (
  SELECT * FROM VALOR_CONSUMO_E_FATURAMENTO
  UNION ALL
  SELECT * FROM VALOR_ICMS_ESCRITURADO
  UNION ALL
  SELECT * FROM VALOR_ICMS_DEVOLUCAO
),
-- The four value columns by month, from the sum of each kind.
VALORES AS (
  SELECT K.DATA_MES,
         DECODE(K.ORDER_TIPO,0,K.VALOR,0) VALOR_CONSUMO_PROPRIO,
         DECODE(K.ORDER_TIPO,1,K.VALOR,0) VALOR_CONTABIL_FATURAMENTO,
         DECODE(K.ORDER_TIPO,2,K.VALOR,0) VALOR_ICMS_ESCRITURADO,
         DECODE(K.ORDER_TIPO,4,K.VALOR,0) VALOR_ICMS_DEVOLUCAO
    FROM (SELECT R.DATA_MES, R.ORDER_TIPO, SUM(R.VALOR) VALOR
            FROM ITEM_ROWS R
           GROUP BY R.DATA_MES, R.ORDER_TIPO) K
),
ESTORNO AS (
  {CONSUMPTION_FIGURES}
),
-- What the rows of a month print of the month's figures, worked out once per month (all
-- kinds and companies of the month together). The months are distinct already; DISTINCT
-- keeps the server from merging this block into the final query, which would work the
-- figures out again for every row.
FIGURES AS (
  SELECT DISTINCT ESTORNO.DATA_MES, ESTORNO.MES, ESTORNO.MES_EXTENSO,
         ESTORNO.CREDITO,
         ESTORNO.FATOR * 100 FATOR,
         DECODE(NVL(ESTORNO.FATOR,0),0,0,(ESTORNO.CREDITO*ESTORNO.FATOR)) ICMS_ESTORNAR
    FROM ESTORNO
)
SELECT F.MES, F.MES_EXTENSO, R.TIPO, R.ORDER_TIPO,
       {PRINTED_ITEM_COLUMNS},
       R.CODIGO_EMPRESA, R.SEQUENCIAL_CATEGORIA_PEDIDO, R.DESCRICAO_CATEGORIA_PEDIDO, R.ID_NOTA_FISCAL,
       F.CREDITO, F.FATOR, F.ICMS_ESTORNAR
  FROM ({SORTED_ITEM_ROWS}) R
  JOIN FIGURES F ON F.DATA_MES = R.DATA_MES
 {ANALYTIC_ORDER})SQL";

constexpr QStringView kRelatorioSinteticoEstornoCredito = uR"SQL(WITH
CALENDARIO AS (
  {CALENDARIO}
),
-- Each row set summed per company and month (the first day of the month of its date).
-- The benefited outputs and those without return are summed per rule item first, once
-- with all the items and once with those with a presumed credit: the kinds then apply to
-- some thousand sums instead of to every item (an item counts once for each rule without
-- return that covers its rule item, as in the analytic report).
BENEFIT_RULE_ITEMS AS (
  SELECT NSI.CODIGO_EMPRESA, TRUNC(NSI.DATA_EMISSAO,'MM') DATA_MES, IGI.SEQUENCIAL_ITEM_GRUPO_ICMS,
         SUM(NSI.VALOR_CONTABIL) VALOR,
         SUM(CASE WHEN NSI.VALOR_CREDITO_PRESUMIDO > 0 THEN NSI.VALOR_CONTABIL END) VALOR_PRESUMIDO
    FROM NEMRA_FIS.V_NOTA_SAIDA_ICMS NSI
  {ICMS_RULE_ITEM}
   WHERE NSI.CODIGO_EMPRESA IN ({COMPANY_SET})
     AND NSI.DATA_EMISSAO >= {PERIOD_START}
     AND NSI.DATA_EMISSAO < {PERIOD_END}
     AND NSI.SITUACAO_NFE NOT IN ('C', 'G')
   GROUP BY NSI.CODIGO_EMPRESA, TRUNC(NSI.DATA_EMISSAO,'MM'), IGI.SEQUENCIAL_ITEM_GRUPO_ICMS
),
BENEFIT_OUTPUTS AS (
  SELECT B.CODIGO_EMPRESA, B.DATA_MES, KIND.ORDER_TIPO,
         SUM(CASE WHEN KIND.ORDER_TIPO = 2 THEN B.VALOR_PRESUMIDO ELSE B.VALOR END) VALOR
    FROM BENEFIT_RULE_ITEMS B
    JOIN {BENEFIT_KINDS} KIND
      ON KIND.SEQUENCIAL_ITEM_GRUPO_ICMS = B.SEQUENCIAL_ITEM_GRUPO_ICMS
    LEFT JOIN NEMRA_FIS.PARAMETRO_LIVROS KPL ON KPL.ID_PARAMETRO_LIVRO = KIND.ID_PARAMETRO_LIVRO
   WHERE (KIND.ORDER_TIPO = 2 AND B.VALOR_PRESUMIDO IS NOT NULL
          OR KIND.ORDER_TIPO = 3 AND KPL.CODIGO_EMPRESA = B.CODIGO_EMPRESA)
   GROUP BY B.CODIGO_EMPRESA, B.DATA_MES, KIND.ORDER_TIPO
),
BOOKED_CREDIT AS (
  SELECT NEI.CODIGO_EMPRESA, TRUNC(NEI.DATA_SAIDA_ENTRADA,'MM') DATA_MES,
         SUM({BOOKED_CREDIT_VALUE}) VALOR
  {BOOKED_CREDIT_SOURCE}
   GROUP BY NEI.CODIGO_EMPRESA, TRUNC(NEI.DATA_SAIDA_ENTRADA,'MM')
),
RETURNED_CREDIT AS (
  SELECT NSI.CODIGO_EMPRESA, TRUNC(NSI.DATA_SAIDA_ENTRADA,'MM') DATA_MES,
         SUM({RETURNED_CREDIT_VALUE}) VALOR
  {RETURNED_CREDIT_SOURCE}
   GROUP BY NSI.CODIGO_EMPRESA, TRUNC(NSI.DATA_SAIDA_ENTRADA,'MM')
),
-- The four amounts, each row set in its own, and a row of zeros for the chosen company in
-- every month of the calendar, so that it has a row for each month in range.
VALORES AS (
  SELECT V.CODIGO_EMPRESA, V.DATA_MES,
         DECODE(V.ORDER_TIPO,2,V.VALOR,0) SAIDA_BENEFICIADAS,
         DECODE(V.ORDER_TIPO,3,V.VALOR,0) SAIDA_SEM_RETORNO,
         0 ESCRITURADO,
         0 DEVOLUCAO
    FROM BENEFIT_OUTPUTS V
  UNION ALL
  SELECT V.CODIGO_EMPRESA, V.DATA_MES, 0, 0, V.VALOR, 0
    FROM BOOKED_CREDIT V
  UNION ALL
  SELECT V.CODIGO_EMPRESA, V.DATA_MES, 0, 0, 0, V.VALOR
    FROM RETURNED_CREDIT V
  UNION ALL
  SELECT :CODIGO_EMPRESA, CALENDARIO.WINDOW_START, 0, 0, 0, 0
    FROM CALENDARIO
),
-- Per company and month of the calendar: the sums, and the averages of the two output sums.
CALC AS (
  SELECT V.CODIGO_EMPRESA, CALENDARIO.ANO, CALENDARIO.MES, CALENDARIO.MES_EXTENSO,
         SUM(V.SAIDA_BENEFICIADAS) SAIDA_BENEFICIADAS,
         ROUND(NEMRA_FIS.MEDIA_CREDITOS_PROPORCIONAL(V.CODIGO_EMPRESA, CALENDARIO.ANO, CALENDARIO.MES, SUM(V.SAIDA_BENEFICIADAS), 'B'),3) MEDIA_SAIDAS,
         SUM(V.SAIDA_SEM_RETORNO) SAIDA_SEM_RETORNO,
         ROUND(NEMRA_FIS.MEDIA_CREDITOS_PROPORCIONAL(V.CODIGO_EMPRESA, CALENDARIO.ANO, CALENDARIO.MES, SUM(V.SAIDA_SEM_RETORNO), 'R'),3) MEDIA_SEM_RETORNO,
         SUM(V.ESCRITURADO) ESCRITURADO,
         SUM(V.DEVOLUCAO) DEVOLUCAO,
         SUM(V.ESCRITURADO) - SUM(V.DEVOLUCAO) CREDITO
    FROM CALENDARIO
    JOIN VALORES V ON V.DATA_MES = CALENDARIO.WINDOW_START
   GROUP BY V.CODIGO_EMPRESA, CALENDARIO.MES, CALENDARIO.ANO, CALENDARIO.MES_EXTENSO
),
ESTORNO AS (
  SELECT CALC.*, {CREDIT_FACTOR} FATOR
    FROM CALC
)
SELECT ESTORNO.CODIGO_EMPRESA, ESTORNO.ANO, ESTORNO.MES, ESTORNO.MES_EXTENSO,
       ESTORNO.SAIDA_BENEFICIADAS, ESTORNO.MEDIA_SAIDAS, ESTORNO.SAIDA_SEM_RETORNO, ESTORNO.MEDIA_SEM_RETORNO,
       ESTORNO.ESCRITURADO, ESTORNO.DEVOLUCAO, ESTORNO.CREDITO,
       ESTORNO.FATOR * 100 FATOR,
       ROUND(ESTORNO.CREDITO* DECODE(ESTORNO.FATOR,0,1,ESTORNO.FATOR),2) ESTORNO,
       ESTORNO.CREDITO - ROUND(ESTORNO.CREDITO* DECODE(ESTORNO.FATOR,0,1,ESTORNO.FATOR),2) CREDITO_APROPRIADO
  FROM ESTORNO
 -- The companies of a month by their code, so that the order is the same on every run.
 ORDER BY ESTORNO.ANO, ESTORNO.MES, ESTORNO.MES_EXTENSO, ESTORNO.CODIGO_EMPRESA)SQL";

constexpr QStringView kRelatorioAnaliticoEstornoCredito = uR"SQL(WITH
CALENDARIO AS (
  {CALENDARIO}
),
-- Each row set with its items' month (the first day of the month of their date).
BOOKED_CREDIT AS (
  SELECT NEI.CODIGO_EMPRESA, TRUNC(NEI.DATA_SAIDA_ENTRADA,'MM') DATA_MES,
         {INPUT_ITEM_COLUMNS},
         {BOOKED_CREDIT_VALUE} VALOR
  {BOOKED_CREDIT_SOURCE}
),
RETURNED_CREDIT AS (
  SELECT NSI.CODIGO_EMPRESA, TRUNC(NSI.DATA_SAIDA_ENTRADA,'MM') DATA_MES,
         {OUTPUT_ITEM_COLUMNS},
         {RETURNED_CREDIT_VALUE} VALOR
  {RETURNED_CREDIT_SOURCE}
),
-- One row per invoice and combination of category, CST and CFOP of each kind. The invoice
-- leads the grouping: the server sorts the items to group them, and with the invoice first
-- nearly every comparison ends at the first key.
BENEFIT_OUTPUTS AS (
  SELECT KIND.ORDER_TIPO, KIND.TIPO, NSI.CODIGO_EMPRESA, TRUNC(NSI.DATA_EMISSAO,'MM') DATA_MES,
         NSI.DOCUMENTO, NSI.ESPECIE, NSI.SERIE, NSI.DATA_EMISSAO, NSI.CATEGORIA, NSI.CST_ICMS, NSI.CFOP,
         NSI.ID_NOTA_FISCAL,
         SUM(NSI.VALOR_CONTABIL) VALOR_CONTABIL,
         SUM(NSI.VALOR_ICMS) VALOR_ICMS
  {BENEFIT_OUTPUT_SOURCE}
   GROUP BY NSI.ID_NOTA_FISCAL, KIND.ORDER_TIPO, KIND.TIPO, NSI.CODIGO_EMPRESA,
            NSI.DOCUMENTO, NSI.ESPECIE, NSI.SERIE, NSI.DATA_EMISSAO, NSI.CATEGORIA, NSI.CST_ICMS, NSI.CFOP
),
-- The report's rows, with the amount each feeds (VALOR) and its kind (ORDER_TIPO): 0 booked
-- input items, 1 returned items, 2 and 3 invoices of benefited outputs and of outputs
-- without return, which carry no item data.
ITEM_ROWS AS (
  SELECT V.CODIGO_EMPRESA, V.DATA_MES, 'ICMS - INSUMOS Escriturado' TIPO, 0 ORDER_TIPO,
         {ITEM_COLUMNS},
         V.VALOR
    FROM BOOKED_CREDIT V
  UNION ALL
  SELECT V.CODIGO_EMPRESA, V.DATA_MES, 'ICMS - INSUMOS Devolução' TIPO, 1 ORDER_TIPO,
         {ITEM_COLUMNS},
         V.VALOR
    FROM RETURNED_CREDIT V
  UNION ALL
  SELECT V.CODIGO_EMPRESA, V.DATA_MES, V.TIPO, V.ORDER_TIPO,
         V.DOCUMENTO, V.ESPECIE, V.SERIE, V.DATA_EMISSAO, V.CATEGORIA,
         NULL CODIGO_MATERIAL, NULL CODIGO_PRODUTO, NULL DESCRICAO_PRODUTO, V.VALOR_CONTABIL,
         V.CST_ICMS, V.CFOP, NULL BASE_CALCULO_ICMS, NULL ALIQUOTA_ICMS, NULL ALIQUOTA_REDUCAO_ICMS, V.VALOR_ICMS,
         NULL SEQUENCIAL_CATEGORIA_PEDIDO, NULL DESCRICAO_CATEGORIA_PEDIDO, V.ID_NOTA_FISCAL,
         V.VALOR_CONTABIL
    FROM BENEFIT_OUTPUTS V
),
-- The month's sums, all companies of the set together, from the sum of each kind.
MONTH_TOTALS AS (
  SELECT K.DATA_MES,
         SUM(DECODE(K.ORDER_TIPO,2,K.VALOR,0)) SAIDA_BENEFICIADAS,
         SUM(DECODE(K.ORDER_TIPO,3,K.VALOR,0)) SAIDA_SEM_RETORNO,
         SUM(DECODE(K.ORDER_TIPO,0,K.VALOR,0)) ESCRITURADO,
         SUM(DECODE(K.ORDER_TIPO,1,K.VALOR,0)) DEVOLUCAO
    FROM (SELECT R.DATA_MES, R.ORDER_TIPO, SUM(R.VALOR) VALOR
            FROM ITEM_ROWS R
           GROUP BY R.DATA_MES, R.ORDER_TIPO) K
   GROUP BY K.DATA_MES
),
-- The averages depend only on the company and the month's sums: two calls of the function
-- per company of the set and month of the calendar with rows. The rows are distinct
-- already; DISTINCT keeps the server from merging this block into the next ones, which
-- would repeat the calls.
CALC AS (
  SELECT DISTINCT T.CODIGO_EMPRESA, M.DATA_MES, CALENDARIO.ANO, CALENDARIO.MES, CALENDARIO.MES_EXTENSO,
         M.SAIDA_BENEFICIADAS,
         ROUND(NEMRA_FIS.MEDIA_CREDITOS_PROPORCIONAL(T.CODIGO_EMPRESA, CALENDARIO.ANO, CALENDARIO.MES, M.SAIDA_BENEFICIADAS, 'B'),3) MEDIA_SAIDAS,
         M.SAIDA_SEM_RETORNO,
         ROUND(NEMRA_FIS.MEDIA_CREDITOS_PROPORCIONAL(T.CODIGO_EMPRESA, CALENDARIO.ANO, CALENDARIO.MES, M.SAIDA_SEM_RETORNO, 'R'),3) MEDIA_SEM_RETORNO,
         M.ESCRITURADO,
         M.DEVOLUCAO,
         M.ESCRITURADO - M.DEVOLUCAO CREDITO
    FROM MONTH_TOTALS M
    JOIN CALENDARIO ON CALENDARIO.WINDOW_START = M.DATA_MES
   CROSS JOIN ({COMPANY_SET}) T
),
ESTORNO AS (
  SELECT CALC.*, {CREDIT_FACTOR} FATOR
    FROM CALC
),
-- What each row prints of its company's and month's figures, worked out once per company
-- of the set and month. DISTINCT, as in CALC: merged into the final query, the figures
-- would be worked out again for every row.
FIGURES AS (
  SELECT DISTINCT ESTORNO.CODIGO_EMPRESA, ESTORNO.DATA_MES, ESTORNO.MES, ESTORNO.MES_EXTENSO,
         ESTORNO.SAIDA_BENEFICIADAS, ESTORNO.MEDIA_SAIDAS, ESTORNO.SAIDA_SEM_RETORNO, ESTORNO.MEDIA_SEM_RETORNO,
         ESTORNO.ESCRITURADO, ESTORNO.DEVOLUCAO, ESTORNO.CREDITO,
         ESTORNO.FATOR * 100 FATOR,
         ROUND(ESTORNO.CREDITO* DECODE(ESTORNO.FATOR,0,1,ESTORNO.FATOR),2) ICMS_ESTORNAR,
         ESTORNO.CREDITO - ROUND(ESTORNO.CREDITO* DECODE(ESTORNO.FATOR,0,1,ESTORNO.FATOR),2) CREDITO_APROPRIADO
    FROM ESTORNO
)
SELECT R.CODIGO_EMPRESA, F.MES, F.MES_EXTENSO, R.TIPO, R.ORDER_TIPO,
       {PRINTED_ITEM_COLUMNS},
       CASE WHEN R.ORDER_TIPO IN (0, 1) THEN R.VALOR ELSE 0 END VALOR_ICMS_ESTORNAR,
       R.SEQUENCIAL_CATEGORIA_PEDIDO, R.DESCRICAO_CATEGORIA_PEDIDO, R.ID_NOTA_FISCAL,
       F.SAIDA_BENEFICIADAS, F.MEDIA_SAIDAS, F.SAIDA_SEM_RETORNO, F.MEDIA_SEM_RETORNO,
       F.ESCRITURADO, F.DEVOLUCAO, F.CREDITO, F.FATOR, F.ICMS_ESTORNAR, F.CREDITO_APROPRIADO
  FROM ({SORTED_ITEM_ROWS}) R
  JOIN FIGURES F ON F.CODIGO_EMPRESA = R.CODIGO_EMPRESA AND F.DATA_MES = R.DATA_MES
 {ANALYTIC_ORDER})SQL";

} // namespace

QString sqlRelatorioSintetico()
{
    return statement(kRelatorioSintetico);
}

QString sqlRelatorioAnalitico()
{
    return statement(kRelatorioAnalitico);
}

QString sqlRelatorioSinteticoEstornoCredito()
{
    return statement(kRelatorioSinteticoEstornoCredito);
}

QString sqlRelatorioAnaliticoEstornoCredito()
{
    return statement(kRelatorioAnaliticoEstornoCredito);
}

} // namespace estornos::reversal
