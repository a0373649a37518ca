-- Demo invoices of the calendar year 2024.
--
-- Block A: a regular monthly pattern for companies 1 and 2 (same CGC), built with
-- generate_series so every month has the same kinds of documents. Block B: single documents,
-- each exercising one rule of the report statements. August has no document at all.
--
-- Output invoice kinds of block A (k), two items each:
--   1-3  sales (order category 1) to SP / PR or SC / SP or RJ       -> effective billing,
--                                                                      outputs without return
--   4    own consumption (category 2) in SP                         -> own consumption
--   5    bonus (category 4) to RJ or SC                             -> outputs without return
--   6    sales to BA or PE with presumed credit                     -> benefited outputs,
--                                                                      billing, without return
--   7    return of inputs (category 3) to a supplier in MG          -> returns
-- Input invoice kinds (k):
--   1    inputs (entry category 1), materials 2001 and 2002         -> booked credit
--   2    input 2003 (category 1): excluded for company 1 (rule 501)  -> exclusion list
--   3    input 2001 without rate and reduction (both null)          -> null rates
--   4    packaging 2004 (category 4): company 1 under two rules,    -> two rules, exclusion
--        excluded under 503, counted under 504; excluded for 2 (506)   per rule
--   5    material for use and consumption (category 2)              -> not booked credit
-- Gaps in the pattern: December has no sales (own consumption without billing, and outputs
-- without return from bonuses only); January has no presumed-credit sales (average of
-- benefited outputs 0, so the whole credit is reversed); company 2 has no bonus in March.

-- ---------------------------------------------------------------- block A: outputs
WITH tipo (k, categoria, categoria_pedido, uf1, uf2, valor0, por_mes, por_item, presumido) AS (VALUES
  (1, 'VENDA',               1, 'SP', 'SP', 2310.00, 150.00, 95.50, 0.000),
  (2, 'VENDA',               1, 'PR', 'SC', 2620.00, 150.00, 95.50, 0.000),
  (3, 'VENDA',               1, 'SP', 'RJ', 2930.00, 150.00, 95.50, 0.000),
  (4, 'CONSUMO PRÓPRIO',     2, 'SP', 'SP',  300.00,  20.00, 45.30, 0.000),
  (5, 'BONIFICAÇÃO',         4, 'RJ', 'SC',  500.00,  35.00, 60.10, 0.000),
  (6, 'VENDA',               1, 'BA', 'PE', 1500.00,  90.00, 70.70, 0.025),
  (7, 'DEVOLUÇÃO DE COMPRA', 3, 'MG', 'MG',  400.00,  25.00, 33.30, 0.000))
INSERT INTO nemra_fis.nota_fiscal_saida
       (id_nota_fiscal, codigo_empresa, documento, especie, serie, categoria, situacao_nfe,
        data_emissao, data_saida_entrada, uf_cliente)
SELECT 1000000 + c * 100000 + m * 100 + t.k,
       c, c * 10000 + m * 100 + t.k, 'NFE', '1', t.categoria, 'A',
       make_timestamp(2024, m, 3 * t.k + c, 8 + t.k, 15, 0),
       make_timestamp(2024, m, 3 * t.k + c, 8 + t.k, 15, 0) + interval '1 day',
       CASE c WHEN 1 THEN t.uf1 ELSE t.uf2 END
  FROM generate_series(1, 12) AS m
 CROSS JOIN (VALUES (1), (2)) AS e (c)
 CROSS JOIN tipo t
 WHERE m <> 8
   AND NOT (m = 12 AND t.k IN (1, 2, 3, 6))
   AND NOT (m = 1 AND t.k = 6)
   AND NOT (c = 2 AND m = 3 AND t.k = 5)
ON CONFLICT DO NOTHING;

WITH tipo (k, categoria_pedido, valor0, por_mes, por_item, presumido) AS (VALUES
  (1, 1, 2310.00, 150.00, 95.50, 0.000),
  (2, 1, 2620.00, 150.00, 95.50, 0.000),
  (3, 1, 2930.00, 150.00, 95.50, 0.000),
  (4, 2,  300.00,  20.00, 45.30, 0.000),
  (5, 4,  500.00,  35.00, 60.10, 0.000),
  (6, 1, 1500.00,  90.00, 70.70, 0.025),
  (7, 3,  400.00,  25.00, 33.30, 0.000)),
