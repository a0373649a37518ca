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
    // Value of the first "NAME=value" line with that name (case-insensitive); null when missing.
    static QString lineValue(const QStringList &lines, const QString &name);
    static QString sessionOptions();
};

} // namespace nemra::db
