#pragma once
// The host program's own database session: it opens the connection through the engine
// (the handle it gives the module), runs its connect sequence on it (NEMRA_USER with its
// password, the date format, the default company) and writes the hand-over rows that the
// module's DBSync reads.
#include "common/HostSettings.h"
#include "db/DbTypes.h"

#include <QStringList>

#include <memory>

namespace nemra::db {
class Database;
}

class HostSession
{
public:
    explicit HostSession(const HostSettings &settings);
    // Closes the connection (the module must be done with it).
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    // The host's parameter list for the engine's PostgreSQL driver.
    QStringList driverParams() const;
    // Lines handed to the module, in order: LANGUAGE, DEFAULT COMPANY, then the driver's
    // lines without USER NAME and PASSWORD, and SERVER NAME without a password in any form
    // (db::ConnectionParameters::withoutPassword), so no password ever lands in a table.
    QStringList handOverLines() const;

    // Opens the connection and runs the connect sequence. Throws nemra::db::Error.
    void open() { connect(); runConnectSequence(); }
    // Opens the connection only (the handle; a batch command asks the login's rights first).
    void connect();
    // The module's connect sequence on it: NEMRA_USER, the date format, the default company.
    void runConnectSequence();

    // Whether the connection is still usable, without a statement: what the server has sent
    // unasked is read (a server that ended the session has said so and closed it), and a
    // connection whose last statement found it lost is lost. False too while the connect
    // sequence of a reconnection has not completed.
    bool isConnected() const;
    // Opens the connection again under the same handle (db::Engine::reconnect: whatever is
    // attached to it, the module's Data_Base too, goes on working) and runs the connect
    // sequence again. Throws nemra::db::Error; the old, lost connection then stays in place.
    void reconnect();
    // Writes handOverLines() as rows "*BDE*" + name / value / 1, 2, ... of this session.
    void writeHandOver();
    nemra::db::Handle handle() const { return m_handle; }
    // The name under which the host's own queries reach the connection.
    static QString databaseName() { return QStringLiteral("NemraHost"); }

private:
    HostSettings m_settings;
    nemra::db::Handle m_handle = 0;
    bool m_prepared = false;  // the connect sequence has completed on the current connection
    std::unique_ptr<nemra::db::Database> m_database;
};
