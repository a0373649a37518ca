#pragma once
// The reversal report window ("Relatório de Estornos"): company, calendar year, month (or
// all months), report type and detail level; B_Visualiza previews and B_Imprime prints the
// one of four reports the two radio groups choose.
//
// A run (B_VisualizaClick, bound to both buttons behind the base window's guard): the
// chosen statement is closed, bound (CODIGO_EMPRESA, ANO, MES, in this order) and opened;
// no rows give the no-data box and a quiet end; otherwise the matching layout prints
// (B_Imprime: the print dialog, print to file allowed) or goes into a preview window owned
// by this window and released after it, also when it fails. Each layout's before-print
// handler fills its header (the logo once per layout for the life of the window); the type
// header of the analytic credit-reversal layout hides the product columns of the billing
// groups.
//
// A year that is not a whole number is refused with a message before anything changes:
// the statement would otherwise run for year 0 while the header printed the typed text.
#include "forms/TF_Print_Form.h"
#include "reports/reversal/ReversalReportRun.h"

#include <array>

class QLabel;

namespace nemra::db {
class Query;
}
namespace nemra::report {
class Band;
class Report;
}
namespace nemra::widgets {
class DBLookupComboBox;
class RadioGroup;
class SpinEdit;
}
namespace estornos::reversal {
class DataSourceLink;
class ReversalPipeline;
struct ReversalHeaderTexts;
}

class TF_REstornoConsumoProprio : public TF_Print_Form
{
    Q_OBJECT
public:
    using Choice = estornos::reversal::ReversalReportRun::Choice;

    explicit TF_REstornoConsumoProprio(QWidget *parent = nullptr);
    ~TF_REstornoConsumoProprio() override;

    // ---- controls, in tab order after the tool bar
    QLabel *Lbl_Empresa = nullptr;
    nemra::widgets::DBLookupComboBox *DBLookupComboBox1 = nullptr;
    QLabel *Lbl_AnoCalendario = nullptr;
    nemra::widgets::SpinEdit *SpnEdt_Ano_Calendario = nullptr;
    QLabel *Lbl_Mes = nullptr;
    nemra::widgets::DBLookupComboBox *DBLkpC_MEs = nullptr;
    nemra::widgets::RadioGroup *RdG_Tipo = nullptr;
    nemra::widgets::RadioGroup *RdG_Opcoes = nullptr;

    // ---- lists
    nemra::db::Query *Q_Empresa = nullptr;
    nemra::db::Query *Qr_Mes = nullptr;
    estornos::reversal::DataSourceLink *DS_Empresa = nullptr;
    estornos::reversal::DataSourceLink *DS_Mes = nullptr;

    // ---- the four reports: query, data source, pipeline, layout of each choice
    nemra::db::Query *query(Choice choice) const;
    estornos::reversal::DataSourceLink *dataSource(Choice choice) const { return m_dataSources.at(choice); }
    estornos::reversal::ReversalPipeline *pipeline(Choice choice) const { return m_pipelines.at(choice); }
    nemra::report::Report *report(Choice choice) const { return m_reports.at(choice); }
    nemra::report::Band *ppGroupHeaderBand5 = nullptr;

    // Company, year, month and the two choices as the controls hold them (the year as
    // the spin edit reads it).
    estornos::reversal::ReversalParameters parameters() const;

    // Lists the companies and months; company := the current one, year := the server's,
    // month := "00" (all).
    void FormShow(QObject *Sender) override;
    // One run; Sender is B_Visualiza (preview) or B_Imprime (printer). An analytic report of
    // the whole year is previewed month by month, so that its first page shows as soon as the
    // first month is read; the printer gets the year's statement at once.
    void B_VisualizaClick(QObject *Sender) override;

    void RB_RelatorioSinteticoBeforePrint(QObject *Sender);
    void RB_RelatorioAnaliticosBeforePrint(QObject *Sender);
    void RB_RelatorioAnaliticosEstornoCreditoBeforePrint(QObject *Sender);
    void RB_RelatorioSinteticoEstornoCreditoBeforePrint(QObject *Sender);
    void ppGroupHeaderBand5BeforePrint(QObject *Sender);

private:
    void buildControls();
    void buildReports();
    // The header fill every layout's handler runs.
    void fillHeader(Choice choice);
    estornos::reversal::ReversalHeaderTexts headerTexts() const;

    estornos::reversal::ReversalReportRun *m_run = nullptr;
    std::array<estornos::reversal::DataSourceLink *, 4> m_dataSources{};
    std::array<estornos::reversal::ReversalPipeline *, 4> m_pipelines{};
    std::array<nemra::report::Report *, 4> m_reports{};
};

// The window most recently made by Ex_F_REstornoConsumoProprio.
extern TF_REstornoConsumoProprio *F_REstornoConsumoProprio;
