#pragma once
// Deployment settings of the module: where the host's database is and who logs in.
//
// Read from the INI file named by NEMRA_SETTINGS, section [database]:
//   server         libpq service name or keyword=value connection string
//   user           database login
//   password       that login's password
//   role_password  password of the role NEMRA_USER
// then overridden by the environment: NEMRA_DB_SERVER, NEMRA_DB_USER, NEMRA_DB_PASSWORD,
// NEMRA_ROLE_PASSWORD (a variable that is set wins, even when empty).
//
// The values stay in memory; nothing here logs, shows or writes them.
#include <QByteArray>
#include <QString>

struct DeploymentSettings
{
    QString server;
    QString user;
    QString password;
    QString rolePassword;

    // The file (when NEMRA_SETTINGS names one), then the environment.
    static DeploymentSettings load();
    // The [database] section of INI text: "key=value" lines, keys without regard to case,
    // value trimmed and one pair of surrounding double quotes removed; lines starting
    // with ';' or '#' are comments. Everything after the first '=' is the value, so a
    // password may hold any character but a line break.
    static DeploymentSettings fromIni(const QByteArray &text);
    // Replaces values by those of the environment variables that are set.
    void applyEnvironment();
};
