#include "DeploymentSettings.h"

#include <QFile>
#include <QtGlobal>

DeploymentSettings DeploymentSettings::fromIni(const QByteArray &text)
{
    return DeploymentSettings{nemra::db::ConnectionSettings::fromIni(text)};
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
