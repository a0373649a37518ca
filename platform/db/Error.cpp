/*
 * Stores the message also as UTF-8 bytes, which what() points into.
 */
#include "Error.h"

namespace nemra::db {

Error::Error(const QString &message, const QString &sqlState, const QString &statement)
    : m_message(message), m_sqlState(sqlState), m_statement(statement), m_what(message.toUtf8())
{
}

} // namespace nemra::db
