#pragma once
// Settings of nemra-host: the module's deployment settings file (section [database]:
// server, user, password, role_password) plus an optional section [host]:
//   language=1          the LANGUAGE handed to the module (1 Portuguese, 2 Spanish, 3 English)
//   default_company=1   the company made current at connect and handed over
// The file is the one given with --settings, else the one NEMRA_SETTINGS names; the
// environment (NEMRA_DB_SERVER, NEMRA_DB_USER, NEMRA_DB_PASSWORD, NEMRA_ROLE_PASSWORD)
// overrides the [database] values. Values stay in memory; nothing logs or shows them.
#include "db/ConnectionSettings.h"

#include <QByteArray>
#include <QString>

struct HostSettings : nemra::db::ConnectionSettings
{
    QString language = QStringLiteral("1");
    QString defaultCompany = QStringLiteral("1");

    // Throws std::runtime_error when a named file cannot be read, nemra::db::Error when it
    // has no [database] section.
    static HostSettings load(const QString &file = QString());
    // The [database] and [host] sections of INI text, in the syntax of db::iniSection.
    static HostSettings fromIni(const QByteArray &text, const QString &fileName = QString());
};
