#include "DeploymentSettings.h"

#include <QFile>
#include <QList>
#include <QtGlobal>

namespace {

QString unquoted(QString value)
{
    value = value.trimmed();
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

DeploymentSettings DeploymentSettings::fromIni(const QByteArray &text)
{
    DeploymentSettings settings;
    bool inDatabase = false;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inDatabase = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("database"),
                                                                         Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inDatabase || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = unquoted(line.mid(eq + 1));
        if (key == QLatin1String("server"))
            settings.server = value;
        else if (key == QLatin1String("user"))
            settings.user = value;
        else if (key == QLatin1String("password"))
            settings.password = value;
        else if (key == QLatin1String("role_password"))
            settings.rolePassword = value;
    }
    return settings;
}

void DeploymentSettings::applyEnvironment()
{
    overrideFrom("NEMRA_DB_SERVER", server);
    overrideFrom("NEMRA_DB_USER", user);
    overrideFrom("NEMRA_DB_PASSWORD", password);
    overrideFrom("NEMRA_ROLE_PASSWORD", rolePassword);
}

DeploymentSettings DeploymentSettings::load()
{
    DeploymentSettings settings;
    const QString path = qEnvironmentVariable("NEMRA_SETTINGS");
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            settings = fromIni(file.readAll());
        else
            qWarning("estornos: cannot read the settings file named by NEMRA_SETTINGS");
    }
    settings.applyEnvironment();
    return settings;
}
