#pragma once
// The rights a batch run of the reversal report needs (the export, the printed report),
// asked of the server before anything runs, as the report window has them asked:
//  - the right "print" on the report window (component name F_REstornoConsumoProprio),
//    answered by the server function behind TemPermissao (NEMRA.TEM_PERMISSAO = 1);
//  - the company: one of those the window lists (NEMRA.PERMISSAO_EMPRESA = 1).
// Both are rights of the login user, readable before the connect sequence runs.
#include <QString>

#include <stdexcept>

// What is missing, in a sentence for the user; the commands exit with 1.
class ReportRightsMissing : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The report window's component name, as the rights table names it.
QString reportWindowName();

// One statement on the database named `databaseName`. Throws ReportRightsMissing naming
// every missing right, nemra::db::Error when the server cannot answer.
void checkReportRights(const QString &databaseName, double company);
