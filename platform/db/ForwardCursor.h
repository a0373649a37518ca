#pragma once
#include "Error.h"
#include "ResultSet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

struct pg_result;

namespace nemra::db {

class Connection;

// One batch of a cursor's rows, held as the server sent them (text). A cell is converted
// the first time it is read, to what a cached query holds for it (see ResultSet), and kept,
// so a reader pays only for the cells it reads; text() gives the server's own text without
// converting.
class RowBatch
{
public:
    ~RowBatch();
    RowBatch(const RowBatch &) = delete;
    RowBatch &operator=(const RowBatch &) = delete;

    int rowCount() const { return m_rowCount; }
    // Null (invalid) outside the batch's rows and columns.
    QVariant value(int row, int column) const;
    // The server's text of a cell; a null view for a null cell or outside the batch.
    QByteArrayView text(int row, int column) const;
    // The texts of every column of a row of the batch into `texts` (as text() gives them).
    void rowTexts(int row, QByteArrayView *texts) const;

private:
    friend class Connection;
    friend class ForwardCursor;
    // Takes `result` (may be null: no rows).
    RowBatch(pg_result *result, const QList<ResultSet::Column> &columns, const QVector<unsigned int> &oids);

    pg_result *m_result;
    int m_rowCount;
    QList<ResultSet::Column> m_columns;
    QVector<unsigned int> m_oids;
    mutable std::vector<QVariant> m_values;  // row by row, once a cell has been read
    mutable std::vector<bool> m_converted;
};

// A server-side cursor over one statement's rows, read forward in batches (Connection::
// openCursor). Only the rows of the batch being read are ever in memory.
//
// On the server it is DECLARE ... NO SCROLL CURSOR WITH HOLD inside a transaction that the
// connection opens for its cursors, and FETCH FORWARD n. The transaction holds nothing
// else: before any other statement runs on the connection it is committed, which keeps
// the cursor (the server then holds its remaining rows itself), so other statements never
// run inside it and nothing of theirs can be undone with it.
//
// Each fetch() asks the server for the next batch before it returns, without waiting for
// it: the server reads it while the caller works through the rows it has. The connection
// takes that batch in before it sends anything else, and the cursor hands it out next.
//
// An error while reading (a statement timeout, a failing expression, a lost connection)
// is thrown as Error by fetch(); the cursor is then closed, any transaction of the cursors
// rolled back, and the connection stays usable unless it was lost. Any other cursor that
// the failure ended throws it too on its next fetch().
class ForwardCursor
{
public:
    ~ForwardCursor();
    ForwardCursor(const ForwardCursor &) = delete;
    ForwardCursor &operator=(const ForwardCursor &) = delete;

    const QList<ResultSet::Column> &columns() const { return m_columns; }
    // Up to `count` further rows (never a null pointer); fewer than `count` (possibly none)
    // means the last row has been read, and the cursor is closed on the server. Throws Error.
    std::unique_ptr<RowBatch> fetch(int count);
    bool atEnd() const { return m_atEnd; }
    // Closes the cursor on the server (errors are dropped: nothing is left to read).
    void close() noexcept;

private:
    friend class Connection;
    ForwardCursor(Connection *connection, const QByteArray &name, const QString &statementForErrors);

    Connection *m_connection;
    QByteArray m_name;
    QString m_statement;
    QList<ResultSet::Column> m_columns;
    QVector<unsigned int> m_oids;
    std::unique_ptr<RowBatch> m_nextRows;  // read already (when opened, or sent ahead), until fetched
    bool m_open = true;  // exists on the server
    bool m_atEnd = false;
    std::optional<Error> m_failure;
};

} // namespace nemra::db
