#pragma once
// The deployment settings of a connection: where the database is and who logs in.
//
// They live in an INI file of ours (the module's and the host program's settings file),
// section [database]:
//   server         libpq service name or keyword=value connection string ("SERVER NAME")
//   user           database login ("USER NAME")
//   password       that login's password ("PASSWORD")
//   role_password  password of the role NEMRA_USER
// and the environment overrides them: NEMRA_DB_SERVER, NEMRA_DB_USER, NEMRA_DB_PASSWORD,
// NEMRA_ROLE_PASSWORD (a variable that is set wins, even when empty).
//
// The values stay in memory; nothing here logs, shows or writes them.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace nemra::db {

// The "key=value" lines of one section of INI text. Section names and keys compare without
// regard to case (keys come back in lower case); the value is everything after the first
// '=', trimmed, with one pair of surrounding double quotes removed, so a password may hold
// any character but a line break; lines starting with ';' or '#' are comments.
QHash<QString, QString> iniSection(const QByteArray &text, const QString &section);

struct ConnectionSettings
{
    QString server;
    QString user;
    QString password;
    QString rolePassword;

    // The [database] section of INI text.
    static ConnectionSettings fromIni(const QByteArray &text);
    // Replaces values by those of the environment variables that are set.
    void applyEnvironment();
};

} // namespace nemra::db
