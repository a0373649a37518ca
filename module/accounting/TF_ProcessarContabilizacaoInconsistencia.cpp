/*
 * Shows the rows of the accounting inconsistency table in a read-only grid and prints the same
 * rows as a report. A single query feeds both: the constructor creates it, hands it to the grid
 * and to the report's data source, and opens it last. The company and period texts take another
 * path, being composed in FormCreate, kept in two strings and copied into the report header just
 * before printing. Errors raised during creation are also routed specially, so that they reach the
 * code creating the window.
 */
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "forms/FormStyle.h"
#include "forms/PrintDialogHook.h"
#include "session/SessionContext.h"
#include "session/ShortDateFormat.h"

#include "db/Query.h"
#include "report/Band.h"
#include "report/DBText.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/Report.h"
#include "report/SystemVariable.h"
#include "report/db/QueryDataSource.h"
#include "widgets/SpeedButton.h"
#include "widgets/db/DBGrid.h"
#include "widgets/db/DBGridColumn.h"

#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// Rules of the report run across the printable width.
constexpr double kRuleLength = 202.1;

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    // The host's refusal command names this window by the same string for its screenshot, so the
    // two must change together.
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setCaption(QStringLiteral("Inconsistências Contábeis"));
    forms::applyBorderIcons(this, true, true);
    forms::setClientSize(this, forms::Border::Sizeable, 885, 560);

    // An empty 8 by 26 widget that only puts space before the print button.
    ToolButton1 = new QWidget(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedSize(8, 26);
    ToolBar1->addWidget(ToolButton1);

    B_Imprime = new nemra::widgets::SpeedButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), ToolBar1);
    B_Imprime->setHint(QStringLiteral("Imprimir o relatório"));
    forms::styleSpeedButton(B_Imprime, 65, 26);
    B_Imprime->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    B_Imprime->setOnClick([this](QObject *sender) { B_ImprimeClick(sender); });
    ToolBar1->addWidget(B_Imprime);

    Q_Inconsistencia = new nemra::db::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setDatabaseName(QStringLiteral("Data_Base"));
    // The grid shows descricao, cut to 250 characters, while i.* still carries the full
    // descricao_erro that the report prints. The ordering serves both, as they read the same
    // query.
    Q_Inconsistencia->setSql({QStringLiteral("select i.*,"),
                              QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                              QStringLiteral("  from nemra_fis.inconsistencia_contabilizacao i"),
                              QStringLiteral("order by i.data,"), QStringLiteral("         i.especie"),
                              QStringLiteral(" ")});

    // Both calls hand Q_Inconsistencia on, so it has to be created before them.
    buildGrid();
    buildReport();

    // The list is ready as soon as the window exists.
    Q_Inconsistencia->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // Only the instance the global points to clears it; destroying another one leaves the pointer
    // as it is.
    if (F_ProcessarContabilizacaoInconsistencia == this)
        F_ProcessarContabilizacaoInconsistencia = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::buildGrid()
{
    using nemra::widgets::DBGrid;
    using nemra::widgets::DBGridColumn;
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    cxGrid1 = new DBGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    layout->addWidget(cxGrid1);
    // A list to read: rows are selected whole and never edited.
    cxGrid1->setOptions(DBGrid::Options(DBGrid::Option::Titles) | DBGrid::Option::ColumnResize | DBGrid::Option::ColumnLines | DBGrid::Option::RowLines |
                        DBGrid::Option::RowSelect);
    cxGrid1->setReadOnly(true);
    cxGrid1->setStretchLastColumn(true);
    // Makes room for the row count that the company column shows as its summary.
    cxGrid1->setFooterVisible(true);

    // Each entry ties a column member to its field, caption and width, and the order of the
    // entries is the order in which the columns are added. A new column needs a member in the
    // class and an entry here.
    const struct
    {
        DBGridColumn *TF_ProcessarContabilizacaoInconsistencia::*member;
        const char *field;
        const char *caption;
        int width;
    } columns[] = {
        {&TF_ProcessarContabilizacaoInconsistencia::cxGrid1DBTableView1CODIGO_EMPRESA, "CODIGO_EMPRESA", "Empresa", 76},
        {&TF_ProcessarContabilizacaoInconsistencia::cxGrid1DBTableView1DATA, "DATA", "Data", 74},
        {&TF_ProcessarContabilizacaoInconsistencia::cxGrid1DBTableView1CHAVE, "CHAVE", "Chave", 69},
        {&TF_ProcessarContabilizacaoInconsistencia::cxGrid1DBTableView1ESPECIE, "ESPECIE", "Espécie", 126},
        {&TF_ProcessarContabilizacaoInconsistencia::cxGrid1DBTableView1DOCUMENTO, "DOCUMENTO", "Documento", 146},
        // The rest of the width.
        {&TF_ProcessarContabilizacaoInconsistencia::cxGrid1DBTableView1DESCRICAO, "DESCRICAO", "Descrição", -1},
    };
    for (const auto &c : columns) {
        // The captions hold accented letters and are decoded as UTF-8; the field names are plain
        // ASCII, for which Latin-1 is enough.
        DBGridColumn *column = cxGrid1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption));
        // Gives the column the name of its member: for DATA it is cxGrid1DBTableView1DATA.
        column->setObjectName(QStringLiteral("cxGrid1DBTableView1") + QString::fromLatin1(c.field));
        column->setWidth(c.width);
        column->setHeaderAlignment(Qt::AlignCenter);
        this->*c.member = column;
    }
    // Must follow the loop, which is what assigns this member.
    cxGrid1DBTableView1CODIGO_EMPRESA->setSummary(DBGridColumn::Summary::Count, QStringLiteral("Total:,0"));
    cxGrid1->setQuery(Q_Inconsistencia);
}

