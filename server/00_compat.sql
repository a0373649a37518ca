-- Oracle compatibility for the module's SQL (schema compat).
--
-- The database engine opens every connection with search_path compat, pg_catalog, public,
-- so these functions and operators win over built-ins of the same signature for the
-- module's statements. Other scripts must not rely on that: they call compat.xxx by name.
-- Function bodies name pg_catalog and compat explicitly because they run under the
-- caller's search_path (SET search_path would keep the planner from inlining them).
--
-- What it offers: compat.dual; DECODE (Oracle's typing: the expression and the search
-- values compared in the type of the first search value, two nulls equal, the result in a
-- type common to the results); NVL; TO_CHAR and TO_DATE with RR/RRRR and
-- NLS_LANGUAGE=BRAZILIAN PORTUGUESE month names; TO_NUMBER; ADD_MONTHS; LAST_DAY;
-- TRUNC(date[, fmt]); ROUND on floats (half away from zero on the decimal value);
-- date +/- number of days; UPPER, LOWER and LIKE on numbers and dates (through their text);
-- and the comparison of a date with text, the text read through
-- the session's date format (nemra.nls_date_format, set by NEMRA.SET_NLS_PARAMETERS;
-- Oracle's default 'DD-MON-RR' when unset). Where Oracle reads an empty string as null
-- these do too.
--
-- Idempotent: CREATE OR REPLACE, and operators only when missing.

CREATE SCHEMA IF NOT EXISTS compat;
GRANT USAGE ON SCHEMA compat TO PUBLIC;

-- The one-row table of Oracle (`FROM dual`).
CREATE TABLE IF NOT EXISTS compat.dual (
  dummy varchar(1) NOT NULL DEFAULT 'X' PRIMARY KEY CHECK (dummy = 'X')
);
INSERT INTO compat.dual (dummy) VALUES ('X') ON CONFLICT DO NOTHING;
ANALYZE compat.dual;  -- the planner must know it holds one row
REVOKE ALL ON compat.dual FROM PUBLIC;
GRANT SELECT ON compat.dual TO PUBLIC;

-- ------------------------------------------------------------------ date formats

-- The session's format for dates given or wanted as text without a format.
CREATE OR REPLACE FUNCTION compat.nls_date_format() RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT coalesce(nullif(pg_catalog.current_setting('nemra.nls_date_format', true), ''), 'DD-MON-RR')
$$;

-- An Oracle date format as PostgreSQL's to_char/to_timestamp read it. RRRR (and for
-- output RR) have no PostgreSQL element: for input both become YYYY and the century is
-- worked out afterwards (compat.rr_century); for output RRRR is YYYY and RR is YY.
-- Quoted text is copied unchanged.
CREATE OR REPLACE FUNCTION compat.pg_date_format(fmt text, for_input boolean) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
  result text := '';
  i integer := 1;
  n integer := pg_catalog.length(fmt);
  c text;
  j integer;
BEGIN
  IF fmt IS NULL THEN
    RETURN NULL;
  END IF;
  WHILE i <= n LOOP
    c := pg_catalog.substr(fmt, i, 1);
    IF c = '"' THEN
      j := pg_catalog.strpos(pg_catalog.substr(fmt, i + 1), '"');
      IF j = 0 THEN
        result := result || pg_catalog.substr(fmt, i);
        EXIT;
      END IF;
      result := result || pg_catalog.substr(fmt, i, j + 1);
      i := i + j + 1;
    ELSIF pg_catalog.upper(pg_catalog.substr(fmt, i, 4)) = 'RRRR' THEN
      result := result || 'YYYY';
      i := i + 4;
    ELSIF pg_catalog.upper(pg_catalog.substr(fmt, i, 2)) = 'RR' THEN
      result := result || CASE WHEN for_input THEN 'YYYY' ELSE 'YY' END;
      i := i + 2;
    ELSE
      result := result || c;
      i := i + 1;
    END IF;
  END LOOP;
  RETURN result;
END
$$;

