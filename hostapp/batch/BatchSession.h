#pragma once
// The database session of a batch report command: the host's connection with its connect
// sequence, the requested company made current, reached by the module's code as
// "Data_Base" (the report statements, the session context routines). The login's rights
// to the report (ReportRights) are asked before the connect sequence runs.
#include "common/HostSession.h"
#include "common/HostSettings.h"
#include "db/Database.h"

#include <memory>

class BatchSession
{
public:
    // Opens the connection. Throws nemra::db::Error, ReportRightsMissing.
    BatchSession(const HostSettings &settings, double company);
    BatchSession(const BatchSession &) = delete;
    BatchSession &operator=(const BatchSession &) = delete;

    // A further connection of the same login to the same server, with the same connect
    // sequence and company, reached as `databaseName`: for statements read side by side with
    // those of Data_Base. It closes when the returned database goes. Throws nemra::db::Error.
    std::unique_ptr<nemra::db::Database> openSideConnection(const QString &databaseName) const;

private:
    static HostSettings withCompany(HostSettings settings, double company);

    // In this order: Data_Base forgets the handle before the host closes it.
    HostSession m_host;
    nemra::db::Database m_dataBase;
    QString m_rolePassword;
    double m_company;
};
