-- Data generator for benchmarks: a year of invoices for one company group, set-based.
--
--   SELECT * FROM nemra_dev.gera_massa(p_codigo_empresa, p_ano, p_itens_por_mes, p_semente);
--
-- Creates companies p_codigo_empresa and p_codigo_empresa + 1 under one CGC, and for each
-- month of p_ano p_itens_por_mes output items and as many input items between them (four
-- items per invoice), plus the master data, reversal configuration and average history the
-- report statements need, covering the same rules as the demo data: cancelled and denied
-- invoices, items with ICMS base 0, rates and reductions left null, documents on a month's
-- last day at 23:00 and documents entered in the following month, materials without a
-- record, customers without a rule item, exclusion lists, rule items listed twice, a company
-- under two book parameter sets, presumed credits. Every value is a hash of the seed and
-- the row's position, so the same arguments always give the same rows. Each invoice's items
-- are written together, invoice after invoice, as the ERP writes an invoice with its items:
-- they share a page, and a month's items are reached through its invoices at one page per
-- invoice. Running it again for the same company group and year replaces that year's
-- invoices and history.
--
-- Generated keys stay apart from the demo's: materials and products 900001-900040 (999999
-- has no record), ICMS groups 9010-9030, categories 901-905, rule items 90000-90399,
-- configuration rows 90000 and up, book parameter sets and rules 9000000 + company * 1000 + n.
-- Only the database owner may run it. The generated companies are granted to nobody: give
-- them to a login in nemra.usuario_empresa before reading them as that login.

-- A number in [0, 1) from the seed and two integers.
CREATE OR REPLACE FUNCTION nemra_dev.sorteio(p_semente integer, p_a numeric, p_b integer)
RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT ((pg_catalog.hashint8extended(p_a::bigint, p_semente::bigint * 1000 + p_b) >> 11)
          & 9007199254740991)::double precision / 9007199254740992.0
$$;

CREATE OR REPLACE FUNCTION nemra_dev.gera_massa(
  p_codigo_empresa numeric, p_ano numeric, p_itens_por_mes integer, p_semente integer)
RETURNS TABLE (notas_saida bigint, itens_saida bigint, notas_entrada bigint, itens_entrada bigint)
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
-- Per-row foreign-key checks would take most of the time of a million rows; the keys are
-- right by construction and checked once, set-based, at the end.
SET session_replication_role = replica
AS $$
DECLARE
  e1 constant numeric := p_codigo_empresa;
  e2 constant numeric := p_codigo_empresa + 1;
  v_ano constant integer := p_ano::integer;
  -- Invoice ids: ((company * 10000 + year) * 100 + month) * 10^7 + invoice number.
  id_base constant numeric := (p_codigo_empresa * 10000 + p_ano) * 100;
  notas_mes constant integer := (p_itens_por_mes + 3) / 4;
  ufs constant text[] := ARRAY['SP','SP','SP','SP','MG','RJ','PR','SC','RS','BA','PE','CE','GO','DF',
                               'ES','AM','PA','MT','MS','MA','PB','RN','AL','SE','PI','TO','EX'];
