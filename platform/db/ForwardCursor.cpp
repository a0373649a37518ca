#include "ForwardCursor.h"

#include "Connection.h"

namespace nemra::db {

ForwardCursor::ForwardCursor(Connection *connection, const QByteArray &name, const QString &statementForErrors)
    : m_connection(connection), m_name(name), m_statement(statementForErrors)
{
}

ForwardCursor::~ForwardCursor()
{
    close();
}

std::unique_ptr<RowBatch> ForwardCursor::fetch(int count)
{
    if (m_failure)
        throw *m_failure;
    std::unique_ptr<RowBatch> rows;
    if (m_nextRows) {
        rows = std::move(m_nextRows);
    } else {
        if (m_atEnd)
            return std::unique_ptr<RowBatch>(new RowBatch(nullptr, m_columns, m_oids));
        if (!m_connection || !m_open)
            throw Error(QStringLiteral("the connection of this forward-only query was closed"),
                        QStringLiteral("08003"), m_statement);
        rows = m_connection->fetchCursor(this, count);
    }
    // The next batch is asked for now: the server reads it while the caller works through
    // this one.
    if (m_connection && m_open && !m_atEnd)
        m_connection->prefetch(this, count);
    return rows;
}

void ForwardCursor::close() noexcept
{
    // A closed cursor may outlive its connection (a reconnect replaces it): only an open one
    // asks it for anything.
    if (m_connection && m_open)
        m_connection->closeCursor(this);
    m_open = false;
}

} // namespace nemra::db
