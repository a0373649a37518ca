/*
 * Keeps the process-wide registry of sessions, connections and databases, and the cache of
 * translated statements. A handle leads to an OpenConnection, which names its session, and that
 * session lists the handle in turn, so opening and closing change both sides under m_registry.
 * That lock is recursive because locked methods call one another, as openConnection() calls
 * session(). Connections are constructed before the lock is taken, and translation uses a lock of
 * its own.
 */
#include "Engine.h"

#include "Connection.h"
#include "ConnectionParameters.h"
#include "Database.h"
#include "Error.h"
#include "Session.h"
#include "TranslationCache.h"

#include <QRandomGenerator>

namespace nemra::db {

// What a handle stands for. A reconnect replaces only the connection; the session name and the
// parameters stay.
struct Engine::OpenConnection
{
    std::unique_ptr<Connection> connection;
    QString session;
    ConnectionParameters::Pairs parameters;  // to open it again
};

Engine &Engine::instance()
{
    // Created on first use and never destroyed: databases and queries of the host and the
    // module may still be released after static destruction has begun.
    static Engine *engine = new Engine;
    return *engine;
}

// The first handle lies between 0x10000 and 0x7fffffff, and later ones count up from it.
Engine::Engine()
    // Handles are opaque: start at a random point so that a stale or made-up value is
    // unlikely to name an open connection.
    : m_nextHandle(0x10000u + QRandomGenerator::global()->bounded(0x7fff0000u)),
      m_cache(std::make_unique<TranslationCache>())
{
    session(defaultSessionName());
}

Engine::~Engine() = default;

Session &Engine::defaultSession()
{
    return session(defaultSessionName());
}

Session &Engine::session(const QString &name)
{
    const std::lock_guard lock(m_registry);
    // Upper-casing the key makes "default" and "DEFAULT" the same session. The map holds pointers,
    // so a returned reference stays valid when more sessions are added.
    const QString key = (name.isEmpty() ? defaultSessionName() : name).toUpper();
    auto it = m_sessions.find(key);
    if (it == m_sessions.end())
        it = m_sessions.emplace(key, std::make_unique<Session>(name.isEmpty() ? defaultSessionName() : name)).first;
    return *it->second;
}

Session *Engine::findSession(const QString &name) const
{
    const std::lock_guard lock(m_registry);
    const auto it = m_sessions.find((name.isEmpty() ? defaultSessionName() : name).toUpper());
    return it == m_sessions.end() ? nullptr : it->second.get();
}

QStringList Engine::sessionNames() const
{
    const std::lock_guard lock(m_registry);
    QStringList names;
    for (const auto &s : m_sessions)
        names.append(s.second->name());
    return names;
}

Handle Engine::openConnection(const QStringList &parameters, const QString &sessionName)
{
    // Everything that can fail on bad parameters or at the server comes before the registry is
    // touched, so a throw here leaves no half-registered handle.
    auto open = std::make_unique<OpenConnection>();
    open->parameters = ConnectionParameters::fromLines(parameters);
    open->connection = std::make_unique<Connection>(open->parameters);  // the slow part, unlocked
    const std::lock_guard lock(m_registry);
    Session &owner = session(sessionName);
    open->session = owner.name();
    Handle h = m_nextHandle++;
    // The counter wraps to 0 after 0xffffffff. 0 means no connection, and after a wrap a number
    // may still be in use, so both are skipped.
    while (h == 0 || m_connections.count(h))
        h = m_nextHandle++;
    m_connections.emplace(h, std::move(open));
    owner.m_handles.append(h);
    return h;
}

void Engine::closeConnection(Handle handle)
{
    const std::lock_guard lock(m_registry);
    const auto it = m_connections.find(handle);
    if (it == m_connections.end())
        return;
    // The session's list is updated first, because the session name is read from the entry that
    // erase() destroys.
    if (Session *s = findSession(it->second->session))
        s->m_handles.removeAll(handle);
    m_connections.erase(it);
}

void Engine::reconnect(Handle handle)
{
    // The parameters are copied so that the lock can be released while the new connection is being
    // opened.
    ConnectionParameters::Pairs parameters;
    {
        const std::lock_guard lock(m_registry);
        const auto it = m_connections.find(handle);
        if (it == m_connections.end())
            throw Error(QStringLiteral("Invalid database handle"));
        parameters = it->second->parameters;
    }
    auto fresh = std::make_unique<Connection>(parameters);
    const std::lock_guard lock(m_registry);
    // The handle is looked up again because another thread may have erased the entry while the
    // lock was free, which would leave the first iterator dangling.
    const auto it = m_connections.find(handle);
    if (it == m_connections.end())
        throw Error(QStringLiteral("Invalid database handle"));  // closed meanwhile
    // The assignment destroys the old Connection, so references obtained earlier from connection()
    // end here and must be fetched again.
    it->second->connection = std::move(fresh);
}

bool Engine::isOpen(Handle handle) const
{
    const std::lock_guard lock(m_registry);
    return m_connections.count(handle) != 0;
}

Connection &Engine::connection(Handle handle) const
{
    const std::lock_guard lock(m_registry);
    const auto it = m_connections.find(handle);
    if (it == m_connections.end())
        throw Error(QStringLiteral("Invalid database handle"));
    // The lock ends with this call but the reference lives on; it is valid until the handle is
    // closed or reconnected.
    return *it->second->connection;
}

QString Engine::sessionOf(Handle handle) const
{
    const std::lock_guard lock(m_registry);
    const auto it = m_connections.find(handle);
    if (it == m_connections.end())
        throw Error(QStringLiteral("Invalid database handle"));
    return it->second->session;
}

Database *Engine::findDatabase(const QString &databaseName, const QString &sessionName) const
{
    const std::lock_guard lock(m_registry);
    const Session *s = findSession(sessionName);
    return s ? s->findDatabase(databaseName) : nullptr;
}

std::shared_ptr<const Translation> Engine::translate(const QString &oracleSql)
{
    const std::lock_guard lock(m_translating);
    return m_cache->get(oracleSql);
}

void Engine::registerDatabase(Database *database, const QString &sessionName)
{
    const std::lock_guard lock(m_registry);
    // Removing it first keeps a database in one session's list at a time, which is how a change of
    // session moves it.
    unregisterDatabase(database);
    session(sessionName).m_databases.append(database);
}

void Engine::unregisterDatabase(Database *database)
{
    const std::lock_guard lock(m_registry);
    for (auto &s : m_sessions)
        s.second->m_databases.removeAll(database);
}

} // namespace nemra::db
