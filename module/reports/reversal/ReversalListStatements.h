#pragma once
// The two lists of the report window, in the host database's Oracle dialect: the
// companies the user may see and the months of the year. The print command reads the
// same rows for its header texts, so the header shows what the window's boxes would.
#include <QString>
#include <QStringList>

namespace estornos::reversal {

// Q_Empresa: CODIGO_EMPRESA and the shown text RAZAO_SOCIAL (" 01 - name": the code with a
// leading zero behind the blank the number format keeps for the sign), by code, only the
// companies nemra.permissao_empresa lets the session's user see.
QString sqlEmpresas();

// Qr_Mes: NUMERO "00" with MES "<Todos>", then "01".."12" with the month's Brazilian
// Portuguese name in capitals (blank-padded to nine letters, as the server writes MONTH).
QString sqlMeses();

// NUMERO of the whole-year row of Qr_Mes.
inline QString todosOsMeses()
{
    return QStringLiteral("00");
}

// NUMERO of the twelve month rows of Qr_Mes, "01".."12": the MES of each month.
inline QStringList monthsOfTheYear()
{
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return months;
}

} // namespace estornos::reversal
