#pragma once
// The four printed layouts of the reversal report, built as report-engine objects.
//
// Each function makes one report, owned by `owner` and named after its component, over
// the given data source (not owned). Every element the report window reaches at run time
// carries its component name as objectName: the logo image (tag 0 until the window loads
// the logo), the company / year / month / user labels, and, in the analytic
// credit-reversal layout, the type header ppGroupHeaderBand5 and the product columns it
// shows or hides. Figures are formatted with Brazilian separators whatever the machine's
// regional settings (-1.234,50; 12,346%).
#include "reports/reversal/ReversalPipeline.h"
#include "reports/reversal/ReversalReportRun.h"

#include <QLocale>
#include <QObject>
#include <QStringList>

namespace nemra::db {
class Query;
}

namespace nemra::report {
class DataSource;
class Report;
} // namespace nemra::report

namespace estornos::reversal {

// Synthetic own consumption: A4 portrait, one line per month, totals at the end.
nemra::report::Report *RB_RelatorioSintetico(QObject *owner, nemra::report::DataSource *source);
// Analytic own consumption: Letter landscape, month / type / invoice groups.
nemra::report::Report *RB_RelatorioAnaliticos(QObject *owner, nemra::report::DataSource *source);
// Analytic credit reversal: as the analytic one, with the product columns the window hides
// for the billing types.
nemra::report::Report *RB_RelatorioAnaliticosEstornoCredito(QObject *owner, nemra::report::DataSource *source);
// Synthetic credit reversal: A4 landscape, one line per company and month, totals at the end.
nemra::report::Report *RB_RelatorioSinteticoEstornoCredito(QObject *owner, nemra::report::DataSource *source);

// The layout of a choice of the report window.
nemra::report::Report *makeReversalLayout(ReversalReportRun::Choice choice, QObject *owner,
                                          nemra::report::DataSource *source);

// The data pipeline of a choice over its query, named as the window knows it
// (ppDBPpl_Sintetico, ...); the analytic pipelines close their query when the report is done.
// It reads the query as bound until it is given months to read in turn.
ReversalPipeline *makeReversalPipeline(ReversalReportRun::Choice choice, nemra::db::Query *query, QObject *owner);

// The regional settings every layout formats with (pt_BR).
QLocale reversalLocale();

// The components of RB_RelatorioAnaliticosEstornoCredito whose visibility the type header's
// before-print handler sets, in the order it sets them: ppLbl_DescricaoProduto first, then
// the other eighteen (headings, detail fields, the three product sums).
QStringList productColumnComponents();

} // namespace estornos::reversal
