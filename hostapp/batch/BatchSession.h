#pragma once
// The database session of a batch report command: the host's connection with its connect
// sequence, the requested company made current, reached by the module's code as
// "Data_Base" (the report statements, the session context routines). The login's rights
// to the report (ReportRights) are asked before the connect sequence runs.
#include "common/HostSession.h"
#include "common/HostSettings.h"
#include "db/Database.h"

class BatchSession
{
public:
    // Opens the connection. Throws nemra::db::Error, ReportRightsMissing.
    BatchSession(const HostSettings &settings, double company);
    BatchSession(const BatchSession &) = delete;
    BatchSession &operator=(const BatchSession &) = delete;

private:
    static HostSettings withCompany(HostSettings settings, double company);

    // In this order: Data_Base forgets the handle before the host closes it.
    HostSession m_host;
    nemra::db::Database m_dataBase;
};
