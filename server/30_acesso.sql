-- Users' rights, the password of NEMRA_USER and the development login user.
--
-- Settings read from the loader's environment (never echoed, never stored in clear):
--   NEMRA_ROLE_PASSWORD   password of the role NEMRA_USER: 29 capital letters and digits
--   NEMRA_APP_USER        development login user to create (optional; nothing is created
--   NEMRA_APP_PASSWORD    when unset or empty) and its password

-- Rights of a login user on a window: which functions (e.g. 'print') the user may use on
-- which window. The window is named by its component name ('F_REstornoConsumoProprio'), as
-- the module's TemPermissao passes it; names compare without regard to letter case.
CREATE TABLE IF NOT EXISTS nemra.usuario_direito (
  usuario varchar(63)  NOT NULL,
  janela  varchar(100) NOT NULL,
  direito varchar(30)  NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS usuario_direito_uk
  ON nemra.usuario_direito (usuario, upper(janela), upper(direito));

-- Companies a login user may see.
CREATE TABLE IF NOT EXISTS nemra.usuario_empresa (
  usuario        varchar(63) NOT NULL,
  codigo_empresa numeric(4)  NOT NULL,
  PRIMARY KEY (usuario, codigo_empresa)
);

REVOKE ALL ON nemra.usuario_direito, nemra.usuario_empresa FROM PUBLIC;

-- TemPermissao: 1 when the login user of the session holds the right on the window, else 0.
-- session_user, not current_user: after SET ROLE the current user is the role.
CREATE OR REPLACE FUNCTION nemra.tem_permissao(p_direito text, p_janela text) RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM nemra.usuario_direito d
                            WHERE d.usuario = session_user::text
                              AND upper(d.janela) = upper(p_janela)
                              AND upper(d.direito) = upper(p_direito))
              THEN 1 ELSE 0 END
$$;

-- 1 when the login user of the session may see the company, else 0. A row with company 0
-- (the host's code for "<Todas>") gives the login every company.
CREATE OR REPLACE FUNCTION nemra.permissao_empresa(p_codigo_empresa numeric) RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM nemra.usuario_empresa u
                            WHERE u.usuario = session_user::text
                              AND u.codigo_empresa IN (p_codigo_empresa, 0))
              THEN 1 ELSE 0 END
$$;

-- Password of NEMRA_USER, as a salted bcrypt hash that only the owner can read.
CREATE TABLE IF NOT EXISTS nemra_seg.papel_senha (
  papel varchar(63) PRIMARY KEY,
  hash  text NOT NULL
);
REVOKE ALL ON nemra_seg.papel_senha FROM PUBLIC;

-- Sessions that enabled a role with its password: the mark that row security asks for.
-- Written only by habilita_papel: a row with the session's identity (nemra.sessao_id(), which
-- no client can forge), its server process and a random key, which the session keeps in the
-- setting nemra.marca_papel. A session that did not pass the check has no row whose key it
-- could know; a key copied from another session is bound to that session's process and login.
-- A plain SET ROLE, or a role made permanent with ALTER ROLE ... SET role, leaves no mark.
-- Rows of sessions that have ended are removed when a session starts.
CREATE TABLE IF NOT EXISTS nemra_seg.sessao_papel (
  sessao  text PRIMARY KEY,
  pid     integer NOT NULL,
  marca   text NOT NULL UNIQUE,
  usuario text NOT NULL,
  papel   text NOT NULL,
  inicio  timestamptz NOT NULL DEFAULT pg_catalog.now()
);
REVOKE ALL ON nemra_seg.sessao_papel FROM PUBLIC;

