/*
 * Asks the server for both rights in a single select, through the connection registered under the
 * given name, and throws one message that holds whatever is missing.
 */
#include "ReportRights.h"

#include "db/Field.h"
#include "db/Query.h"

#include <QStringList>

QString reportWindowName()
{
    return QStringLiteral("F_REstornoConsumoProprio");
}

void checkReportRights(const QString &databaseName, double company)
{
    nemra::db::Query q;
    q.setDatabaseName(databaseName);
    q.setSql({QStringLiteral("select NEMRA.TEM_PERMISSAO(:direito, :janela) PERMISSAO,"),
              QStringLiteral("       NEMRA.PERMISSAO_EMPRESA(:empresa) EMPRESA from dual")});
    q.paramByName(QStringLiteral("direito")).setAsString(QStringLiteral("print"));
    q.paramByName(QStringLiteral("janela")).setAsString(reportWindowName());
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q.open();
    QStringList missing;
    // Only the answer 1 grants a right. Both answers are read before anything is thrown, so a user
    // who lacks both gets the two parts joined by " and ".
    if (q.fieldByName(QStringLiteral("PERMISSAO"))->asInteger() != 1)
        missing << QStringLiteral("has no right \"print\" on the reversal report (%1)").arg(reportWindowName());
    // Fixed format without decimals: the default format would print 1234567 as 1.23457e+06.
    if (q.fieldByName(QStringLiteral("EMPRESA"))->asInteger() != 1)
        missing << QStringLiteral("may not see company %1").arg(company, 0, 'f', 0);
    if (!missing.isEmpty())
        throw ReportRightsMissing(
            QStringLiteral("not allowed: the database user %1").arg(missing.join(QLatin1String(" and "))).toStdString());
}
