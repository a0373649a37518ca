#include "DeploymentSettings.h"

#include <QFile>
#include <QtGlobal>

#include <exception>

DeploymentSettings DeploymentSettings::fromIni(const QByteArray &text, const QString &fileName)
{
    return DeploymentSettings{nemra::db::ConnectionSettings::fromIni(text, fileName)};
}

DeploymentSettings DeploymentSettings::load()
{
    DeploymentSettings settings;
    const QString path = qEnvironmentVariable("NEMRA_SETTINGS");
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("estornos: cannot read the settings file named by NEMRA_SETTINGS");
        } else {
            // The module loads inside the host: a bad file must not stop it. The settings
            // serve only a connection of the module's own, which DBSync makes unnecessary.
            try {
                settings = fromIni(file.readAll(), path);
            } catch (const std::exception &error) {
                qWarning("estornos: %s; the environment's settings are used", error.what());
            }
        }
    }
    settings.applyEnvironment();
    return settings;
}
