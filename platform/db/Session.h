#pragma once
#include "DbTypes.h"

#include <QList>
#include <QString>

namespace nemra::db {

class Database;

// A named engine session: the Database objects registered under it and the connection
// handles opened in it. A handle may be attached only by a Database of its own session.
class Session
{
public:
    explicit Session(const QString &name) : m_name(name) {}

    const QString &name() const { return m_name; }
    // Case-insensitive, as the module names its databases.
    Database *findDatabase(const QString &databaseName) const;
    const QList<Database *> &databases() const { return m_databases; }
    const QList<Handle> &handles() const { return m_handles; }

private:
    friend class Engine;
    QString m_name;
    QList<Database *> m_databases;
    QList<Handle> m_handles;
};

} // namespace nemra::db
