-- Error translation: the raw message of a database error -> the text the user sees.
--
-- The patterns are PostgreSQL regular expressions (ARE) tried in `ordem`; the first that
-- matches gives the text, where \1 .. \9 stand for the pattern's capture groups. They are
-- written against the primary messages of PostgreSQL and libpq (English, as the server
-- reports them), unanchored so a leading "ERROR:  " or trailing detail lines do no harm;
-- so a pattern must not match inside a later rule's message ("date/time field value out of
-- range" is a date's, "column ... of relation ... does not exist" a column's).
--
-- Application errors: our own routines raise errors whose message begins with
-- 'ORA-20nnn: ' (nnn three digits, SQLSTATE P0001), as the host system's Oracle routines
-- do with raise_application_error. The user sees the text after the code, as is.
CREATE TABLE IF NOT EXISTS nemra.erro_mensagem (
  ordem    integer PRIMARY KEY,
  padrao   text NOT NULL,
  mensagem text NOT NULL,
  -- Compiling the pattern here rejects an invalid one when it is stored, not when an error
  -- is being translated.
  CONSTRAINT erro_mensagem_padrao_valido CHECK (('' ~ padrao) IS NOT NULL)
);

INSERT INTO nemra.erro_mensagem AS e (ordem, padrao, mensagem) VALUES
  (10, '^(?:ERROR:\s*)?ORA-20[0-9]{3}:\s*(.*)$',
       '\1'),
  (20, 'missing or invalid password for role "([^"]*)"',
       'Senha do papel \1 inválida ou não informada. Verifique a configuração de acesso ao banco de dados.'),
  (30, 'password authentication failed for user "([^"]*)"',
       'Usuário ou senha inválidos para o acesso ao banco de dados (usuário \1).'),
  (40, 'duplicate key value violates unique constraint "([^"]*)"',
       'Registro já cadastrado: já existe um registro com estes dados (restrição \1).'),
  (50, 'insert or update on table "([^"]*)" violates foreign key constraint "([^"]*)"',
       'Registro relacionado não encontrado: o valor informado não existe no cadastro de origem (tabela \1, restrição \2).'),
  (60, 'update or delete on table "([^"]*)" violates foreign key constraint "([^"]*)" on table "([^"]*)"',
       'O registro não pode ser excluído ou alterado porque existem registros que dependem dele (tabela \3, restrição \2).'),
  (70, 'null value in column "([^"]*)"(?: of relation "([^"]*)")? violates not-null constraint',
       'Campo obrigatório não informado: \1.'),
  (80, 'new row for relation "([^"]*)" violates check constraint "([^"]*)"',
       'Valor não permitido: o registro não atende à regra \2 da tabela \1.'),
  (90, 'value for domain (\S+) violates check constraint "([^"]*)"',
       'Valor não permitido para o domínio \1 (regra \2).'),
  (100, 'permission denied (?:for|to) ([^\n]*)',
       'Acesso negado: o usuário não tem permissão para esta operação (\1). Contate o administrador do sistema.'),
  (110, 'must be (?:owner|a member) of ([^\n]*)',
       'Acesso negado: o usuário não tem permissão para esta operação (\1). Contate o administrador do sistema.'),
  (120, 'value too long for type ([^\n]*)',
       'Valor maior que o tamanho permitido para o campo (\1).'),
  (130, 'numeric field overflow|(?:smallint|integer|bigint) out of range|(?<!field )value out of range',
       'Valor numérico fora dos limites permitidos para o campo.'),
  (140, 'division by zero',
       'Divisão por zero em um cálculo.'),
  (150, 'deadlock detected',
       'A operação entrou em conflito com a de outro usuário (deadlock) e foi cancelada. Tente novamente.'),
  (160, 'canceling statement due to lock timeout|could not obtain lock on',
       'O registro está bloqueado por outro usuário. Tente novamente em instantes.'),
  (170, 'could not serialize access',
       'Os dados foram alterados por outro usuário durante a operação. Tente novamente.'),
  (180, 'canceling statement due to statement timeout',
       'A operação excedeu o tempo máximo permitido e foi cancelada.'),
  (190, 'canceling statement due to user request',
       'Operação cancelada pelo usuário.'),
  (200, 'server closed the connection unexpectedly|terminating connection|no connection to the server'
        '|connection to server .* failed|could not (?:receive|send) data (?:from|to) server'
        '|SSL SYSCALL error|SSL connection has been closed|connection not open|lost synchronization with server'
        '|the database system is (?:shutting down|starting up|in recovery mode)',
       'A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.'),
  (210, 'too many clients already|remaining connection slots are reserved',
       'O limite de conexões do banco de dados foi atingido. Tente novamente mais tarde.'),
  (220, '(?<!of )relation "([^"]*)" does not exist',
       'Tabela ou visão \1 não encontrada no banco de dados.'),
  (230, 'column "?([^" ]*)"? (?:of relation "[^"]*" )?does not exist',
       'Coluna \1 não encontrada no banco de dados.'),
  (240, '(?:function|procedure) ([^\n]*) does not exist',
       'Rotina \1 não encontrada no banco de dados.'),
  (250, 'invalid input syntax for type ([^:\n]*): "([^"]*)"',
       'Valor inválido: "\2" não é um valor aceito para o tipo \1.'),
  (260, 'date/time field value out of range: "([^"]*)"|invalid value "([^"]*)" for "[^"]*"',
       'Data ou hora inválida: \1\2.'),
  (270, 'cannot execute \S+ in a read-only transaction',
       'O banco de dados está disponível somente para consulta.')
ON CONFLICT (ordem) DO UPDATE SET padrao = EXCLUDED.padrao, mensagem = EXCLUDED.mensagem
 WHERE (e.padrao, e.mensagem) IS DISTINCT FROM (EXCLUDED.padrao, EXCLUDED.mensagem);

-- NEMRA.PKG_ERRO.MENSAGEM_ERRO: the user's text for a raw error message. An unknown message
-- gives a generic text followed by the raw message itself, so support still sees it.
CREATE OR REPLACE FUNCTION nemra.pkg_erro__mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  bruta   text := btrim(coalesce(p_mensagem, ''), E' \t\r\n');
  regra   record;
  grupos  text[];
  pedaco  text;
  texto   text;
BEGIN
  FOR regra IN SELECT padrao, mensagem FROM nemra.erro_mensagem ORDER BY ordem LOOP
    grupos := regexp_match(bruta, regra.padrao);
    IF grupos IS NOT NULL THEN
      -- One pass over the text, so a captured value that itself holds "\2" stays as it is.
      texto := '';
      FOR pedaco IN SELECT m[1] FROM regexp_matches(regra.mensagem, '(\\[1-9]|\\|[^\\]+)', 'g') AS m LOOP
        IF pedaco ~ '^\\[1-9]$' THEN
          texto := texto || coalesce(grupos[substr(pedaco, 2)::integer], '');
        ELSE
          texto := texto || pedaco;
        END IF;
      END LOOP;
      RETURN texto;
    END IF;
  END LOOP;
  RETURN 'Ocorreu um erro não previsto no banco de dados. Informe o suporte técnico:'
         || E'\n' || bruta;
END
$$;
