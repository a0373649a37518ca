/*
 * Builds the two list statements as line arrays joined with newlines. Neither text holds a bind
 * parameter, so a caller can open them as they stand; the rows depend on the database session and
 * its tables.
 */
#include "ReversalListStatements.h"

#include <QStringList>

namespace estornos::reversal {

// The mask '09' has room for two digits: code 7 reads " 07", while a code above 99 would come out
// as number signs.
QString sqlEmpresas()
{
    return QStringList{
        QStringLiteral("SELECT CODIGO_EMPRESA,"),
        QStringLiteral("       to_char(codigo_empresa,'09')||' - '||razao_social RAZAO_SOCIAL"),
        QStringLiteral("  FROM NEMRA_FIS.EMPRESA"),
        QStringLiteral(" WHERE nemra.permissao_empresa( empresa.codigo_empresa) = 1"),
        QStringLiteral(" ORDER BY CODIGO_EMPRESA"),
    }
        .join(QLatin1Char('\n'));
}

// LEVEL 3 adds two months to 1 January and gives "03"; as text, "00" sorts ahead of "01".
QString sqlMeses()
{
    return QStringList{
        QStringLiteral("SELECT '00' NUMERO, '<Todos>' MES FROM DUAL"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT TO_CHAR(ADD_MONTHS(TRUNC(SYSDATE, 'YYYY'), LEVEL - 1), 'MM') NUMERO,"),
        QStringLiteral("       TO_CHAR(ADD_MONTHS(TRUNC(SYSDATE, 'YYYY'), LEVEL - 1), 'MONTH', "
                       "'NLS_LANGUAGE=BRAZILIAN PORTUGUESE') MES"),
        QStringLiteral("  FROM DUAL CONNECT BY LEVEL <= 12"),
        QStringLiteral(" ORDER BY NUMERO"),
    }
        .join(QLatin1Char('\n'));
}

} // namespace estornos::reversal
