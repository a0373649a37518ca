#pragma once
// Deployment settings of the module: where the host's database is and who logs in
// (the [database] section of the settings file, see db/ConnectionSettings.h).
// The file is the one NEMRA_SETTINGS names; the environment overrides its values.
#include "db/ConnectionSettings.h"

struct DeploymentSettings : nemra::db::ConnectionSettings
{
    // The file (when NEMRA_SETTINGS names one), then the environment.
    static DeploymentSettings load();
    static DeploymentSettings fromIni(const QByteArray &text);
};
