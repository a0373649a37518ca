/*
 * Builds the host's settings from INI text and then from environment variables. The load step
 * picks the file, has its bytes parsed into a fresh object and applies the environment last, so a
 * variable that is set wins over the file. With no path given and none in NEMRA_SETTINGS, the
 * members' initial values and the environment alone decide.
 */
#include "HostSettings.h"

#include <QFile>
#include <QList>

#include <stdexcept>

namespace {

QString unquoted(QString value)
{
    value = value.trimmed();
    // The size check keeps a lone quote character, which both starts and ends with a quote, as it
    // is. Spaces inside the quotes survive, since trimming came first.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

void overrideFrom(const char *variable, QString &value)
{
    // A variable that is set but empty still counts, and blanks the value from the file.
    if (qEnvironmentVariableIsSet(variable))
        value = qEnvironmentVariable(variable);
}

} // namespace

HostSettings HostSettings::fromIni(const QByteArray &text)
{
    HostSettings s;
    QString section;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        // Only the first equals sign splits the line, so "password = a=b" yields "a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = unquoted(line.mid(eq + 1));
        if (section == QLatin1String("database")) {
            if (key == QLatin1String("server"))
                s.server = value;
            else if (key == QLatin1String("user"))
                s.user = value;
            else if (key == QLatin1String("password"))
                s.password = value;
            else if (key == QLatin1String("role_password"))
                s.rolePassword = value;
        } else if (section == QLatin1String("host")) {
            if (key == QLatin1String("language"))
                s.language = value;
            else if (key == QLatin1String("default_company"))
                s.defaultCompany = value;
        }
    }
    return s;
}

void HostSettings::applyEnvironment()
{
    overrideFrom("NEMRA_DB_SERVER", server);
    overrideFrom("NEMRA_DB_USER", user);
    overrideFrom("NEMRA_DB_PASSWORD", password);
    overrideFrom("NEMRA_ROLE_PASSWORD", rolePassword);
}

HostSettings HostSettings::load(const QString &file)
{
    const QString path = file.isEmpty() ? qEnvironmentVariable("NEMRA_SETTINGS") : file;
    HostSettings s;
    if (!path.isEmpty()) {
        QFile f(path);
        // A named file that can't be opened throws instead of falling back to the environment.
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the settings file " + path.toStdString());
        s = fromIni(f.readAll());
    }
    s.applyEnvironment();
    return s;
}
