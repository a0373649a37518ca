#pragma once
// Fixtures of the module's tests (session, host, data, forms, hostapp): a scratch database
// reached through the engine as the host reaches it, the module's deployment settings
// pointed at it, companies with logos.
#include "data/ConnectSequence.h"

#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Query.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <memory>

namespace nemra::test {

// The module reads its deployment settings from the environment (which wins over the
// NEMRA_SETTINGS file that ./run exports): point them at a scratch database.
inline void pointModuleAt(const ScratchDatabase &db, const QString &rolePassword = TestSettings::get().rolePassword)
{
    const TestSettings &s = TestSettings::get();
    qputenv("NEMRA_DB_SERVER", s.serverName(db.name()).toUtf8());
    qputenv("NEMRA_DB_USER", s.appUser.toUtf8());
    qputenv("NEMRA_DB_PASSWORD", s.appPassword.toUtf8());
    qputenv("NEMRA_ROLE_PASSWORD", rolePassword.toUtf8());
}

// A connection the test opens as a host does (application login), reached by its own
// queries under the database name "TestHost", with the module's connect sequence run on it
// (company 1) unless `connectSequence` is false. The connection stays open until the
// object goes.
class HostConnection
{
public:
    explicit HostConnection(const ScratchDatabase &db, bool connectSequence = true)
    {
        const TestSettings &s = TestSettings::get();
        handle = nemra::db::Engine::instance().openConnection(
            {QStringLiteral("SERVER NAME=") + s.serverName(db.name()), QStringLiteral("USER NAME=") + s.appUser,
             QStringLiteral("PASSWORD=") + s.appPassword});
        database = std::make_unique<nemra::db::Database>();
        database->setDatabaseName(QStringLiteral("TestHost"));
        database->attach(handle);
        if (connectSequence)
            estornos::data::runConnectSequence(QStringLiteral("TestHost"), s.rolePassword, 1);
    }
    ~HostConnection()
    {
        database.reset();
        nemra::db::Engine::instance().closeConnection(handle);
    }

    void exec(const QString &sql)
    {
        nemra::db::Query q;
        q.setDatabaseName(QStringLiteral("TestHost"));
        q.setSqlText(sql);
        q.execSql();
    }
    QVariant scalar(const QString &sql)
    {
        nemra::db::Query q;
        q.setDatabaseName(QStringLiteral("TestHost"));
        q.setSqlText(sql);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0)->value();
    }
    // Hand-over rows of this session, as the host writes them.
    void handOver(const QList<std::tuple<QString, QString, double>> &rows)
    {
        nemra::db::Query q;
        q.setDatabaseName(QStringLiteral("TestHost"));
        q.setSql({QStringLiteral("insert into nemra.nemra_session (name, c_value, n_value) values (:n, :v, :o)")});
        for (const auto &[name, value, order] : rows) {
            q.paramByName(QStringLiteral("n")).setAsString(name);
            q.paramByName(QStringLiteral("v")).setAsString(value);
            q.paramByName(QStringLiteral("o")).setAsFloat(order);
            q.execSql();
        }
    }

    nemra::db::Handle handle = 0;
    std::unique_ptr<nemra::db::Database> database;
};

// A small Windows bitmap.
inline QByteArray bitmapBytes(int width = 6, int height = 4)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// A company row, written as the administrator; logo null when `logo` is null.
inline void addCompany(ScratchDatabase &db, int code, const QString &name, const QByteArray &logo = QByteArray())
{
    db.admin().rows(QStringLiteral("insert into nemra_fis.empresa (codigo_empresa, razao_social, logotipo) "
                                   "values ($1::numeric, $2, decode(nullif($3, ''), 'hex'))"),
                    {QString::number(code), name, QString::fromLatin1(logo.toHex())});
}

} // namespace nemra::test
