#include "Session.h"

#include "Database.h"

namespace nemra::db {

Database *Session::findDatabase(const QString &databaseName) const
{
    for (Database *db : m_databases)
        if (db->databaseName().compare(databaseName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

} // namespace nemra::db
