-- Session state: hand-over rows, current company, date format.

-- Name/value rows that belong to the database session that wrote them. The host writes its
-- connection parameters here ('*BDE*' + name) before handing its connection to the module,
-- which reads and deletes them. Another session can neither see nor delete them.
CREATE TABLE IF NOT EXISTS nemra.nemra_session (
  name    varchar(200) NOT NULL,
  c_value varchar(4000),
  n_value numeric,
  sessao  text NOT NULL DEFAULT nemra.sessao_id()
);
CREATE INDEX IF NOT EXISTS nemra_session_sessao_ix ON nemra.nemra_session (sessao, name);

ALTER TABLE nemra.nemra_session ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS nemra_session_da_sessao ON nemra.nemra_session;
CREATE POLICY nemra_session_da_sessao ON nemra.nemra_session
  USING (sessao = nemra.sessao_id())
  WITH CHECK (sessao = nemra.sessao_id());

-- Current company of the database session (NEMRA.PKG_NEMRA.SET_EMPRESA / GET_EMPRESA). Kept
-- as a session setting: it follows the session, survives COMMIT and is undone by ROLLBACK
-- like any other setting. Null (no company) until set. A company the login user may not see
-- (nemra.permissao_empresa, in 30_acesso.sql) is refused; null clears the setting.
CREATE OR REPLACE PROCEDURE nemra.pkg_nemra__set_empresa(p_codigo_empresa numeric)
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_codigo integer := round(p_codigo_empresa)::integer;
BEGIN
  IF v_codigo IS NOT NULL AND nemra.permissao_empresa(v_codigo) <> 1 THEN
    RAISE EXCEPTION 'ORA-20010: O usuário % não tem permissão de acesso à empresa %.',
                    upper(session_user::text), v_codigo;
  END IF;
  PERFORM set_config('nemra.empresa', coalesce(v_codigo::text, ''), false);
END
$$;

CREATE OR REPLACE FUNCTION nemra.pkg_nemra__get_empresa() RETURNS integer
LANGUAGE sql STABLE
AS $$
  SELECT NULLIF(pg_catalog.current_setting('nemra.empresa', true), '')::integer
$$;

-- NEMRA.SET_NLS_PARAMETERS: the session's date format for text/date conversions that give
-- none (read by the compat functions), and day-first input of ambiguous date literals.
-- Output stays ISO so the client libraries keep parsing timestamps the same way.
CREATE OR REPLACE PROCEDURE nemra.set_nls_parameters()
LANGUAGE sql
AS $$
  SELECT pg_catalog.set_config('nemra.nls_date_format', 'DD/MM/RRRR', false);
  SELECT pg_catalog.set_config('DateStyle', 'ISO, DMY', false);
$$;