modelo (k, i, material) AS (VALUES
  (1, 1, 1001), (1, 2, 1002), (2, 1, 1001), (2, 2, 1002), (3, 1, 1001), (3, 2, 1002),
  (4, 1, 1004), (4, 2, 1003), (5, 1, 1001), (5, 2, 1003), (6, 1, 1001), (6, 2, 1002),
  (7, 1, 2001), (7, 2, 2002)),
item AS (
  SELECT n.id_nota_fiscal, mo.i, mo.material, p.codigo_produto, mt.descricao, t.categoria_pedido,
         round(t.valor0 + extract(month FROM n.data_emissao) * t.por_mes + mo.i * t.por_item
               + n.codigo_empresa * 40, 2) AS valor,
         CASE es.codigo_regiao_uf WHEN 3 THEN 18.00 WHEN 4 THEN 12.00 ELSE 7.00 END AS aliquota,
         CASE WHEN p.sequencial_grupo_icms = 20 THEN 33.33 END AS reducao,
         CASE WHEN p.sequencial_grupo_icms = 20 THEN '020' ELSE '000' END AS cst,
         CASE WHEN es.codigo_regiao_uf = 3 THEN '5' ELSE '6' END
           || CASE t.categoria_pedido WHEN 1 THEN '101' WHEN 2 THEN '949' WHEN 3 THEN '201' ELSE '910' END AS cfop,
         t.presumido
    FROM nemra_fis.nota_fiscal_saida n
    JOIN tipo t ON t.k = n.id_nota_fiscal % 100
    JOIN modelo mo ON mo.k = t.k
    JOIN nemra_mat.material mt ON mt.codigo_material = mo.material
    JOIN nemra_mat.estado es ON es.uf = n.uf_cliente
    LEFT JOIN nemra_ven.produto p ON p.codigo_produto = mo.material
   WHERE n.id_nota_fiscal BETWEEN 1100000 AND 1299999)
INSERT INTO nemra_fis.item_nota_fiscal_saida
       (id_nota_fiscal, sequencia_item, codigo_material, codigo_produto, descricao,
        sequencial_categoria_pedido, cfop, cst_icms, valor_contabil, base_calculo_icms,
        aliquota_icms, aliquota_reducao_icms, valor_icms, valor_credito_presumido)
SELECT id_nota_fiscal, i, material, codigo_produto, descricao, categoria_pedido, cfop, cst, valor,
       round(valor * (1 - coalesce(reducao, 0) / 100), 2),
       aliquota, reducao,
       round(round(valor * (1 - coalesce(reducao, 0) / 100), 2) * aliquota / 100, 2),
       round(valor * presumido, 2)
  FROM item
ON CONFLICT DO NOTHING;

-- ---------------------------------------------------------------- block A: inputs
INSERT INTO nemra_fis.nota_fiscal_entrada
       (id_nota_fiscal, codigo_empresa, documento, especie, serie, categoria, situacao_nfe,
        data_emissao, data_saida_entrada, uf_fornecedor)
SELECT 2000000 + c * 100000 + m * 100 + k,
       c, 500000 + c * 10000 + m * 100 + k, 'NFE', '1', 'COMPRA', 'A',
       make_timestamp(2024, m, 2 * k + c, 10, 0, 0),
       make_timestamp(2024, m, 2 * k + c, 10, 0, 0) + interval '2 days',
       (ARRAY['SP', 'PR', 'MG', 'SP', 'SP'])[k]
  FROM generate_series(1, 12) AS m
 CROSS JOIN (VALUES (1), (2)) AS e (c)
 CROSS JOIN generate_series(1, 5) AS k
 WHERE m <> 8
ON CONFLICT DO NOTHING;

WITH modelo (k, i, material, categoria) AS (VALUES
  (1, 1, 2001, 1), (1, 2, 2002, 1), (2, 1, 2003, 1), (3, 1, 2001, 1), (4, 1, 2004, 4), (5, 1, 2005, 2)),
item AS (
  SELECT n.id_nota_fiscal, mo.k, mo.i, mo.material, mt.descricao, mo.categoria,
         round(3000 + extract(month FROM n.data_emissao) * 200 + mo.k * 150 + mo.i * 80.40
               + n.codigo_empresa * 50, 2) AS valor,
         CASE WHEN mo.k = 3 THEN NULL WHEN n.uf_fornecedor = 'SP' THEN 18.00 ELSE 12.00 END AS aliquota,
         CASE WHEN n.uf_fornecedor = 'SP' THEN '1' ELSE '2' END
           || CASE mo.categoria WHEN 2 THEN '556' WHEN 4 THEN '101' ELSE '101' END AS cfop
    FROM nemra_fis.nota_fiscal_entrada n
    JOIN modelo mo ON mo.k = n.id_nota_fiscal % 100
    JOIN nemra_mat.material mt ON mt.codigo_material = mo.material
   WHERE n.id_nota_fiscal BETWEEN 2100000 AND 2299999)
