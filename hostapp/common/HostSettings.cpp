/*
 * Builds the settings in layers, each overriding the one before: the defaults in the struct, the
 * file if one is named, then the environment.
 */
#include "HostSettings.h"

#include <QFile>

#include <stdexcept>

HostSettings HostSettings::fromIni(const QByteArray &text, const QString &fileName)
{
    HostSettings s;
    // Assigns the base part only, so language and defaultCompany keep their defaults, which serve
    // as fallbacks below.
    static_cast<nemra::db::ConnectionSettings &>(s) = nemra::db::ConnectionSettings::fromIni(text, fileName);
    const QHash<QString, QString> host = nemra::db::iniSection(text, QStringLiteral("host"));
    s.language = host.value(QStringLiteral("language"), s.language);
    s.defaultCompany = host.value(QStringLiteral("default_company"), s.defaultCompany);
    return s;
}

HostSettings HostSettings::load(const QString &file)
{
    const QString path = file.isEmpty() ? qEnvironmentVariable("NEMRA_SETTINGS") : file;
    HostSettings s;
    if (!path.isEmpty()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the settings file " + path.toStdString());
        s = fromIni(f.readAll(), path);
    }
    // Runs without a file too, and has to follow fromIni(), whose result replaces the whole
    // object.
    s.applyEnvironment();
    return s;
}
