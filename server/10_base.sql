-- Schemas, the application role and the identity of a database session.
--
-- Every script in server/ is loaded in name order by psql as the cluster's superuser and
-- must be idempotent: loading it again into the same database works and changes nothing.
-- Objects are always schema-qualified; the connections of the module put `compat` first on
-- their search_path, so bodies of functions name pg_catalog explicitly where it matters.

CREATE SCHEMA IF NOT EXISTS nemra;      -- host system core: session, rights, errors
CREATE SCHEMA IF NOT EXISTS nemra_fis;  -- fiscal books: companies, invoices, reversal rules
CREATE SCHEMA IF NOT EXISTS nemra_mat;  -- materials, states, entry categories
CREATE SCHEMA IF NOT EXISTS nemra_ven;  -- sales: products, ICMS groups and rule items
CREATE SCHEMA IF NOT EXISTS nemra_seg;  -- password hashes and pgcrypto; nobody but the owner
CREATE SCHEMA IF NOT EXISTS nemra_dev;  -- development tools (data generator); owner only

CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA nemra_seg;

REVOKE ALL ON SCHEMA nemra_seg FROM PUBLIC;
REVOKE ALL ON SCHEMA nemra_dev FROM PUBLIC;

-- NEMRA_USER: the role that carries the privileges of the report statements. Nobody logs in
-- with it; login users are its members without inheriting, so they reach its privileges only
-- after SET ROLE (which the database engine allows after nemra.habilita_papel).
SELECT NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'nemra_user') AS criar_nemra_user \gset
\if :criar_nemra_user
CREATE ROLE nemra_user NOLOGIN;
\endif

-- Identity of the current database session, for rows that belong to one session only.
-- Backend pid plus the backend's start time: a pid can be reused by a later session, the
-- pair cannot. Computed from the server's own bookkeeping, so no client can forge it.
-- SECURITY DEFINER because after SET ROLE the caller may no longer see its own backend's
-- start time in the statistics views.
CREATE OR REPLACE FUNCTION nemra.sessao_id() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER PARALLEL RESTRICTED
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT pg_backend_pid()::text || '@'
         || (extract(epoch FROM a.backend_start) * 1000000)::bigint::text
    FROM pg_stat_get_activity(pg_backend_pid()) a
$$;

-- The one-row table of the module's statements (`NEMRA.DUAL`). The key and the check
-- allow no second row.
CREATE TABLE IF NOT EXISTS nemra.dual (
  dummy varchar(1) NOT NULL DEFAULT 'X' PRIMARY KEY CHECK (dummy = 'X')
);
INSERT INTO nemra.dual (dummy) VALUES ('X') ON CONFLICT DO NOTHING;
-- Autovacuum never analyses a one-row table; without statistics the planner guesses
-- thousands of rows for it and builds the calendar with a bad plan.
ANALYZE nemra.dual;