-- Row security asks the two functions below once per statement and per table read: each
-- table of a statement gets its policy's sub-selects as init plans. They are plpgsql, whose
-- plans stay cached in the session, with one index look-up each (the key, not the session's
-- identity, which costs more to compute): a call costs some tens of microseconds.
-- PARALLEL RESTRICTED (the process is the leader's): the leader evaluates them and hands the
-- answers to parallel workers, so scans under row security stay parallel.

-- True when this session enabled its role with the password (as its login user), else false.
CREATE OR REPLACE FUNCTION nemra.sessao_habilitada() RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER PARALLEL RESTRICTED
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  RETURN EXISTS (SELECT 1 FROM nemra_seg.sessao_papel s
                  WHERE s.marca = current_setting('nemra.marca_papel', true)
                    AND s.pid = pg_backend_pid()
                    AND s.usuario = session_user::text);
END
$$;

-- The companies whose fiscal rows the session may read: those of its login user, in a session
-- that enabled its role with the password. Null when that login may see every company
-- (company 0); empty when the session did not enable the role. Whoever tests
-- `x = ANY (usuario_empresas())` alone fails closed for "every company".
CREATE OR REPLACE FUNCTION nemra.usuario_empresas() RETURNS numeric[]
LANGUAGE plpgsql STABLE SECURITY DEFINER PARALLEL RESTRICTED
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  empresas numeric[];
BEGIN
  SELECT CASE
           WHEN NOT EXISTS (SELECT 1 FROM nemra_seg.sessao_papel s
                             WHERE s.marca = current_setting('nemra.marca_papel', true)
                               AND s.pid = pg_backend_pid()
                               AND s.usuario = session_user::text)
             THEN '{}'::numeric[]
           WHEN EXISTS (SELECT 1 FROM nemra.usuario_empresa u
                         WHERE u.usuario = session_user::text AND u.codigo_empresa = 0)
             THEN NULL
           ELSE ARRAY(SELECT u.codigo_empresa FROM nemra.usuario_empresa u
                       WHERE u.usuario = session_user::text ORDER BY 1)
         END
    INTO empresas;
  RETURN empresas;
END
$$;

-- The companies of usuario_empresas() as a bit map, for row security's test of each row: of
-- 20 000 bits, bit code + 9999 set for each company. Company codes are from -9999 to 9999
-- in every table that row security restricts (restringe_por_empresa checks it), so the
-- test costs one bit whatever the number of companies, where a look-up in the array
-- compared the row's code with the companies one by one: a login that may see hundreds of
-- companies made every read of a protected table several times slower. Codes
-- out of that range, fractions and nulls set nothing; null for null (every company).
CREATE OR REPLACE FUNCTION nemra.mapa_empresas(empresas numeric[]) RETURNS bytea
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  mapa bytea;
  empresa numeric;
BEGIN
  IF empresas IS NULL THEN
    RETURN NULL;
  END IF;
  mapa := decode(repeat('00', 2500), 'hex');
  FOREACH empresa IN ARRAY empresas LOOP
    IF empresa BETWEEN -9999 AND 9999 AND empresa = trunc(empresa) THEN
      mapa := set_bit(mapa, (empresa + 9999)::integer, 1);
    END IF;
  END LOOP;
  RETURN mapa;
END
$$;

-- Row security by the login user's companies on a table with a company column (codigo_empresa
-- unless named): the table answers only rows of the companies usuario_empresas() gives (all
-- of them when it gives null). The column is numeric(4,0), as the host's tables have it, or a
-- smallint (the items' company, the invoices' generated copy: cheaper to test per row), which
-- a check keeps to the four digits mapa_empresas covers; another type is refused. The policy
-- is <table>_do_usuario; calling again replaces it. How it is written for the planner: see
-- 50_cadastros.sql. Its first form took the table only.
DROP PROCEDURE IF EXISTS nemra_seg.restringe_por_empresa(regclass);
CREATE OR REPLACE PROCEDURE nemra_seg.restringe_por_empresa(tabela regclass, coluna name DEFAULT 'codigo_empresa')
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  nome text := (SELECT c.relname FROM pg_catalog.pg_class c WHERE c.oid = tabela);
  tipo text := (SELECT format_type(a.atttypid, a.atttypmod) FROM pg_catalog.pg_attribute a
                 WHERE a.attrelid = tabela AND a.attname = coluna AND NOT a.attisdropped);
  bit text;
