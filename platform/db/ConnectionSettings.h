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

// The "key=value" lines of one section of INI text. The INI syntax, and all of it:
//  - a line "[name]" starts a section; section names and keys compare without regard to
//    case (keys come back in lower case); lines before the first section belong to none;
//  - a line whose first character other than blanks is ';' or '#' is a comment (elsewhere
//    these characters are part of the value: "role_password=AB;" gives "AB;");
//  - the value is everything after the first '=' of the line, without the blanks around it;
//  - its only quoting: a value that begins and ends with a double quote loses those two
//    quotes and nothing else, so it may keep blanks at its ends or be a quoted text itself
//    (password="" x "" gives "" x "", role_password=""AB"" gives "AB"); there are no escapes;
//  - a value cannot hold a line break.
// `found`, when given, says whether the section appears at all.
QHash<QString, QString> iniSection(const QByteArray &text, const QString &section, bool *found = nullptr);

struct ConnectionSettings
{
    QString server;
    QString user;
    QString password;
    QString rolePassword;  // exactly as the INI value reads (see iniSection), or as set in the environment

    // The [database] section of INI text. Throws Error when the text has no such section:
    // "The settings file F has no [database] section" (F being `fileName`), so a file
    // meant for the database never leaves its values silently to the environment.
    static ConnectionSettings fromIni(const QByteArray &text, const QString &fileName = QString());
    // Reads a settings file (fromIni); throws Error naming the file when it cannot be read.
    static ConnectionSettings load(const QString &fileName);
    // Replaces values by those of the environment variables that are set.
    void applyEnvironment();
};

} // namespace nemra::db
