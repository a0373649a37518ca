/*
 * Installs and removes a one-shot error on a database session by shadowing dual with a temporary
 * view whose filter calls a raising function. Arming comes first, either with a message drawn from
 * the server's refusing run or with a given one, and both ways meet in install(). A temporary
 * table holds the message, and a temporary sequence both limits the error to one raise and tells
 * fired() that it happened. The raw statements use the connection handle and the queries use the
 * database name, so both must lead to the same session, or the temporary objects are not found.
 */
#include "SessionRefusal.h"

#include "db/Connection.h"
#include "db/Engine.h"
#include "db/Error.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QDebug>

#include <stdexcept>

namespace {

// The raising function. The clock reading of a report request must reach the host as it
// is, so a statement that reads the server's clock passes; the first other one raises the
// message, once (a sequence, which a failed statement does not roll back).
const char kFunction[] = R"sql(
CREATE OR REPLACE FUNCTION pg_temp.nemra_host_recusa() RETURNS boolean
LANGUAGE plpgsql
AS $body$
DECLARE
  v_mensagem text;
BEGIN
  IF pg_catalog.current_query() ~* 'localtimestamp' THEN
    RETURN true;
  END IF;
  SELECT mensagem INTO v_mensagem FROM pg_temp.nemra_host_recusa;
  IF v_mensagem IS NULL THEN
    RETURN true;
  END IF;
  IF pg_catalog.nextval('pg_temp.nemra_host_recusa_disparo') = 1 THEN
    RAISE EXCEPTION USING MESSAGE = v_mensagem, ERRCODE = 'P0001';
  END IF;
  RETURN true;
END
$body$)sql";

} // namespace

SessionRefusal::SessionRefusal(const QString &databaseName, nemra::db::Handle handle)
    : m_databaseName(databaseName), m_handle(handle)
{
}

SessionRefusal::~SessionRefusal()
{
    if (!m_armed)
        return;
    // An exception leaving a destructor ends the program, so a failed removal is only logged.
    try {
        disarm();
    } catch (const std::exception &error) {
        qWarning().noquote() << "nemra-host: could not remove the refusal:" << error.what();
    }
}

void SessionRefusal::execute(const QString &postgresSql) const
{
    nemra::db::Engine::instance().connection(m_handle).execute(postgresSql);
}

QString SessionRefusal::armAccounting(double company, int findings)
{
    nemra::db::Query run;
    run.setDatabaseName(m_databaseName);
    run.setSql({QStringLiteral("BEGIN NEMRA_FIS.PKG_CONTABIL.simula_recusa(:empresa, :quantidade); END;")});
    run.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    run.paramByName(QStringLiteral("quantidade")).setAsFloat(findings);
    QString message;
    // Failure is the expected result here: an error that mentions CTB_ONLINE is the refusal and
    // supplies the message, while any other goes on to the caller with nothing armed.
    try {
        run.execSql();
    } catch (const nemra::db::Error &error) {
        message = QString::fromUtf8(error.what());
        if (!message.contains(QLatin1String("CTB_ONLINE")))
            throw;
    }
    if (message.isEmpty())
        throw std::runtime_error("the server's accounting run did not refuse");
    install(message);
    return message;
}

void SessionRefusal::armError(const QString &message)
{
    if (message.isEmpty())
        throw std::invalid_argument("the refusal needs a message");
    install(message);
}

void SessionRefusal::install(const QString &message)
{
    // Table and sequence may remain from an earlier arming, so they are created only if absent;
    // their contents are reset below.
    execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS nemra_host_recusa (mensagem text NOT NULL)"));
    execute(QStringLiteral("CREATE TEMP SEQUENCE IF NOT EXISTS nemra_host_recusa_disparo"));
    execute(QString::fromUtf8(kFunction));
    // Leaves the new message as the table's only row, so the function's SELECT INTO cannot pick up
    // an old one.
    execute(QStringLiteral("DELETE FROM pg_temp.nemra_host_recusa"));
    // The message travels as a parameter, never as SQL text.
    nemra::db::Query insert;
    insert.setDatabaseName(m_databaseName);
    insert.setSql({QStringLiteral("insert into pg_temp.nemra_host_recusa (mensagem) values (:mensagem)")});
    insert.paramByName(QStringLiteral("mensagem")).setAsString(message);
    insert.execSql();
    // With false as the last argument the next nextval returns 1 itself, which is the value that
    // raises; later calls return 2, 3 and so on and pass. It also sets is_called back to false for
    // fired().
    execute(QStringLiteral("SELECT pg_catalog.setval('pg_temp.nemra_host_recusa_disparo', 1, false)"));
    // Created last, since it refers to the function and puts the refusal in force as soon as it
    // exists.
    execute(QStringLiteral(
        "CREATE OR REPLACE TEMP VIEW dual AS SELECT dummy FROM compat.dual WHERE pg_temp.nemra_host_recusa()"));
    m_armed = true;
}

bool SessionRefusal::fired() const
{
    if (!m_armed)
        return false;
    // is_called turns true at the first nextval and stays so when the failed statement is rolled
    // back.
    const nemra::db::ResultSet r =
        nemra::db::Engine::instance().connection(m_handle).execute(
            QStringLiteral("SELECT is_called::int FROM pg_temp.nemra_host_recusa_disparo"));
    return !r.rows.isEmpty() && r.rows.first().value(0).toInt() == 1;
}

void SessionRefusal::disarm()
{
    // Cleared before the drops, so that the destructor does not try again if one of them throws.
    m_armed = false;
    // The view goes first because PostgreSQL will not drop a function that a view still depends
    // on.
    execute(QStringLiteral("DROP VIEW IF EXISTS pg_temp.dual"));
    execute(QStringLiteral("DROP FUNCTION IF EXISTS pg_temp.nemra_host_recusa()"));
    execute(QStringLiteral("DROP TABLE IF EXISTS pg_temp.nemra_host_recusa"));
    execute(QStringLiteral("DROP SEQUENCE IF EXISTS pg_temp.nemra_host_recusa_disparo"));
}

int SessionRefusal::recordedRows() const
{
    nemra::db::Query q;
    q.setDatabaseName(m_databaseName);
    q.setSql({QStringLiteral("select count(*) N from nemra_fis.inconsistencia_contabilizacao")});
    q.open();
    return q.field(0)->asInteger();
}

int SessionRefusal::pendingFindings() const
{
    nemra::db::Query q;
    q.setDatabaseName(m_databaseName);
    q.setSql({QStringLiteral("select count(*) N from nemra_fis.inconsistencia_pendente")});
    q.open();
    return q.field(0)->asInteger();
}