// Lays out the page header, one detail band per row and the page footer over the window's own
// query. Positions are absolute, so moving a column means changing its caption in the header and
// its field in the detail band together.
void TF_ProcessarContabilizacaoInconsistencia::buildReport()
{
    using namespace nemra::report;
    Relatorio = new Report(this);
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    PageSetup &page = Relatorio->pageSetup();
    page.setPaperSizeCode(9);
    page.setOrientation(PageSetup::Orientation::Portrait);
    page.setMargins(6.35, 6.35, 6.35, 19.05);
    page.setPrinterName(QStringLiteral("Default"));
    page.setDocumentName(QStringLiteral("Report"));
    Relatorio->setAllowPrintToFile(true);
    Relatorio->setDefaultFileDeviceType(QStringLiteral("PDF"));

    // Wraps the query that the grid shows, so the printout has the same rows in the same order.
    Q_Relatorio = new QueryDataSource(Q_Inconsistencia, this);
    Q_Relatorio->setObjectName(QStringLiteral("Q_Relatorio"));
    // The window's list stays open for the grid after printing.
    Q_Relatorio->setCloseWhenDone(false);
    Relatorio->setDataSource(Q_Relatorio);

    Band *header = Relatorio->pageHeader();
    header->setHeight(38.1);
    header->addLabel(QStringLiteral("ppLabel1"), QStringLiteral("Relação Inconsistências Contabilização"), 99.7, 11.4,
                     arial(14, true), Qt::AlignRight, 97.1);
    header->addLine(QStringLiteral("ppLine1"), 0.3, 18.3, kRuleLength);
    header->addLabel(QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), 0.8, 20.6, arial(9, false, true));
    // The dash is a placeholder that RelatorioBeforePrint replaces, which is why the pointer is
    // kept. Automatic sizing is turned off so that the label keeps its width of 113.2 whatever the
    // length of the name.
    pplbEmpresa = header->addLabel(QStringLiteral("pplbEmpresa"), QStringLiteral("-"), 15.6, 20.6,
                                   arial(9, false, true), Qt::AlignLeft, 113.2);
    pplbEmpresa->setAutoSize(false);
    header->addLabel(QStringLiteral("ppLabel3"), QStringLiteral("Período:"), 2.1, 25.4, arial(9, false, true));
    pplbPeriodo = header->addLabel(QStringLiteral("pplbPeriodo"), QStringLiteral("-"), 15.6, 25.4,
                                   arial(9, false, true), Qt::AlignLeft, 67.7);
    pplbPeriodo->setAutoSize(false);
    header->addLine(QStringLiteral("ppLine2"), 0, 32.8, kRuleLength);
    // Data, Documento and Descrição start exactly where their detail fields do; Chave starts
    // further right than its field because the field is right-aligned.
    const struct
    {
        const char *name;
        const char *caption;
        double left;
    } captions[] = {{"ppLabel4", "Empresa", 0.8},  {"ppLabel5", "Data", 13.2},      {"ppLabel6", "Chave", 40.2},
                    {"ppLabel7", "Espécie", 49.5}, {"ppLabel8", "Documento", 86.5}, {"ppLabel9", "Descrição", 108.0}};
    for (const auto &c : captions)
        header->addLabel(QString::fromLatin1(c.name), QString::fromUtf8(c.caption), c.left, 33.3, arial(8));
    header->addLine(QStringLiteral("ppLine3"), 0, 37.3, kRuleLength);

    Band *detail = Relatorio->detail();
    detail->setHeight(3.7);
    // Left plus width has to stay below the next field's left: here 0.5 + 11.1 = 11.6, before the
    // date at 13.2, and the key ends at 31.0 + 17.5 = 48.5, before the kind at 49.2.
    detail->addDBText(QStringLiteral("ppDBT_CODIGO_EMPRESA"), QStringLiteral("CODIGO_EMPRESA"), 0.5, 0, 11.1, arial(8),
                      Qt::AlignRight);
    detail->addDBText(QStringLiteral("ppDBT_DATA"), QStringLiteral("DATA"), 13.2, 0, 16.9, arial(8));
    detail->addDBText(QStringLiteral("ppDBT_CHAVE"), QStringLiteral("CHAVE"), 31.0, 0, 17.5, arial(8), Qt::AlignRight);
    detail->addDBText(QStringLiteral("ppDBT_ESPECIE"), QStringLiteral("ESPECIE"), 49.2, 0, 36.0, arial(8));
    detail->addDBText(QStringLiteral("ppDBT_DOCUMENTO"), QStringLiteral("DOCUMENTO"), 86.5, 0, 20.6, arial(8));
    // The description whole, however long: the band grows with it.
    DBText *description = detail->addDBText(QStringLiteral("ppDBT_DESCRICAO_ERRO"), QStringLiteral("DESCRICAO_ERRO"),
                                            108.0, 0, 85.5, arial(8));
    description->setWordWrap(true);

    Band *footer = Relatorio->pageFooter();
    footer->setHeight(5.0);
    footer->addLine(QStringLiteral("ppLine4"), 0, 0, kRuleLength);
    footer->addLabel(QStringLiteral("ppLabel10"), QStringLiteral("Nemra - Sistemas Corporativos - RB"), 0, 0.5,
                     arial(9));
    footer->addLabel(QStringLiteral("ppLabel11"), QStringLiteral("Emissão:"), 138.4, 0.5, arial(9));
    // The format leaves out the time, so only the day is printed, and 153.7 + 22.0 = 175.7 ends
    // before the page caption at 178.9.
    footer->addSystemVariable(QStringLiteral("ppSystemVariable1"), SystemVariable::Variable::PrintDateTime, 153.7, 0.5,
                              22.0, arial(9), Qt::AlignLeft, QStringLiteral("dd/mm/yyyy"));
    footer->addLabel(QStringLiteral("ppLabel12"), QStringLiteral("Pag.:"), 178.9, 0.5, arial(9));
    footer->addSystemVariable(QStringLiteral("ppSystemVariable2"), SystemVariable::Variable::PageNumber, 186.9, 0.5,
                              10.0, arial(9), Qt::AlignRight);

    // Refreshes the header texts at the start of a print; with this as context, the connection
    // ends with the window.
    connect(Relatorio, &Report::beforePrint, this, [this] { RelatorioBeforePrint(Relatorio); });
}

