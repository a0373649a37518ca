// nemra.pkg_erro__mensagem_erro on real messages provoked on the live server.
#include "NemraTest.h"
#include "ServerTestUtil.h"

using namespace nemra::test;
using namespace nemra::test::server;

namespace {

// Provokes failures on a live server, takes the message that run() caught and has the server
// translate it through translate(). Most cases are data rows over two small tables; a lost
// connection and a lock timeout need a second session and have tests of their own. Messages the
// translation does not recognise must come back as the sentence below followed by the raw text.
// The translating connection has to be usable itself, so it is not always the one that failed.
const char *const Generic = "Ocorreu um erro não previsto no banco de dados.";

// The message travels as a bound parameter, so quotes, backslashes and line breaks in it reach the
// function unchanged.
QString translate(PgConnection &conn, const QString &raw)
{
    return conn.scalar(QStringLiteral("SELECT nemra.pkg_erro__mensagem_erro($1)"), {raw}).toString();
}

} // namespace

class TestServerErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void provokedErrorsAreTranslated_data();
    void provokedErrorsAreTranslated();
    void lostConnectionIsTranslated();
    void lockTimeoutIsTranslated();
    void unknownMessagesKeepTheRawText_data();
    void unknownMessagesKeepTheRawText();
};

void TestServerErrors::provokedErrorsAreTranslated_data()
{
    QTest::addColumn<bool>("asApp");          // provoke on the application login (no role)
    QTest::addColumn<QString>("provoke");
    QTest::addColumn<QString>("expected");    // the whole translation, or its start when it ends in "..."

    // The constraint names in these rows are the ones PostgreSQL generates for the unnamed
    // constraints of t_pai and t_filho. Renaming a table or column in the test's setup changes the
    // expected texts.
    QTest::newRow("unique") << false << "INSERT INTO t_pai VALUES (1, 'um')"
        << "Registro já cadastrado: já existe um registro com estes dados (restrição t_pai_pkey).";
    QTest::newRow("foreign key, missing parent") << false << "INSERT INTO t_filho VALUES (10, 99)"
        << "Registro relacionado não encontrado: o valor informado não existe no cadastro de origem "
           "(tabela t_filho, restrição t_filho_id_pai_fkey).";
    // Fails because the setup gives t_filho a row that points at parent 1. This is the same
    // constraint as in the row before, so the two directions must be told apart by the rest of the
    // message.
    QTest::newRow("foreign key, dependent rows") << false << "DELETE FROM t_pai WHERE id = 1"
        << "O registro não pode ser excluído ou alterado porque existem registros que dependem dele "
           "(tabela t_filho, restrição t_filho_id_pai_fkey).";
    QTest::newRow("not null") << false << "INSERT INTO t_pai VALUES (2, NULL)"
        << "Campo obrigatório não informado: nome.";
    QTest::newRow("check") << false << "INSERT INTO t_pai VALUES (-1, 'x')"
        << "Valor não permitido: o registro não atende à regra t_pai_id_check da tabela t_pai.";
    QTest::newRow("value too long") << false << "INSERT INTO t_pai VALUES (3, 'nome comprido demais')"
        << "Valor maior que o tamanho permitido para o campo (character varying(10)).";
    QTest::newRow("division by zero") << false << "SELECT 1 / 0"
        << "Divisão por zero em um cálculo.";
    // numeric(3,1) leaves two digits before the point, so 99.9 is its largest value.
    QTest::newRow("numeric overflow") << false << "SELECT 12345::numeric(3,1)"
        << "Valor numérico fora dos limites permitidos para o campo.";
    // The product would be 1e600, far above the float8 limit of about 1.8e308.
    QTest::newRow("float overflow") << false << "SELECT 1e300::float8 * 1e300::float8"
        << "Valor numérico fora dos limites permitidos para o campo.";
    // A date's text names a date, not a number out of range.
    QTest::newRow("impossible date") << false << "SELECT '31/02/2024'::timestamp"
        << "Data ou hora inválida: 31/02/2024.";
    QTest::newRow("invalid number") << false << "SELECT 'doze'::numeric"
        << "Valor inválido: \"doze\" não é um valor aceito para o tipo numeric.";
    QTest::newRow("missing table") << false << "SELECT * FROM nao_existe"
        << "Tabela ou visão nao_existe não encontrada no banco de dados.";
    // The message names the table too, but the column is what is missing.
    QTest::newRow("missing column of a table") << false << "INSERT INTO t_pai (id, apelido) VALUES (5, 'x')"
        << "Coluna apelido não encontrada no banco de dados.";
    QTest::newRow("application error") << false
        << "DO $$BEGIN RAISE EXCEPTION 'ORA-20001: Nota fiscal já escriturada no período.'; END$$"
        << "Nota fiscal já escriturada no período.";
    // The doubled backslash leaves \n for the server, whose E'' string turns it into a line break.
    // The translation must drop the code and keep both lines.
    QTest::newRow("application error, several lines") << false
        << "DO $$BEGIN RAISE EXCEPTION E'ORA-20123: Documento bloqueado.\\nLibere-o no fiscal.'; END$$"
        << "Documento bloqueado.\nLibere-o no fiscal.";
    QTest::newRow("permission denied") << true << "SELECT * FROM nemra_fis.empresa"
        << "Acesso negado: o usuário não tem permissão para esta operação (schema nemra_fis). "
           "Contate o administrador do sistema.";
    QTest::newRow("role password") << true << "SELECT nemra.habilita_papel('NEMRA_USER', 'ERRADA')"
        << "Senha do papel NEMRA_USER inválida ou não informada. Verifique a configuração de acesso ao banco de dados.";
}

