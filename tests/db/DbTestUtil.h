#pragma once
// Helpers of the engine tests: parameter lists that reach a scratch database of the
// private cluster, as the module's Database would hold them.
#include "TestDatabase.h"

#include <QStringList>

namespace nemra::test {

inline QString serverNameFor(const ScratchDatabase &db)
{
    const TestSettings &s = TestSettings::get();
    return QStringLiteral("host='%1' port=%2 dbname='%3'").arg(s.socketDir).arg(s.port).arg(db.name());
}

// The application login (no rights on the fiscal tables until SET ROLE).
inline QStringList appParams(const ScratchDatabase &db)
{
    const TestSettings &s = TestSettings::get();
    return {QStringLiteral("SERVER NAME=") + serverNameFor(db), QStringLiteral("NET PROTOCOL=TNS"),
            QStringLiteral("USER NAME=") + s.appUser, QStringLiteral("PASSWORD=") + s.appPassword,
            QStringLiteral("DEFAULT COMPANY=1")};
}

// The cluster's administrator, for tests that need to create objects through the engine.
inline QStringList adminParams(const ScratchDatabase &db)
{
    const TestSettings &s = TestSettings::get();
    return {QStringLiteral("SERVER NAME=") + serverNameFor(db), QStringLiteral("USER NAME=") + s.adminUser,
            QStringLiteral("PASSWORD=") + s.adminPassword};
}

} // namespace nemra::test