INSERT INTO nemra_fis.item_nota_fiscal_entrada
       (id_nota_fiscal, sequencia_item, codigo_material, codigo_produto, descricao,
        sequencial_categoria_entrada, cfop, cst_icms, valor_contabil, base_calculo_icms,
        aliquota_icms, aliquota_reducao_icms, valor_icms)
SELECT id_nota_fiscal, i, material, NULL, descricao, categoria, cfop,
       CASE WHEN k = 3 THEN '090' ELSE '000' END,
       valor, valor, aliquota, NULL,
       CASE WHEN aliquota IS NULL THEN round(valor * 0.0372, 2) ELSE round(valor * aliquota / 100, 2) END
  FROM item
ON CONFLICT DO NOTHING;

-- ---------------------------------------------------------------- block B: single documents
-- Ids from 3000001 (outputs) and 4000001 (inputs); one item each unless said otherwise.

INSERT INTO nemra_fis.nota_fiscal_saida
       (id_nota_fiscal, codigo_empresa, documento, especie, serie, categoria, situacao_nfe,
        data_emissao, data_saida_entrada, uf_cliente) VALUES
  -- Cancelled ('C') and denied ('G') invoices never count: a cancelled sale, a denied own
  -- consumption, a cancelled return (March).
  (3000001, 1, 19001, 'NFE', '1', 'VENDA',               'C', '2024-03-12 09:00', '2024-03-12 10:00', 'SP'),
  (3000002, 2, 29001, 'NFE', '1', 'CONSUMO PRÓPRIO',     'G', '2024-03-13 09:00', '2024-03-13 10:00', 'SP'),
  (3000003, 1, 19002, 'NFE', '1', 'DEVOLUÇÃO DE COMPRA', 'C', '2024-03-14 09:00', '2024-03-14 10:00', 'MG'),
  -- ICMS base 0 (May): a return with base 0 (ICMS filled in anyway) does not count as a
  -- return; an own-consumption item with base 0 still counts as own consumption.
  (3000004, 1, 19003, 'NFE', '1', 'DEVOLUÇÃO DE COMPRA', 'A', '2024-05-20 09:00', '2024-05-20 11:00', 'MG'),
  (3000005, 1, 19004, 'NFE', '1', 'CONSUMO PRÓPRIO',     'A', '2024-05-21 09:00', '2024-05-21 09:00', 'SP'),
  -- Issued on a month's last day at 23:00: after that month's last midnight, so in no
  -- month's window (own consumption of 31/01, return leaving on 30/04).
  (3000006, 1, 19005, 'NFE', '1', 'CONSUMO PRÓPRIO',     'A', '2024-01-31 23:00', '2024-01-31 23:00', 'SP'),
  (3000007, 1, 19006, 'NFE', '1', 'DEVOLUÇÃO DE COMPRA', 'A', '2024-04-29 15:00', '2024-04-30 23:00', 'MG'),
  -- A return larger than the month's booked ICMS (October): negative credit.
  (3000008, 1, 19007, 'NFE', '1', 'DEVOLUÇÃO DE COMPRA', 'A', '2024-10-24 09:00', '2024-10-24 14:00', 'MG'),
  -- Sales that have no ICMS rule item and drop out (June): a material without a record
  -- (9999), a material without a product (2005), a customer in a region without rule
  -- items (AM, Norte), a customer state without a record (EX, abroad).
  (3000009, 1, 19008, 'NFE', '1', 'VENDA',               'A', '2024-06-17 09:00', '2024-06-17 10:00', 'SP'),
  (3000010, 1, 19009, 'NFE', '1', 'VENDA',               'A', '2024-06-18 09:00', '2024-06-18 10:00', 'AM'),
  (3000011, 1, 19010, 'NFE', '1', 'VENDA',               'A', '2024-06-19 09:00', '2024-06-19 10:00', 'EX'),
  -- Issued in one month, leaving in the next: a return issued 28/02 that leaves on 01/03
  -- counts in March; an own consumption issued 29/02 that leaves 01/03 counts in February.
  (3000012, 2, 29002, 'NFE', '1', 'DEVOLUÇÃO DE COMPRA', 'A', '2024-02-28 16:00', '2024-03-01 08:00', 'MG'),
  (3000013, 2, 29003, 'NFE', '1', 'CONSUMO PRÓPRIO',     'A', '2024-02-29 16:00', '2024-03-01 08:00', 'SP'),
  -- Own consumption of a group 10 product to the Nordeste (July): its rule item 1022 is
  -- listed twice in the own-consumption configuration, so it counts twice.
  (3000019, 1, 19011, 'NFE', '1', 'CONSUMO PRÓPRIO',     'A', '2024-07-26 09:00', '2024-07-26 10:00', 'PE'),
  -- Company 3 (its own CGC): reported only when company 3 is chosen. Its February sale has
  -- a presumed credit and February has no output without return.
  (3000014, 3, 39001, 'NFE', '1', 'VENDA',               'A', '2024-02-07 09:00', '2024-02-07 10:00', 'SP'),
  (3000015, 3, 39002, 'NFE', '1', 'CONSUMO PRÓPRIO',     'A', '2024-02-08 09:00', '2024-02-08 10:00', 'MG'),
  (3000016, 3, 39003, 'NFE', '1', 'BONIFICAÇÃO',         'A', '2024-06-10 09:00', '2024-06-10 10:00', 'RJ'),
  (3000017, 3, 39004, 'NFE', '1', 'VENDA',               'A', '2024-06-11 09:00', '2024-06-11 10:00', 'PE'),
  (3000018, 3, 39005, 'NFE', '1', 'DEVOLUÇÃO DE COMPRA', 'A', '2024-06-12 09:00', '2024-06-12 10:00', 'SP')
