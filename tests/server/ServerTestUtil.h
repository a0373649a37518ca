#pragma once
// Helpers shared by the tests of the server scripts: errors as the server reports them, and
// the application login with its role enabled.
#include "TestDatabase.h"

#include <QString>
#include <QStringList>

namespace nemra::test::server {

// Outcome of one statement: the SQLSTATE and the primary message as libpq reports them
// (the message the module hands to nemra.pkg_erro__mensagem_erro). For a lost connection
// there is no result: the state is empty and the message is libpq's connection message.
struct Outcome
{
    bool ok = false;
    QString sqlState;
    QString message;
};

// Runs one statement with text parameters and reports how it ended; never throws.
Outcome run(PgConnection &conn, const QString &sql, const QStringList &params = {});

// Enables NEMRA_USER on an application connection the way the database engine does:
// nemra.habilita_papel with the password as a bind parameter, then SET ROLE.
void enableRole(PgConnection &conn);

// The directory of the repository's server scripts.
QString serverDir();

} // namespace nemra::test::server
