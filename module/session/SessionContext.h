#pragma once
// Session context routines: small questions about the database session the module runs
// in. Each one is one statement on the shared connection "Data_Base"; nothing is cached.
#include <QImage>
#include <QString>

#include <optional>

// The session's current company (NEMRA.PKG_NEMRA.GET_EMPRESA); 0 when there is none.
int EmpresaAtual();

// The company's legal name with a..z in capitals (other letters as stored); "<Todas>"
// for a code of 0 or less (without asking the server); empty when there is no such company.
QString NomeEmpresa(double empresa);

// The current company's logo (a Windows bitmap in NEMRA_FIS.EMPRESA.LOGOTIPO), or none
// when there is no row, no logo, an unreadable picture or any error. Never throws.
std::optional<QImage> LogotipoEmpresa();

// The database user of the session.
QString UsuarioBanco();

// The server's clock (SYSDATE) in days since 30/12/1899, the time as the fraction.
double DataHoraServidor();

// Whether the session's user holds `direito` (e.g. "print") on the window named `janela`
// (the window's component name).
bool TemPermissao(const QString &direito, const QString &janela);

// Reads the hand-over rows the host left in nemra.nemra_session ("*BDE*" + name), in
// n_value order, as "name=value" lines each ending in CR LF, with every "*BDE*" removed
// from the names; then deletes those rows. No rows: an empty text (the delete still runs).
QString LerParametrosSessao();
