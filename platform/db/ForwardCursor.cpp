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
    if (m_firstRows)
        return std::move(m_firstRows);
    if (m_atEnd)
        return std::unique_ptr<RowBatch>(new RowBatch(nullptr, m_columns, m_oids));
    if (!m_connection || !m_open)
        throw Error(QStringLiteral("the connection of this forward-only query was closed"), QStringLiteral("08003"),
                    m_statement);
    return m_connection->fetchCursor(this, count);
}

void ForwardCursor::close() noexcept
{
    if (m_connection)
        m_connection->closeCursor(this);
    m_open = false;
}

} // namespace nemra::db
