#pragma once
#include <QByteArray>
#include <QString>

#include <exception>

namespace nemra::db {

// Every failure of the engine. what() is the message in UTF-8: for a server error the
// server's primary message exactly as libpq reports it (the text the error window hands
// to the server for translation). sqlState() is the SQLSTATE when the server (or the
// lost connection) gave one, empty for the engine's own errors. statement() is the SQL
// text the caller sent, never with a role password in it.
class Error : public std::exception
{
public:
    explicit Error(const QString &message, const QString &sqlState = {}, const QString &statement = {});

    const char *what() const noexcept override { return m_what.constData(); }
    const QString &message() const { return m_message; }
    const QString &sqlState() const { return m_sqlState; }
    const QString &statement() const { return m_statement; }

private:
    QString m_message;
    QString m_sqlState;
    QString m_statement;
    QByteArray m_what;
};

} // namespace nemra::db
