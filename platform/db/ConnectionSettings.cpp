/*
 * Reads the [database] section of INI text into four strings and lets environment variables
 * replace them. load() reads the whole file and hands it to fromIni(), which picks its values out
 * of the hash that iniSection() builds. applyEnvironment() is a separate step that neither loader
 * runs, so a caller must call it after loading for the environment to win.
 */
#include "db/ConnectionSettings.h"

#include "db/Error.h"

#include <QFile>
#include <QList>
#include <QtGlobal>

namespace nemra::db {

namespace {

QString unquoted(QString value)
{
    value = value.trimmed();
    // The size check keeps a lone quote as it is: that one character would otherwise match as both
    // the opening and the closing quote.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

void overrideFrom(const char *variable, QString &value)
{
    if (qEnvironmentVariableIsSet(variable))
        value = qEnvironmentVariable(variable);
}

} // namespace

QHash<QString, QString> iniSection(const QByteArray &text, const QString &section, bool *found)
{
    QHash<QString, QString> values;
    bool inSection = false;
    if (found)
        *found = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A section may appear more than once; its later lines are added to the same hash.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            if (inSection && found)
                *found = true;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq < 0)
            continue;
        // insert() replaces, so the last line of a repeated key wins. Cutting at the first '='
        // keeps later ones: "server=host=a port=1" gives "server" and "host=a port=1".
        values.insert(line.left(eq).trimmed().toLower(), unquoted(line.mid(eq + 1)));
    }
    return values;
}

ConnectionSettings ConnectionSettings::fromIni(const QByteArray &text, const QString &fileName)
{
    bool found = false;
    const QHash<QString, QString> values = iniSection(text, QStringLiteral("database"), &found);
    if (!found)
        throw Error(fileName.isEmpty() ? QStringLiteral("The settings have no [database] section")
                                       : QStringLiteral("The settings file %1 has no [database] section").arg(fileName));
    // A key missing from the section leaves its field a null string, without an error.
    ConnectionSettings s;
    s.server = values.value(QStringLiteral("server"));
    s.user = values.value(QStringLiteral("user"));
    s.password = values.value(QStringLiteral("password"));
    s.rolePassword = values.value(QStringLiteral("role_password"));
    return s;
}

ConnectionSettings ConnectionSettings::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the settings file %1: %2").arg(fileName, file.errorString()));
    return fromIni(file.readAll(), fileName);
}

void ConnectionSettings::applyEnvironment()
{
    overrideFrom("NEMRA_DB_SERVER", server);
    overrideFrom("NEMRA_DB_USER", user);
    overrideFrom("NEMRA_DB_PASSWORD", password);
    overrideFrom("NEMRA_ROLE_PASSWORD", rolePassword);
}

} // namespace nemra::db