BEGIN
  IF p_codigo_empresa IS NULL OR p_ano IS NULL OR p_itens_por_mes IS NULL OR p_semente IS NULL
     OR p_itens_por_mes < 0 OR p_codigo_empresa < 1 OR p_codigo_empresa > 9998 THEN
    RAISE EXCEPTION 'gera_massa: invalid arguments';
  END IF;

  -- Companies.
  INSERT INTO nemra_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, uf, cidade)
  VALUES (e1, format('Indústria de Carga %s S.A.', e1), format('Carga %s', e1),
          format('%s.000.000/0001', lpad(e1::text, 4, '0')), 'SP', 'São Paulo'),
         (e2, format('Indústria de Carga %s S.A. - Filial', e1), format('Carga %s Filial', e1),
          format('%s.000.000/0001  ', lpad(e1::text, 4, '0')), 'SP', 'Campinas')
  ON CONFLICT DO NOTHING;

  -- Master data shared by every generated group.
  INSERT INTO nemra_mat.material (codigo_material, descricao, unidade)
  SELECT 900000 + n, CASE WHEN n <= 30 THEN format('Produto de carga %s', n) ELSE format('Insumo de carga %s', n) END,
         CASE WHEN n <= 30 THEN 'CX' ELSE 'KG' END
    FROM generate_series(1, 40) AS n
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_ven.grupo_icms (sequencial_grupo_icms, descricao)
  VALUES (9010, 'Carga - tributação integral'), (9020, 'Carga - base reduzida'), (9030, 'Carga - outros')
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_ven.produto (codigo_produto, descricao, sequencial_grupo_icms)
  SELECT 900000 + n, format('PRODUTO DE CARGA %s', n), 9000 + 10 * (1 + n % 3)
    FROM generate_series(1, 30) AS n
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_ven.categoria_pedido (sequencial_categoria_pedido, descricao_categoria_pedido)
  VALUES (901, 'Carga - venda'), (902, 'Carga - consumo próprio'), (903, 'Carga - devolução de compra'),
         (904, 'Carga - bonificação'), (905, 'Carga - transferência')
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_mat.categoria_entrada (sequencial_categoria_entrada, descricao_categoria_entrada)
  VALUES (901, 'Carga - insumos'), (902, 'Carga - uso e consumo'), (903, 'Carga - ativo'), (904, 'Carga - embalagens')
  ON CONFLICT DO NOTHING;
  -- Rule items for regions 1 to 4; region 5 (Centro-Oeste) has none.
  INSERT INTO nemra_ven.item_grupo_icms
         (sequencial_item_grupo_icms, sequencial_grupo_icms, sequencial_categoria_pedido, destino,
          cfop, cst_icms, aliquota_icms, aliquota_reducao_icms, descricao)
  SELECT 90000 + g * 100 + c * 10 + r, 9000 + 10 * g, 900 + c, r,
         CASE WHEN r = 3 THEN '5' ELSE '6' END || (ARRAY['101','949','201','910','151'])[c],
         CASE g WHEN 2 THEN '020' ELSE '000' END,
         CASE r WHEN 3 THEN 18 WHEN 4 THEN 12 ELSE 7 END,
         CASE g WHEN 2 THEN 33.33 END,
         format('Carga grupo %s categoria %s região %s', g, c, r)
    FROM generate_series(1, 3) AS g, generate_series(1, 5) AS c, generate_series(1, 4) AS r
  ON CONFLICT DO NOTHING;

  -- Own-consumption configuration (global). Rule items of group 1 to the Sudeste are listed twice.
  INSERT INTO nemra_fis.estorno_consumo_proprio (id_estorno_consumo_proprio, sequencial_item_grupo_icms)
  SELECT 90000 + row_number() OVER (ORDER BY i.sequencial_item_grupo_icms), i.sequencial_item_grupo_icms
    FROM nemra_ven.item_grupo_icms i
   WHERE i.sequencial_item_grupo_icms BETWEEN 90000 AND 90399 AND i.sequencial_categoria_pedido = 902
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_fis.estorno_consumo_proprio (id_estorno_consumo_proprio, sequencial_item_grupo_icms)
  VALUES (90099, 90123)
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_fis.estorno_faturamento_efetivo (id_estorno_faturamento_efetivo, sequencial_item_grupo_icms)
  SELECT 90000 + row_number() OVER (ORDER BY i.sequencial_item_grupo_icms), i.sequencial_item_grupo_icms
    FROM nemra_ven.item_grupo_icms i
   WHERE i.sequencial_item_grupo_icms BETWEEN 90000 AND 90399 AND i.sequencial_categoria_pedido = 901
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_fis.estorno_categoria_escriturada (id_estorno_categoria_escriturada, sequencial_categoria_entrada)
  VALUES (90001, 901), (90002, 904)
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_fis.estorno_categoria_devolucao (id_estorno_categoria_devolucao, sequencial_categoria_pedido)
  VALUES (90001, 903)
  ON CONFLICT DO NOTHING;

  -- Credit-reversal configuration of the group: one book parameter set per company and a
  -- second one for the first company, under which its packaging is covered again.
  -- Keys 9000000 + company * 1000 + n.
  INSERT INTO nemra_fis.parametro_livros (id_parametro_livro, codigo_empresa, descricao)
  VALUES (9000000 + e1 * 1000 + 1, e1, 'Carga - livros fiscais'),
         (9000000 + e2 * 1000 + 1, e2, 'Carga - livros fiscais'),
         (9000000 + e1 * 1000 + 2, e1, 'Carga - regime especial')
  ON CONFLICT DO NOTHING;
  -- Booked credit: inputs (n = 1) and packaging (n = 4) per company, packaging of the first
  -- company again under its second parameter set (n = 9).
  INSERT INTO nemra_fis.estorno_benef_escriturada (id_estorno_benef_escriturada, sequencial_categoria_entrada, id_parametro_livro)
  SELECT 9000000 + e * 1000 + c - 900, c, 9000000 + e * 1000 + 1
    FROM (VALUES (e1), (e2)) AS x (e), (VALUES (901), (904)) AS y (c)
  UNION ALL
  SELECT 9000000 + e1 * 1000 + 9, 904, 9000000 + e1 * 1000 + 2
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_fis.estorno_material_escriturada (id_estorno_benef_escriturada, codigo_material)
  VALUES (9000000 + e1 * 1000 + 1, 900031), (9000000 + e1 * 1000 + 4, 900040), (9000000 + e2 * 1000 + 4, 900040)
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_fis.estorno_benef_devolucao (id_estorno_benef_devolucao, sequencial_categoria_pedido, id_parametro_livro)
  SELECT 9000000 + e * 1000 + 3, 903, 9000000 + e * 1000 + 1 FROM (VALUES (e1), (e2)) AS x (e)
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_fis.estorno_material_devolucao (id_estorno_benef_devolucao, codigo_material)
  VALUES (9000000 + e1 * 1000 + 3, 900032)
  ON CONFLICT DO NOTHING;
  INSERT INTO nemra_fis.estorno_saidas_sem_retorno (id_estorno_saidas_sem_retorno, sequencial_item_grupo_icms, id_parametro_livro)
  SELECT 9000000 + e * 1000 + 10 + row_number() OVER (PARTITION BY e ORDER BY i.sequencial_item_grupo_icms),
         i.sequencial_item_grupo_icms, 9000000 + e * 1000 + 1
    FROM nemra_ven.item_grupo_icms i, (VALUES (e1), (e2)) AS x (e)
   WHERE i.sequencial_item_grupo_icms BETWEEN 90000 AND 90399 AND i.sequencial_categoria_pedido IN (901, 904)
  ON CONFLICT DO NOTHING;

  -- The year's invoices are replaced.
  DELETE FROM nemra_fis.item_nota_fiscal_saida
   WHERE id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000;
  DELETE FROM nemra_fis.nota_fiscal_saida
   WHERE id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000;
  DELETE FROM nemra_fis.item_nota_fiscal_entrada
   WHERE id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000;
  DELETE FROM nemra_fis.nota_fiscal_entrada
   WHERE id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000;

  -- Output invoices. Draws per invoice: 1 state, 2 day, 3 hour, 4 exit delay, 5 category, 6 special date.
  INSERT INTO nemra_fis.nota_fiscal_saida
         (id_nota_fiscal, codigo_empresa, documento, especie, serie, categoria, situacao_nfe,
          data_emissao, data_saida_entrada, uf_cliente)
  SELECT (id_base + m) * 10000000 + k,
         CASE WHEN k % 2 = 0 THEN e1 ELSE e2 END,
         m * 100000 + k + 1, 'NFE', '1',
         CASE WHEN cat = 901 THEN 'VENDA' WHEN cat = 902 THEN 'CONSUMO PRÓPRIO' WHEN cat = 903 THEN 'DEVOLUÇÃO'
              WHEN cat = 904 THEN 'BONIFICAÇÃO' ELSE 'TRANSFERÊNCIA' END,
         CASE WHEN s < 0.02 THEN 'C' WHEN s < 0.03 THEN 'G' ELSE 'A' END,
         emissao,
         CASE WHEN sp > 0.99 THEN emissao ELSE emissao + floor(nemra_dev.sorteio(p_semente, (id_base + m) * 10000000 + k, 4) * 3) * interval '1 day' END,
         ufs[1 + floor(nemra_dev.sorteio(p_semente, (id_base + m) * 10000000 + k, 1) * array_length(ufs, 1))::integer]
    FROM (SELECT m, k, s, sp,
                 CASE WHEN sp > 0.99  -- the month's last day at 23:00
                      THEN make_timestamp(v_ano, m, 1, 23, 0, 0) + interval '1 month' - interval '1 day'
                      ELSE make_timestamp(v_ano, m, 1, 7 + floor(nemra_dev.sorteio(p_semente, (id_base + m) * 10000000 + k, 3) * 12)::integer, 0, 0)
                           + floor(nemra_dev.sorteio(p_semente, (id_base + m) * 10000000 + k, 2)
                                   * extract(day FROM make_date(v_ano, m, 1) + interval '1 month' - interval '1 day')) * interval '1 day'
                 END AS emissao,
                 CASE WHEN c < 0.55 THEN 901 WHEN c < 0.70 THEN 902 WHEN c < 0.80 THEN 903 WHEN c < 0.92 THEN 904 ELSE 905 END AS cat
            FROM generate_series(1, 12) AS m,
                 generate_series(0, notas_mes - 1) AS k,
                 LATERAL (SELECT nemra_dev.sorteio(p_semente, (id_base + m) * 10000000 + k, 5) AS c,
                                 nemra_dev.sorteio(p_semente, (id_base + m) * 10000000 + k, 6) AS sp,
                                 nemra_dev.sorteio(p_semente, (id_base + m) * 10000000 + k, 7) AS s) AS d) AS n;

  -- Output items: four per invoice, p_itens_por_mes per month. Draws per item: 11 material,
  -- 12 value, 13 base 0, 14 no rate, 15 presumed credit, 16 missing material.
  INSERT INTO nemra_fis.item_nota_fiscal_saida
         (id_nota_fiscal, sequencia_item, codigo_material, codigo_produto, descricao,
          sequencial_categoria_pedido, cfop, cst_icms, valor_contabil, base_calculo_icms,
          aliquota_icms, aliquota_reducao_icms, valor_icms, valor_credito_presumido, codigo_empresa)
  SELECT id, seq, material, CASE WHEN material <= 900030 THEN material END,
         format('Item de carga %s', material), cat,
         CASE WHEN regiao = 3 THEN '5' ELSE '6' END || (ARRAY['101','949','201','910','151'])[cat - 900],
         CASE WHEN reducao IS NULL THEN '000' ELSE '020' END,
         valor, base, aliquota, reducao, round(base * coalesce(aliquota, 0) / 100, 2),
         CASE WHEN cat = 901 AND nemra_dev.sorteio(p_semente, id, 15 + 16 * seq) < 0.2 THEN round(valor * 0.025, 2) ELSE 0 END,
         empresa
    FROM (SELECT x.*,
                 CASE WHEN material <= 900030 AND material % 3 = 1 THEN 33.33 END AS reducao,
                 CASE WHEN nemra_dev.sorteio(p_semente, id, 13 + 16 * seq) < 0.05 THEN 0
                      ELSE round(valor * (1 - CASE WHEN material <= 900030 AND material % 3 = 1 THEN 0.3333 ELSE 0 END), 2) END AS base
            FROM (SELECT n.id_nota_fiscal AS id, n.codigo_empresa AS empresa, j.seq, n.cat,
                         coalesce(es.codigo_regiao_uf, 0) AS regiao,
                         CASE WHEN nemra_dev.sorteio(p_semente, n.id_nota_fiscal, 16 + 16 * j.seq) < 0.01 THEN 999999
                              WHEN n.cat = 903 THEN 900031 + floor(nemra_dev.sorteio(p_semente, n.id_nota_fiscal, 11 + 16 * j.seq) * 10)::integer
                              ELSE 900001 + floor(nemra_dev.sorteio(p_semente, n.id_nota_fiscal, 11 + 16 * j.seq) * 30)::integer
                         END AS material,
                         round((10 + nemra_dev.sorteio(p_semente, n.id_nota_fiscal, 12 + 16 * j.seq) * 4990)::numeric, 2) AS valor,
                         CASE WHEN nemra_dev.sorteio(p_semente, n.id_nota_fiscal, 14 + 16 * j.seq) < 0.03 THEN NULL
                              WHEN es.codigo_regiao_uf = 3 THEN 18.00 WHEN es.codigo_regiao_uf = 4 THEN 12.00 ELSE 7.00 END AS aliquota
                    FROM (SELECT h.id_nota_fiscal, h.codigo_empresa, h.uf_cliente,
                                 CASE h.categoria WHEN 'VENDA' THEN 901 WHEN 'CONSUMO PRÓPRIO' THEN 902 WHEN 'DEVOLUÇÃO' THEN 903
                                                  WHEN 'BONIFICAÇÃO' THEN 904 ELSE 905 END AS cat,
                                 (h.id_nota_fiscal % 10000000)::integer AS k
                            FROM nemra_fis.nota_fiscal_saida h
                           WHERE h.id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000) AS n
                    JOIN generate_series(1, 4) AS j (seq) ON n.k * 4 + j.seq <= p_itens_por_mes
                    LEFT JOIN nemra_mat.estado es ON es.uf = n.uf_cliente) AS x) AS y
   ORDER BY id, seq;

  -- Input invoices. Draws: 1 supplier state, 2 day, 4 entry delay, 5 category, 6 special date, 7 state.
  INSERT INTO nemra_fis.nota_fiscal_entrada
         (id_nota_fiscal, codigo_empresa, documento, especie, serie, categoria, situacao_nfe,
          data_emissao, data_saida_entrada, uf_fornecedor)
  SELECT (id_base + m) * 10000000 + k,
         CASE WHEN k % 2 = 0 THEN e1 ELSE e2 END,
         m * 100000 + k + 1, 'NFE', '1', 'COMPRA',
         CASE WHEN s < 0.02 THEN 'C' WHEN s < 0.025 THEN 'G' ELSE 'A' END,
         emissao,
         CASE WHEN sp > 0.99  -- entered on the month's last day at 23:00
              THEN make_timestamp(v_ano, m, 1, 23, 0, 0) + interval '1 month' - interval '1 day'
              ELSE emissao + floor(nemra_dev.sorteio(p_semente, -((id_base + m) * 10000000 + k), 4) * 4) * interval '1 day' END,
         (ARRAY['SP', 'SP', 'MG', 'PR', 'RS', 'RJ'])[1 + floor(nemra_dev.sorteio(p_semente, -((id_base + m) * 10000000 + k), 1) * 6)::integer]
    FROM (SELECT m, k, s, sp,
                 make_timestamp(v_ano, m, 1, 10, 0, 0)
                 + floor(nemra_dev.sorteio(p_semente, -((id_base + m) * 10000000 + k), 2)
                         * extract(day FROM make_date(v_ano, m, 1) + interval '1 month' - interval '1 day')) * interval '1 day' AS emissao
            FROM generate_series(1, 12) AS m,
                 generate_series(0, notas_mes - 1) AS k,
                 LATERAL (SELECT nemra_dev.sorteio(p_semente, -((id_base + m) * 10000000 + k), 6) AS sp,
                                 nemra_dev.sorteio(p_semente, -((id_base + m) * 10000000 + k), 7) AS s) AS d) AS n;

  -- Input items. Draws: 11 material, 12 value, 13 base 0, 14 no rate, 15 category, 16 missing material.
  INSERT INTO nemra_fis.item_nota_fiscal_entrada
         (id_nota_fiscal, sequencia_item, codigo_material, codigo_produto, descricao,
          sequencial_categoria_entrada, cfop, cst_icms, valor_contabil, base_calculo_icms,
          aliquota_icms, aliquota_reducao_icms, valor_icms, codigo_empresa)
  SELECT id, seq, material, NULL, format('Insumo de carga %s', material), cat,
         CASE WHEN uf = 'SP' THEN '1' ELSE '2' END || CASE cat WHEN 902 THEN '556' WHEN 903 THEN '551' ELSE '101' END,
         CASE WHEN aliquota IS NULL THEN '090' ELSE '000' END,
         valor, base, aliquota, NULL,
         CASE WHEN aliquota IS NULL THEN round(base * 0.0372, 2) ELSE round(base * aliquota / 100, 2) END,
         empresa
    FROM (SELECT n.id_nota_fiscal AS id, n.codigo_empresa AS empresa, j.seq, n.uf_fornecedor AS uf,
                 CASE WHEN c < 0.60 THEN 901 WHEN c < 0.75 THEN 902 WHEN c < 0.80 THEN 903 ELSE 904 END AS cat,
                 CASE WHEN nemra_dev.sorteio(p_semente, -n.id_nota_fiscal, 16 + 16 * j.seq) < 0.01 THEN 999999
                      WHEN c >= 0.80 THEN 900040
                      ELSE 900031 + floor(nemra_dev.sorteio(p_semente, -n.id_nota_fiscal, 11 + 16 * j.seq) * 9)::integer
                 END AS material,
                 v AS valor,
                 CASE WHEN nemra_dev.sorteio(p_semente, -n.id_nota_fiscal, 13 + 16 * j.seq) < 0.05 THEN 0 ELSE v END AS base,
                 CASE WHEN nemra_dev.sorteio(p_semente, -n.id_nota_fiscal, 14 + 16 * j.seq) < 0.05 THEN NULL
                      WHEN n.uf_fornecedor = 'SP' THEN 18.00 ELSE 12.00 END AS aliquota
            FROM (SELECT h.id_nota_fiscal, h.codigo_empresa, h.uf_fornecedor, (h.id_nota_fiscal % 10000000)::integer AS k
                    FROM nemra_fis.nota_fiscal_entrada h
                   WHERE h.id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000) AS n
            JOIN generate_series(1, 4) AS j (seq) ON n.k * 4 + j.seq <= p_itens_por_mes
            CROSS JOIN LATERAL (SELECT nemra_dev.sorteio(p_semente, -n.id_nota_fiscal, 15 + 16 * j.seq) AS c,
                                       round((20 + nemra_dev.sorteio(p_semente, -n.id_nota_fiscal, 12 + 16 * j.seq) * 9980)::numeric, 2) AS v) AS d
         ) AS y
   ORDER BY id, seq;

  -- Average history of the year: both kinds for the first company, benefited outputs only
  -- for the second; one month left out.
  DELETE FROM nemra_fis.historico_credito_proporcional
   WHERE codigo_empresa IN (e1, e2) AND ano = v_ano::text;
  INSERT INTO nemra_fis.historico_credito_proporcional (codigo_empresa, tipo, ano, mes, valor)
  SELECT e, t, v_ano::text, lpad(m::text, 2, '0'),
         round((p_itens_por_mes * CASE t WHEN 'B' THEN 140 ELSE 1300 END
                * (0.8 + 0.4 * nemra_dev.sorteio(p_semente, (e * 10000 + v_ano) * 100 + m, ascii(t))))::numeric, 2)
    FROM (VALUES (e1, 'B'), (e1, 'R'), (e2, 'B')) AS x (e, t), generate_series(1, 12) AS m
   WHERE m <> 6;

  IF EXISTS (SELECT 1 FROM nemra_fis.item_nota_fiscal_saida i
              WHERE i.id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000
                AND (NOT EXISTS (SELECT 1 FROM nemra_fis.nota_fiscal_saida h
                                  WHERE h.id_nota_fiscal = i.id_nota_fiscal AND h.codigo_empresa = i.codigo_empresa)
                     OR NOT EXISTS (SELECT 1 FROM nemra_ven.categoria_pedido c
                                     WHERE c.sequencial_categoria_pedido = i.sequencial_categoria_pedido)))
     OR EXISTS (SELECT 1 FROM nemra_fis.item_nota_fiscal_entrada i
              WHERE i.id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000
                AND (NOT EXISTS (SELECT 1 FROM nemra_fis.nota_fiscal_entrada h
                                  WHERE h.id_nota_fiscal = i.id_nota_fiscal AND h.codigo_empresa = i.codigo_empresa)
                     OR NOT EXISTS (SELECT 1 FROM nemra_mat.categoria_entrada c
                                     WHERE c.sequencial_categoria_entrada = i.sequencial_categoria_entrada))) THEN
    RAISE EXCEPTION 'gera_massa: generated items without their invoice (and its company) or category';
  END IF;

  -- Fresh statistics for every table the report statements read: the planner's join order
  -- depends on them (e.g. the number of states and rule items).
  ANALYZE nemra_fis.nota_fiscal_saida, nemra_fis.item_nota_fiscal_saida,
          nemra_fis.nota_fiscal_entrada, nemra_fis.item_nota_fiscal_entrada,
          nemra_fis.historico_credito_proporcional, nemra_fis.empresa, nemra_fis.parametro_livros,
          nemra_fis.estorno_consumo_proprio, nemra_fis.estorno_faturamento_efetivo,
          nemra_fis.estorno_categoria_escriturada, nemra_fis.estorno_categoria_devolucao,
          nemra_fis.estorno_benef_escriturada, nemra_fis.estorno_material_escriturada,
          nemra_fis.estorno_benef_devolucao, nemra_fis.estorno_material_devolucao,
          nemra_fis.estorno_saidas_sem_retorno,
          nemra_mat.material, nemra_mat.estado, nemra_mat.regiao_uf, nemra_mat.categoria_entrada,
          nemra_ven.produto, nemra_ven.grupo_icms, nemra_ven.item_grupo_icms, nemra_ven.categoria_pedido;

  RETURN QUERY
  SELECT (SELECT count(*) FROM nemra_fis.nota_fiscal_saida
           WHERE id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000),
         (SELECT count(*) FROM nemra_fis.item_nota_fiscal_saida
           WHERE id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000),
         (SELECT count(*) FROM nemra_fis.nota_fiscal_entrada
           WHERE id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000),
         (SELECT count(*) FROM nemra_fis.item_nota_fiscal_entrada
           WHERE id_nota_fiscal BETWEEN id_base * 10000000 AND (id_base + 99) * 10000000);
END
$$;

REVOKE ALL ON FUNCTION nemra_dev.sorteio(integer, numeric, integer) FROM PUBLIC;
REVOKE ALL ON FUNCTION nemra_dev.gera_massa(numeric, numeric, integer, integer) FROM PUBLIC;
