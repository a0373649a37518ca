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
  codigo_empresa              smallint NOT NULL,     -- the invoice's (see below)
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
  codigo_empresa               smallint NOT NULL,    -- the invoice's (see below)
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

-- Items carry their invoice's company, so row security can judge an item by its own row
-- (a look-up of the invoice per item would cost as much as the report). The foreign key on
-- (invoice, company) keeps the two equal, also when an invoice moves to another company;
-- a writer that leaves the item's company out gets the invoice's. Early in the row, where
-- reading it per item is cheapest; a database made before it gets it at the end. A smallint,
-- not the invoice's numeric(4): row security tests it on every item read, and a smallint is
-- read and turned into the bit of its company at about half a numeric's cost. The foreign key
-- keeps it to the invoice's four digits. A database whose items have it as numeric gets the
-- smallint here (the trigger and the policy that name the column are made again below).
ALTER TABLE nemra_fis.item_nota_fiscal_saida ADD COLUMN IF NOT EXISTS codigo_empresa smallint;
ALTER TABLE nemra_fis.item_nota_fiscal_entrada ADD COLUMN IF NOT EXISTS codigo_empresa smallint;
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['item_nota_fiscal_saida', 'item_nota_fiscal_entrada'] LOOP
    IF (SELECT a.atttypid FROM pg_catalog.pg_attribute a
         WHERE a.attrelid = ('nemra_fis.' || t)::regclass AND a.attname = 'codigo_empresa') <> 'smallint'::regtype THEN
      EXECUTE format('DROP TRIGGER IF EXISTS %I ON nemra_fis.%I', t || '_empresa', t);
      EXECUTE format('DROP POLICY IF EXISTS %I ON nemra_fis.%I', t || '_do_usuario', t);
      EXECUTE format('ALTER TABLE nemra_fis.%I ALTER COLUMN codigo_empresa TYPE smallint', t);
    END IF;
  END LOOP;
END
$$;
UPDATE nemra_fis.item_nota_fiscal_saida i SET codigo_empresa = n.codigo_empresa
  FROM nemra_fis.nota_fiscal_saida n WHERE n.id_nota_fiscal = i.id_nota_fiscal AND i.codigo_empresa IS NULL;
UPDATE nemra_fis.item_nota_fiscal_entrada i SET codigo_empresa = n.codigo_empresa
  FROM nemra_fis.nota_fiscal_entrada n WHERE n.id_nota_fiscal = i.id_nota_fiscal AND i.codigo_empresa IS NULL;
ALTER TABLE nemra_fis.item_nota_fiscal_saida ALTER COLUMN codigo_empresa SET NOT NULL;
ALTER TABLE nemra_fis.item_nota_fiscal_entrada ALTER COLUMN codigo_empresa SET NOT NULL;

CREATE UNIQUE INDEX IF NOT EXISTS nota_fiscal_saida_empresa_uk
  ON nemra_fis.nota_fiscal_saida (id_nota_fiscal, codigo_empresa);
CREATE UNIQUE INDEX IF NOT EXISTS nota_fiscal_entrada_empresa_uk
  ON nemra_fis.nota_fiscal_entrada (id_nota_fiscal, codigo_empresa);

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint
                  WHERE conname = 'item_nota_fiscal_saida_empresa_fk'
                    AND conrelid = 'nemra_fis.item_nota_fiscal_saida'::regclass) THEN
    ALTER TABLE nemra_fis.item_nota_fiscal_saida ADD CONSTRAINT item_nota_fiscal_saida_empresa_fk
      FOREIGN KEY (id_nota_fiscal, codigo_empresa)
      REFERENCES nemra_fis.nota_fiscal_saida (id_nota_fiscal, codigo_empresa)
      ON UPDATE CASCADE ON DELETE CASCADE;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint
                  WHERE conname = 'item_nota_fiscal_entrada_empresa_fk'
                    AND conrelid = 'nemra_fis.item_nota_fiscal_entrada'::regclass) THEN
    ALTER TABLE nemra_fis.item_nota_fiscal_entrada ADD CONSTRAINT item_nota_fiscal_entrada_empresa_fk
      FOREIGN KEY (id_nota_fiscal, codigo_empresa)
      REFERENCES nemra_fis.nota_fiscal_entrada (id_nota_fiscal, codigo_empresa)
      ON UPDATE CASCADE ON DELETE CASCADE;
  END IF;
END
$$;

-- The invoice's company for an item written without one. SECURITY DEFINER: the writer may
-- be a login whose row security hides the invoice.
CREATE OR REPLACE FUNCTION nemra_fis.item_nota_empresa() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  IF TG_TABLE_NAME = 'item_nota_fiscal_saida' THEN
    SELECT n.codigo_empresa INTO NEW.codigo_empresa
      FROM nemra_fis.nota_fiscal_saida n WHERE n.id_nota_fiscal = NEW.id_nota_fiscal;
  ELSE
    SELECT n.codigo_empresa INTO NEW.codigo_empresa
      FROM nemra_fis.nota_fiscal_entrada n WHERE n.id_nota_fiscal = NEW.id_nota_fiscal;
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION nemra_fis.item_nota_empresa() FROM PUBLIC;

CREATE OR REPLACE TRIGGER item_nota_fiscal_saida_empresa
  BEFORE INSERT ON nemra_fis.item_nota_fiscal_saida
  FOR EACH ROW WHEN (NEW.codigo_empresa IS NULL) EXECUTE FUNCTION nemra_fis.item_nota_empresa();
CREATE OR REPLACE TRIGGER item_nota_fiscal_entrada_empresa
  BEFORE INSERT ON nemra_fis.item_nota_fiscal_entrada
  FOR EACH ROW WHEN (NEW.codigo_empresa IS NULL) EXECUTE FUNCTION nemra_fis.item_nota_empresa();

-- Row security by the login user's companies (see 50_cadastros.sql), on invoices and items.
CALL nemra_seg.restringe_por_empresa('nemra_fis.nota_fiscal_saida');
CALL nemra_seg.restringe_por_empresa('nemra_fis.item_nota_fiscal_saida');
CALL nemra_seg.restringe_por_empresa('nemra_fis.nota_fiscal_entrada');
CALL nemra_seg.restringe_por_empresa('nemra_fis.item_nota_fiscal_entrada');

-- One row per output item with its ICMS data. The category join is a left join on its key,
-- which the planner drops when a statement does not read the description. Both views read
-- with the rights of their user (security_invoker), so row security applies through them.
CREATE OR REPLACE VIEW nemra_fis.v_nota_saida_icms WITH (security_invoker = true) AS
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
CREATE OR REPLACE VIEW nemra_fis.v_nota_entrada_icms WITH (security_invoker = true) AS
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
