#pragma once
#include "DbTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace nemra::db {

class Connection;
class Query;

// A named database of an engine session: what the module's queries reach by naming it
// (`Data_Base`). It is in one of three states:
//  - Closed: no connection. The next query makes it open a connection of its own.
//  - Attached: uses a connection another part of the process opened (the host program's
//    handle, see attach()). The after-connect event does not run; closing, detaching or
//    destroying only forgets the handle, the connection stays open.
//  - Own: it opened a connection itself from its parameter list, then ran its
//    after-connect event; close() and the destructor close that connection.
//
// Parameter list: lines "NAME=value" (name compared without regard to case). The
// PostgreSQL driver reads three of them and ignores the rest (they stay in the list):
//  - "SERVER NAME": a libpq service name (pg_service.conf), or a libpq connection string
//    of keyword=value pairs ("host=/run/pg port=5432 dbname=nemra") or a postgresql:// URI;
//  - "USER NAME": the login user (libpq `user`);
//  - "PASSWORD": that user's password (libpq `password`).
// The values go to libpq as separate keyword/value pairs, never pasted into a string.
// Every connection also runs with client_encoding UTF8 and search_path
// `compat, pg_catalog, public` (see ConnectionParameters).
class Database : public QObject
{
    Q_OBJECT
public:
    enum class State { Closed, Attached, Own };

    explicit Database(QObject *parent = nullptr);
    // Closes its datasets; closes an own connection; only forgets an attached handle.
    ~Database() override;

    // The name queries use. Unique within the session: a second open Database of the
    // same name in the same session is refused. Changeable only while closed.
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);
    QString driverName() const { return m_driverName; }
    void setDriverName(const QString &name) { m_driverName = name; }
    // The engine session ("Default" unless set). Changeable only while closed.
    QString sessionName() const { return m_sessionName; }
    void setSessionName(const QString &name);
    // Kept for the module's settings; the engine never prompts.
    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }

    // The parameter list is replaced whole, and only while closed (throws otherwise).
    const QStringList &params() const { return m_params; }
    void setParams(const QStringList &lines);
    // Value of the first line with that name (case-insensitive); null when missing.
    QString paramValue(const QString &name) const;

    State state() const { return m_state; }
    bool connected() const { return m_state != State::Closed; }
    // The handle of the connection in use (attached or own), 0 when closed.
    Handle handle() const { return m_handle; }

    // Attaches to a connection opened elsewhere in the process. Closes first if connected.
    // Refused with "Database handle owned by a different session" when the handle
    // belongs to another session; an unknown handle is refused too. attach(0) detaches.
    void attach(Handle handle);
    // Forgets the handle (closing its datasets); never closes an attached connection.
    void detach();

    // Opens an own connection from the parameter list and runs the after-connect event.
    // Does nothing when already connected. If the event throws, the error reaches the
    // caller and the connection stays open.
    void open();
    // Closes every dataset, then closes an own connection or forgets an attached one.
    void close();
    // Closes every open query running on this database.
    void closeDatasets();
    QList<Query *> datasets() const;

    // Runs each time the database has opened a connection of its own (never on attach).
    void setAfterConnect(std::function<void()> handler) { m_afterConnect = std::move(handler); }

    // The connection in use; opens an own connection when closed. Throws when the handle
    // no longer exists.
    Connection &connection();

Q_SIGNALS:
    void connectionChanged();

private:
    friend class Query;
    void addDataset(Query *query);
    void removeDataset(Query *query);
    void checkClosed(const char *what) const;

    QString m_databaseName;
    QString m_driverName;
    QString m_sessionName;
    QStringList m_params;
    bool m_loginPrompt = false;
    State m_state = State::Closed;
    Handle m_handle = 0;
    std::function<void()> m_afterConnect;
    QList<QPointer<Query>> m_datasets;
};

} // namespace nemra::db
