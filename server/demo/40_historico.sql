-- History of monthly amounts for nemra_fis.media_creditos_proporcional (2024).
--
-- Company 1: benefited outputs ('B') and outputs without return ('R') for January to
-- November, June missing (a gap the average leaves out). Company 2: 'B' only, so its
-- average of outputs without return is the month's own amount. Company 3: no history, its
-- averages are the month's own amounts (in February it has benefited outputs and no output
-- without return: the factor is then the average of benefited outputs itself).
INSERT INTO nemra_fis.historico_credito_proporcional (codigo_empresa, tipo, ano, mes, valor)
SELECT 1, t.tipo, '2024', lpad(m::text, 2, '0'),
       CASE t.tipo WHEN 'B' THEN 3200.00 + m * 95.40 ELSE 24500.00 + m * 912.70 END
  FROM generate_series(1, 11) AS m
 CROSS JOIN (VALUES ('B'), ('R')) AS t (tipo)
 WHERE m <> 6
ON CONFLICT DO NOTHING;

INSERT INTO nemra_fis.historico_credito_proporcional (codigo_empresa, tipo, ano, mes, valor)
SELECT 2, 'B', '2024', lpad(m::text, 2, '0'), 3350.00 + m * 88.10
  FROM generate_series(1, 11) AS m
ON CONFLICT DO NOTHING;

-- The year before, for company 1: never part of a 2024 average.
INSERT INTO nemra_fis.historico_credito_proporcional (codigo_empresa, tipo, ano, mes, valor) VALUES
  (1, 'B', '2023', '12', 99999.00),
  (1, 'R', '2023', '12', 99999.00)
ON CONFLICT DO NOTHING;