ON CONFLICT DO NOTHING;

INSERT INTO nemra_fis.item_nota_fiscal_saida
       (id_nota_fiscal, sequencia_item, codigo_material, codigo_produto, descricao,
        sequencial_categoria_pedido, cfop, cst_icms, valor_contabil, base_calculo_icms,
        aliquota_icms, aliquota_reducao_icms, valor_icms, valor_credito_presumido) VALUES
  (3000001, 1, 1001, 1001, 'Biscoito recheado chocolate 140 g',  1, '5101', '000', 99999.99, 99999.99, 18.00, NULL, 18000.00, 0),
  (3000002, 1, 1004, 1004, 'Bolo pronto sabor laranja 300 g',    2, '5949', '000', 88888.88, 88888.88, 18.00, NULL, 16000.00, 0),
  (3000003, 1, 2001, NULL, 'Farinha de trigo a granel',          3, '5201', '000', 77777.77, 77777.77, 18.00, NULL, 14000.00, 0),
  (3000004, 1, 2001, NULL, 'Farinha de trigo a granel',          3, '5201', '000',  4500.00,     0.00, 18.00, NULL,   810.00, 0),
  (3000005, 1, 1004, 1004, 'Bolo pronto sabor laranja 300 g',    2, '5949', '040',   640.00,     0.00, NULL,  NULL,     0.00, 0),
  (3000006, 1, 1004, 1004, 'Bolo pronto sabor laranja 300 g',    2, '5949', '000',  5000.00,  5000.00, 18.00, NULL,   900.00, 0),
  (3000007, 1, 2001, NULL, 'Farinha de trigo a granel',          3, '5201', '000',  6000.00,  6000.00, 18.00, NULL,  1080.00, 0),
  (3000008, 1, 2001, NULL, 'Farinha de trigo a granel',          3, '5201', '000', 80000.00, 80000.00, 18.00, NULL, 14400.00, 0),
  (3000009, 1, 9999, 9999, 'Item sem cadastro de material',      1, '5101', '000',  1200.00,  1200.00, 18.00, NULL,   216.00, 0),
  (3000009, 2, 2005, NULL, 'Óleo lubrificante para máquinas 20 l', 1, '5102', '000', 950.00,  950.00, 18.00, NULL,   171.00, 0),
  (3000010, 1, 1001, 1001, 'Biscoito recheado chocolate 140 g',  1, '6101', '000',  3100.00,  3100.00, 12.00, NULL,   372.00, 77.50),
  (3000011, 1, 1001, 1001, 'Biscoito recheado chocolate 140 g',  1, '7101', '041',  4200.00,     0.00, NULL,  NULL,     0.00, 0),
  (3000012, 1, 2002, NULL, 'Açúcar cristal saco 50 kg',          3, '6201', '000',  2100.00,  2100.00, 12.00, NULL,   252.00, 0),
  (3000013, 1, 1002, 1002, 'Macarrão espaguete 500 g',           2, '5949', '020',   720.00,   480.02, 18.00, 33.33,   86.40, 0),
  (3000014, 1, 1001, 1001, 'Biscoito recheado chocolate 140 g',  1, '5101', '000',  8000.00,  8000.00, 18.00, NULL,  1440.00, 200.00),
  (3000015, 1, 1003, 1003, 'Farinha de trigo especial 1 kg',     2, '5949', '020',   900.00,   600.03, 18.00, 33.33,  108.01, 0),
  (3000016, 1, 1001, 1001, 'Biscoito recheado chocolate 140 g',  4, '6910', '000',  1500.00,  1500.00, 12.00, NULL,   180.00, 0),
  (3000017, 1, 1001, 1001, 'Biscoito recheado chocolate 140 g',  1, '6101', '000',  5000.00,  5000.00,  7.00, NULL,   350.00, 125.00),
  (3000018, 1, 2001, NULL, 'Farinha de trigo a granel',          3, '6201', '000',   700.00,   700.00, 12.00, NULL,    84.00, 0),
  (3000019, 1, 1001, 1001, 'Biscoito recheado chocolate 140 g',  2, '6949', '000',   410.00,   410.00,  7.00, NULL,    28.70, 0)
