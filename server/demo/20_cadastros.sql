-- Demo master data and reversal configuration.
--
-- Key scheme of the ICMS rule items: group * 100 + order category * 10 + destination region,
-- e.g. 1023 = group 10, category 2 (own consumption), region 3 (Sudeste).

-- Materials: 1001-1004 are also sold as products; 2001-2005 are inputs only. Material 9999
-- appears on a document but has no record (see 30_notas.sql).
INSERT INTO nemra_mat.material (codigo_material, descricao, unidade) VALUES
  (1001, 'Biscoito recheado chocolate 140 g',      'CX'),
  (1002, 'Macarrão espaguete 500 g',               'FD'),
  (1003, 'Farinha de trigo especial 1 kg',         'FD'),
  (1004, 'Bolo pronto sabor laranja 300 g',        'CX'),
  (2001, 'Farinha de trigo a granel',              'KG'),
  (2002, 'Açúcar cristal saco 50 kg',              'SC'),
  (2003, 'Gordura vegetal balde 15 kg',            'BD'),
  (2004, 'Filme BOPP para embalagem - bobina',     'BB'),
  (2005, 'Óleo lubrificante para máquinas 20 l',   'GL')
ON CONFLICT DO NOTHING;

INSERT INTO nemra_ven.grupo_icms (sequencial_grupo_icms, descricao) VALUES
  (10, 'Alimentos industrializados - tributação integral'),
  (20, 'Alimentos da cesta básica - base reduzida')
ON CONFLICT DO NOTHING;

-- Products. Material 2005 has no product: an output of it has no ICMS rule item.
INSERT INTO nemra_ven.produto (codigo_produto, descricao, sequencial_grupo_icms) VALUES
  (1001, 'BISCOITO RECHEADO CHOCOLATE 140G',  10),
  (1002, 'MACARRAO ESPAGUETE 500G',           20),
  (1003, 'FARINHA DE TRIGO ESPECIAL 1KG',     20),
  (1004, 'BOLO PRONTO LARANJA 300G',          10)
ON CONFLICT DO NOTHING;

INSERT INTO nemra_ven.categoria_pedido (sequencial_categoria_pedido, descricao_categoria_pedido) VALUES
  (1, 'Venda de produção do estabelecimento'),
  (2, 'Consumo próprio / uso interno'),
  (3, 'Devolução de compra de insumos'),
  (4, 'Remessa em bonificação'),
  (5, 'Transferência entre filiais')
ON CONFLICT DO NOTHING;

INSERT INTO nemra_mat.categoria_entrada (sequencial_categoria_entrada, descricao_categoria_entrada) VALUES
  (1, 'Compra de insumos para industrialização'),
  (2, 'Compra de material de uso e consumo'),
  (3, 'Compra de ativo imobilizado'),
  (4, 'Compra de embalagens')
ON CONFLICT DO NOTHING;

-- Rule items for groups 10 and 20, categories 1-5, destination regions 2, 3 and 4. Regions 1
-- (Norte) and 5 (Centro-Oeste) have none: outputs to them have no rule item.
-- Rates: 18% in the Sudeste, 12% to the Sul, 7% to the Nordeste; group 20 has a base
-- reduction of 33.33%.
INSERT INTO nemra_ven.item_grupo_icms
       (sequencial_item_grupo_icms, sequencial_grupo_icms, sequencial_categoria_pedido, destino,
        cfop, cst_icms, aliquota_icms, aliquota_reducao_icms, descricao)
SELECT g.grupo * 100 + c.categoria * 10 + d.regiao,
       g.grupo, c.categoria, d.regiao,
       CASE WHEN d.regiao = 3 THEN '5' ELSE '6' END || c.cfop,
       g.cst,
       d.aliquota,
       g.reducao,
       c.nome || ' - ' || r.descricao
  FROM (VALUES (10, '000', NULL::numeric), (20, '020', 33.33)) AS g (grupo, cst, reducao)
 CROSS JOIN (VALUES (1, '101', 'Venda'), (2, '949', 'Consumo próprio'), (3, '201', 'Devolução de compra'),
                    (4, '910', 'Bonificação'), (5, '151', 'Transferência')) AS c (categoria, cfop, nome)
 CROSS JOIN (VALUES (2, 7.00), (3, 18.00), (4, 12.00)) AS d (regiao, aliquota)
  JOIN nemra_mat.regiao_uf r ON r.codigo_regiao_uf = d.regiao
ON CONFLICT DO NOTHING;

