#pragma once
// The two lists of the report window, in the host database's Oracle dialect: the
// companies the user may see and the months of the year. The print command reads the
// same rows for its header texts, so the header shows what the window's boxes would.
#include <QString>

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

} // namespace estornos::reversal
