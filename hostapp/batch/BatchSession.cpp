#include "BatchSession.h"

#include "batch/ReportRights.h"

HostSettings BatchSession::withCompany(HostSettings settings, double company)
{
    settings.defaultCompany = QString::number(company, 'f', 0);
    return settings;
}

BatchSession::BatchSession(const HostSettings &settings, double company)
    : m_host(withCompany(settings, company))
{
    m_host.connect();
    // The login's rights before anything of the report runs.
    checkReportRights(HostSession::databaseName(), company);
    m_host.runConnectSequence();
    m_dataBase.setDatabaseName(QStringLiteral("Data_Base"));
    m_dataBase.attach(m_host.handle());
}
