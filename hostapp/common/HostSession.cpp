/*
 * Keeps one engine connection and the Database object that makes it reachable by name. connect()
 * has to come first, since the connect sequence and the hand-over rows reach the connection
 * through that name. A flag, set only once the connect sequence has completed, decides together
 * with the engine's own state whether the session counts as connected.
 */
#include "HostSession.h"

#include "data/ConnectSequence.h"

#include "db/Connection.h"
#include "db/ConnectionParameters.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Query.h"

HostSession::HostSession(const HostSettings &settings)
    : m_settings(settings)
{
}

HostSession::~HostSession()
{
    // The Database is attached to the handle, so it goes before the connection is closed. A handle
    // of 0 means that connect() never stored one.
    m_database.reset();
    if (m_handle)
        nemra::db::Engine::instance().closeConnection(m_handle);
}

QStringList HostSession::driverParams() const
{
    return {
        QStringLiteral("SERVER NAME=") + m_settings.server,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("USER NAME=") + m_settings.user,
        QStringLiteral("PASSWORD=") + m_settings.password,
    };
}

QStringList HostSession::handOverLines() const
{
    QStringList lines{QStringLiteral("LANGUAGE=") + m_settings.language,
                      QStringLiteral("DEFAULT COMPANY=") + m_settings.defaultCompany};
    for (const QString &line : driverParams()) {
        const QString name = line.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
        if (name == QLatin1String("USER NAME") || name == QLatin1String("PASSWORD"))
            continue;
        // section() from field 1 on keeps everything after the first "=", so a server given as
        // "host=db port=5432" reaches the password filter whole.
        if (name == QLatin1String("SERVER NAME")) {
            // Read by libpq's parser: a password in any form (keyword, URI user:password@,
            // URI ?password=) stays out; a string that cannot be read is not handed over.
            const QString server = nemra::db::ConnectionParameters::withoutPassword(line.section(QLatin1Char('='), 1));
            if (!server.isEmpty())
                lines.append(QStringLiteral("SERVER NAME=") + server);
            continue;
        }
        lines.append(line);
    }
    return lines;
}

void HostSession::connect()
{
    m_handle = nemra::db::Engine::instance().openConnection(driverParams());
    m_database = std::make_unique<nemra::db::Database>();
    m_database->setDatabaseName(databaseName());
    m_database->attach(m_handle);
}

void HostSession::runConnectSequence()
{
    // Cleared first, so that a sequence that throws halfway leaves isConnected() false.
    m_prepared = false;
    // The module's own connect sequence: the session the module finds after DBSync is the
    // one its own connection would have.
    estornos::data::runConnectSequence(databaseName(), m_settings.rolePassword,
                                       estornos::data::defaultCompany(m_settings.defaultCompany));
    m_prepared = true;
}

bool HostSession::isConnected() const
{
    nemra::db::Engine &engine = nemra::db::Engine::instance();
    // The order matters: the connection is fetched and probed only when the handle is set and the
    // engine has it open.
    return m_prepared && m_handle && engine.isOpen(m_handle) && engine.connection(m_handle).probe();
}

void HostSession::reconnect()
{
    // Stays false if either step below throws, even where the engine still has a connection under
    // the handle.
    m_prepared = false;
    nemra::db::Engine::instance().reconnect(m_handle);
    runConnectSequence();
}

void HostSession::writeHandOver()
{
    nemra::db::Query q;
    q.setDatabaseName(databaseName());
    q.setSql({QStringLiteral("insert into nemra.nemra_session (name, c_value, n_value)"),
              QStringLiteral("values (:name, :c_value, :n_value)")});
    int order = 0;
    for (const QString &line : handOverLines()) {
        // Cuts at the first "=" only, as a value may hold more of them. "NET PROTOCOL=TNS" becomes
        // the name "*BDE*NET PROTOCOL" and the value "TNS". The number counts from 1 in the order
        // of the lines, so LANGUAGE gets 1 and DEFAULT COMPANY 2.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        q.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + line.left(eq));
        q.paramByName(QStringLiteral("c_value")).setAsString(line.mid(eq + 1));
        q.paramByName(QStringLiteral("n_value")).setAsFloat(++order);
        q.execSql();
    }
}
