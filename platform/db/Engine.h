#pragma once
#include "DbTypes.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

namespace nemra::db {

class Connection;
class Database;
class Session;
class TranslationCache;
struct Translation;

// The database engine of the process: one instance, shared by the host program and the
// module (both link this shared library). It holds the sessions (the one named "Default"
// always exists), the open connections, each known by a 32-bit handle, and the cache of
// translated statements. Its own methods may be called from any thread: the registry of
// sessions, connections and databases and the translation cache each have a lock. What it
// hands out has none: a connection, a database, a session's lists and the queries on them
// belong to one thread at a time. So other threads may open connections of their own (the
// server's slow part runs outside the lock), run their queries and read them, while the
// user-interface thread leaves the other threads' connections alone.
class Engine
{
public:
    static Engine &instance();
    static QString defaultSessionName() { return QStringLiteral("Default"); }

    Session &defaultSession();
    // The session of that name (case-insensitive), created when missing.
    Session &session(const QString &name);
    Session *findSession(const QString &name) const;
    QStringList sessionNames() const;

    // Opens a connection from a parameter list (see Database for the lines) in a session
    // and returns its handle. Throws Error when the server refuses.
    Handle openConnection(const QStringList &parameters, const QString &sessionName = defaultSessionName());
    // Closes the connection; unknown handles are ignored.
    void closeConnection(Handle handle);
    // Opens the connection of `handle` again from the parameter list it was opened with, in
    // place of the current one (lost, usually), keeping the handle: the Databases attached to
    // it stay attached and their next statements run on the new connection. The old
    // connection is closed only once the new one is open; its forward-only cursors end
    // ("the connection of this forward-only query was closed"), cached results stay. The new
    // server session starts afresh: whatever the old one had set (a role, session settings)
    // must be set again by the caller. Throws Error "Invalid database handle" for an unknown
    // handle, or the server's Error when it refuses (the old connection then stays in place).
    void reconnect(Handle handle);
    bool isOpen(Handle handle) const;
    // Throws Error "Invalid database handle" for an unknown handle.
    Connection &connection(Handle handle) const;
    QString sessionOf(Handle handle) const;

    Database *findDatabase(const QString &databaseName, const QString &sessionName = defaultSessionName()) const;

    // The translation of an Oracle-dialect text, cached by the exact text.
    std::shared_ptr<const Translation> translate(const QString &oracleSql);
    TranslationCache &translationCache() { return *m_cache; }

    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

private:
    friend class Database;
    Engine();
    ~Engine();
    void registerDatabase(Database *database, const QString &sessionName);
    void unregisterDatabase(Database *database);

    struct OpenConnection;
    std::map<QString, std::unique_ptr<Session>> m_sessions;   // key: upper-case name
    std::map<Handle, std::unique_ptr<OpenConnection>> m_connections;
    Handle m_nextHandle;
    std::unique_ptr<TranslationCache> m_cache;
    // m_sessions, m_connections, m_nextHandle, the sessions' lists and the names of their databases
    mutable std::recursive_mutex m_registry;
    std::mutex m_translating;  // the cache is not shared between threads
};

} // namespace nemra::db
