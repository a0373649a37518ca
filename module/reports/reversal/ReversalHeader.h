#pragma once
// What is filled into a reversal layout when it runs, written once for the report window
// and the host program's print command: the header (logo, company, year, month, user) and,
// in the analytic credit-reversal layout, the product columns of each type group.
#include "reports/reversal/ReversalReportRun.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace nemra::report {
class Report;
}

namespace estornos::reversal {

// The header elements of one layout, by component name.
struct ReversalHeaderComponents
{
    QString logo;     // the logo image
    QString empresa;  // company label
    QString ano;      // year label
    QString mes;      // month label
    QString usuario;  // user-name label (page footer)
};
ReversalHeaderComponents headerComponents(ReversalReportRun::Choice choice);

// The texts of one run, as the window's boxes show them.
struct ReversalHeaderTexts
{
    QString empresa;  // " 01 - Nemra Alimentos S.A."
    QString ano;      // "2024"
    QString mes;      // "MAIO     " or "<Todos>"
    QString usuario;  // the database user
};

// Gives the logo to print, or none. May throw: the error is swallowed.
using LogoProvider = std::function<std::optional<QImage>()>;

// The header fill of a layout's before-print handler. The logo is asked for only when the
// logo image is visible and its tag is still 0; the tag becomes 1 before the attempt, so a
// logo is read once for the life of the layout, and a failed read is not retried. Any
// error of the logo step is swallowed: the report prints without a logo. Then the four
// labels get their texts.
void fillReversalHeader(nemra::report::Report &report, ReversalReportRun::Choice choice,
                        const ReversalHeaderTexts &texts, const LogoProvider &logo);

// The product columns of a type group of RB_RelatorioAnaliticosEstornoCredito: shown for
// ORDER_TIPO 0 and 1 (input-credit items), hidden for 2 and 3 (billing groups, which carry
// no product data). ppLbl_DescricaoProduto decides, the other eighteen follow it.
void showProductColumnsFor(nemra::report::Report &report, double orderTipo);

} // namespace estornos::reversal
