/*
 * Opens the host's connection, checks the rights on it, runs the connect sequence, then shares its
 * handle with a second database object; side connections repeat the opening and the sequence, but
 * not the rights check.
 */
#include "BatchSession.h"

#include "batch/ReportRights.h"
#include "data/ConnectSequence.h"

HostSettings BatchSession::withCompany(HostSettings settings, double company)
{
    // Fixed notation, no decimals: the default format would turn 1234567 into 1.23457e+06.
    settings.defaultCompany = QString::number(company, 'f', 0);
    return settings;
}

BatchSession::BatchSession(const HostSettings &settings, double company)
    : m_host(withCompany(settings, company))
    , m_rolePassword(settings.rolePassword)
    , m_company(company)
{
    m_host.connect();
    // The login's rights before anything of the report runs.
    checkReportRights(HostSession::databaseName(), company);
    m_host.runConnectSequence();
    m_dataBase.setDatabaseName(QStringLiteral("Data_Base"));
    m_dataBase.attach(m_host.handle());
}

std::unique_ptr<nemra::db::Database> BatchSession::openSideConnection(const QString &databaseName) const
{
    auto database = std::make_unique<nemra::db::Database>();
    database->setDatabaseName(databaseName);
    database->setParams(m_host.driverParams());
    database->open();
    // If this throws, `database` is destroyed, so no caller gets a half-prepared connection.
    estornos::data::runConnectSequence(databaseName, m_rolePassword, m_company);
    return database;
}
