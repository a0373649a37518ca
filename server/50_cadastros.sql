-- Master data and the reversal configuration that the report statements read.
--
-- Key and amount columns are numeric (the module binds numbers as numeric), dates with a
-- time of day are timestamp(0).

-- Companies. CGC is the tax registration: companies under one CGC are reported together
-- (compared after trimming). LOGOTIPO holds a Windows bitmap (BMP file bytes).
CREATE TABLE IF NOT EXISTS nemra_fis.empresa (
  codigo_empresa     numeric(4) PRIMARY KEY,
  razao_social       varchar(100) NOT NULL,
  nome_fantasia      varchar(60),
  cgc                varchar(20),
  inscricao_estadual varchar(20),
  uf                 varchar(2),
  cidade             varchar(60),
  logotipo           bytea
);

-- Book parameter sets of a company; the credit-reversal rules hang on them.
CREATE TABLE IF NOT EXISTS nemra_fis.parametro_livros (
  id_parametro_livro numeric(10) PRIMARY KEY,
  codigo_empresa     numeric(4) NOT NULL REFERENCES nemra_fis.empresa,
  descricao          varchar(100)
);
CREATE INDEX IF NOT EXISTS parametro_livros_empresa_ix ON nemra_fis.parametro_livros (codigo_empresa);

-- States and their regions (IBGE macro-regions). An ICMS rule item applies to a destination
-- region: the region of the customer's state.
CREATE TABLE IF NOT EXISTS nemra_mat.regiao_uf (
  codigo_regiao_uf numeric(2) PRIMARY KEY,
  descricao        varchar(40) NOT NULL
);
CREATE TABLE IF NOT EXISTS nemra_mat.estado (
  uf               varchar(2) PRIMARY KEY,
  nome             varchar(40) NOT NULL,
  codigo_regiao_uf numeric(2) NOT NULL REFERENCES nemra_mat.regiao_uf
);

INSERT INTO nemra_mat.regiao_uf (codigo_regiao_uf, descricao) VALUES
  (1, 'Norte'), (2, 'Nordeste'), (3, 'Sudeste'), (4, 'Sul'), (5, 'Centro-Oeste')
ON CONFLICT DO NOTHING;

INSERT INTO nemra_mat.estado (uf, nome, codigo_regiao_uf) VALUES
  ('AC', 'Acre', 1), ('AM', 'Amazonas', 1), ('AP', 'Amapá', 1), ('PA', 'Pará', 1),
  ('RO', 'Rondônia', 1), ('RR', 'Roraima', 1), ('TO', 'Tocantins', 1),
  ('AL', 'Alagoas', 2), ('BA', 'Bahia', 2), ('CE', 'Ceará', 2), ('MA', 'Maranhão', 2),
  ('PB', 'Paraíba', 2), ('PE', 'Pernambuco', 2), ('PI', 'Piauí', 2),
  ('RN', 'Rio Grande do Norte', 2), ('SE', 'Sergipe', 2),
  ('ES', 'Espírito Santo', 3), ('MG', 'Minas Gerais', 3), ('RJ', 'Rio de Janeiro', 3),
  ('SP', 'São Paulo', 3),
  ('PR', 'Paraná', 4), ('RS', 'Rio Grande do Sul', 4), ('SC', 'Santa Catarina', 4),
  ('DF', 'Distrito Federal', 5), ('GO', 'Goiás', 5), ('MS', 'Mato Grosso do Sul', 5),
  ('MT', 'Mato Grosso', 5)
ON CONFLICT DO NOTHING;

-- Materials, and the products sold under the same code.
CREATE TABLE IF NOT EXISTS nemra_mat.material (
  codigo_material numeric(10) PRIMARY KEY,
  descricao       varchar(120) NOT NULL,
  unidade         varchar(6)
);

CREATE TABLE IF NOT EXISTS nemra_ven.grupo_icms (
  sequencial_grupo_icms numeric(10) PRIMARY KEY,
  descricao             varchar(100) NOT NULL
);

