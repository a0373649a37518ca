#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace nemra::db {

// Turns a Database parameter list into libpq keyword/value pairs:
//   "SERVER NAME" -> a service name (`service`), or when it holds '=' or is a
//                    postgresql:// URI, the keywords of that connection string;
//   "USER NAME"   -> `user`;   "PASSWORD" -> `password`;
//   every other line is kept by the Database and ignored here.
// Always added: client_encoding UTF8, and in `options` the session settings every
// connection of the engine needs: search_path compat, pg_catalog, public (the Oracle
// compatibility functions win over built-ins), ISO/day-first dates, standard conforming
// strings. Empty values are left out, so libpq falls back to its defaults (PGHOST, ...).
class ConnectionParameters
{
public:
    using Pairs = QList<QPair<QString, QString>>;

    // Throws Error when SERVER NAME is a malformed connection string.
    static Pairs fromLines(const QStringList &lines);
    // A SERVER NAME fit to be handed over, stored or shown: a connection string (keyword=
    // value pairs or a postgresql:// URI, read by libpq's own parser) loses its password in
    // every form libpq accepts (the password keyword, the URI's user:password@, the URI's
    // ?password= parameter, and sslpassword); what remains is written as keyword=value
    // pairs, quoted where needed. A string without a password and a service name come back
    // unchanged. A malformed string comes back empty: no part of it can be shown safely.
    static QString withoutPassword(const QString &serverName);
    // Whether SERVER NAME is a connection string rather than a service name.
    static bool isConnectionString(const QString &serverName);
    // Value of the first "NAME=value" line with that name (case-insensitive); null when missing.
    static QString lineValue(const QStringList &lines, const QString &name);
    static QString sessionOptions();
};

} // namespace nemra::db
