-- Online accounting: inconsistencies of a refused accounting run.
--
-- When an accounting run refuses an operation it raises an error whose message contains
-- CTB_ONLINE. Its findings must outlive the failed statement, whose transaction is rolled
-- back, so the run writes them to a pending table of the session and COMMITs before it
-- raises (a procedure called outside an explicit transaction may commit). The module then
-- calls grava_inconsistencia (pending -> the table it lists), shows the rows, and calls
-- zera_inconsistencia plus "DELETE NEMRA_FIS.INCONSISTENCIA_CONTABILIZACAO".
-- Both tables are private to the database session (row-level security), so the plain
-- DELETE of the module removes that session's rows only; like every fiscal table they are
-- reachable only in a session that enabled NEMRA_USER with its password. Rows of sessions
-- that ended without clearing them go when another session starts (nemra.habilita_papel).

CREATE TABLE IF NOT EXISTS nemra_fis.inconsistencia_contabilizacao (
  codigo_empresa numeric(4),
  data           timestamp(0),
  chave          numeric(18),
  especie        varchar(30),
  documento      varchar(30),
  descricao_erro text,
  sessao         text NOT NULL DEFAULT nemra.sessao_id()
);
CREATE INDEX IF NOT EXISTS inconsistencia_contabilizacao_sessao_ix
  ON nemra_fis.inconsistencia_contabilizacao (sessao);

CREATE TABLE IF NOT EXISTS nemra_fis.inconsistencia_pendente (
  sequencia      bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  codigo_empresa numeric(4),
  data           timestamp(0),
  chave          numeric(18),
  especie        varchar(30),
  documento      varchar(30),
  descricao_erro text,
  sessao         text NOT NULL DEFAULT nemra.sessao_id()
);
CREATE INDEX IF NOT EXISTS inconsistencia_pendente_sessao_ix
  ON nemra_fis.inconsistencia_pendente (sessao);

ALTER TABLE nemra_fis.inconsistencia_contabilizacao ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS inconsistencia_contabilizacao_da_sessao ON nemra_fis.inconsistencia_contabilizacao;
CREATE POLICY inconsistencia_contabilizacao_da_sessao ON nemra_fis.inconsistencia_contabilizacao
  USING (sessao = nemra.sessao_id() AND (SELECT nullif(nemra.sessao_habilitada(), false)) IS NOT NULL)
  WITH CHECK (sessao = nemra.sessao_id() AND (SELECT nullif(nemra.sessao_habilitada(), false)) IS NOT NULL);

ALTER TABLE nemra_fis.inconsistencia_pendente ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS inconsistencia_pendente_da_sessao ON nemra_fis.inconsistencia_pendente;
CREATE POLICY inconsistencia_pendente_da_sessao ON nemra_fis.inconsistencia_pendente
  USING (sessao = nemra.sessao_id() AND (SELECT nullif(nemra.sessao_habilitada(), false)) IS NOT NULL)
  WITH CHECK (sessao = nemra.sessao_id() AND (SELECT nullif(nemra.sessao_habilitada(), false)) IS NOT NULL);

-- NEMRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA: the session's pending findings
-- become the rows of the table (replacing what the session had there).
-- The filters on the session are explicit as well, so an administrator's session, which row
-- security does not restrict, still handles only its own rows.
CREATE OR REPLACE PROCEDURE nemra_fis.pkg_inconsistencia_contabil__grava_inconsistencia()
LANGUAGE sql
AS $$
  DELETE FROM nemra_fis.inconsistencia_contabilizacao WHERE sessao = nemra.sessao_id();
  INSERT INTO nemra_fis.inconsistencia_contabilizacao
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM nemra_fis.inconsistencia_pendente
   WHERE sessao = nemra.sessao_id()
   ORDER BY sequencia;
$$;

-- NEMRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA: clears the session's pending state.
CREATE OR REPLACE PROCEDURE nemra_fis.pkg_inconsistencia_contabil__zera_inconsistencia()
LANGUAGE sql
AS $$
  DELETE FROM nemra_fis.inconsistencia_pendente WHERE sessao = nemra.sessao_id();
$$;

-- An accounting run that refuses: records p_quantidade findings for company p_empresa and
-- raises the CTB_ONLINE error. Used by the demo and the tests in place of the host's real
-- accounting. Must be called on its own (CALL in autocommit), since it commits its findings.
CREATE OR REPLACE PROCEDURE nemra_fis.pkg_contabil__simula_recusa(p_empresa numeric, p_quantidade numeric)
LANGUAGE plpgsql
AS $$
DECLARE
  v_quantidade integer := greatest(coalesce(round(p_quantidade), 0), 0);
BEGIN
  -- A new run starts from a clean state.
  DELETE FROM nemra_fis.inconsistencia_pendente WHERE sessao = nemra.sessao_id();

  INSERT INTO nemra_fis.inconsistencia_pendente
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT p_empresa,
         date_trunc('day', localtimestamp) - ((n - 1) % 5) * interval '1 day',
         480000 + n * 17,
         (ARRAY['NF-e SAÍDA', 'NF-e ENTRADA', 'CT-e', 'NFS-e', 'NF-e SAÍDA'])[1 + (n - 1) % 5],
         lpad((100000 + n * 37)::text, 9, '0'),
         CASE (n - 1) % 5
           WHEN 0 THEN 'Conta contábil de receita não cadastrada para o CFOP 5102 na categoria VENDA MERCADO INTERNO.'
           WHEN 1 THEN 'Histórico padrão inexistente para o lançamento de ICMS a recuperar.'
           WHEN 2 THEN 'Centro de custo obrigatório não informado no rateio do frete sobre compras. '
                    || 'O documento possui 3 itens rateados entre os centros de custo 1.01.002 (Produção), '
                    || '1.02.001 (Manutenção) e 2.01.004 (Comercial), mas a soma dos percentuais de rateio '
                    || 'resulta em 97,5%, diferente dos 100% exigidos pela regra de contabilização on-line. '
                    || 'Revise o rateio no cadastro do documento e processe novamente.'
           WHEN 3 THEN E'Lançamento desbalanceado:\nDébitos  R$ 1.250,00\nCréditos R$ 1.205,00\nDiferença R$ 45,00'
           ELSE 'Período contábil fechado para a data do documento.'
         END
    FROM generate_series(1, v_quantidade) AS n;

  COMMIT;

  RAISE EXCEPTION 'ORA-20999: CTB_ONLINE - Contabilização on-line recusou a operação: % inconsistência(s) encontrada(s).',
        v_quantidade;
END
$$;