CREATE TABLE IF NOT EXISTS nemra_ven.produto (
  codigo_produto        numeric(10) PRIMARY KEY REFERENCES nemra_mat.material (codigo_material),
  descricao             varchar(120) NOT NULL,
  sequencial_grupo_icms numeric(10) REFERENCES nemra_ven.grupo_icms
);
CREATE INDEX IF NOT EXISTS produto_grupo_icms_ix ON nemra_ven.produto (sequencial_grupo_icms);

-- Order categories (output items) and entry categories (input items).
CREATE TABLE IF NOT EXISTS nemra_ven.categoria_pedido (
  sequencial_categoria_pedido numeric(10) PRIMARY KEY,
  descricao_categoria_pedido  varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS nemra_mat.categoria_entrada (
  sequencial_categoria_entrada numeric(10) PRIMARY KEY,
  descricao_categoria_entrada  varchar(100) NOT NULL
);

-- ICMS rule items: for a product's ICMS group, an order category and a destination region,
-- how the output is taxed. One rule item per combination.
CREATE TABLE IF NOT EXISTS nemra_ven.item_grupo_icms (
  sequencial_item_grupo_icms  numeric(10) PRIMARY KEY,
  sequencial_grupo_icms       numeric(10) NOT NULL REFERENCES nemra_ven.grupo_icms,
  sequencial_categoria_pedido numeric(10) NOT NULL REFERENCES nemra_ven.categoria_pedido,
  destino                     numeric(2) NOT NULL REFERENCES nemra_mat.regiao_uf (codigo_regiao_uf),
  cfop                        varchar(5),
  cst_icms                    varchar(3),
  aliquota_icms               numeric(5,2),
  aliquota_reducao_icms       numeric(5,2),
  descricao                   varchar(100)
);
CREATE UNIQUE INDEX IF NOT EXISTS item_grupo_icms_regra_uk
  ON nemra_ven.item_grupo_icms (sequencial_grupo_icms, sequencial_categoria_pedido, destino);

-- Own-consumption configuration. The statements join these tables: a key listed twice
-- counts twice, so each row has a key of its own.
CREATE TABLE IF NOT EXISTS nemra_fis.estorno_consumo_proprio (
  id_estorno_consumo_proprio numeric(10) PRIMARY KEY,
  sequencial_item_grupo_icms numeric(10) NOT NULL REFERENCES nemra_ven.item_grupo_icms
);
CREATE INDEX IF NOT EXISTS estorno_consumo_proprio_item_ix
  ON nemra_fis.estorno_consumo_proprio (sequencial_item_grupo_icms);

CREATE TABLE IF NOT EXISTS nemra_fis.estorno_faturamento_efetivo (
  id_estorno_faturamento_efetivo numeric(10) PRIMARY KEY,
  sequencial_item_grupo_icms     numeric(10) NOT NULL REFERENCES nemra_ven.item_grupo_icms
);
CREATE INDEX IF NOT EXISTS estorno_faturamento_efetivo_item_ix
  ON nemra_fis.estorno_faturamento_efetivo (sequencial_item_grupo_icms);

CREATE TABLE IF NOT EXISTS nemra_fis.estorno_categoria_escriturada (
  id_estorno_categoria_escriturada numeric(10) PRIMARY KEY,
  sequencial_categoria_entrada     numeric(10) NOT NULL REFERENCES nemra_mat.categoria_entrada
);
CREATE INDEX IF NOT EXISTS estorno_categoria_escriturada_cat_ix
  ON nemra_fis.estorno_categoria_escriturada (sequencial_categoria_entrada);

CREATE TABLE IF NOT EXISTS nemra_fis.estorno_categoria_devolucao (
  id_estorno_categoria_devolucao numeric(10) PRIMARY KEY,
  sequencial_categoria_pedido    numeric(10) NOT NULL REFERENCES nemra_ven.categoria_pedido
);
CREATE INDEX IF NOT EXISTS estorno_categoria_devolucao_cat_ix
  ON nemra_fis.estorno_categoria_devolucao (sequencial_categoria_pedido);

-- Credit-reversal rules (outputs under a tax benefit). A rule applies to the documents of
-- the company that owns its book parameter set.
CREATE TABLE IF NOT EXISTS nemra_fis.estorno_benef_escriturada (
  id_estorno_benef_escriturada numeric(10) PRIMARY KEY,
  sequencial_categoria_entrada numeric(10) NOT NULL REFERENCES nemra_mat.categoria_entrada,
  id_parametro_livro           numeric(10) NOT NULL REFERENCES nemra_fis.parametro_livros
);
CREATE INDEX IF NOT EXISTS estorno_benef_escriturada_cat_ix
  ON nemra_fis.estorno_benef_escriturada (sequencial_categoria_entrada, id_parametro_livro);

CREATE TABLE IF NOT EXISTS nemra_fis.estorno_material_escriturada (
  id_estorno_benef_escriturada numeric(10) NOT NULL REFERENCES nemra_fis.estorno_benef_escriturada,
  codigo_material              numeric(10) NOT NULL REFERENCES nemra_mat.material,
  PRIMARY KEY (id_estorno_benef_escriturada, codigo_material)
);

CREATE TABLE IF NOT EXISTS nemra_fis.estorno_benef_devolucao (
  id_estorno_benef_devolucao  numeric(10) PRIMARY KEY,
  sequencial_categoria_pedido numeric(10) NOT NULL REFERENCES nemra_ven.categoria_pedido,
  id_parametro_livro          numeric(10) NOT NULL REFERENCES nemra_fis.parametro_livros
);
CREATE INDEX IF NOT EXISTS estorno_benef_devolucao_cat_ix
  ON nemra_fis.estorno_benef_devolucao (sequencial_categoria_pedido, id_parametro_livro);

CREATE TABLE IF NOT EXISTS nemra_fis.estorno_material_devolucao (
  id_estorno_benef_devolucao numeric(10) NOT NULL REFERENCES nemra_fis.estorno_benef_devolucao,
  codigo_material            numeric(10) NOT NULL REFERENCES nemra_mat.material,
  PRIMARY KEY (id_estorno_benef_devolucao, codigo_material)
);

CREATE TABLE IF NOT EXISTS nemra_fis.estorno_saidas_sem_retorno (
  id_estorno_saidas_sem_retorno numeric(10) PRIMARY KEY,
  sequencial_item_grupo_icms    numeric(10) NOT NULL REFERENCES nemra_ven.item_grupo_icms,
  id_parametro_livro            numeric(10) NOT NULL REFERENCES nemra_fis.parametro_livros
);
CREATE INDEX IF NOT EXISTS estorno_saidas_sem_retorno_item_ix
  ON nemra_fis.estorno_saidas_sem_retorno (sequencial_item_grupo_icms, id_parametro_livro);

-- Row security: a company's own rows only for login users that may see the company, in a
-- session that enabled NEMRA_USER with its password (nemra.usuario_empresas, 30_acesso.sql;
-- null there means every company). The other tables of the fiscal schemas get the session
-- test only (90_privilegios.sql). Referential checks and the owner are not subject to it.
-- Written for the planner:
--   - the function sits in uncorrelated sub-selects, init plans run once per statement; the
--     test per row is one bit of a map of the permitted companies (nemra.mapa_empresas),
--     whatever their number;
--   - the tests of a value the planner cannot know are null tests (here "every company", in
--     90_privilegios.sql the session test, written `nullif(..., false) IS NOT NULL`): it
--     estimates those as true for nearly every row (a bare boolean as true for half of them),
--     so the report statements keep the plans they have without row security.
CALL nemra_seg.restringe_por_empresa('nemra_fis.empresa');
CALL nemra_seg.restringe_por_empresa('nemra_fis.parametro_livros');