ON CONFLICT DO NOTHING;

INSERT INTO nemra_fis.nota_fiscal_entrada
       (id_nota_fiscal, codigo_empresa, documento, especie, serie, categoria, situacao_nfe,
        data_emissao, data_saida_entrada, uf_fornecedor) VALUES
  -- A cancelled purchase (March) never counts.
  (4000001, 1, 590001, 'NFE', '1', 'COMPRA', 'C', '2024-03-05 10:00', '2024-03-06 08:00', 'SP'),
  -- ICMS base 0 with ICMS filled in (May): not booked credit.
  (4000002, 1, 590002, 'NFE', '1', 'COMPRA', 'A', '2024-05-06 10:00', '2024-05-07 08:00', 'SP'),
  -- Entered on the last day of April at 23:00: in no month's window.
  (4000003, 2, 590003, 'NFE', '1', 'COMPRA', 'A', '2024-04-29 10:00', '2024-04-30 23:00', 'SP'),
  -- Issued in March, entered in April: booked in April.
  (4000004, 1, 590004, 'NFE', '1', 'COMPRA', 'A', '2024-03-28 10:00', '2024-04-02 08:00', 'PR'),
  -- Company 3's inputs, one of them with a material that has no record (no booked credit
  -- under the credit-reversal rules, which require the material).
  (4000005, 3, 590005, 'NFE', '1', 'COMPRA', 'A', '2024-02-05 10:00', '2024-02-06 08:00', 'SP'),
  (4000006, 3, 590006, 'NFE', '1', 'COMPRA', 'A', '2024-06-03 10:00', '2024-06-04 08:00', 'MG')
ON CONFLICT DO NOTHING;

INSERT INTO nemra_fis.item_nota_fiscal_entrada
       (id_nota_fiscal, sequencia_item, codigo_material, codigo_produto, descricao,
        sequencial_categoria_entrada, cfop, cst_icms, valor_contabil, base_calculo_icms,
        aliquota_icms, aliquota_reducao_icms, valor_icms) VALUES
  (4000001, 1, 2001, NULL, 'Farinha de trigo a granel',     1, '1101', '000', 55555.55, 55555.55, 18.00, NULL, 10000.00),
  (4000002, 1, 2001, NULL, 'Farinha de trigo a granel',     1, '1101', '000',  7000.00,     0.00, 18.00, NULL,  1260.00),
  (4000003, 1, 2002, NULL, 'Açúcar cristal saco 50 kg',     1, '1101', '000',  9000.00,  9000.00, 18.00, NULL,  1620.00),
  (4000004, 1, 2001, NULL, 'Farinha de trigo a granel',     1, '2101', '000',  6400.00,  6400.00, 12.00, NULL,   768.00),
  (4000005, 1, 2001, NULL, 'Farinha de trigo a granel',     1, '1101', '000', 12000.00, 12000.00, 18.00, NULL,  2160.00),
  (4000005, 2, 9999, NULL, 'Insumo sem cadastro de material', 1, '1101', '000', 1000.00, 1000.00, 18.00, NULL,   180.00),
  (4000006, 1, 2004, NULL, 'Filme BOPP para embalagem - bobina', 4, '2101', '000', 3000.00, 3000.00, 12.00, NULL, 360.00)
ON CONFLICT DO NOTHING;