-- Own consumption: the rule items of category 2. Rule item 1022 (group 10 to the Nordeste)
-- is listed twice, so its items count twice (the statements join the configuration, they do
-- not test existence); one document of July uses it (30_notas.sql).
INSERT INTO nemra_fis.estorno_consumo_proprio (id_estorno_consumo_proprio, sequencial_item_grupo_icms) VALUES
  (1, 1022), (2, 1023), (3, 1024), (4, 2022), (5, 2023), (6, 2024),
  (7, 1022)
ON CONFLICT DO NOTHING;

-- Effective billing: the sales (category 1).
INSERT INTO nemra_fis.estorno_faturamento_efetivo (id_estorno_faturamento_efetivo, sequencial_item_grupo_icms) VALUES
  (1, 1012), (2, 1013), (3, 1014), (4, 2012), (5, 2013), (6, 2014)
ON CONFLICT DO NOTHING;

-- Booked input credit: purchases of inputs (1) and packaging (4); material for use and
-- consumption (2) does not count.
INSERT INTO nemra_fis.estorno_categoria_escriturada (id_estorno_categoria_escriturada, sequencial_categoria_entrada) VALUES
  (1, 1), (2, 4)
ON CONFLICT DO NOTHING;

-- Returns of inputs: order category 3.
INSERT INTO nemra_fis.estorno_categoria_devolucao (id_estorno_categoria_devolucao, sequencial_categoria_pedido) VALUES
  (1, 3)
ON CONFLICT DO NOTHING;

-- Book parameter sets. Company 1 has two (104: a special regime), so rules hanging on both
-- match its documents twice.
INSERT INTO nemra_fis.parametro_livros (id_parametro_livro, codigo_empresa, descricao) VALUES
  (101, 1, 'Livros fiscais - matriz'),
  (102, 2, 'Livros fiscais - filial Campinas'),
  (103, 3, 'Livros fiscais'),
  (104, 1, 'Livros fiscais - regime especial de crédito')
ON CONFLICT DO NOTHING;

-- Booked-credit rules. Packaging (category 4) of company 1 is covered by 503 and by 504 (its
-- second book parameter set): its items count once per rule, and the exclusion of material
-- 2004 under 503 does not apply under 504. Material 2003 is excluded for company 1 (501) but
-- not for company 2 (502).
INSERT INTO nemra_fis.estorno_benef_escriturada
       (id_estorno_benef_escriturada, sequencial_categoria_entrada, id_parametro_livro) VALUES
  (501, 1, 101), (502, 1, 102), (503, 4, 101), (504, 4, 104), (505, 1, 103), (506, 4, 102)
ON CONFLICT DO NOTHING;
INSERT INTO nemra_fis.estorno_material_escriturada (id_estorno_benef_escriturada, codigo_material) VALUES
  (501, 2003), (503, 2004), (506, 2004)
ON CONFLICT DO NOTHING;

-- Return rules: category 3 for each company; returns of material 2002 are excluded for
-- company 1 only.
INSERT INTO nemra_fis.estorno_benef_devolucao
       (id_estorno_benef_devolucao, sequencial_categoria_pedido, id_parametro_livro) VALUES
  (601, 3, 101), (602, 3, 102), (603, 3, 103)
ON CONFLICT DO NOTHING;
INSERT INTO nemra_fis.estorno_material_devolucao (id_estorno_benef_devolucao, codigo_material) VALUES
  (601, 2002)
ON CONFLICT DO NOTHING;

-- Outputs without return: the definitive outputs, sales (category 1) and bonuses (category 4)
-- of both groups to every region with rule items, for companies 1 and 2 (ids 701-724).
-- Company 3 has only its bonuses of group 10 to the Sudeste (725), so a month with sales but
-- no bonus has no output without return.
INSERT INTO nemra_fis.estorno_saidas_sem_retorno
       (id_estorno_saidas_sem_retorno, sequencial_item_grupo_icms, id_parametro_livro)
SELECT 700 + row_number() OVER (ORDER BY p.id_parametro_livro, i.sequencial_item_grupo_icms),
       i.sequencial_item_grupo_icms, p.id_parametro_livro
  FROM nemra_ven.item_grupo_icms i
 CROSS JOIN (VALUES (101), (102)) AS p (id_parametro_livro)
 WHERE i.sequencial_categoria_pedido IN (1, 4)
   AND i.sequencial_item_grupo_icms BETWEEN 1000 AND 2999
ON CONFLICT DO NOTHING;
INSERT INTO nemra_fis.estorno_saidas_sem_retorno
       (id_estorno_saidas_sem_retorno, sequencial_item_grupo_icms, id_parametro_livro) VALUES
  (725, 1043, 103)
ON CONFLICT DO NOTHING;