-- Whether a format reads a year with the RR rule, or a time of day.
CREATE OR REPLACE FUNCTION compat.format_has_rr(fmt text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT pg_catalog.regexp_replace(pg_catalog.upper(fmt), '"[^"]*"', '', 'g') ~ 'RR'
$$;

CREATE OR REPLACE FUNCTION compat.format_has_time(fmt text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT pg_catalog.regexp_replace(pg_catalog.upper(fmt), '"[^"]*"', '', 'g') ~ '(HH|MI|SS|AM|PM|A\.M\.|P\.M\.)'
$$;

-- Oracle's RR rule for a year read with fewer than three digits: years 00-49 and 50-99
-- fall in the century that keeps them nearest to the current year. Plain expressions (no
-- subquery), so the planner can inline them into a statement.
CREATE OR REPLACE FUNCTION compat.rr_offset(two_digit_year integer, current_year integer) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT (current_year / 100 + CASE WHEN current_year % 100 < 50 AND two_digit_year >= 50 THEN -1
                                    WHEN current_year % 100 >= 50 AND two_digit_year < 50 THEN 1
                                    ELSE 0 END) * 100
$$;

CREATE OR REPLACE FUNCTION compat.rr_century(ts timestamp, uses_rr boolean) RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN NOT uses_rr OR pg_catalog.date_part('year', ts) >= 100 THEN ts
    ELSE ts OPERATOR(pg_catalog.+) pg_catalog.make_interval(years => compat.rr_offset(
           pg_catalog.date_part('year', ts)::integer, pg_catalog.date_part('year', pg_catalog.now())::integer))
  END
$$;

-- ------------------------------------------------------------------ TO_DATE, TO_CHAR

-- Text to date with an Oracle format. A format without a time of day reads through
-- to_date, so no time-zone rule can move the day.
CREATE OR REPLACE FUNCTION compat.to_date(text, text) RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT compat.rr_century(
           CASE WHEN compat.format_has_time($2)
                THEN pg_catalog.to_timestamp(NULLIF(pg_catalog.btrim($1), ''),
                                             compat.pg_date_format($2, true))::timestamp
                ELSE pg_catalog.to_date(NULLIF(pg_catalog.btrim($1), ''),
                                        compat.pg_date_format($2, true))::timestamp
           END,
           compat.format_has_rr($2))
$$;

-- Without a format: the session's date format. The two formats sessions use are spelled
-- out, so a comparison evaluated once per row stays cheap.
CREATE OR REPLACE FUNCTION compat.to_date(text) RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT CASE compat.nls_date_format()
    WHEN 'DD/MM/RRRR' THEN compat.rr_century(pg_catalog.to_date(NULLIF(pg_catalog.btrim($1), ''), 'DD/MM/YYYY')::timestamp, true)
    WHEN 'DD-MON-RR' THEN compat.rr_century(pg_catalog.to_date(NULLIF(pg_catalog.btrim($1), ''), 'DD-MON-YYYY')::timestamp, true)
    ELSE compat.to_date($1, compat.nls_date_format())
  END
$$;

-- The language argument changes only how month names are read; they are not read here.
CREATE OR REPLACE FUNCTION compat.to_date(text, text, text) RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT compat.to_date($1, $2) $$;

CREATE OR REPLACE FUNCTION compat.to_date(timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT $1 $$;

-- Oracle turns the date into text with the session's format first, then reads it back.
CREATE OR REPLACE FUNCTION compat.to_date(timestamp, text) RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT compat.to_date(pg_catalog.to_char($1, compat.pg_date_format(compat.nls_date_format(), false)), $2) $$;

CREATE OR REPLACE FUNCTION compat.to_char(timestamp, text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.to_char($1, compat.pg_date_format($2, false)) $$;

CREATE OR REPLACE FUNCTION compat.to_char(timestamp) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT CASE compat.nls_date_format()
    WHEN 'DD/MM/RRRR' THEN pg_catalog.to_char($1, 'DD/MM/YYYY')
    WHEN 'DD-MON-RR' THEN pg_catalog.to_char($1, 'DD-MON-YY')
    ELSE compat.to_char($1, compat.nls_date_format())
  END
$$;

-- With NLS_LANGUAGE (or NLS_DATE_LANGUAGE) = [BRAZILIAN] PORTUGUESE, MONTH and MON give
-- the Portuguese names. MONTH pads with blanks to the longest name (FEVEREIRO, 9
-- characters) unless FM, which toggles the padding, is in force. The case follows the
-- element: MONTH, Month, month. Other languages give the built-in English names.
CREATE OR REPLACE FUNCTION compat.to_char(d timestamp, fmt text, nls text) RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
DECLARE
  months text[] := ARRAY['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO',
                         'AGOSTO', 'SETEMBRO', 'OUTUBRO', 'NOVEMBRO', 'DEZEMBRO'];
  months_lower text[] := ARRAY['janeiro', 'fevereiro', 'março', 'abril', 'maio', 'junho', 'julho',
                               'agosto', 'setembro', 'outubro', 'novembro', 'dezembro'];
  result text := '';
  i integer := 1;
  n integer;
  j integer;
  c text;
  width integer;
  name text;
  fill boolean := true;
  m integer;
BEGIN
  IF d IS NULL OR fmt IS NULL THEN
    RETURN NULL;
  END IF;
  IF pg_catalog.upper(COALESCE(nls, '')) !~ 'PORTUGUESE' THEN
    RETURN compat.to_char(d, fmt);
  END IF;
  m := pg_catalog.date_part('month', d)::integer;
  n := pg_catalog.length(fmt);
  WHILE i <= n LOOP
    c := pg_catalog.substr(fmt, i, 1);
    IF c = '"' THEN
      j := pg_catalog.strpos(pg_catalog.substr(fmt, i + 1), '"');
      IF j = 0 THEN
        result := result || pg_catalog.substr(fmt, i);
        EXIT;
      END IF;
      result := result || pg_catalog.substr(fmt, i, j + 1);
      i := i + j + 1;
      CONTINUE;
    END IF;
    IF pg_catalog.upper(pg_catalog.substr(fmt, i, 2)) = 'FM' THEN
      fill := NOT fill;
      result := result || pg_catalog.substr(fmt, i, 2);
      i := i + 2;
      CONTINUE;
    END IF;
    width := CASE WHEN pg_catalog.upper(pg_catalog.substr(fmt, i, 5)) = 'MONTH' THEN 5
                  WHEN pg_catalog.upper(pg_catalog.substr(fmt, i, 3)) = 'MON' THEN 3
                  ELSE 0 END;
    IF width > 0 THEN
      name := months_lower[m];
      IF width = 3 THEN
        name := pg_catalog.substr(name, 1, 3);
      END IF;
      IF pg_catalog.substr(fmt, i + 1, 1) ~ '[A-Z]' THEN
        name := CASE WHEN width = 3 THEN pg_catalog.substr(months[m], 1, 3) ELSE months[m] END;
      ELSIF pg_catalog.substr(fmt, i, 1) ~ '[A-Z]' THEN
        name := pg_catalog.upper(pg_catalog.substr(name, 1, 1)) || pg_catalog.substr(name, 2);
      END IF;
      IF width = 5 AND fill THEN
        name := pg_catalog.rpad(name, 9);
      END IF;
      result := result || '"' || name || '"';
      i := i + width;
      CONTINUE;
    END IF;
    result := result || c;
    i := i + 1;
  END LOOP;
  RETURN pg_catalog.to_char(d, compat.pg_date_format(result, false));
END
$$;

-- Dates of type date, and timestamps with time zone (now()), as the session's local time:
-- without these PostgreSQL's own to_char(timestamptz, text) would take them and not know RRRR.
CREATE OR REPLACE FUNCTION compat.to_char(date, text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT compat.to_char($1::timestamp, $2) $$;

CREATE OR REPLACE FUNCTION compat.to_char(date, text, text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT compat.to_char($1::timestamp, $2, $3) $$;

CREATE OR REPLACE FUNCTION compat.to_char(timestamptz, text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT compat.to_char($1::timestamp, $2) $$;

CREATE OR REPLACE FUNCTION compat.to_char(timestamptz, text, text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT compat.to_char($1::timestamp, $2, $3) $$;

-- Numbers as Oracle writes them: no trailing zeros, no zero before the decimal point.
CREATE OR REPLACE FUNCTION compat.to_char(numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT pg_catalog.regexp_replace(pg_catalog.trim_scale($1)::text, '^(-?)0\.', '\1.')
$$;

CREATE OR REPLACE FUNCTION compat.to_char(double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT compat.to_char($1::numeric) $$;

CREATE OR REPLACE FUNCTION compat.to_char(text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT $1 $$;

CREATE OR REPLACE FUNCTION compat.to_char(numeric, text, text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.to_char($1, $2) $$;

CREATE OR REPLACE FUNCTION compat.to_number(text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT NULLIF(pg_catalog.btrim($1), '')::numeric $$;

CREATE OR REPLACE FUNCTION compat.to_number(numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT $1 $$;

-- ------------------------------------------------------------------ date arithmetic

-- Oracle: the last day of a month maps to the last day of the target month.
CREATE OR REPLACE FUNCTION compat.add_months(timestamp, numeric) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN pg_catalog.date_trunc('day', $1) = pg_catalog.date_trunc('month', $1)
                                            OPERATOR(pg_catalog.+) interval '1 month' OPERATOR(pg_catalog.-) interval '1 day'
    THEN pg_catalog.date_trunc('month', $1 OPERATOR(pg_catalog.+) pg_catalog.make_interval(months => pg_catalog.trunc($2)::integer))
         OPERATOR(pg_catalog.+) interval '1 month' OPERATOR(pg_catalog.-) interval '1 day'
         OPERATOR(pg_catalog.+) ($1 OPERATOR(pg_catalog.-) pg_catalog.date_trunc('day', $1))
    ELSE $1 OPERATOR(pg_catalog.+) pg_catalog.make_interval(months => pg_catalog.trunc($2)::integer)
  END
$$;

CREATE OR REPLACE FUNCTION compat.add_months(text, numeric) RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT compat.add_months(compat.to_date($1), $2) $$;

-- The last day of the month, time of day kept.
CREATE OR REPLACE FUNCTION compat.last_day(timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT pg_catalog.date_trunc('month', $1) OPERATOR(pg_catalog.+) interval '1 month'
         OPERATOR(pg_catalog.-) interval '1 day' OPERATOR(pg_catalog.+) ($1 OPERATOR(pg_catalog.-) pg_catalog.date_trunc('day', $1))
$$;

-- VOLATILE on purpose (it is stable): a subquery whose columns compute it is not merged into
-- the query around it. The report's month calendar computes its window's end this way
-- (LAST_DAY(text) + 1), so the end reaches the invoice tables as a plain column, which row
-- security lets the date index use; merged, it would be an expression of functions that are
-- not leakproof, and the scan would read every document from the month's start on.
CREATE OR REPLACE FUNCTION compat.last_day(text) RETURNS timestamp
LANGUAGE sql VOLATILE PARALLEL SAFE
AS $$ SELECT compat.last_day(compat.to_date($1)) $$;

CREATE OR REPLACE FUNCTION compat.invalid_date_format(fmt text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'invalid_datetime_format',
    MESSAGE = pg_catalog.format('date format not recognized: %s', fmt);
END
$$;

-- TRUNC(date, fmt): the start of the year, quarter, month, ISO week, day, hour or minute.
CREATE OR REPLACE FUNCTION compat.trunc(timestamp, text) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE pg_catalog.upper(pg_catalog.btrim($2))
    WHEN 'YYYY' THEN pg_catalog.date_trunc('year', $1)
    WHEN 'SYYYY' THEN pg_catalog.date_trunc('year', $1)
    WHEN 'YEAR' THEN pg_catalog.date_trunc('year', $1)
    WHEN 'SYEAR' THEN pg_catalog.date_trunc('year', $1)
    WHEN 'YYY' THEN pg_catalog.date_trunc('year', $1)
    WHEN 'YY' THEN pg_catalog.date_trunc('year', $1)
    WHEN 'Y' THEN pg_catalog.date_trunc('year', $1)
    WHEN 'RRRR' THEN pg_catalog.date_trunc('year', $1)
    WHEN 'RR' THEN pg_catalog.date_trunc('year', $1)
    WHEN 'Q' THEN pg_catalog.date_trunc('quarter', $1)
    WHEN 'MONTH' THEN pg_catalog.date_trunc('month', $1)
    WHEN 'MON' THEN pg_catalog.date_trunc('month', $1)
    WHEN 'MM' THEN pg_catalog.date_trunc('month', $1)
    WHEN 'RM' THEN pg_catalog.date_trunc('month', $1)
    WHEN 'IW' THEN pg_catalog.date_trunc('week', $1)
    WHEN 'DDD' THEN pg_catalog.date_trunc('day', $1)
    WHEN 'DD' THEN pg_catalog.date_trunc('day', $1)
    WHEN 'J' THEN pg_catalog.date_trunc('day', $1)
    WHEN 'HH' THEN pg_catalog.date_trunc('hour', $1)
    WHEN 'HH12' THEN pg_catalog.date_trunc('hour', $1)
    WHEN 'HH24' THEN pg_catalog.date_trunc('hour', $1)
    WHEN 'MI' THEN pg_catalog.date_trunc('minute', $1)
    ELSE compat.invalid_date_format($2)
  END
$$;

CREATE OR REPLACE FUNCTION compat.trunc(timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.date_trunc('day', $1) $$;

-- Date plus or minus a number of days (fractions are hours, minutes, seconds).
CREATE OR REPLACE FUNCTION compat.date_plus_days(timestamp, numeric) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT $1 OPERATOR(pg_catalog.+) pg_catalog.make_interval(secs => pg_catalog.round($2 OPERATOR(pg_catalog.*) 86400)) $$;

CREATE OR REPLACE FUNCTION compat.days_plus_date(numeric, timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT compat.date_plus_days($2, $1) $$;

CREATE OR REPLACE FUNCTION compat.date_minus_days(timestamp, numeric) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT compat.date_plus_days($1, OPERATOR(pg_catalog.-) $2) $$;

-- ------------------------------------------------------------------ ROUND on floats

-- Oracle rounds the decimal value half away from zero; PostgreSQL's float round goes to
-- even and has no second argument.
CREATE OR REPLACE FUNCTION compat.round(double precision, integer) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.round($1::numeric, $2) $$;

CREATE OR REPLACE FUNCTION compat.round(double precision) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.round($1::numeric) $$;

-- A number of places given as a number (a bound parameter arrives as numeric).
CREATE OR REPLACE FUNCTION compat.round(numeric, numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.round($1, pg_catalog.trunc($2)::integer) $$;

-- ------------------------------------------------------------------ NVL

-- The result has the type of the first argument; the second is converted to it. One
-- overload per pair (a polymorphic second argument would refuse an untyped literal).
-- Integers take the numeric overloads, so sums stay decimal.
CREATE OR REPLACE FUNCTION compat.nvl(text, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT COALESCE(NULLIF($1, ''), $2) $$;

CREATE OR REPLACE FUNCTION compat.nvl(text, numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT COALESCE(NULLIF($1, ''), compat.to_char($2)) $$;

CREATE OR REPLACE FUNCTION compat.nvl(text, timestamp) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT COALESCE(NULLIF($1, ''), compat.to_char($2)) $$;

CREATE OR REPLACE FUNCTION compat.nvl(numeric, numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT COALESCE($1, $2) $$;

CREATE OR REPLACE FUNCTION compat.nvl(numeric, text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT COALESCE($1, compat.to_number($2)) $$;

CREATE OR REPLACE FUNCTION compat.nvl(timestamp, timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT COALESCE($1, $2) $$;

CREATE OR REPLACE FUNCTION compat.nvl(timestamp, text) RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT COALESCE($1, compat.to_date($2)) $$;

-- ------------------------------------------------------------------ DECODE

-- DECODE(expr, search1, result1 [, searchN, resultN]... [, default]) for up to 12 pairs.
-- One overload per (expression type, search type) pair in which the comparison happens
-- in the type of the search values; results are anycompatible.
DO $gen$
DECLARE
  -- expression type, search type, volatility, comparison of e with s
  kinds text[][] := ARRAY[
    ['numeric', 'numeric', 'IMMUTABLE', '%1$s IS NOT DISTINCT FROM %2$s'],
    ['text', 'text', 'IMMUTABLE', 'NULLIF(%1$s, '''') IS NOT DISTINCT FROM NULLIF(%2$s, '''')'],
    ['text', 'numeric', 'IMMUTABLE', 'compat.to_number(%1$s) IS NOT DISTINCT FROM %2$s'],
    ['numeric', 'text', 'IMMUTABLE', 'compat.to_char(%1$s) IS NOT DISTINCT FROM NULLIF(%2$s, '''')'],
    ['timestamp', 'timestamp', 'IMMUTABLE', '%1$s IS NOT DISTINCT FROM %2$s'],
    ['timestamp', 'text', 'STABLE', 'compat.to_char(%1$s) IS NOT DISTINCT FROM NULLIF(%2$s, '''')'],
    ['text', 'timestamp', 'STABLE', 'compat.to_date(%1$s) IS NOT DISTINCT FROM %2$s']];
  k integer;
  pairs integer;
  with_default boolean;
  args text;
  body text;
  p integer;
BEGIN
  FOR k IN 1 .. pg_catalog.array_length(kinds, 1) LOOP
    FOR pairs IN 1 .. 12 LOOP
      FOREACH with_default IN ARRAY ARRAY[false, true] LOOP
        args := 'e ' || kinds[k][1];
        body := 'CASE';
        FOR p IN 1 .. pairs LOOP
          args := args || pg_catalog.format(', s%s %s, r%s anycompatible', p, kinds[k][2], p);
          body := body || pg_catalog.format(' WHEN %s THEN r%s', pg_catalog.format(kinds[k][4], 'e', 's' || p), p);
        END LOOP;
        IF with_default THEN
          args := args || ', d anycompatible';
          body := body || ' ELSE d';
        END IF;
        body := body || ' END';
        EXECUTE pg_catalog.format(
          'CREATE OR REPLACE FUNCTION compat.decode(%s) RETURNS anycompatible LANGUAGE sql %s PARALLEL SAFE AS %L',
          args, kinds[k][3], 'SELECT ' || body);
      END LOOP;
    END LOOP;
  END LOOP;
END
$gen$;

-- ------------------------------------------------------------------ UPPER, LOWER, LIKE on numbers and dates

-- Oracle turns a number or a date given to UPPER, LOWER or LIKE into text first (TO_CHAR:
-- numbers without trailing zeros, dates in the session's date format); the search windows
-- write Upper("COL") LIKE '%x%' and "COL" LIKE 'x%' whatever the column's type. Numbers
-- take numeric only (integers reach it by implicit cast; a double precision overload would
-- make integers ambiguous and round bigints); text keeps PostgreSQL's own functions.
CREATE OR REPLACE FUNCTION compat.upper(numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.upper(compat.to_char($1)) $$;
CREATE OR REPLACE FUNCTION compat.lower(numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.lower(compat.to_char($1)) $$;
CREATE OR REPLACE FUNCTION compat.upper(timestamp) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.upper(compat.to_char($1)) $$;
CREATE OR REPLACE FUNCTION compat.lower(timestamp) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT pg_catalog.lower(compat.to_char($1)) $$;

CREATE OR REPLACE FUNCTION compat.numeric_like(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT compat.to_char($1) OPERATOR(pg_catalog.~~) $2 $$;
CREATE OR REPLACE FUNCTION compat.numeric_not_like(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT compat.to_char($1) OPERATOR(pg_catalog.!~~) $2 $$;
CREATE OR REPLACE FUNCTION compat.ts_like(timestamp, text) RETURNS boolean LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT compat.to_char($1) OPERATOR(pg_catalog.~~) $2 $$;
CREATE OR REPLACE FUNCTION compat.ts_not_like(timestamp, text) RETURNS boolean LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT compat.to_char($1) OPERATOR(pg_catalog.!~~) $2 $$;

-- ------------------------------------------------------------------ date compared with text

-- A date compared with text reads the text through the session's date format, as Oracle
-- does. Operators rather than an implicit cast, which would make other expressions
-- ambiguous; the functions inline, so `column OP text` keeps using an index on the column.
--
-- Row-level security lets a condition into an index scan of a protected table only when it
-- is leakproof (the scan also meets rows the policy hides, and an error raised there would
-- tell something about them). compat.to_date raises on text that is no date, so the
-- comparison reads the text through to_date_sem_erro, which answers null instead, and the
-- error comes from a second condition, to_date_valida, on the text alone: ANDed at the top
-- of a WHERE or ON clause it becomes a condition of the text's own side (the report's month
-- calendar), evaluated there, and an invalid text still raises the same error as before.

-- compat.to_date(text), null instead of an error. Not inlined (plpgsql), so the planner sees
-- the LEAKPROOF mark; it reveals nothing but its result. The common case, a whole date in
-- the session format DD/MM/RRRR, is read without the subtransaction of the error handler.
CREATE OR REPLACE FUNCTION compat.to_date_sem_erro(texto text) RETURNS timestamp
LANGUAGE plpgsql STABLE LEAKPROOF PARALLEL RESTRICTED
AS $$
DECLARE
  t text := pg_catalog.btrim(texto);
  d integer;
  m integer;
  a integer;
BEGIN
  IF t IS NULL OR t OPERATOR(pg_catalog.=) '' THEN
    RETURN NULL;
  END IF;
  IF t OPERATOR(pg_catalog.~) '^[0-9]{2}/[0-9]{2}/[0-9]{4}$'
     AND compat.nls_date_format() OPERATOR(pg_catalog.=) 'DD/MM/RRRR' THEN
    d := pg_catalog.substr(t, 1, 2)::integer;
    m := pg_catalog.substr(t, 4, 2)::integer;
    a := pg_catalog.substr(t, 7, 4)::integer;
    IF a OPERATOR(pg_catalog.>=) 100 AND m OPERATOR(pg_catalog.>=) 1 AND m OPERATOR(pg_catalog.<=) 12
       AND d OPERATOR(pg_catalog.>=) 1
       AND d OPERATOR(pg_catalog.<=) pg_catalog.date_part('day', pg_catalog.make_date(a, m, 1)
                                       OPERATOR(pg_catalog.+) interval '1 month' OPERATOR(pg_catalog.-) interval '1 day') THEN
      RETURN pg_catalog.make_date(a, m, d)::timestamp;
    END IF;
  END IF;
  BEGIN
    RETURN compat.to_date(texto);
  EXCEPTION WHEN OTHERS THEN
    RETURN NULL;
  END;
END
$$;

-- True for text that compat.to_date reads (or null); otherwise compat.to_date's error.
CREATE OR REPLACE FUNCTION compat.to_date_valida(texto text) RETURNS boolean
LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
BEGIN
  PERFORM compat.to_date(texto);
  RETURN true;
END
$$;

CREATE OR REPLACE FUNCTION compat.ts_eq_text(timestamp, text) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT $1 OPERATOR(pg_catalog.=) compat.to_date_sem_erro($2) AND compat.to_date_valida($2) $$;
CREATE OR REPLACE FUNCTION compat.ts_ne_text(timestamp, text) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT $1 OPERATOR(pg_catalog.<>) compat.to_date_sem_erro($2) AND compat.to_date_valida($2) $$;
CREATE OR REPLACE FUNCTION compat.ts_lt_text(timestamp, text) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT $1 OPERATOR(pg_catalog.<) compat.to_date_sem_erro($2) AND compat.to_date_valida($2) $$;
CREATE OR REPLACE FUNCTION compat.ts_le_text(timestamp, text) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT $1 OPERATOR(pg_catalog.<=) compat.to_date_sem_erro($2) AND compat.to_date_valida($2) $$;
CREATE OR REPLACE FUNCTION compat.ts_gt_text(timestamp, text) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT $1 OPERATOR(pg_catalog.>) compat.to_date_sem_erro($2) AND compat.to_date_valida($2) $$;
CREATE OR REPLACE FUNCTION compat.ts_ge_text(timestamp, text) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT $1 OPERATOR(pg_catalog.>=) compat.to_date_sem_erro($2) AND compat.to_date_valida($2) $$;

CREATE OR REPLACE FUNCTION compat.text_eq_ts(text, timestamp) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT compat.to_date_sem_erro($1) OPERATOR(pg_catalog.=) $2 AND compat.to_date_valida($1) $$;
CREATE OR REPLACE FUNCTION compat.text_ne_ts(text, timestamp) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT compat.to_date_sem_erro($1) OPERATOR(pg_catalog.<>) $2 AND compat.to_date_valida($1) $$;
CREATE OR REPLACE FUNCTION compat.text_lt_ts(text, timestamp) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT compat.to_date_sem_erro($1) OPERATOR(pg_catalog.<) $2 AND compat.to_date_valida($1) $$;
CREATE OR REPLACE FUNCTION compat.text_le_ts(text, timestamp) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT compat.to_date_sem_erro($1) OPERATOR(pg_catalog.<=) $2 AND compat.to_date_valida($1) $$;
CREATE OR REPLACE FUNCTION compat.text_gt_ts(text, timestamp) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT compat.to_date_sem_erro($1) OPERATOR(pg_catalog.>) $2 AND compat.to_date_valida($1) $$;
CREATE OR REPLACE FUNCTION compat.text_ge_ts(text, timestamp) RETURNS boolean LANGUAGE sql STABLE PARALLEL RESTRICTED
AS $$ SELECT compat.to_date_sem_erro($1) OPERATOR(pg_catalog.>=) $2 AND compat.to_date_valida($1) $$;

-- An operator exists with a function behind it (creating one operator leaves its
-- commutator and negator as shells until they are created in turn).
CREATE OR REPLACE FUNCTION compat.operator_defined(name text, lefttype text, righttype text) RETURNS boolean
LANGUAGE sql STABLE
AS $$
  SELECT COALESCE((SELECT o.oprcode::oid <> 0
                     FROM pg_catalog.pg_operator o
                    WHERE o.oid = pg_catalog.to_regoperator(
                                    pg_catalog.format('compat.%s(%s,%s)', name, lefttype, righttype))), false)
$$;

DO $ops$
DECLARE
  -- operator, left, right, function, commutator, negator, restriction, join estimator
  ops text[][] := ARRAY[
    ['=',  'timestamp', 'text', 'compat.ts_eq_text', '=',  '<>', 'eqsel', 'eqjoinsel'],
    ['<>', 'timestamp', 'text', 'compat.ts_ne_text', '<>', '=',  'neqsel', 'neqjoinsel'],
    ['<',  'timestamp', 'text', 'compat.ts_lt_text', '>',  '>=', 'scalarltsel', 'scalarltjoinsel'],
    ['<=', 'timestamp', 'text', 'compat.ts_le_text', '>=', '>',  'scalarlesel', 'scalarlejoinsel'],
    ['>',  'timestamp', 'text', 'compat.ts_gt_text', '<',  '<=', 'scalargtsel', 'scalargtjoinsel'],
    ['>=', 'timestamp', 'text', 'compat.ts_ge_text', '<=', '<',  'scalargesel', 'scalargejoinsel'],
    ['=',  'text', 'timestamp', 'compat.text_eq_ts', '=',  '<>', 'eqsel', 'eqjoinsel'],
    ['<>', 'text', 'timestamp', 'compat.text_ne_ts', '<>', '=',  'neqsel', 'neqjoinsel'],
    ['<',  'text', 'timestamp', 'compat.text_lt_ts', '>',  '>=', 'scalarltsel', 'scalarltjoinsel'],
    ['<=', 'text', 'timestamp', 'compat.text_le_ts', '>=', '>',  'scalarlesel', 'scalarlejoinsel'],
    ['>',  'text', 'timestamp', 'compat.text_gt_ts', '<',  '<=', 'scalargtsel', 'scalargtjoinsel'],
    ['>=', 'text', 'timestamp', 'compat.text_ge_ts', '<=', '<',  'scalargesel', 'scalargejoinsel']];
  likes text[][] := ARRAY[
    ['~~',  'numeric', 'compat.numeric_like', '!~~'],
    ['!~~', 'numeric', 'compat.numeric_not_like', '~~'],
    ['~~',  'timestamp', 'compat.ts_like', '!~~'],
    ['!~~', 'timestamp', 'compat.ts_not_like', '~~']];
  arith text[][] := ARRAY[
    ['+', 'timestamp', 'numeric', 'compat.date_plus_days'],
    ['+', 'numeric', 'timestamp', 'compat.days_plus_date'],
    ['-', 'timestamp', 'numeric', 'compat.date_minus_days']];
  k integer;
BEGIN
  FOR k IN 1 .. pg_catalog.array_length(ops, 1) LOOP
    IF NOT compat.operator_defined(ops[k][1], ops[k][2], ops[k][3]) THEN
      EXECUTE pg_catalog.format(
        'CREATE OPERATOR compat.%s (LEFTARG = %s, RIGHTARG = %s, FUNCTION = %s, COMMUTATOR = OPERATOR(compat.%s), '
        'NEGATOR = OPERATOR(compat.%s), RESTRICT = %s, JOIN = %s)',
        ops[k][1], ops[k][2], ops[k][3], ops[k][4], ops[k][5], ops[k][6], ops[k][7], ops[k][8]);
    END IF;
  END LOOP;
  -- x LIKE pattern: the text of x, then PostgreSQL's own LIKE (ESCAPE '' arrives folded
  -- into the pattern as like_escape(pattern, '')).
  FOR k IN 1 .. pg_catalog.array_length(likes, 1) LOOP
    IF NOT compat.operator_defined(likes[k][1], likes[k][2], 'text') THEN
      EXECUTE pg_catalog.format(
        'CREATE OPERATOR compat.%s (LEFTARG = %s, RIGHTARG = text, FUNCTION = %s, NEGATOR = OPERATOR(compat.%s))',
        likes[k][1], likes[k][2], likes[k][3], likes[k][4]);
    END IF;
  END LOOP;
  FOR k IN 1 .. pg_catalog.array_length(arith, 1) LOOP
    IF NOT compat.operator_defined(arith[k][1], arith[k][2], arith[k][3]) THEN
      EXECUTE pg_catalog.format('CREATE OPERATOR compat.%s (LEFTARG = %s, RIGHTARG = %s, FUNCTION = %s)',
                                arith[k][1], arith[k][2], arith[k][3], arith[k][4]);
    END IF;
  END LOOP;
END
$ops$;
