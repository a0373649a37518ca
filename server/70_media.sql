-- Average of benefited outputs / outputs without return for the credit-reversal factor.

-- Closed monthly amounts of earlier months, per company and kind ('B' benefited outputs,
-- 'R' outputs without return), as the fiscal department books them at month end.
CREATE TABLE IF NOT EXISTS nemra_fis.historico_credito_proporcional (
  codigo_empresa numeric(4) NOT NULL REFERENCES nemra_fis.empresa,
  tipo           varchar(1) NOT NULL CHECK (tipo IN ('B', 'R')),
  ano            varchar(4) NOT NULL CHECK (ano ~ '^[0-9]{4}$'),
  mes            varchar(2) NOT NULL CHECK (mes ~ '^(0[1-9]|1[0-2])$'),
  valor          numeric(17,2) NOT NULL,
  PRIMARY KEY (codigo_empresa, tipo, ano, mes)
);

-- NEMRA_FIS.MEDIA_CREDITOS_PROPORCIONAL(company, year 'YYYY', month 'MM', amount, kind):
-- the year-to-date average of the kind's monthly amounts, i.e. the given month's amount
-- averaged with the amounts the history holds for the same company and kind in the months
-- before it in the same year:
--     (amount + sum of earlier months) / (1 + number of earlier months)
-- Null when the amount is null. Months without a history row are left out of the average.
-- The report statements call it twice per row: one primary-key range scan per call.
CREATE OR REPLACE FUNCTION nemra_fis.media_creditos_proporcional(
  p_codigo_empresa numeric, p_ano text, p_mes text, p_valor numeric, p_tipo text)
RETURNS numeric
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT (p_valor + coalesce(h.soma, 0)) / (1 + h.meses)
    FROM (SELECT pg_catalog.sum(valor) AS soma, pg_catalog.count(*) AS meses
            FROM nemra_fis.historico_credito_proporcional
           WHERE codigo_empresa = p_codigo_empresa
             AND tipo = p_tipo
             AND ano = p_ano
             AND mes < p_mes) h
   WHERE p_valor IS NOT NULL
$$;

-- Row security by the login user's companies (see 50_cadastros.sql).
CALL nemra_seg.restringe_por_empresa('nemra_fis.historico_credito_proporcional');
