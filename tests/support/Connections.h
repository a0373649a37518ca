#pragma once
// Engine parameter lists that reach a scratch database of the private cluster, as the
// module's Database would hold them.
#include "TestDatabase.h"

#include <QStringList>

namespace nemra::test {

// The application login (no rights on the fiscal tables until the role is set).
inline QStringList appParams(const ScratchDatabase &db)
{
    const TestSettings &s = TestSettings::get();
    return {QStringLiteral("SERVER NAME=") + s.serverName(db.name()), QStringLiteral("NET PROTOCOL=TNS"),
            QStringLiteral("USER NAME=") + s.appUser, QStringLiteral("PASSWORD=") + s.appPassword,
            QStringLiteral("DEFAULT COMPANY=1")};
}

// The cluster's administrator, for tests that need to create objects through the engine.
inline QStringList adminParams(const ScratchDatabase &db)
{
    const TestSettings &s = TestSettings::get();
    return {QStringLiteral("SERVER NAME=") + s.serverName(db.name()), QStringLiteral("USER NAME=") + s.adminUser,
            QStringLiteral("PASSWORD=") + s.adminPassword};
}

} // namespace nemra::test
