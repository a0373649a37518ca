#pragma once
#include "ConnectionParameters.h"
#include "Param.h"
#include "ResultSet.h"

#include <QList>
#include <QString>

struct pg_conn;
struct pg_result;

namespace nemra::db {

struct Translation;

// One libpq connection. Runs translated statements with typed parameters:
// Float -> numeric (OID 1700), String -> text (25, an empty text is sent as null, as
// Oracle reads it), Date -> timestamp (1114). A single statement runs in autocommit (a
// procedure may COMMIT inside); the statements of a block run in one transaction, rolled
// back on error. Errors leave the connection usable; a lost connection gives an Error.
class Connection
{
public:
    // Throws Error with the server's message when the connection cannot be opened.
    explicit Connection(const ConnectionParameters::Pairs &parameters);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs every statement of the translation; returns the result of the last one.
    // `values` holds the query's parameters, looked up by the statements' bind names.
    // `statementForErrors` is what an Error shows as statement().
    ResultSet execute(const Translation &translation, const QList<Param> &values,
                      const QString &statementForErrors);
    // Plain statement without parameters (engine housekeeping and tests).
    ResultSet execute(const QString &postgresSql);

    bool isAlive() const;
    int backendPid() const;
    pg_conn *raw() const { return m_conn; }

    // The module's view of a result column name: a name without capitals (PostgreSQL's
    // folding of an unquoted name) is shown in capitals, as Oracle shows it.
    static QString columnName(const QString &postgresName);

private:
    ResultSet runOne(const QString &sql, const QList<QByteArray> &values, const QList<bool> &nulls,
                     const QList<unsigned int> &types, const QString &statementForErrors);
    void runControl(const char *sql, const QString &statementForErrors);
    [[noreturn]] void fail(pg_result *result, const QString &statementForErrors);

    pg_conn *m_conn = nullptr;
};

} // namespace nemra::db
