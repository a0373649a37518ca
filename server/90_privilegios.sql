-- Privileges.
--
-- Login users (members of nemra_user, NOINHERIT) get, outside the role, only what the
-- session itself needs: the hand-over rows of their own session, the one-row table, the
-- current company, the date format, error translation, the role's password check and the
-- rights functions. Everything in nemra_fis, nemra_mat and nemra_ven is granted to
-- nemra_user only, so it is reachable after SET ROLE nemra_user and not before.

-- nemra: open to every login user of the database.
GRANT USAGE ON SCHEMA nemra TO PUBLIC;
GRANT SELECT ON nemra.dual TO PUBLIC;
GRANT SELECT, INSERT, DELETE ON nemra.nemra_session TO PUBLIC;
GRANT UPDATE (name, c_value, n_value) ON nemra.nemra_session TO PUBLIC;
GRANT SELECT ON nemra.erro_mensagem TO PUBLIC;
REVOKE ALL ON nemra.usuario_direito, nemra.usuario_empresa FROM PUBLIC;
GRANT EXECUTE ON FUNCTION nemra.sessao_id(),
                          nemra.pkg_nemra__get_empresa(),
                          nemra.pkg_erro__mensagem_erro(text),
                          nemra.habilita_papel(text, text),
                          nemra.tem_permissao(text, text),
                          nemra.permissao_empresa(numeric),
                          nemra.sessao_habilitada(),
                          nemra.usuario_empresas(),
                          nemra.mapa_empresas(numeric[])
      TO PUBLIC;
GRANT EXECUTE ON PROCEDURE nemra.pkg_nemra__set_empresa(numeric),
                           nemra.set_nls_parameters()
      TO PUBLIC;

-- The fiscal schemas: nemra_user only, read-only but for the session's inconsistency rows.
REVOKE ALL ON SCHEMA nemra_fis, nemra_mat, nemra_ven FROM PUBLIC;
GRANT USAGE ON SCHEMA nemra_fis, nemra_mat, nemra_ven TO nemra_user;
GRANT SELECT ON ALL TABLES IN SCHEMA nemra_fis, nemra_mat, nemra_ven TO nemra_user;
GRANT INSERT, DELETE ON nemra_fis.inconsistencia_contabilizacao,
                        nemra_fis.inconsistencia_pendente
      TO nemra_user;
REVOKE ALL ON ALL ROUTINES IN SCHEMA nemra_fis, nemra_mat, nemra_ven FROM PUBLIC;
GRANT EXECUTE ON ALL ROUTINES IN SCHEMA nemra_fis, nemra_mat, nemra_ven TO nemra_user;

-- Tables and routines that later scripts add to these schemas follow the same rule.
ALTER DEFAULT PRIVILEGES IN SCHEMA nemra_fis, nemra_mat, nemra_ven
  GRANT SELECT ON TABLES TO nemra_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA nemra_fis, nemra_mat, nemra_ven
  GRANT EXECUTE ON ROUTINES TO nemra_user;

-- Row security on every table of the fiscal schemas: a table without a policy of its own
-- (a company's rows, the session's rows) gets one that opens it only to a session that
-- enabled NEMRA_USER with its password. The role alone (plain SET ROLE, or ALTER ROLE ...
-- SET role) reads nothing. Once per statement: the test is an uncorrelated sub-select, written
-- as a null test for the planner's estimate (see 50_cadastros.sql).
DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT c.oid::regclass AS tabela, c.relname || '_sessao_habilitada' AS politica
             FROM pg_catalog.pg_class c
             JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
            WHERE n.nspname IN ('nemra_fis', 'nemra_mat', 'nemra_ven')
              AND c.relkind IN ('r', 'p')
              AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_policy p
                               WHERE p.polrelid = c.oid AND p.polname <> c.relname || '_sessao_habilitada')
            ORDER BY 1
  LOOP
    EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', t.tabela);
    EXECUTE format('DROP POLICY IF EXISTS %I ON %s', t.politica, t.tabela);
    EXECUTE format('CREATE POLICY %I ON %s USING ((SELECT nullif(nemra.sessao_habilitada(), false)) IS NOT NULL)',
                   t.politica, t.tabela);
  END LOOP;
END
$$;
