#include "ReversalStatements.h"

#include <QStringList>

namespace estornos::reversal {

namespace blocks {

namespace {

// The first day of month LEVEL of the chosen year.
const QString kDataMes = QStringLiteral("ADD_MONTHS(TO_DATE('01/01/'||:ANO,'DD/MM/RRRR'), LEVEL - 1)");

QString mesComFormato(const QString &formato, const QString &coluna)
{
    return QStringLiteral("TO_CHAR(%1,%2) %3").arg(kDataMes, formato, coluna);
}

} // namespace

QString calendario(bool comAno)
{
    QStringList colunas{mesComFormato(QStringLiteral("'MM'"), QStringLiteral("MES")),
                        mesComFormato(QStringLiteral("'MONTH','NLS_LANGUAGE=BRAZILIAN PORTUGUESE'"),
                                      QStringLiteral("MES_EXTENSO"))};
    if (comAno)
        colunas << mesComFormato(QStringLiteral("'RRRR'"), QStringLiteral("ANO"));
    colunas << mesComFormato(QStringLiteral("'DD/MM/RRRR'"), QStringLiteral("DATA_INICIO"));

    // DATA_FINAL is the last day at midnight. Documents carry a time of day, so the window
    // ends before DATA_LIMITE, the following midnight, rather than at DATA_FINAL: a document
    // issued at 23:00 on the last day stays in its month, and the document's date column is
    // compared bare, so its index serves the join.
    return QStringLiteral("(SELECT TMP.MES, TMP.MES_EXTENSO, %1TMP.DATA_INICIO,\n"
                          "        LAST_DAY(TMP.DATA_INICIO) DATA_FINAL,\n"
                          "        LAST_DAY(TMP.DATA_INICIO) + 1 DATA_LIMITE\n"
                          "   FROM (SELECT %2\n"
                          "           FROM NEMRA.DUAL\n"
                          "        CONNECT BY LEVEL <= 12) TMP\n"
                          "  WHERE TMP.MES = DECODE(NVL(:MES,0),0,TMP.MES,:MES)) CALENDARIO")
        .arg(comAno ? QStringLiteral("TMP.ANO, ") : QString(), colunas.join(QStringLiteral(",\n                ")));
}

QString janelaMes(const QString &coluna)
{
    return QStringLiteral("%1 >= CALENDARIO.DATA_INICIO AND %1 < CALENDARIO.DATA_LIMITE").arg(coluna);
}

QString conjuntoEmpresas()
{
    return QStringLiteral("  JOIN NEMRA_FIS.EMPRESA T ON TRIM(T.CGC) = (SELECT TRIM(E.CGC)\n"
                          "                                            FROM NEMRA_FIS.EMPRESA E\n"
                          "                                           WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n");
}

QString filtroSituacao(const QString &alias)
{
    return QStringLiteral("%1.SITUACAO_NFE NOT IN ('C', 'G')").arg(alias);
}

QString itemRegraIcms(const QString &alias)
{
    return QStringLiteral("  JOIN NEMRA_MAT.MATERIAL MAT ON MAT.CODIGO_MATERIAL = %1.CODIGO_MATERIAL\n"
                          "  JOIN NEMRA_VEN.PRODUTO PRO ON PRO.CODIGO_PRODUTO = MAT.CODIGO_MATERIAL\n"
                          "  JOIN NEMRA_MAT.ESTADO EST ON EST.UF = %1.UF_CLIENTE\n"
                          "  JOIN NEMRA_VEN.ITEM_GRUPO_ICMS IGI ON IGI.SEQUENCIAL_GRUPO_ICMS = PRO.SEQUENCIAL_GRUPO_ICMS\n"
                          "                                    AND IGI.SEQUENCIAL_CATEGORIA_PEDIDO = %1.SEQUENCIAL_CATEGORIA_PEDIDO\n"
                          "                                    AND IGI.DESTINO = EST.CODIGO_REGIAO_UF\n")
        .arg(alias);
}

} // namespace blocks

namespace {

using namespace blocks;

// A value row set: items of one view, placed in calendar months by one of their dates,
// restricted to the company set and to valid documents, selected by joins and conditions,
// each giving one value.
struct RowSet
{
    QString alias;    // NSI (output items) or NEI (input items)
    QString data;     // the date that places the item in a month
    QString joins;    // the joins that select the item
    QString selecao;  // further conditions, or empty
    QString valor;    // the item's value

    QString view() const
    {
        return alias == QLatin1String("NEI") ? QStringLiteral("NEMRA_FIS.V_NOTA_ENTRADA_ICMS")
                                             : QStringLiteral("NEMRA_FIS.V_NOTA_SAIDA_ICMS");
    }
    QString col(const char *name) const { return alias + QLatin1Char('.') + QLatin1String(name); }

