#pragma once
// The list of accounting inconsistencies, shown by the error window when the server's
// online accounting refuses an operation: the rows the server recorded for this session in
// the grid cxGrid1 (the description's first 250 characters; the row count in the footer),
// and B_Imprime, which prints them (report Relatorio, the description whole) after the
// print dialog. The grid and the report's pipeline read Q_Inconsistencia directly.
//
// Q_Inconsistencia is opened when the window is made (the list is ready before it shows).
// FormCreate fills sEmpresaContabil (the current company's name, "<Todas>" without one)
// and sPeriodoContabil (the server's date, " a ", the server's date again), which the
// report's header prints.
//
// Creation errors (the company's name, the server's date) reach whoever creates the
// window, not the exception hook: the error window, which creates it, must release it,
// clear the server's record and report the failure itself.
#include "forms/TF_Single_Form5.h"

#include <QString>

namespace nemra::db {
class Query;
}
namespace nemra::report {
class Label;
class QueryDataSource;
class Report;
}
namespace nemra::widgets {
class DBGrid;
class DBGridColumn;
class SpeedButton;
}

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    // Opens Q_Inconsistencia; throws nemra::db::Error when it cannot.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    nemra::db::Query *Q_Inconsistencia = nullptr;
    nemra::widgets::DBGrid *cxGrid1 = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1CODIGO_EMPRESA = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1DATA = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1CHAVE = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1ESPECIE = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1DOCUMENTO = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1DESCRICAO = nullptr;
    QWidget *ToolButton1 = nullptr;
    nemra::widgets::SpeedButton *B_Imprime = nullptr;
    nemra::report::Report *Relatorio = nullptr;
    nemra::report::QueryDataSource *Q_Relatorio = nullptr;
    nemra::report::Label *pplbEmpresa = nullptr;
    nemra::report::Label *pplbPeriodo = nullptr;

    // Runs OnCreate (FormCreate) with its errors raised to the caller; see above.
    // Application::createForm calls this one.
    void doCreate();

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    // Prints Relatorio on the printer, after the print dialog.
    void B_ImprimeClick(QObject *Sender);
    // The header's company and period texts.
    void RelatorioBeforePrint(QObject *Sender);

private:
    void buildGrid();
    void buildReport();
};

// The window while the error window uses it; null otherwise (cleared when it goes).
extern TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia;
