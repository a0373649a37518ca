#pragma once
// Deployment settings of the module: where the host's database is and who logs in
// (the [database] section of the settings file, see db/ConnectionSettings.h).
// The file is the one NEMRA_SETTINGS names; the environment overrides its values.
#include "db/ConnectionSettings.h"

struct DeploymentSettings : nemra::db::ConnectionSettings
{
    // The file (when NEMRA_SETTINGS names one), then the environment. A file that cannot be
    // read or has no [database] section is reported as a warning and left out.
    static DeploymentSettings load();
    // Throws nemra::db::Error when the text has no [database] section (naming `fileName`).
    static DeploymentSettings fromIni(const QByteArray &text, const QString &fileName = QString());
};
