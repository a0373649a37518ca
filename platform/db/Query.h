#pragma once
#include "DbTypes.h"
#include "Field.h"
#include "Param.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

namespace nemra::db {

class Database;
class ForwardCursor;
class RowBatch;
struct Translation;

// A query of the module: SQL held as a list of lines (the lookup windows read and edit
// single lines), named parameters, and after open() a cached result with a cursor.
//
// - The SQL is in Oracle's dialect; the engine translates it for PostgreSQL (cached by
//   text). Any change of the lines closes the query.
// - Parameters are found in the SQL (`:name`, also `:1`); each is bound once and applies
//   at every place its name occurs. Changing the SQL keeps the values of parameters whose
//   names remain.
// - open() runs a statement that returns rows and caches every row; execSql() runs any
//   other statement, anonymous blocks `BEGIN ...; END;` and `SET ROLE` included.
// - The query runs on the Database whose databaseName() matches, in the query's session
//   ("Default" unless set). A closed Database opens a connection of its own first.
// - Edits (edit(), a field's setValue(), post()) change the cached rows only; nothing is
//   ever sent to the server.
// - Forward-only mode (setForwardOnly(), for a report or an export that reads its rows once,
//   in order): open() reads the rows in batches of fetchSize() from a server-side cursor
//   (see ForwardCursor) and holds only the current batch, so a result of millions of rows
//   takes no more memory than one batch, kept as the server sent it and converted cell by
//   cell as the fields read it (Field::serverText() gives the text itself). first() (only
//   while still on the first row), next(), last(), eof(), bof(), isEmpty(), recNo() and the
//   fields work as in the cached mode; moving back, locate(), edit() and recordCount()
//   throw Error "Operation not allowed on a forward-only query: ..."; cellValue() answers
//   for the rows of the current batch only. An error while reading a further batch closes
//   the query and is thrown by the move that needed it (next(), last(), moveBy(),
//   setRecNo()). The cached mode, the default, is for windows that scroll back or edit.
// Every failure throws nemra::db::Error.
class Query : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit };

    explicit Query(QObject *parent = nullptr);
    ~Query() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);
    QString sessionName() const { return m_sessionName; }
    void setSessionName(const QString &name);

    // SQL lines. Every change closes the query and recomputes the parameter list.
    const QStringList &sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    // The lines joined with line feeds / split at line breaks.
    QString sqlText() const;
    void setSqlText(const QString &text);
    int sqlLineCount() const { return int(m_sql.size()); }
    QString sqlLine(int index) const { return m_sql.value(index); }
    void setSqlLine(int index, const QString &line);
    void insertSqlLine(int index, const QString &line);
    void appendSqlLine(const QString &line);
    void removeSqlLines(int index, int count = 1);
    void clearSql();

    // Parameters, in the order their names first occur in the SQL.
    QList<Param> &params() { return m_params; }
    const QList<Param> &params() const { return m_params; }
    int paramCount() const { return int(m_params.size()); }
    // Throws Error "Parameter 'X' not found" when the SQL has no such parameter.
    Param &paramByName(const QString &name);
    Param *findParam(const QString &name);
    // Copies the values of same-named parameters from a saved list.
    void assignParamValues(const QList<Param> &saved);

    // Forward-only mode and its batch size (default 1000 rows); set while closed.
    void setForwardOnly(bool on);
    bool isForwardOnly() const { return m_forwardOnly; }
    void setFetchSize(int rows);
    int fetchSize() const { return m_fetchSize; }

    void open();
    // Forward-only: sends the statement (its cursor declared, the first batch asked for) and
    // returns without waiting for its rows, so that the server works it out while the caller
    // does other work, such as reading a query of another connection. The query is not open
    // yet: open() then waits for the first batch, with the SQL and parameters as they were
    // sent, and the statement's own errors come from there. Nothing happens on an open query
    // or one already sent; close() (and so a change of its SQL, database or session) drops
    // one sent and not opened. Throws Error: on a cached query, or what keeps the statement
    // from being sent.
    void openAhead();
    bool isOpeningAhead() const { return bool(m_ahead); }
    void execSql();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    // Rows changed by the last execSql() (or the rows of the last open()).
    qint64 rowsAffected() const { return m_rowsAffected; }

    // Fields of the open query.
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const;
    QList<Field *> fields() const;
    // Case-insensitive; throws Error "Field 'X' not found".
    Field *fieldByName(const QString &name) const;
    Field *findField(const QString &name) const;
    QStringList fieldNames() const;
    // Every field's server text in the current row at once (see Field::serverText()):
    // `texts` receives fieldCount() views, a null view for a null. False where the fields
    // have no server text, leaving `texts` as it was.
    bool currentServerTexts(QByteArrayView *texts) const;

    // Cursor. bof() after open/first()/a prior() on the first row; eof() after last()/a
    // next() on the last row, and always on an empty result.
    // Throws Error on a forward-only query, whose count is not known before its end.
    int recordCount() const;
    bool isEmpty() const { return heldRows() == 0; }
    void first();
    void last();
    void next();
    void prior();
    // Moves by `distance` rows (negative: back), stopping at either end; returns the
    // number of rows actually moved (signed).
    int moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // 1-based number of the current row, 0 when empty. setRecNo goes to that row
    // (clamped to the result).
    int recNo() const { return isEmpty() ? 0 : m_batchStart + m_current + 1; }
    void setRecNo(int recNo);
    // 0-based current row, -1 when there is none.
    int currentRow() const { return isEmpty() ? -1 : m_batchStart + m_current; }
    // Moves to the first row whose field equals the value (numbers compared as numbers,
    // text exactly); returns false and stays put when none does.
    bool locate(const QString &fieldName, const QVariant &value);

    // Cached edits: edit() starts editing the current row, fields' setValue() change it,
    // post() keeps the change in the cache, cancel() drops it. Moving the cursor posts.
    void edit();
    void post();
    void cancel();

    // Random access to the cached rows for views (no cursor movement); an invalid QVariant
    // for a row that is not held. cellValue() gives numbers as double, as Field::value();
    // cellExactValue() as Field::exactValue().
    QVariant cellValue(int row, int column) const;
    QVariant cellExactValue(int row, int column) const;

