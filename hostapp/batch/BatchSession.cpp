#include "BatchSession.h"

HostSettings BatchSession::withCompany(HostSettings settings, double company)
{
    settings.defaultCompany = QString::number(company, 'f', 0);
    return settings;
}

BatchSession::BatchSession(const HostSettings &settings, double company)
    : m_host(withCompany(settings, company))
{
    m_host.open();
    m_dataBase.setDatabaseName(QStringLiteral("Data_Base"));
    m_dataBase.attach(m_host.handle());
}
