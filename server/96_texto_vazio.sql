-- Empty text is stored as null, as the host's Oracle server does ('' IS NULL there), so a
-- value written as '' and one written as null group, compare and count alike.
--
-- Every table of the host's schemas gets a row trigger before INSERT and UPDATE whose WHEN
-- condition lists the table's text columns: a row without an empty text never calls the
-- function, so bulk writes pay one comparison per text column. Generated from the catalog:
-- loading this script again after a table changed rewrites that table's trigger. A NOT NULL
-- text column then refuses '', as Oracle refuses it.
--
-- Like foreign keys, these triggers do not fire while session_replication_role is replica
-- (replication appliers, and nemra_dev.gera_massa, which writes no empty text).

CREATE OR REPLACE FUNCTION nemra.texto_vazio_nulo() RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  nulos jsonb;
BEGIN
  SELECT jsonb_object_agg(e.key, NULL) INTO nulos
    FROM jsonb_each(to_jsonb(NEW)) AS e
   WHERE e.value = '""'::jsonb;
  IF nulos IS NOT NULL THEN
    NEW := jsonb_populate_record(NEW, nulos);
  END IF;
  RETURN NEW;
END
$$;

DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT c.oid::regclass AS tabela,
                  c.relname || '_texto_vazio_nulo' AS gatilho,
                  string_agg(format('NEW.%I = %L', a.attname, ''), ' OR ' ORDER BY a.attnum) AS condicao
             FROM pg_catalog.pg_class c
             JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
             JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
            WHERE n.nspname IN ('nemra', 'nemra_fis', 'nemra_mat', 'nemra_ven')
              AND c.relkind = 'r'
              AND a.atttypid IN ('text'::regtype, 'varchar'::regtype)
              AND a.attgenerated = ''
            GROUP BY c.oid, c.relname
            ORDER BY 1
  LOOP
    EXECUTE format('CREATE OR REPLACE TRIGGER %I BEFORE INSERT OR UPDATE ON %s FOR EACH ROW WHEN (%s) '
                   'EXECUTE FUNCTION nemra.texto_vazio_nulo()', t.gatilho, t.tabela, t.condicao);
  END LOOP;
END
$$;