void TF_ProcessarContabilizacaoInconsistencia::doCreate()
{
    // Form::doCreate runs OnCreate through the dispatch, which hands errors to the hook;
    // here they are caught on the way and raised to the creator instead.
    std::exception_ptr failure;
    // Kept so that the form's own handler can be called from the wrapper and put back afterwards.
    const nemra::ui::NotifyEvent handler = onCreate();
    setOnCreate([&failure, handler](QObject *sender) {
        try {
            if (handler)
                handler(sender);
        } catch (...) {
            // Stored instead of thrown, so the dispatch sees a handler that returned normally and
            // has no error to pass to the hook.
            failure = std::current_exception();
        }
    });
    nemra::ui::Form::doCreate();
    // Put back before anything is rethrown, because the wrapper refers to the local failure and
    // must not outlive this call.
    setOnCreate(handler);
    // An empty exception pointer tests false, so a creation without errors simply returns.
    // Otherwise the original exception, with its type intact, continues from here to the caller of
    // doCreate.
    if (failure)
        std::rethrow_exception(failure);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    // Taken when the window is created, not when it is printed, so a later change of the current
    // company does not alter this window's printout.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual());
    // Both ends are the day the window is made, each read from the server.
    const QString from = DaysToDateStr(DataHoraServidor());
    // As the clock is read twice, a window created right at midnight can show two consecutive
    // days; otherwise the same day stands on both sides of the " a ".
    sPeriodoContabil = from + QStringLiteral(" a ") + DaysToDateStr(DataHoraServidor());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject *Sender)
{
    TF_Single_Form5::FormShow(Sender);
}

// Sets the dialog hook and the printer device on every click before print(), so whatever device an
// earlier run left behind, each print starts from the printer.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    Relatorio->setPrintDialogHook(forms::uiPrintDialogHook(this));
    Relatorio->setDeviceType(nemra::report::Report::DeviceType::Printer);
    Relatorio->print();
}

// Relies on FormCreate having composed both strings; it reads nothing from the server, so printing
// twice gives the same header.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject *)
{
    pplbEmpresa->setCaption(sEmpresaContabil);
    pplbPeriodo->setCaption(sPeriodoContabil);
}
