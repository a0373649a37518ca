#pragma once
// Shared by the report-statement tests: a scratch database reached through the engine as
// the application login after the module's connect sequence, a small master-data fixture
// with helpers that write invoices, and the rows of an open query.
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace estornos::reversal {
class ReversalReportRun;
}

namespace nemra::test {

// One result row by column name (upper case, as the module sees them).
using Row = QMap<QString, QVariant>;

inline std::vector<Row> rowsOf(const nemra::db::Query &q)
{
    std::vector<Row> rows;
    const QStringList names = q.fieldNames();
    for (int r = 0; r < q.recordCount(); ++r) {
        Row row;
        for (int c = 0; c < names.size(); ++c)
            row.insert(names.at(c), q.cellValue(r, c));
        rows.push_back(row);
    }
    return rows;
}

inline double num(const Row &row, const char *column)
{
    return row.value(QLatin1String(column)).toDouble();
}

inline QString text(const Row &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

// Master data of the statement tests.
//   companies 10 and 11 share a CGC (11's with trailing blanks), 12 has its own, 13 none;
//   book parameter sets 10, 11, 12 of companies 10, 11, 12;
//   material 1 is also product 1 (ICMS group 1); materials 2 and 3 are inputs;
//   order categories 1 sale, 2 own consumption, 3 return, 4 bonus; entry categories 1, 2;
//   rule items (group 1, destination Sudeste): 100 for sales, 200 own consumption, 400 bonus;
//   own consumption: rule item 200; billing: rule item 100; booked inputs: entry category 1;
//   returns: order category 3;
//   credit reversal: booked-credit rules 1, 2, 3 on entry category 1 for companies 10, 11,
//   12, with material 3 excluded by rules 1 and 2; return rules 1, 2 on order category 3
//   for 10, 11, material 3 excluded by rule 1; outputs without return: rule item 100 for
//   10 and 11.
// Invoice helpers (issue date, exit/entry date defaulting to it):
//   public.saida(id, company, issue, order category, material, value, base, icms,
//                presumed credit, state, exit date, customer UF, CST, CFOP, item number)
//   public.entrada(id, company, entry, entry category, material, value, base, icms,
//                  state, issue date, item number, rate)
inline const char *reversalFixtureSql()
{
    return R"SQL(
INSERT INTO nemra_fis.empresa (codigo_empresa, razao_social, cgc) VALUES
  (10, 'Matriz Teste', '11.111.111/0001-11'), (11, 'Filial Teste', '11.111.111/0001-11   '),
  (12, 'Outra Teste', '22.222.222/0001-22'), (13, 'Sem CGC Teste', NULL);
INSERT INTO nemra_fis.parametro_livros (id_parametro_livro, codigo_empresa) VALUES (10, 10), (11, 11), (12, 12);
INSERT INTO nemra_mat.material (codigo_material, descricao) VALUES (1, 'Produto'), (2, 'Insumo'), (3, 'Insumo excluído');
INSERT INTO nemra_ven.grupo_icms VALUES (1, 'Grupo');
INSERT INTO nemra_ven.produto VALUES (1, 'Produto', 1);
INSERT INTO nemra_ven.categoria_pedido VALUES (1, 'Venda'), (2, 'Consumo'), (3, 'Devolução'), (4, 'Bonificação');
INSERT INTO nemra_mat.categoria_entrada VALUES (1, 'Compra'), (2, 'Outras');
INSERT INTO nemra_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, sequencial_categoria_pedido, destino)
  VALUES (100, 1, 1, 3), (200, 1, 2, 3), (400, 1, 4, 3);
INSERT INTO nemra_fis.estorno_consumo_proprio VALUES (1, 200);
INSERT INTO nemra_fis.estorno_faturamento_efetivo VALUES (1, 100);
INSERT INTO nemra_fis.estorno_categoria_escriturada VALUES (1, 1);
INSERT INTO nemra_fis.estorno_categoria_devolucao VALUES (1, 3);
INSERT INTO nemra_fis.estorno_benef_escriturada VALUES (1, 1, 10), (2, 1, 11), (3, 1, 12);
INSERT INTO nemra_fis.estorno_material_escriturada VALUES (1, 3), (2, 3);
INSERT INTO nemra_fis.estorno_benef_devolucao VALUES (1, 3, 10), (2, 3, 11);
INSERT INTO nemra_fis.estorno_material_devolucao VALUES (1, 3);
INSERT INTO nemra_fis.estorno_saidas_sem_retorno VALUES (1, 100, 10), (2, 100, 11);

CREATE FUNCTION public.saida(p_id numeric, p_empresa numeric, p_emissao timestamp, p_categoria numeric,
    p_material numeric, p_valor numeric, p_base numeric, p_icms numeric, p_presumido numeric DEFAULT 0,
    p_situacao text DEFAULT 'A', p_saida timestamp DEFAULT NULL, p_uf text DEFAULT 'SP',
    p_cst text DEFAULT '000', p_cfop text DEFAULT '5101', p_item numeric DEFAULT 1)
RETURNS void LANGUAGE sql AS $$
  INSERT INTO nemra_fis.nota_fiscal_saida (id_nota_fiscal, codigo_empresa, documento, categoria, situacao_nfe,
                                           data_emissao, data_saida_entrada, uf_cliente)
  VALUES (p_id, p_empresa, p_id, 'CAT' || p_categoria, p_situacao, p_emissao, coalesce(p_saida, p_emissao), p_uf)
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_fis.item_nota_fiscal_saida (id_nota_fiscal, sequencia_item, codigo_material, codigo_produto,
      descricao, sequencial_categoria_pedido, cfop, cst_icms, valor_contabil, base_calculo_icms, aliquota_icms,
      valor_icms, valor_credito_presumido)
  VALUES (p_id, p_item, p_material, p_material, 'Item ' || p_item, p_categoria, p_cfop, p_cst, p_valor, p_base, 18,
          p_icms, p_presumido);
$$;

CREATE FUNCTION public.entrada(p_id numeric, p_empresa numeric, p_entrada timestamp, p_categoria numeric,
    p_material numeric, p_valor numeric, p_base numeric, p_icms numeric, p_situacao text DEFAULT 'A',
    p_emissao timestamp DEFAULT NULL, p_item numeric DEFAULT 1, p_aliquota numeric DEFAULT NULL)
RETURNS void LANGUAGE sql AS $$
  INSERT INTO nemra_fis.nota_fiscal_entrada (id_nota_fiscal, codigo_empresa, documento, categoria, situacao_nfe,
                                             data_emissao, data_saida_entrada)
  VALUES (p_id, p_empresa, p_id, 'ENT' || p_categoria, p_situacao, coalesce(p_emissao, p_entrada), p_entrada)
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_fis.item_nota_fiscal_entrada (id_nota_fiscal, sequencia_item, codigo_material, codigo_produto,
      descricao, sequencial_categoria_entrada, cfop, cst_icms, valor_contabil, base_calculo_icms, aliquota_icms,
      valor_icms)
  VALUES (p_id, p_item, p_material, NULL, 'Entrada ' || p_item, p_categoria, '1101', '000', p_valor, p_base,
          p_aliquota, p_icms);
$$;
)SQL";
}

