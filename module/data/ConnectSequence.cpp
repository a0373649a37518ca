/*
 * Reads the default company from its stored text and prepares a new Oracle session, running each
 * statement before the shared query object is given the next.
 */
#include "ConnectSequence.h"

#include "db/Query.h"

#include <QLocale>

namespace estornos::data {

double defaultCompany(const QString &text)
{
    bool isNumber = false;
    const double value = QLocale().toDouble(text, &isNumber);
    return isNumber ? value : 1;
}

void runConnectSequence(const QString &databaseName, const QString &rolePassword, double empresa)
{
    nemra::db::Query query;
    query.setDatabaseName(databaseName);
    query.setSql({QStringLiteral("SET ROLE NEMRA_USER IDENTIFIED BY ") + rolePassword});
    query.execSql();

    query.setSql({QStringLiteral("BEGIN NEMRA.SET_NLS_PARAMETERS; END;")});
    query.execSql();

    query.setSql({QStringLiteral("BEGIN NEMRA.PKG_NEMRA.SET_EMPRESA(:empresa); END;")});
    query.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    query.execSql();
}

} // namespace estornos::data