Q_SIGNALS:
    void opened();
    void closed();
    void currentRowChanged(int row);
    void rowDataChanged(int row);
    void stateChanged();
    void sqlChanged();

private:
    friend class Field;
    friend class Database;

    // Rows held: the cached rows, or the current batch of a forward-only query.
    int heldRows() const;
    // Cells as held (ExactNumber, LocalDateTime) and as fields show them.
    QVariant currentValue(int column) const;
    // See Field::serverText().
    bool currentServerText(int column, QByteArrayView *text) const;
    QVariant heldCell(int row, int column) const;
    QVariant publicValue(int column, const QVariant &held) const;
    void checkScrollable(const char *operation) const;
    // Forward-only: the next batch in place of the current one; false at the end.
    bool nextBatch();
    void setCurrentValue(int column, const QVariant &value);
    void sqlWasChanged();
    Database &resolveDatabase() const;
    QString statementForErrors() const;
    std::shared_ptr<const Translation> translation();
    void run(bool wantRows);
    void moveTo(int row, bool bof, bool eof);
    void checkBrowse();
    void detachFromDatabase();

    QString m_databaseName;
    QString m_sessionName;
    QStringList m_sql;
    QList<Param> m_params;
    std::shared_ptr<const Translation> m_translation;

    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    QList<QVector<QVariant>> m_rows;
    QVector<QVariant> m_editBuffer;
    int m_current = 0;          // in m_rows
    int m_batchStart = 0;       // forward-only: rows read before m_rows
    bool m_forwardOnly = false;
    int m_fetchSize = 1000;
    std::unique_ptr<ForwardCursor> m_cursor;
    std::unique_ptr<ForwardCursor> m_ahead;  // openAhead(): sent, its first batch not yet taken
    QPointer<Database> m_aheadDatabase;
    std::unique_ptr<RowBatch> m_batch;  // forward-only: the current batch (m_rows stays empty)
    bool m_bof = true;
    bool m_eof = true;
    qint64 m_rowsAffected = 0;
    QPointer<Database> m_database;
};

} // namespace nemra::db
