#include "Database.h"

#include "Connection.h"
#include "ConnectionParameters.h"
#include "Engine.h"
#include "Error.h"
#include "Query.h"
#include "Session.h"

#include <mutex>

namespace nemra::db {

Database::Database(QObject *parent)
    : QObject(parent), m_sessionName(Engine::defaultSessionName())
{
    Engine::instance().registerDatabase(this, m_sessionName);
}

Database::~Database()
{
    try {
        close();
    } catch (...) {
        // Closing only releases local state; nothing to report from a destructor.
    }
    Engine::instance().unregisterDatabase(this);
}

void Database::checkClosed(const char *what) const
{
    if (connected())
        throw Error(QStringLiteral("Cannot perform this operation on an open database (%1)").arg(QLatin1String(what)));
}

void Database::setDatabaseName(const QString &name)
{
    if (name == m_databaseName)
        return;
    checkClosed("database name");
    // Other threads read the names of a session's databases (looking one up, checking a new
    // name) under the engine's registry lock: the check and the change are made under it too.
    Engine &engine = Engine::instance();
    const std::lock_guard lock(engine.m_registry);
    if (!name.isEmpty()) {
        Database *other = engine.findDatabase(name, m_sessionName);
        if (other && other != this)
            throw Error(QStringLiteral("Duplicate database name '%1'").arg(name));
    }
    m_databaseName = name;
}

void Database::setSessionName(const QString &name)
{
    const QString session = name.isEmpty() ? Engine::defaultSessionName() : name;
    if (session.compare(m_sessionName, Qt::CaseInsensitive) == 0)
        return;
    checkClosed("session name");
    Engine &engine = Engine::instance();
    const std::lock_guard lock(engine.m_registry);  // no other database takes the name meanwhile
    if (!m_databaseName.isEmpty() && engine.findDatabase(m_databaseName, session))
        throw Error(QStringLiteral("Duplicate database name '%1'").arg(m_databaseName));
    m_sessionName = engine.session(session).name();
    engine.registerDatabase(this, m_sessionName);
}

void Database::setParams(const QStringList &lines)
{
    checkClosed("parameter list");
    m_params = lines;
}

QString Database::paramValue(const QString &name) const
{
    return ConnectionParameters::lineValue(m_params, name);
}

void Database::attach(Handle handle)
{
    if (connected())
        close();
    if (handle == 0)
        return;
    Engine &engine = Engine::instance();
    const QString owner = engine.sessionOf(handle);  // throws for an unknown handle
    if (owner.compare(m_sessionName, Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("Database handle owned by a different session"));
    m_handle = handle;
    m_state = State::Attached;
    Q_EMIT connectionChanged();
}

void Database::detach()
{
    close();
}

void Database::open()
{
    if (connected())
        return;
    Engine &engine = Engine::instance();
    m_handle = engine.openConnection(m_params, m_sessionName);
    m_state = State::Own;
    Q_EMIT connectionChanged();
    // Connected before the event runs: its own queries use this connection. An error of
    // the event reaches the caller and leaves the connection open.
    if (m_afterConnect)
        m_afterConnect();
}

void Database::close()
{
    closeDatasets();
    if (m_state == State::Closed)
        return;
    if (m_state == State::Own)
        Engine::instance().closeConnection(m_handle);
    m_handle = 0;
    m_state = State::Closed;
    Q_EMIT connectionChanged();
}

void Database::closeDatasets()
{
    const QList<QPointer<Query>> datasets = m_datasets;
    for (const QPointer<Query> &q : datasets)
        if (q)
            q->close();
    m_datasets.clear();
}

QList<Query *> Database::datasets() const
{
    QList<Query *> list;
    for (const QPointer<Query> &q : m_datasets)
        if (q)
            list.append(q.data());
    return list;
}

Connection &Database::connection()
{
    if (!connected())
        open();
    return Engine::instance().connection(m_handle);
}

void Database::addDataset(Query *query)
{
    for (const QPointer<Query> &q : m_datasets)
        if (q == query)
            return;
    m_datasets.append(QPointer<Query>(query));
}

void Database::removeDataset(Query *query)
{
    m_datasets.removeIf([query](const QPointer<Query> &q) { return !q || q == query; });
}

} // namespace nemra::db