BEGIN
  IF tipo = 'numeric(4,0)' THEN
    bit := format('%I::integer + 9999', coluna);
  ELSIF tipo = 'smallint' THEN
    bit := format('%I + 9999', coluna);
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k
                    WHERE k.conrelid = tabela AND k.conname = nome || '_' || coluna || '_ck') THEN
      EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %I CHECK (%I BETWEEN -9999 AND 9999)',
                     tabela, nome || '_' || coluna || '_ck', coluna);
    END IF;
  ELSE
    RAISE EXCEPTION 'row security by company needs % numeric(4,0) or smallint in %, not %',
      coluna, tabela, coalesce(tipo, 'absent');
  END IF;
  EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', tabela);
  EXECUTE format('DROP POLICY IF EXISTS %I ON %s', nome || '_do_usuario', tabela);
  EXECUTE format('CREATE POLICY %I ON %s USING ((SELECT nemra.usuario_empresas()) IS NULL'
                 ' OR nullif(get_bit((SELECT nemra.mapa_empresas(nemra.usuario_empresas())), %s), 0) IS NOT NULL)',
                 nome || '_do_usuario', tabela, bit);
END
$$;
REVOKE ALL ON PROCEDURE nemra_seg.restringe_por_empresa(regclass, name) FROM PUBLIC;

-- Identities (as nemra.sessao_id() gives them) of every session of the cluster now.
-- VOLATILE: read afresh by each statement that calls it.
CREATE OR REPLACE FUNCTION nemra_seg.sessoes_vivas() RETURNS text[]
LANGUAGE sql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT ARRAY(SELECT a.pid::text || '@' || (extract(epoch FROM a.backend_start) * 1000000)::bigint::text
                 FROM pg_stat_get_activity(NULL) a
                WHERE a.pid IS NOT NULL AND a.backend_start IS NOT NULL)
$$;

