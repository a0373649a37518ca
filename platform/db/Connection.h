#pragma once
#include "ConnectionParameters.h"
#include "Param.h"
#include "ResultSet.h"

#include <QList>
#include <QString>
#include <QVector>

#include <memory>

struct pg_conn;
struct pg_result;

namespace nemra::db {

class ForwardCursor;
class RowBatch;
class Error;
struct Translation;
struct TranslatedStatement;

// One libpq connection. Runs translated statements with typed parameters:
// Float -> numeric (OID 1700), String -> text (25, an empty text is sent as null, as
// Oracle reads it), Date -> timestamp (1114). A single statement runs in autocommit (a
// procedure may COMMIT inside); the statements of a block run in one transaction, rolled
// back on error. Errors leave the connection usable; a lost connection gives an Error.
// Result columns of exact numeric types keep their values exactly (ExactNumber).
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

    // Opens a server-side cursor over the rows of a translation of one statement and reads
    // its first `firstBatch` rows (see ForwardCursor). Throws Error: the server's, or the
    // engine's own when the text is not one statement (a block, SET ROLE). With
    // `waitForFirstBatch` false nothing is waited for: the server works the statement out
    // while the caller goes on, and the cursor's first fetch() takes the first batch (and
    // meets the statement's errors). A cursor that is the only one of a transaction the
    // connection began for it has that transaction committed ahead, which keeps the cursor
    // and has the server work out all its rows and hold them; any other is asked for its
    // first batch ahead.
    std::unique_ptr<ForwardCursor> openCursor(const Translation &translation, const QList<Param> &values,
                                              const QString &statementForErrors, int firstBatch,
                                              bool waitForFirstBatch = true);

    // Whether libpq still holds the connection as usable (it learns of a loss when a
    // statement meets it).
    bool isAlive() const;
    // Whether the connection is still usable, learnt without a round trip: whatever the
    // server has sent unasked is read first, so a server that has ended the session (its
    // farewell message and the closed socket are waiting) is seen as gone. A server that
    // vanished without a word is seen only by the next statement. Cheap enough to ask before
    // every user action; never throws.
    bool probe();
    int backendPid() const;
    pg_conn *raw() const { return m_conn; }

    // The module's view of a result column name: a name without capitals (PostgreSQL's
    // folding of an unquoted name) is shown in capitals, as Oracle shows it.
    static QString columnName(const QString &postgresName);

private:
    friend class ForwardCursor;
    void bindValues(const TranslatedStatement &statement, const QList<Param> &values,
                    const QString &statementForErrors, QList<QByteArray> &bytes, QList<bool> &nulls,
                    QList<unsigned int> &types) const;
    static void readColumns(const pg_result *result, QList<ResultSet::Column> &columns, QVector<unsigned int> &oids);
    static void readRows(const pg_result *result, const QList<ResultSet::Column> &columns,
                         const QVector<unsigned int> &oids, QList<QVector<QVariant>> &rows);
    // Before any other statement: commits the cursors' transaction (they keep their rows).
    void settleCursors();
    // After an error inside the cursors' transaction: rolls it back; every open cursor
    // fails with `error`.
    void abandonCursors(const Error &error);
    static QByteArray fetchStatement(const ForwardCursor *cursor, int count);
    std::unique_ptr<RowBatch> fetchCursor(ForwardCursor *cursor, int count);
    // Checks a FETCH's result and makes the batch of it; on an error the cursor is closed
    // (and the cursors' transaction rolled back) and the Error thrown.
    std::unique_ptr<RowBatch> takeBatch(ForwardCursor *cursor, pg_result *result, int count);
    // Asks the server for a cursor's next batch without waiting for it, so that the server
    // reads it while the caller works through the batch it has.
    void prefetch(ForwardCursor *cursor, int count) noexcept;
    // The result of the command sent without waiting (null if it gave none), the end of the
    // command read too.
    pg_result *takeSentResult() noexcept;
    // The answer to the FETCH sent ahead (null if none is on its way).
    pg_result *collectPrefetch() noexcept;
    // Before anything else is sent: the batch on its way goes to its cursor, which hands it
    // out next (or its error, which its next fetch() throws); a commit on its way is taken in.
    void settlePrefetch() noexcept;
    // The answer to the cursors' COMMIT sent ahead: on an error (one of theirs, met while the
    // server worked out their rows) every cursor of the transaction fails with it.
    void settleCommit() noexcept;
    // After the cursors' COMMIT failed with `result` (taken; may be null): the transaction
    // rolled back if it is still open, every open cursor failed with the error.
    void cursorsCommitFailed(pg_result *result) noexcept;
    void closeCursor(ForwardCursor *cursor) noexcept;
    ResultSet runOne(const QString &sql, const QList<QByteArray> &values, const QList<bool> &nulls,
                     const QList<unsigned int> &types, const QString &statementForErrors);
    void runControl(const char *sql, const QString &statementForErrors);
    [[noreturn]] void fail(pg_result *result, const QString &statementForErrors);

    pg_conn *m_conn = nullptr;
    QList<ForwardCursor *> m_cursors;  // open on the server
    ForwardCursor *m_prefetching = nullptr;  // whose FETCH was sent ahead and is not read yet
    int m_prefetchCount = 0;
    bool m_cursorTransaction = false;  // a transaction this connection began for its cursors
    bool m_committing = false;         // that transaction's COMMIT was sent ahead, not yet read
    quint64 m_cursorCount = 0;
};

} // namespace nemra::db
