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

-- 1 when the login user of the session may see the company, else 0.
CREATE OR REPLACE FUNCTION nemra.permissao_empresa(p_codigo_empresa numeric) RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM nemra.usuario_empresa u
                            WHERE u.usuario = session_user::text
                              AND u.codigo_empresa = p_codigo_empresa)
              THEN 1 ELSE 0 END
$$;

-- Password of NEMRA_USER, as a salted bcrypt hash that only the owner can read.
CREATE TABLE IF NOT EXISTS nemra_seg.papel_senha (
  papel varchar(63) PRIMARY KEY,
  hash  text NOT NULL
);
REVOKE ALL ON nemra_seg.papel_senha FROM PUBLIC;

-- SET ROLE r IDENTIFIED BY p arrives here as habilita_papel(r, p) before SET ROLE r: a wrong
-- or missing password raises the error Oracle gives for it (SQLSTATE 28P01).
CREATE OR REPLACE FUNCTION nemra.habilita_papel(papel text, senha text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  IF senha IS NULL OR senha = '' OR NOT EXISTS (
       SELECT 1 FROM nemra_seg.papel_senha s
        WHERE s.papel = upper(habilita_papel.papel)
          AND s.hash = nemra_seg.crypt(habilita_papel.senha, s.hash)) THEN
    RAISE EXCEPTION USING
      ERRCODE = 'invalid_password',
      MESSAGE = format('missing or invalid password for role "%s"', upper(coalesce(habilita_papel.papel, '')));
  END IF;
END
$$;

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
\endif
\unset app_pw