-- Row security admits a join condition into an index scan of a protected table only when
-- its functions are marked leakproof: otherwise it runs after the policy, on every row the
-- scan reads. The keys of the fiscal tables are numeric and PostgreSQL leaves numeric
-- comparisons unmarked, although they cannot fail or tell anything but their result; without
-- the mark every invoice's items would be read in full instead of through their key.
-- A property of this database's catalog, set again by every load (pg_dump does not carry it).
ALTER FUNCTION pg_catalog.numeric_eq(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ne(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_lt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_le(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_gt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ge(numeric, numeric) LEAKPROOF;

-- Removes what sessions that no longer exist left in the session tables: hand-over rows,
-- accounting inconsistencies, role marks. A session that crashed never deletes its own.
-- The living sessions are read after the delete's snapshot is taken (the statistics cache is
-- cleared first), so rows of a session that started meanwhile are either invisible to the
-- delete or belong to a session in the list. Only one session cleans at a time; the others
-- skip it rather than wait or deadlock on the same rows.
CREATE OR REPLACE FUNCTION nemra_seg.remove_sessoes_encerradas() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  IF NOT pg_try_advisory_xact_lock(pg_catalog.hashtext('nemra_seg.remove_sessoes_encerradas')) THEN
    RETURN;
  END IF;
  PERFORM pg_stat_clear_snapshot();
  DELETE FROM nemra.nemra_session t
   WHERE NOT t.sessao = ANY ((SELECT nemra_seg.sessoes_vivas())::text[]);
  PERFORM pg_stat_clear_snapshot();
  DELETE FROM nemra_fis.inconsistencia_contabilizacao t
   WHERE NOT t.sessao = ANY ((SELECT nemra_seg.sessoes_vivas())::text[]);
  PERFORM pg_stat_clear_snapshot();
  DELETE FROM nemra_fis.inconsistencia_pendente t
   WHERE NOT t.sessao = ANY ((SELECT nemra_seg.sessoes_vivas())::text[]);
  PERFORM pg_stat_clear_snapshot();
  DELETE FROM nemra_seg.sessao_papel t
   WHERE NOT t.sessao = ANY ((SELECT nemra_seg.sessoes_vivas())::text[]);
END
$$;

-- SET ROLE r IDENTIFIED BY p arrives here as habilita_papel(r, p) before SET ROLE r: a wrong
-- or missing password raises the error Oracle gives for it (SQLSTATE 28P01). The right one
-- marks the session (row security opens the fiscal tables to marked sessions only). Every
-- session of the module passes here first, so this is where leftovers of ended sessions go.
CREATE OR REPLACE FUNCTION nemra.habilita_papel(papel text, senha text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  marca text;
BEGIN
  IF senha IS NULL OR senha = '' OR NOT EXISTS (
       SELECT 1 FROM nemra_seg.papel_senha s
        WHERE s.papel = upper(habilita_papel.papel)
          AND s.hash = nemra_seg.crypt(habilita_papel.senha, s.hash)) THEN
    RAISE EXCEPTION USING
      ERRCODE = 'invalid_password',
      MESSAGE = format('missing or invalid password for role "%s"', upper(coalesce(habilita_papel.papel, '')));
  END IF;
  PERFORM nemra_seg.remove_sessoes_encerradas();
  marca := encode(nemra_seg.gen_random_bytes(16), 'hex');
  INSERT INTO nemra_seg.sessao_papel AS m (sessao, pid, marca, usuario, papel)
  VALUES (nemra.sessao_id(), pg_backend_pid(), marca, session_user::text, upper(habilita_papel.papel))
  ON CONFLICT (sessao) DO UPDATE SET marca = EXCLUDED.marca, usuario = EXCLUDED.usuario, papel = EXCLUDED.papel;
  -- A session setting, like the role it goes with: kept on COMMIT, undone with the transaction.
  PERFORM set_config('nemra.marca_papel', marca, false);
END
$$;
REVOKE ALL ON FUNCTION nemra_seg.remove_sessoes_encerradas(), nemra_seg.sessoes_vivas() FROM PUBLIC;

\getenv role_pw NEMRA_ROLE_PASSWORD
\if :{?role_pw}
\else
\set role_pw ''
\endif
SELECT :'role_pw' ~ '^[A-Z0-9]{29}$' AS role_pw_ok \gset
\if :role_pw_ok
-- A new hash only when the password changed, so a second load leaves the row alone.
INSERT INTO nemra_seg.papel_senha AS s (papel, hash)
VALUES ('NEMRA_USER', nemra_seg.crypt(:'role_pw', nemra_seg.gen_salt('bf', 8)))
ON CONFLICT (papel) DO UPDATE SET hash = EXCLUDED.hash
 WHERE s.hash <> nemra_seg.crypt(:'role_pw', s.hash);
\else
DO $$ BEGIN
  RAISE EXCEPTION 'NEMRA_ROLE_PASSWORD is missing or is not 29 capital letters and digits';
END $$;
\endif
\unset role_pw

-- The development login user: logs in, inherits nothing, may SET ROLE nemra_user.
\getenv app_user NEMRA_APP_USER
\getenv app_pw NEMRA_APP_PASSWORD
\if :{?app_user}
\else
\set app_user ''
\endif
\if :{?app_pw}
\else
\set app_pw ''
\endif
SELECT :'app_user' <> '' AS tem_app_user,
       :'app_user' ~ '^[a-z_][a-z0-9_]{0,62}$' AS app_user_ok,
       :'app_pw' <> '' AS app_pw_ok,
       NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = :'app_user') AS criar_app_user
\gset
\if :tem_app_user
\if :app_user_ok
\else
DO $$ BEGIN RAISE EXCEPTION 'NEMRA_APP_USER must be a lower-case PostgreSQL name'; END $$;
\endif
\if :app_pw_ok
\else
DO $$ BEGIN RAISE EXCEPTION 'NEMRA_APP_PASSWORD is missing'; END $$;
\endif
\if :criar_app_user
CREATE ROLE :"app_user" LOGIN NOINHERIT;
\endif
ALTER ROLE :"app_user" LOGIN NOINHERIT PASSWORD :'app_pw';
GRANT nemra_user TO :"app_user";
-- May print from the report window.
INSERT INTO nemra.usuario_direito (usuario, janela, direito)
VALUES (:'app_user', 'F_REstornoConsumoProprio', 'print')
ON CONFLICT DO NOTHING;
-- Sees every company (row 0) until it is given companies of its own, as the demo data does.
INSERT INTO nemra.usuario_empresa (usuario, codigo_empresa)
SELECT :'app_user', 0
 WHERE NOT EXISTS (SELECT 1 FROM nemra.usuario_empresa WHERE usuario = :'app_user');
\endif
\unset app_pw