    // FROM ... WHERE ... of the row set, joined to the month calendar.
    QString from(bool calendarioComAno) const
    {
        QString s = QStringLiteral("  FROM %1\n%2  JOIN %3 %4 ON %4.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND %5\n%6 WHERE %7")
                        .arg(calendario(calendarioComAno), conjuntoEmpresas(), view(), alias,
                             janelaMes(alias + QLatin1Char('.') + data), joins, filtroSituacao(alias));
        if (!selecao.isEmpty())
            s += QStringLiteral("\n   AND ") + selecao;
        return s;
    }
};

// ---------------------------------------------------------------- own consumption

// VALOR_CONSUMO_PROPRIO and VALOR_CONTABIL_FATURAMENTO: output items whose ICMS rule item is
// listed in NEMRA_FIS.ESTORNO_CONSUMO_PROPRIO or NEMRA_FIS.ESTORNO_FATURAMENTO_EFETIVO, placed by
// issue date, valued at VALOR_CONTABIL. They differ only in the list, so one pass over the items
// serves both: CFG has a row per list entry with its kind (ORDER_TIPO 0 own consumption, 1
// billing), and an item gets a row per entry that lists its rule item, as a join with each
// list would give.
const QString kTipoConsumoProprio = QStringLiteral("Faturamento - Consumo Próprio");
const QString kTipoFaturamento = QStringLiteral("Total Faturamento");

RowSet valorConsumoEFaturamento()
{
    return {QStringLiteral("NSI"), QStringLiteral("DATA_EMISSAO"),
            itemRegraIcms(QStringLiteral("NSI")) +
                QStringLiteral("  JOIN (SELECT ECP.SEQUENCIAL_ITEM_GRUPO_ICMS, 0 ORDER_TIPO, '%1' TIPO\n"
                               "          FROM NEMRA_FIS.ESTORNO_CONSUMO_PROPRIO ECP\n"
                               "         UNION ALL\n"
                               "        SELECT EFE.SEQUENCIAL_ITEM_GRUPO_ICMS, 1 ORDER_TIPO, '%2' TIPO\n"
                               "          FROM NEMRA_FIS.ESTORNO_FATURAMENTO_EFETIVO EFE) CFG\n"
                               "    ON CFG.SEQUENCIAL_ITEM_GRUPO_ICMS = IGI.SEQUENCIAL_ITEM_GRUPO_ICMS\n")
                    .arg(kTipoConsumoProprio, kTipoFaturamento),
            QString(), QStringLiteral("NSI.VALOR_CONTABIL")};
}

// The item's value in the column of its kind, 0 in the other.
const QString kValorConsumoProprio = QStringLiteral("DECODE(CFG.ORDER_TIPO,0,NSI.VALOR_CONTABIL,0)");
const QString kValorFaturamento = QStringLiteral("DECODE(CFG.ORDER_TIPO,1,NSI.VALOR_CONTABIL,0)");

RowSet valorIcmsEscriturado()
{
    return {QStringLiteral("NEI"), QStringLiteral("DATA_SAIDA_ENTRADA"),
            QStringLiteral("  JOIN NEMRA_FIS.ESTORNO_CATEGORIA_ESCRITURADA ECE"
                           " ON ECE.SEQUENCIAL_CATEGORIA_ENTRADA = NEI.SEQUENCIAL_CATEGORIA_ENTRADA\n"),
            QStringLiteral("NEI.BASE_CALCULO_ICMS > 0"), QStringLiteral("NEI.VALOR_ICMS")};
}

RowSet valorIcmsDevolucao()
{
    return {QStringLiteral("NSI"), QStringLiteral("DATA_SAIDA_ENTRADA"),
            QStringLiteral("  JOIN NEMRA_FIS.ESTORNO_CATEGORIA_DEVOLUCAO ECD"
                           " ON ECD.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO\n"),
            QStringLiteral("NSI.BASE_CALCULO_ICMS > 0"), QStringLiteral("NSI.VALOR_ICMS")};
}

// ---------------------------------------------------------------- credit reversal

// A rule hangs on a book parameter set; it applies to the documents of that set's company.
QString regraDaEmpresa(const QString &regra, const QString &documento)
{
    return QStringLiteral("  JOIN NEMRA_FIS.PARAMETRO_LIVROS PL ON PL.ID_PARAMETRO_LIVRO = %1.ID_PARAMETRO_LIVRO\n"
                          "                                  AND PL.CODIGO_EMPRESA = %2.CODIGO_EMPRESA\n")
        .arg(regra, documento);
}

// The materials a rule excludes, at most one row per rule and material however often the
// list names them; the value of an excluded item is 0.
QString exclusaoMaterial(const QString &tabela, const QString &chave, const QString &regra, const QString &documento)
{
    return QStringLiteral("  LEFT JOIN (SELECT DISTINCT X.%2, X.CODIGO_MATERIAL FROM %1 X) EXC\n"
                          "         ON EXC.%2 = %3.%2 AND EXC.CODIGO_MATERIAL = %4.CODIGO_MATERIAL\n")
        .arg(tabela, chave, regra, documento);
}

QString valorSemExcluidos(const QString &documento)
{
    return QStringLiteral("CASE WHEN EXC.CODIGO_MATERIAL IS NULL THEN %1.VALOR_ICMS ELSE 0 END").arg(documento);
}

// Booked input credit and returns: items of a category that a rule of the item's own company
// covers, of a known material, with an ICMS base; an item whose material the rule excludes
// is worth 0.
RowSet creditoPorRegra(const QString &alias, const QString &regras, const QString &regra, const QString &categoria,
                       const QString &exclusoes, const QString &chaveRegra)
{
    return {alias, QStringLiteral("DATA_SAIDA_ENTRADA"),
            QStringLiteral("  JOIN %1 %2 ON %2.%3 = %4.%3\n").arg(regras, regra, categoria, alias) +
                regraDaEmpresa(regra, alias) +
                QStringLiteral("  JOIN NEMRA_MAT.MATERIAL MAT ON MAT.CODIGO_MATERIAL = %1.CODIGO_MATERIAL\n").arg(alias) +
                exclusaoMaterial(exclusoes, chaveRegra, regra, alias),
            alias + QStringLiteral(".BASE_CALCULO_ICMS > 0"), valorSemExcluidos(alias)};
}

// "ICMS - INSUMOS Escriturado"
RowSet creditoEscriturado()
{
    return creditoPorRegra(QStringLiteral("NEI"), QStringLiteral("NEMRA_FIS.ESTORNO_BENEF_ESCRITURADA"),
                           QStringLiteral("EBE"), QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"),
                           QStringLiteral("NEMRA_FIS.ESTORNO_MATERIAL_ESCRITURADA"),
                           QStringLiteral("ID_ESTORNO_BENEF_ESCRITURADA"));
}

// "ICMS - INSUMOS Devolução"
RowSet creditoDevolucao()
{
    return creditoPorRegra(QStringLiteral("NSI"), QStringLiteral("NEMRA_FIS.ESTORNO_BENEF_DEVOLUCAO"),
                           QStringLiteral("EBD"), QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"),
                           QStringLiteral("NEMRA_FIS.ESTORNO_MATERIAL_DEVOLUCAO"),
                           QStringLiteral("ID_ESTORNO_BENEF_DEVOLUCAO"));
}

// "FATURAMENTO - Saídas Beneficiadas"
RowSet saidasBeneficiadas()
{
    return {QStringLiteral("NSI"), QStringLiteral("DATA_EMISSAO"), itemRegraIcms(QStringLiteral("NSI")),
            QStringLiteral("NSI.VALOR_CREDITO_PRESUMIDO > 0"), QStringLiteral("NSI.VALOR_CONTABIL")};
}

// "FATURAMENTO - Saídas sem Retorno"
RowSet saidasSemRetorno()
{
    return {QStringLiteral("NSI"), QStringLiteral("DATA_EMISSAO"),
            itemRegraIcms(QStringLiteral("NSI")) +
                QStringLiteral("  JOIN NEMRA_FIS.ESTORNO_SAIDAS_SEM_RETORNO ESR"
                               " ON ESR.SEQUENCIAL_ITEM_GRUPO_ICMS = IGI.SEQUENCIAL_ITEM_GRUPO_ICMS\n") +
                regraDaEmpresa(QStringLiteral("ESR"), QStringLiteral("NSI")),
            QString(), QStringLiteral("NSI.VALOR_CONTABIL")};
}

// ---------------------------------------------------------------- shared pieces

// Four amount columns, `valor` in the one at `posicao`, 0 in the others.
QString montantes(const QStringList &nomes, int posicao, const QString &valor)
{
    QStringList s;
    for (int i = 0; i < nomes.size(); ++i)
        s << (i == posicao ? valor : QStringLiteral("0")) + QLatin1Char(' ') + nomes.at(i);
    return s.join(QStringLiteral(", "));
}

// Own consumption and billing from one row of valorConsumoEFaturamento(), 0 in the others.
QString montantesConsumoEFaturamento(const QStringList &nomes, const QString &soma)
{
    QStringList s{soma.arg(kValorConsumoProprio) + QLatin1Char(' ') + nomes.at(0),
                  soma.arg(kValorFaturamento) + QLatin1Char(' ') + nomes.at(1)};
    for (int i = 2; i < nomes.size(); ++i)
        s << QStringLiteral("0 ") + nomes.at(i);
    return s.join(QStringLiteral(", "));
}

QString uniao(const QStringList &partes)
{
    return partes.join(QStringLiteral("\n UNION ALL\n"));
}

// The analytic statements' row order.
const QString kOrdemAnalitica = QStringLiteral("MES, MES_EXTENSO, ORDER_TIPO, DATA_EMISSAO, ID_NOTA_FISCAL, DESCRICAO_PRODUTO");

QString ordemAnalitica(const QString &alias)
{
    QStringList s;
    for (const QString &c : kOrdemAnalitica.split(QStringLiteral(", ")))
        s << alias + QLatin1Char('.') + c;
    return s.join(QStringLiteral(", "));
}

// A sum over all rows of the row's month. The window walks the rows in the order the
// statement returns them (the frame is still the whole month), so one sort serves both.
QString somaMes(const QString &coluna)
{
    return QStringLiteral("SUM(TMP.%1) OVER (PARTITION BY TMP.MES ORDER BY %2"
                          " ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)")
        .arg(coluna, ordemAnalitica(QStringLiteral("TMP")).section(QStringLiteral(", "), 1));
}

// Own consumption over billing when both are above 0, else 0.
QString fatorConsumoProprio(const QString &consumo, const QString &faturamento)
{
    return QStringLiteral("CASE WHEN %1 > 0 AND %2 > 0 THEN %1 / %2 ELSE 0 END").arg(consumo, faturamento);
}

// The ICMS to reverse of the own-consumption statements: nothing for a factor of 0.
const QString kIcmsEstornarConsumo = QStringLiteral("DECODE(NVL(ESTORNO.FATOR,0),0,0,(ESTORNO.CREDITO*ESTORNO.FATOR))");

// The credit-reversal factor and amount: a factor of 0 reverses the whole credit.
const QString kFatorCredito =
    QStringLiteral("(CALC.MEDIA_SAIDAS / CASE WHEN CALC.MEDIA_SEM_RETORNO > 0 THEN CALC.MEDIA_SEM_RETORNO ELSE 1 END)");
const QString kEstornoCredito = QStringLiteral("ROUND(ESTORNO.CREDITO* DECODE(ESTORNO.FATOR,0,1,ESTORNO.FATOR),2)");

QString mediaCreditos(const QString &empresa, const QString &ano, const QString &mes, const QString &valor,
                      const char *tipo)
{
    return QStringLiteral("ROUND(NEMRA_FIS.MEDIA_CREDITOS_PROPORCIONAL(%1, %2, %3, %4, '%5'),3)")
        .arg(empresa, ano, mes, valor, QLatin1String(tipo));
}

// Item columns of the analytic statements, in the order they return them.
QString colunasItem(const RowSet &rs, const QString &categoria, const QString &descricaoCategoria)
{
    return QStringLiteral("%1, %2, %3, %4, %5, %6, %7, %8 DESCRICAO_PRODUTO, %9, %10, %11, %12, %13, %14, %15")
               .arg(rs.col("DOCUMENTO"), rs.col("ESPECIE"), rs.col("SERIE"), rs.col("DATA_EMISSAO"),
                    rs.col("CATEGORIA"), rs.col("CODIGO_MATERIAL"), rs.col("CODIGO_PRODUTO"), rs.col("DESCRICAO"),
                    rs.col("VALOR_CONTABIL"))
               .arg(rs.col("CST_ICMS"), rs.col("CFOP"), rs.col("BASE_CALCULO_ICMS"), rs.col("ALIQUOTA_ICMS"),
                    rs.col("ALIQUOTA_REDUCAO_ICMS"), rs.col("VALOR_ICMS")) +
           QStringLiteral(", %1 SEQUENCIAL_CATEGORIA_PEDIDO, %2 DESCRICAO_CATEGORIA_PEDIDO, %3")
               .arg(categoria, descricaoCategoria, rs.col("ID_NOTA_FISCAL"));
}

const QStringList kColunasDetalhe = {
    QStringLiteral("DOCUMENTO"), QStringLiteral("ESPECIE"), QStringLiteral("SERIE"), QStringLiteral("DATA_EMISSAO"),
    QStringLiteral("CATEGORIA"), QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("CODIGO_PRODUTO"),
    QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("VALOR_CONTABIL"), QStringLiteral("CST_ICMS"),
    QStringLiteral("CFOP"), QStringLiteral("BASE_CALCULO_ICMS")};

QString qualificadas(const QString &alias, const QStringList &colunas)
{
    QStringList s;
    for (const QString &c : colunas)
        s << alias + QLatin1Char('.') + c;
    return s.join(QStringLiteral(", "));
}

} // namespace

// ---------------------------------------------------------------- Qr_RelatorioSintetico

QString sqlRelatorioSintetico()
{
    const QStringList nomes{QStringLiteral("VALOR_CONSUMO_PROPRIO"), QStringLiteral("VALOR_CONTABIL_FATURAMENTO"),
                            QStringLiteral("VALOR_ICMS_ESCRITURADO"), QStringLiteral("VALOR_ICMS_DEVOLUCAO")};
    const RowSet consumoEFaturamento = valorConsumoEFaturamento(), escriturado = valorIcmsEscriturado(),
                 devolucao = valorIcmsDevolucao();
    // Each part is summed per month before the union: the same totals, from a dozen rows
    // instead of one per item.
    const QString porMes = QStringLiteral("SELECT CALENDARIO.MES, CALENDARIO.MES_EXTENSO, %1\n%2\n"
                                          " GROUP BY CALENDARIO.MES, CALENDARIO.MES_EXTENSO");
    QStringList partes;
    partes << porMes.arg(montantesConsumoEFaturamento(nomes, QStringLiteral("SUM(%1)")), consumoEFaturamento.from(false))
           << porMes.arg(montantes(nomes, 2, QStringLiteral("SUM(%1)").arg(escriturado.valor)), escriturado.from(false))
           << porMes.arg(montantes(nomes, 3, QStringLiteral("SUM(%1)").arg(devolucao.valor)), devolucao.from(false));
    // Every month in range has a row, documents or not.
    partes << QStringLiteral("SELECT CALENDARIO.MES, CALENDARIO.MES_EXTENSO, %1\n  FROM %2")
                  .arg(montantes(nomes, -1, QString()), calendario(false));

    return QStringLiteral(
               "SELECT ESTORNO.MES, ESTORNO.MES_EXTENSO, ESTORNO.CONSUMO_PROPRIO, ESTORNO.FATURAMENTO,\n"
               "       ESTORNO.ESCRITURADO, ESTORNO.DEVOLUCAO, ESTORNO.CREDITO,\n"
               "       ESTORNO.FATOR * 100 FATOR,\n"
               "       %1 ICMS_ESTORNAR\n"
               "  FROM (SELECT VALORES.MES, VALORES.MES_EXTENSO, VALORES.CONSUMO_PROPRIO, VALORES.FATURAMENTO,\n"
               "               VALORES.ESCRITURADO, VALORES.DEVOLUCAO,\n"
               "               VALORES.ESCRITURADO - VALORES.DEVOLUCAO CREDITO,\n"
               "               %2 FATOR\n"
               "          FROM (SELECT TMP.MES, TMP.MES_EXTENSO,\n"
               "                       SUM(TMP.VALOR_CONSUMO_PROPRIO) CONSUMO_PROPRIO,\n"
               "                       SUM(TMP.VALOR_CONTABIL_FATURAMENTO) FATURAMENTO,\n"
               "                       SUM(TMP.VALOR_ICMS_ESCRITURADO) ESCRITURADO,\n"
               "                       SUM(TMP.VALOR_ICMS_DEVOLUCAO) DEVOLUCAO\n"
               "                  FROM (%3) TMP\n"
               "                 GROUP BY TMP.MES, TMP.MES_EXTENSO) VALORES) ESTORNO\n"
               " ORDER BY ESTORNO.MES")
        .arg(kIcmsEstornarConsumo,
             fatorConsumoProprio(QStringLiteral("VALORES.CONSUMO_PROPRIO"), QStringLiteral("VALORES.FATURAMENTO")),
             uniao(partes));
}

// ---------------------------------------------------------------- Qr_RelatorioAnalitico

QString sqlRelatorioAnalitico()
{
    const QStringList nomes{QStringLiteral("CONSUMO_PROPRIO"), QStringLiteral("FATURAMENTO"),
                            QStringLiteral("ESCRITURADO"), QStringLiteral("DEVOLUCAO")};
    const RowSet consumoEFaturamento = valorConsumoEFaturamento(), escriturado = valorIcmsEscriturado(),
                 devolucao = valorIcmsDevolucao();
    const QString parte = QStringLiteral("SELECT CALENDARIO.MES, CALENDARIO.MES_EXTENSO, %1 TIPO, %2 ORDER_TIPO,\n"
                                         "       %3, %4,\n       %5\n%6");
    QStringList partes;
    partes << parte.arg(QStringLiteral("CFG.TIPO"), QStringLiteral("CFG.ORDER_TIPO"),
                        colunasItem(consumoEFaturamento, QStringLiteral("NSI.SEQUENCIAL_CATEGORIA_PEDIDO"),
                                    QStringLiteral("NSI.DESCRICAO_CATEGORIA_PEDIDO")),
                        QStringLiteral("NSI.CODIGO_EMPRESA"), montantesConsumoEFaturamento(nomes, QStringLiteral("%1")),
                        consumoEFaturamento.from(false))
           << parte.arg(QStringLiteral("'ICMS - INSUMOS Escriturado'"), QStringLiteral("2"),
                        colunasItem(escriturado, QStringLiteral("NEI.SEQUENCIAL_CATEGORIA_ENTRADA"),
                                    QStringLiteral("NEI.DESCRICAO_CATEGORIA_ENTRADA")),
                        QStringLiteral("NEI.CODIGO_EMPRESA"), montantes(nomes, 2, escriturado.valor),
                        escriturado.from(false))
           << parte.arg(QStringLiteral("'ICMS - INSUMOS Devolução'"), QStringLiteral("4"),
                        colunasItem(devolucao, QStringLiteral("NSI.SEQUENCIAL_CATEGORIA_PEDIDO"),
                                    QStringLiteral("NSI.DESCRICAO_CATEGORIA_PEDIDO")),
                        QStringLiteral("NSI.CODIGO_EMPRESA"), montantes(nomes, 3, devolucao.valor), devolucao.from(false));
    return QStringLiteral(
               "SELECT ESTORNO.MES, ESTORNO.MES_EXTENSO, ESTORNO.TIPO, ESTORNO.ORDER_TIPO,\n"
               "       %1,\n"
               "       NVL(ESTORNO.ALIQUOTA_ICMS,0) ALIQUOTA_ICMS,\n"
               "       NVL(ESTORNO.ALIQUOTA_REDUCAO_ICMS,0) ALIQUOTA_REDUCAO_ICMS,\n"
               "       ESTORNO.VALOR_ICMS, ESTORNO.CODIGO_EMPRESA,\n"
               "       ESTORNO.SEQUENCIAL_CATEGORIA_PEDIDO, ESTORNO.DESCRICAO_CATEGORIA_PEDIDO, ESTORNO.ID_NOTA_FISCAL,\n"
               "       ESTORNO.CREDITO,\n"
               "       ESTORNO.FATOR * 100 FATOR,\n"
               "       %2 ICMS_ESTORNAR\n"
               "  FROM (SELECT SOMAS.*,\n"
               "               SOMAS.SOMA_ESCRITURADO - SOMAS.SOMA_DEVOLUCAO CREDITO,\n"
               "               %3 FATOR\n"
               "          FROM (SELECT TMP.*,\n"
               "                       %4 SOMA_CONSUMO_PROPRIO,\n"
               "                       %5 SOMA_FATURAMENTO,\n"
               "                       %6 SOMA_ESCRITURADO,\n"
               "                       %7 SOMA_DEVOLUCAO\n"
               "                  FROM (%8) TMP) SOMAS) ESTORNO\n"
               " ORDER BY %9")
        .arg(qualificadas(QStringLiteral("ESTORNO"), kColunasDetalhe), kIcmsEstornarConsumo,
             fatorConsumoProprio(QStringLiteral("SOMAS.SOMA_CONSUMO_PROPRIO"), QStringLiteral("SOMAS.SOMA_FATURAMENTO")),
             somaMes(QStringLiteral("CONSUMO_PROPRIO")), somaMes(QStringLiteral("FATURAMENTO")),
             somaMes(QStringLiteral("ESCRITURADO")), somaMes(QStringLiteral("DEVOLUCAO")), uniao(partes),
             ordemAnalitica(QStringLiteral("ESTORNO")));
}

// ---------------------------------------------------------------- Qr_RelatorioSinteticoEstornoCredito

QString sqlRelatorioSinteticoEstornoCredito()
{
    const QStringList nomes{QStringLiteral("SAIDA_BENEFICIADAS"), QStringLiteral("SAIDA_SEM_RETORNO"),
                            QStringLiteral("ESCRITURADO"), QStringLiteral("DEVOLUCAO")};
    const RowSet conjuntos[] = {saidasBeneficiadas(), saidasSemRetorno(), creditoEscriturado(), creditoDevolucao()};
    QStringList partes;
    for (int i = 0; i < 4; ++i) {
        const RowSet &rs = conjuntos[i];
        partes << QStringLiteral("SELECT %1 CODIGO_EMPRESA, CALENDARIO.MES, CALENDARIO.ANO, CALENDARIO.MES_EXTENSO, %2\n"
                                 "%3\n GROUP BY %1, CALENDARIO.MES, CALENDARIO.ANO, CALENDARIO.MES_EXTENSO")
                      .arg(rs.col("CODIGO_EMPRESA"), montantes(nomes, i, QStringLiteral("SUM(%1)").arg(rs.valor)),
                           rs.from(true));
    }
    // The chosen company has a row for every month in range.
    partes << QStringLiteral("SELECT :CODIGO_EMPRESA CODIGO_EMPRESA, CALENDARIO.MES, CALENDARIO.ANO,"
                             " CALENDARIO.MES_EXTENSO, %1\n  FROM %2")
                  .arg(montantes(nomes, -1, QString()), calendario(true));

    return QStringLiteral(
               "SELECT ESTORNO.CODIGO_EMPRESA, ESTORNO.ANO, ESTORNO.MES, ESTORNO.MES_EXTENSO,\n"
               "       ESTORNO.SAIDA_BENEFICIADAS, ESTORNO.MEDIA_SAIDAS, ESTORNO.SAIDA_SEM_RETORNO,"
               " ESTORNO.MEDIA_SEM_RETORNO,\n"
               "       ESTORNO.ESCRITURADO, ESTORNO.DEVOLUCAO, ESTORNO.CREDITO,\n"
               "       ESTORNO.FATOR * 100 FATOR,\n"
               "       %1 ESTORNO,\n"
               "       ESTORNO.CREDITO - %1 CREDITO_APROPRIADO\n"
               "  FROM (SELECT CALC.*, %2 FATOR\n"
               "          FROM (SELECT TMP.CODIGO_EMPRESA, TMP.ANO, TMP.MES, TMP.MES_EXTENSO,\n"
               "                       SUM(TMP.SAIDA_BENEFICIADAS) SAIDA_BENEFICIADAS,\n"
               "                       %3 MEDIA_SAIDAS,\n"
               "                       SUM(TMP.SAIDA_SEM_RETORNO) SAIDA_SEM_RETORNO,\n"
               "                       %4 MEDIA_SEM_RETORNO,\n"
               "                       SUM(TMP.ESCRITURADO) ESCRITURADO,\n"
               "                       SUM(TMP.DEVOLUCAO) DEVOLUCAO,\n"
               "                       SUM(TMP.ESCRITURADO) - SUM(TMP.DEVOLUCAO) CREDITO\n"
               "                  FROM (%5) TMP\n"
               "                 GROUP BY TMP.CODIGO_EMPRESA, TMP.MES, TMP.ANO, TMP.MES_EXTENSO) CALC) ESTORNO\n"
               " ORDER BY ESTORNO.ANO, ESTORNO.MES, ESTORNO.MES_EXTENSO")
        .arg(kEstornoCredito, kFatorCredito,
             mediaCreditos(QStringLiteral("TMP.CODIGO_EMPRESA"), QStringLiteral("TMP.ANO"), QStringLiteral("TMP.MES"),
                           QStringLiteral("SUM(TMP.SAIDA_BENEFICIADAS)"), "B"),
             mediaCreditos(QStringLiteral("TMP.CODIGO_EMPRESA"), QStringLiteral("TMP.ANO"), QStringLiteral("TMP.MES"),
                           QStringLiteral("SUM(TMP.SAIDA_SEM_RETORNO)"), "R"),
             uniao(partes));
}

// ---------------------------------------------------------------- Qr_RelatorioAnaliticoEstornoCredito

QString sqlRelatorioAnaliticoEstornoCredito()
{
    const QStringList nomes{QStringLiteral("CONSUMO_PROPRIO"), QStringLiteral("FATURAMENTO"),
                            QStringLiteral("ESCRITURADO"), QStringLiteral("DEVOLUCAO")};
    const RowSet escriturado = creditoEscriturado(), devolucao = creditoDevolucao(),
                 beneficiadas = saidasBeneficiadas(), semRetorno = saidasSemRetorno();
    const QString calendarioColunas = QStringLiteral("CALENDARIO.MES, CALENDARIO.ANO, CALENDARIO.MES_EXTENSO");

    QStringList partes;
    // Kinds 0 and 1: one row per item.
    partes << QStringLiteral("SELECT NEI.CODIGO_EMPRESA, %1, 'ICMS - INSUMOS Escriturado' TIPO, 0 ORDER_TIPO,\n"
                             "       %2,\n       %3\n%4")
                  .arg(calendarioColunas,
                       colunasItem(escriturado, QStringLiteral("NEI.SEQUENCIAL_CATEGORIA_ENTRADA"),
                                   QStringLiteral("NEI.DESCRICAO_CATEGORIA_ENTRADA")),
                       montantes(nomes, 2, escriturado.valor), escriturado.from(true));
    partes << QStringLiteral("SELECT NSI.CODIGO_EMPRESA, %1, 'ICMS - INSUMOS Devolução' TIPO, 1 ORDER_TIPO,\n"
                             "       %2,\n       %3\n%4")
                  .arg(calendarioColunas,
                       colunasItem(devolucao, QStringLiteral("NSI.SEQUENCIAL_CATEGORIA_PEDIDO"),
                                   QStringLiteral("NSI.DESCRICAO_CATEGORIA_PEDIDO")),
                       montantes(nomes, 3, devolucao.valor), devolucao.from(true));
    // Kinds 2 and 3: one row per invoice and category, CST and CFOP, without item data.
    const QString grupoNota = QStringLiteral("NSI.DOCUMENTO, NSI.ESPECIE, NSI.SERIE, NSI.DATA_EMISSAO, NSI.CATEGORIA,"
                                             " NSI.CST_ICMS, NSI.CFOP, NSI.ID_NOTA_FISCAL");
    const QString colunasNota =
        QStringLiteral("NSI.DOCUMENTO, NSI.ESPECIE, NSI.SERIE, NSI.DATA_EMISSAO, NSI.CATEGORIA,"
                       " NULL CODIGO_MATERIAL, NULL CODIGO_PRODUTO, NULL DESCRICAO_PRODUTO,"
                       " SUM(NSI.VALOR_CONTABIL) VALOR_CONTABIL, NSI.CST_ICMS, NSI.CFOP, NULL BASE_CALCULO_ICMS,"
                       " NULL ALIQUOTA_ICMS, NULL ALIQUOTA_REDUCAO_ICMS, SUM(NSI.VALOR_ICMS) VALOR_ICMS,"
                       " NULL SEQUENCIAL_CATEGORIA_PEDIDO, NULL DESCRICAO_CATEGORIA_PEDIDO, NSI.ID_NOTA_FISCAL");
    const struct
    {
        const char *tipo;
        int ordem;
        int montante;
        const RowSet &rs;
    } notas[] = {{"FATURAMENTO - Saídas Beneficiadas", 2, 0, beneficiadas},
                 {"FATURAMENTO - Saídas sem Retorno", 3, 1, semRetorno}};
    for (const auto &n : notas)
        partes << QStringLiteral("SELECT NSI.CODIGO_EMPRESA, %1, '%2' TIPO, %3 ORDER_TIPO,\n"
                                 "       %4,\n       %5\n%6\n GROUP BY NSI.CODIGO_EMPRESA, %1, %7")
                      .arg(calendarioColunas, QString::fromUtf8(n.tipo))
                      .arg(n.ordem)
                      .arg(colunasNota, montantes(nomes, n.montante, QStringLiteral("SUM(NSI.VALOR_CONTABIL)")),
                           n.rs.from(true), grupoNota);

    const QStringList colunasLinha = QStringList{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("MES"),
                                                 QStringLiteral("ANO"), QStringLiteral("MES_EXTENSO"),
                                                 QStringLiteral("TIPO"), QStringLiteral("ORDER_TIPO")} +
                                     kColunasDetalhe;
    // The union is written once (LINHAS) and read twice: for the rows and for the month sums.
    // The averages depend only on the company and the month (their arguments are the month
    // sums), so MEDIAS calls the function twice per company of the set and month of the
    // calendar instead of twice per row, and the month figures join the rows before the one
    // sort of the result. MEDIAS has one row per company and month already; its DISTINCT
    // keeps the server from merging it into the outer query, which would call the function
    // per row again. The year is the same on every row, so the sums over ANO and MES are
    // the sums over MES.
    return QStringLiteral(
               "WITH LINHAS AS (%1)\n"
               "SELECT ESTORNO.CODIGO_EMPRESA, ESTORNO.MES, ESTORNO.MES_EXTENSO, ESTORNO.TIPO, ESTORNO.ORDER_TIPO,\n"
               "       %2,\n"
               "       ESTORNO.ALIQUOTA_ICMS, ESTORNO.ALIQUOTA_REDUCAO_ICMS, ESTORNO.VALOR_ICMS,"
               " ESTORNO.VALOR_ICMS_ESTORNAR,\n"
               "       ESTORNO.SEQUENCIAL_CATEGORIA_PEDIDO, ESTORNO.DESCRICAO_CATEGORIA_PEDIDO, ESTORNO.ID_NOTA_FISCAL,\n"
               "       ESTORNO.SAIDA_BENEFICIADAS, ESTORNO.MEDIA_SAIDAS, ESTORNO.SAIDA_SEM_RETORNO,"
               " ESTORNO.MEDIA_SEM_RETORNO,\n"
               "       ESTORNO.ESCRITURADO, ESTORNO.DEVOLUCAO, ESTORNO.CREDITO,\n"
               "       ESTORNO.FATOR * 100 FATOR,\n"
               "       %3 ICMS_ESTORNAR,\n"
               "       ESTORNO.CREDITO - %3 CREDITO_APROPRIADO\n"
               "  FROM (SELECT CALC.*, %4 FATOR\n"
               "          FROM (SELECT %5,\n"
               "                       NVL(TMP.ALIQUOTA_ICMS,0) ALIQUOTA_ICMS,\n"
               "                       NVL(TMP.ALIQUOTA_REDUCAO_ICMS,0) ALIQUOTA_REDUCAO_ICMS,\n"
               "                       TMP.VALOR_ICMS,\n"
               "                       DECODE(ORDER_TIPO,0,TMP.ESCRITURADO,TMP.DEVOLUCAO ) VALOR_ICMS_ESTORNAR,\n"
               "                       TMP.SEQUENCIAL_CATEGORIA_PEDIDO, TMP.DESCRICAO_CATEGORIA_PEDIDO, TMP.ID_NOTA_FISCAL,\n"
               "                       MEDIAS.SAIDA_BENEFICIADAS, MEDIAS.MEDIA_SAIDAS,\n"
               "                       MEDIAS.SAIDA_SEM_RETORNO, MEDIAS.MEDIA_SEM_RETORNO,\n"
               "                       MEDIAS.ESCRITURADO, MEDIAS.DEVOLUCAO, MEDIAS.CREDITO\n"
               "                  FROM LINHAS TMP\n"
               "                  JOIN (SELECT DISTINCT T.CODIGO_EMPRESA, CALENDARIO.ANO, CALENDARIO.MES,\n"
               "                               SOMAS.SAIDA_BENEFICIADAS, %6 MEDIA_SAIDAS,\n"
               "                               SOMAS.SAIDA_SEM_RETORNO, %7 MEDIA_SEM_RETORNO,\n"
               "                               SOMAS.ESCRITURADO, SOMAS.DEVOLUCAO,\n"
               "                               SOMAS.ESCRITURADO - SOMAS.DEVOLUCAO CREDITO\n"
               "                          FROM %8\n"
               "%9"
               "                          JOIN (SELECT L.ANO, L.MES,\n"
               "                                       SUM(L.CONSUMO_PROPRIO) SAIDA_BENEFICIADAS,\n"
               "                                       SUM(L.FATURAMENTO) SAIDA_SEM_RETORNO,\n"
               "                                       SUM(L.ESCRITURADO) ESCRITURADO,\n"
               "                                       SUM(L.DEVOLUCAO) DEVOLUCAO\n"
               "                                  FROM LINHAS L\n"
               "                                 GROUP BY L.ANO, L.MES) SOMAS\n"
               "                            ON SOMAS.ANO = CALENDARIO.ANO AND SOMAS.MES = CALENDARIO.MES) MEDIAS\n"
               "                    ON MEDIAS.CODIGO_EMPRESA = TMP.CODIGO_EMPRESA AND MEDIAS.ANO = TMP.ANO"
               " AND MEDIAS.MES = TMP.MES) CALC) ESTORNO\n"
               " ORDER BY %10")
        .arg(uniao(partes), qualificadas(QStringLiteral("ESTORNO"), kColunasDetalhe), kEstornoCredito, kFatorCredito,
             qualificadas(QStringLiteral("TMP"), colunasLinha),
             mediaCreditos(QStringLiteral("T.CODIGO_EMPRESA"), QStringLiteral("CALENDARIO.ANO"),
                           QStringLiteral("CALENDARIO.MES"), QStringLiteral("SOMAS.SAIDA_BENEFICIADAS"), "B"),
             mediaCreditos(QStringLiteral("T.CODIGO_EMPRESA"), QStringLiteral("CALENDARIO.ANO"),
                           QStringLiteral("CALENDARIO.MES"), QStringLiteral("SOMAS.SAIDA_SEM_RETORNO"), "R"),
             calendario(true), conjuntoEmpresas())
        .arg(ordemAnalitica(QStringLiteral("ESTORNO")));
}

} // namespace estornos::reversal