void TestServerErrors::provokedErrorsAreTranslated()
{
    QFETCH(bool, asApp);
    QFETCH(QString, provoke);
    QFETCH(QString, expected);

    ScratchDatabase db;
    db.admin().exec(QStringLiteral(
        "CREATE TABLE t_pai (id integer PRIMARY KEY CHECK (id >= 0), nome varchar(10) NOT NULL);"
        "CREATE TABLE t_filho (id integer PRIMARY KEY, id_pai integer REFERENCES t_pai);"
        "INSERT INTO t_pai VALUES (1, 'um'); INSERT INTO t_filho VALUES (1, 1);"));
    PgConnection app(db.appConninfo());

    // The role is still off here, which the permission row depends on: the application login must
    // be refused at the schema.
    const Outcome o = run(asApp ? app : db.admin(), provoke);
    QVERIFY2(!o.ok, "the statement was meant to fail");
    // Translated on the application login, as the module does (before or after SET ROLE).
    QCOMPARE(translate(app, o.message), expected);
    enableRole(app);
    // The same message with the severity prefix that libpq puts in front of its error text must
    // give the same translation, this time with the role enabled.
    QCOMPARE(translate(app, QStringLiteral("ERROR:  ") + o.message), expected);
}

void TestServerErrors::lostConnectionIsTranslated()
{
    ScratchDatabase db;
    PgConnection victim(db.appConninfo());
    const QString pid = victim.scalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
    // The second argument makes the server wait up to 5000 ms for the backend to end, so the next
    // statement does not race with the termination.
    db.admin().rows(QStringLiteral("SELECT pg_terminate_backend($1::integer, 5000)"), {pid});
    const Outcome o = run(victim, QStringLiteral("SELECT 1"));
    QVERIFY(!o.ok);

    // The victim's session is gone, so the translation needs a new connection.
    PgConnection app(db.appConninfo());
    QCOMPARE(translate(app, o.message),
             QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."));
}

void TestServerErrors::lockTimeoutIsTranslated()
{
    ScratchDatabase db;
    // The grant lets the application login reach the row lock; without it the UPDATE would fail on
    // permission instead.
    db.admin().exec(QStringLiteral("CREATE TABLE t_trava (id integer PRIMARY KEY); INSERT INTO t_trava VALUES (1);"
                                   "GRANT ALL ON t_trava TO PUBLIC"));
    PgConnection holder(db.adminConninfo()), waiter(db.appConninfo());
    holder.exec(QStringLiteral("BEGIN; SELECT * FROM t_trava FOR UPDATE"));
    // The holder is driven by this same thread, so without a timeout the UPDATE would wait for a
    // ROLLBACK that never comes.
    waiter.exec(QStringLiteral("SET lock_timeout = '100ms'"));
    const Outcome o = run(waiter, QStringLiteral("UPDATE t_trava SET id = 2"));
    // Releases the lock before the checks, which leave the function when they fail.
    holder.exec(QStringLiteral("ROLLBACK"));
    QVERIFY(!o.ok);
    QCOMPARE(translate(waiter, o.message),
             QStringLiteral("O registro está bloqueado por outro usuário. Tente novamente em instantes."));
}

void TestServerErrors::unknownMessagesKeepTheRawText_data()
{
    QTest::addColumn<QString>("raw");
    // The raw text ends in \1, which a regular expression replacement would read as a back
    // reference; it has to come back literally.
    QTest::newRow("unknown") << "something went sideways in \"x\" \\1";
    // Only codes from 20000 to 20999 are Oracle's range for application errors, so this prefix
    // must not be stripped.
    QTest::newRow("application code outside 20xxx") << "ORA-12345: not ours";
    QTest::newRow("empty") << "";
    QTest::newRow("null") << QString();
}

void TestServerErrors::unknownMessagesKeepTheRawText()
{
    QFETCH(QString, raw);
    ScratchDatabase db;
    PgConnection app(db.appConninfo());
    const QString text = translate(app, raw);
    QVERIFY2(text.startsWith(QString::fromUtf8(Generic)), qPrintable(text));
    // For the empty and null rows this holds for any text, so there the check above does the work:
    // the result must still be the generic sentence and not null.
    QVERIFY(text.endsWith(raw));
}

NEMRA_TEST_MAIN(TestServerErrors)
#include "tst_server_errors.moc"
