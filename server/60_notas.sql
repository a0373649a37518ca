-- Invoices (headers and items) and the item views with their ICMS data.
--
-- SITUACAO_NFE: 'A' authorised, 'C' cancelled, 'G' denied. Items keep the material code as
-- printed on the document even when the material's record is missing (no foreign key): the
-- report statements drop such items by joining the material table.

CREATE TABLE IF NOT EXISTS nemra_fis.nota_fiscal_saida (
  id_nota_fiscal     numeric(18) PRIMARY KEY,
  codigo_empresa     numeric(4) NOT NULL REFERENCES nemra_fis.empresa,
  documento          numeric(9) NOT NULL,
  especie            varchar(5) NOT NULL DEFAULT 'NFE',
  serie              varchar(3) NOT NULL DEFAULT '1',
  categoria          varchar(30),
  situacao_nfe       varchar(1) NOT NULL DEFAULT 'A' CHECK (situacao_nfe IN ('A', 'C', 'G')),
  data_emissao       timestamp(0) NOT NULL,
  data_saida_entrada timestamp(0),      -- exit date
  uf_cliente         varchar(2)
);
CREATE INDEX IF NOT EXISTS nota_fiscal_saida_emissao_ix
  ON nemra_fis.nota_fiscal_saida (codigo_empresa, data_emissao);
CREATE INDEX IF NOT EXISTS nota_fiscal_saida_saida_ix
  ON nemra_fis.nota_fiscal_saida (codigo_empresa, data_saida_entrada);

CREATE TABLE IF NOT EXISTS nemra_fis.item_nota_fiscal_saida (
  id_nota_fiscal              numeric(18) NOT NULL REFERENCES nemra_fis.nota_fiscal_saida ON DELETE CASCADE,
  sequencia_item              numeric(4) NOT NULL,
  codigo_material             numeric(10),
  codigo_produto              numeric(10),
  descricao                   varchar(120),
  sequencial_categoria_pedido numeric(10) REFERENCES nemra_ven.categoria_pedido,
  cfop                        varchar(5),
  cst_icms                    varchar(3),
  valor_contabil              numeric(15,2) NOT NULL DEFAULT 0,
  base_calculo_icms           numeric(15,2) NOT NULL DEFAULT 0,
  aliquota_icms               numeric(5,2),        -- null: no rate on the document
  aliquota_reducao_icms       numeric(5,2),        -- null: no base reduction
  valor_icms                  numeric(15,2) NOT NULL DEFAULT 0,
  valor_credito_presumido     numeric(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id_nota_fiscal, sequencia_item)
);

CREATE TABLE IF NOT EXISTS nemra_fis.nota_fiscal_entrada (
  id_nota_fiscal     numeric(18) PRIMARY KEY,
  codigo_empresa     numeric(4) NOT NULL REFERENCES nemra_fis.empresa,
  documento          numeric(9) NOT NULL,
  especie            varchar(5) NOT NULL DEFAULT 'NFE',
  serie              varchar(3) NOT NULL DEFAULT '1',
  categoria          varchar(30),
  situacao_nfe       varchar(1) NOT NULL DEFAULT 'A' CHECK (situacao_nfe IN ('A', 'C', 'G')),
  data_emissao       timestamp(0) NOT NULL,
  data_saida_entrada timestamp(0),      -- entry date
  uf_fornecedor      varchar(2)
);
CREATE INDEX IF NOT EXISTS nota_fiscal_entrada_emissao_ix
  ON nemra_fis.nota_fiscal_entrada (codigo_empresa, data_emissao);
CREATE INDEX IF NOT EXISTS nota_fiscal_entrada_entrada_ix
  ON nemra_fis.nota_fiscal_entrada (codigo_empresa, data_saida_entrada);

CREATE TABLE IF NOT EXISTS nemra_fis.item_nota_fiscal_entrada (
  id_nota_fiscal               numeric(18) NOT NULL REFERENCES nemra_fis.nota_fiscal_entrada ON DELETE CASCADE,
  sequencia_item               numeric(4) NOT NULL,
  codigo_material              numeric(10),
  codigo_produto               numeric(10),
  descricao                    varchar(120),
  sequencial_categoria_entrada numeric(10) REFERENCES nemra_mat.categoria_entrada,
  cfop                         varchar(5),
  cst_icms                     varchar(3),
  valor_contabil               numeric(15,2) NOT NULL DEFAULT 0,
  base_calculo_icms            numeric(15,2) NOT NULL DEFAULT 0,
  aliquota_icms                numeric(5,2),
  aliquota_reducao_icms        numeric(5,2),
  valor_icms                   numeric(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id_nota_fiscal, sequencia_item)
);

-- One row per output item with its ICMS data. The category join is a left join on its key,
-- which the planner drops when a statement does not read the description.
CREATE OR REPLACE VIEW nemra_fis.v_nota_saida_icms AS
SELECT n.codigo_empresa,
       n.situacao_nfe,
       n.data_emissao,
       n.data_saida_entrada,
       n.uf_cliente,
       i.sequencial_categoria_pedido,
       c.descricao_categoria_pedido,
       i.codigo_material,
       i.codigo_produto,
       i.descricao,
       i.valor_contabil,
       i.base_calculo_icms,
       i.aliquota_icms,
       i.aliquota_reducao_icms,
       i.valor_icms,
       i.valor_credito_presumido,
       i.cst_icms,
       i.cfop,
       n.documento,
       n.especie,
       n.serie,
       n.categoria,
       n.id_nota_fiscal,
       i.sequencia_item
  FROM nemra_fis.nota_fiscal_saida n
  JOIN nemra_fis.item_nota_fiscal_saida i ON i.id_nota_fiscal = n.id_nota_fiscal
  LEFT JOIN nemra_ven.categoria_pedido c ON c.sequencial_categoria_pedido = i.sequencial_categoria_pedido;

-- One row per input item with its ICMS data.
CREATE OR REPLACE VIEW nemra_fis.v_nota_entrada_icms AS
SELECT n.codigo_empresa,
       n.situacao_nfe,
       n.data_emissao,
       n.data_saida_entrada,
       i.sequencial_categoria_entrada,
       c.descricao_categoria_entrada,
       i.codigo_material,
       i.codigo_produto,
       i.descricao,
       i.valor_contabil,
       i.base_calculo_icms,
       i.aliquota_icms,
       i.aliquota_reducao_icms,
       i.valor_icms,
       i.cst_icms,
       i.cfop,
       n.documento,
       n.especie,
       n.serie,
       n.categoria,
       n.id_nota_fiscal,
       n.uf_fornecedor,
       i.sequencia_item
  FROM nemra_fis.nota_fiscal_entrada n
  JOIN nemra_fis.item_nota_fiscal_entrada i ON i.id_nota_fiscal = n.id_nota_fiscal
  LEFT JOIN nemra_mat.categoria_entrada c ON c.sequencial_categoria_entrada = i.sequencial_categoria_entrada;