// Removes every invoice of the fixture (the master data stays).
inline const char *clearInvoicesSql()
{
    return "DELETE FROM nemra_fis.nota_fiscal_saida; DELETE FROM nemra_fis.nota_fiscal_entrada;";
}

// The engine's "Data_Base" on a scratch database, as the application login after the
// module's connect sequence (role, date format, the given current company).
class ReportSession
{
public:
    explicit ReportSession(const ScratchDatabase &db, double empresa = 1);
    ~ReportSession();

    // Forgets the session's date format, as a session that never ran the connect sequence's
    // second statement (the calendar's day/month/year text can then not be read).
    void forgetDateFormat();

private:
    std::unique_ptr<nemra::db::Database> m_database;
};

// What the statement tests share: a scratch database with the master-data fixture above,
// a report session on it (company 10) and a report-run object.
class ReversalFixture
{
public:
    ReversalFixture();
    ~ReversalFixture();

    ScratchDatabase &db() { return *m_db; }
    // Runs statements as the administrator.
    void sql(const QString &statement) { m_db->admin().exec(statement); }
    // Removes every invoice (the master data stays).
    void clearInvoices() { sql(QString::fromUtf8(clearInvoicesSql())); }
    // The rows of one run for 2024: detail 0 analytic / 1 synthetic, type 0 own consumption /
    // 1 credit reversal, month key, company.
    std::vector<Row> run(int detalhe, int tipo, const QString &mes, double empresa = 10);
    estornos::reversal::ReversalReportRun &reportRun() { return *m_run; }

private:
    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<ReportSession> m_session;
    std::unique_ptr<estornos::reversal::ReversalReportRun> m_run;
};

} // namespace nemra::test
