/*
 * Turns a choice of company, year, month, type and detail level into one of four reports, shown on
 * screen or sent to the printer. The constructor builds the controls and then, for each choice, a
 * query, data source, pipeline and layout, stored at the same index in parallel arrays that later
 * runs reuse. FormShow fills the lists and sets the defaults. A run in B_VisualizaClick checks the
 * input, sets the months, binds the values, opens the pipeline and only then starts the report, in
 * that order. While a report prints, its before-print signals come back to handlers here, which
 * read the controls again for the header.
 */
#include "TF_REstornoConsumoProprio.h"

#include "forms/FormStyle.h"
#include "forms/PrintDialogHook.h"
#include "forms/TF_Preview.h"
#include "reports/reversal/DataSourceLink.h"
#include "reports/reversal/ReversalHeader.h"
#include "reports/reversal/ReversalLayouts.h"
#include "reports/reversal/ReversalListStatements.h"
#include "reports/reversal/ReversalPipeline.h"
#include "session/SessionContext.h"

#include "db/Field.h"
#include "db/Query.h"
#include "report/Band.h"
#include "report/Report.h"
#include "ui/MessageService.h"
#include "ui/Services.h"
#include "ui/SilentAbort.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpinEdit.h"
#include "widgets/db/DBLookupComboBox.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

TF_REstornoConsumoProprio *F_REstornoConsumoProprio = nullptr;

using estornos::reversal::DataSourceLink;
using estornos::reversal::ReversalHeaderTexts;
using estornos::reversal::ReversalParameters;
using estornos::reversal::ReversalPipeline;
using estornos::reversal::ReversalReportRun;
using nemra::report::Report;

namespace {

// Shown when a run's query turns out empty; the run then ends without starting a report.
const char16_t kNoData[] = u"Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!.";

// The spin edit reads any text that is not a whole number as its lower limit; the run
// needs to know the difference.
bool wholeNumber(const QString &text)
{
    bool ok = false;
    // Blanks around the number are dropped first. An empty box, text such as "20x4" or a number
    // outside the range of int leaves ok false.
    text.trimmed().toInt(&ok, 10);
    return ok;
}

} // namespace

TF_REstornoConsumoProprio::TF_REstornoConsumoProprio(QWidget *parent)
    : TF_Print_Form(parent)
{
    setObjectName(QStringLiteral("F_REstornoConsumoProprio"));
    setCaption(QStringLiteral("Relatório de Estornos"));
    // The base constructor has already run, so the client area and the inherited buttons used here
    // and below exist.
    buildControls();
    buildReports();
    // One handler for both report buttons; the sender tells them apart. Bound before
    // FormCreate puts the guard in front of them.
    B_Imprime->setOnClick([this](QObject *sender) { B_VisualizaClick(sender); });
}

// Nothing is deleted by hand: the controls, the list queries and the run object were given this
// window or its client area as parent.
TF_REstornoConsumoProprio::~TF_REstornoConsumoProprio() = default;

// Each list query and its data source come before the combo box that shows them, because the box
// takes its list from the data source's data set. The queries only get their SQL here; FormShow
// opens them.
void TF_REstornoConsumoProprio::buildControls()
{
    QWidget *area = clientArea();
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    // Makes a label owned by the client area. The object name must be plain Latin-1 text, while
    // the caption may hold accented letters.
    auto label = [area](const char *name, const QString &text) {
        auto *l = new QLabel(text, area);
        l->setObjectName(QLatin1String(name));
        return l;
    };

    Q_Empresa = new nemra::db::Query(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Empresa->setSqlText(estornos::reversal::sqlEmpresas());
    DS_Empresa = new DataSourceLink(QStringLiteral("DS_Empresa"), Q_Empresa, this);

    Qr_Mes = new nemra::db::Query(this);
    Qr_Mes->setObjectName(QStringLiteral("Qr_Mes"));
    Qr_Mes->setDatabaseName(QStringLiteral("Data_Base"));
    Qr_Mes->setSqlText(estornos::reversal::sqlMeses());
    DS_Mes = new DataSourceLink(QStringLiteral("DS_Mes"), Qr_Mes, this);

    Lbl_Empresa = label("Lbl_Empresa", QStringLiteral("Empresa"));
    DBLookupComboBox1 = new nemra::widgets::DBLookupComboBox(area);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setListSource(DS_Empresa->dataSet());
    // The key field is what keyValue() returns and parameters() passes on as the company code; the
    // list field is what the user sees and what headerTexts() prints.
    DBLookupComboBox1->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    DBLookupComboBox1->setListField(QStringLiteral("RAZAO_SOCIAL"));
    DBLookupComboBox1->setMinimumContentsLength(40);

    Lbl_AnoCalendario = label("Lbl_AnoCalendario", QStringLiteral("Ano Calendário"));
    SpnEdt_Ano_Calendario = new nemra::widgets::SpinEdit(area);
    SpnEdt_Ano_Calendario->setObjectName(QStringLiteral("SpnEdt_Ano_Calendario"));
    // Equal limits: no lower or upper limit.
    SpnEdt_Ano_Calendario->setMinValue(0);
    SpnEdt_Ano_Calendario->setMaxValue(0);
    SpnEdt_Ano_Calendario->setFixedWidth(80);

    Lbl_Mes = label("Lbl_Mes", QStringLiteral("Mês"));
    DBLkpC_MEs = new nemra::widgets::DBLookupComboBox(area);
    DBLkpC_MEs->setObjectName(QStringLiteral("DBLkpC_MEs"));
    DBLkpC_MEs->setListSource(DS_Mes->dataSet());
    DBLkpC_MEs->setKeyField(QStringLiteral("NUMERO"));
    DBLkpC_MEs->setListField(QStringLiteral("MES"));
    DBLkpC_MEs->setMinimumContentsLength(12);

    Lbl_Empresa->setBuddy(DBLookupComboBox1);
    Lbl_AnoCalendario->setBuddy(SpnEdt_Ano_Calendario);
    Lbl_Mes->setBuddy(DBLkpC_MEs);

    RdG_Tipo = new nemra::widgets::RadioGroup(area);
    RdG_Tipo->setObjectName(QStringLiteral("RdG_Tipo"));
    RdG_Tipo->setCaption(QStringLiteral("Tipo"));
    RdG_Tipo->setColumns(1);
    // The position of an item, not its text, goes into parameters() and on to
    // ReversalReportRun::choose(), so changing the order of the items would change which report
    // runs.
    RdG_Tipo->setItems({QStringLiteral("Estornos Consumo Próprio"),
                        QStringLiteral("Estornos de Créditos Proporcional as Saídas Beneficiadas")});
    RdG_Tipo->setItemIndex(0);

    RdG_Opcoes = new nemra::widgets::RadioGroup(area);
    RdG_Opcoes->setObjectName(QStringLiteral("RdG_Opcoes"));
    RdG_Opcoes->setCaption(QStringLiteral("Opções"));
    RdG_Opcoes->setColumns(3);
    // Here too the index counts: 0 is the analytic report and 1 the synthetic one, which is
    // preselected below.
    RdG_Opcoes->setItems({QStringLiteral("Analítico"), QStringLiteral("Sintético")});
    RdG_Opcoes->setItemIndex(1);

    grid->addWidget(Lbl_Empresa, 0, 0);
    grid->addWidget(DBLookupComboBox1, 0, 1, 1, 2);
    grid->addWidget(Lbl_AnoCalendario, 1, 0);
    grid->addWidget(SpnEdt_Ano_Calendario, 1, 1, Qt::AlignLeft);
    grid->addWidget(Lbl_Mes, 2, 0);
    grid->addWidget(DBLkpC_MEs, 2, 1, Qt::AlignLeft);
    grid->addWidget(RdG_Tipo, 3, 0, 1, 3);
    grid->addWidget(RdG_Opcoes, 4, 0, 1, 3);
    // Column 2 takes the spare width and the empty row 5 the spare height, so the fields stay
    // together at the top left when the area is larger than they need.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(5, 1);

    // The tool bar first, then the fields top to bottom.
    setTabOrder(B_Sair, DBLookupComboBox1);
    setTabOrder(DBLookupComboBox1, SpnEdt_Ano_Calendario);
    setTabOrder(SpnEdt_Ano_Calendario, DBLkpC_MEs);
    setTabOrder(DBLkpC_MEs, RdG_Tipo);
    setTabOrder(RdG_Tipo, RdG_Opcoes);

    // The tool-bar strip (37 px) over the fields at their natural height, whatever the font.
    forms::setClientSize(this, forms::Border::FixedSingle, 467, 37 + std::max(212, grid->sizeHint().height()));
}

// Builds the four report chains once for the life of the window and connects their before-print
// signals.
void TF_REstornoConsumoProprio::buildReports()
{
    m_run = new ReversalReportRun(this);
    m_run->setParent(this);
    // The counter is both the enum value and the array index, so the values from Analitico to
    // SinteticoEstornoCredito must stay consecutive and within 0 to 3, the size of the arrays.
    for (int c = ReversalReportRun::Analitico; c <= ReversalReportRun::SinteticoEstornoCredito; ++c) {
        const auto choice = Choice(c);
        // The query stays with m_run; the data source below keeps working on this same object, so
        // later binding reaches the layout without any rewiring.
        nemra::db::Query &q = m_run->query(choice);
        // The analytic reports read their rows once, in order, and close the query: in
        // batches, never all held. The synthetic ones (a line per month) stay cached.
        if (ReversalReportRun::components(choice).analytic)
            q.setForwardOnly(true);
        // Each stage is built on the one before it: the link takes the query, the pipeline takes
        // the link's data set and the layout takes the pipeline.
        m_dataSources[c] = new DataSourceLink(ReversalReportRun::components(choice).dataSource, &q, this);
        m_pipelines[c] = estornos::reversal::makeReversalPipeline(choice, m_dataSources[c]->dataSet(), this);
        m_reports[c] = estornos::reversal::makeReversalLayout(choice, this, m_pipelines[c]);
    }

    // The signals are connected here and not in a run: a connect inside B_VisualizaClick would add
    // one more handler call with every run.
    Report *sintetico = report(ReversalReportRun::Sintetico);
    connect(sintetico, &Report::beforePrint, this, [this, sintetico] { RB_RelatorioSinteticoBeforePrint(sintetico); });
    Report *analiticos = report(ReversalReportRun::Analitico);
    connect(analiticos, &Report::beforePrint, this,
            [this, analiticos] { RB_RelatorioAnaliticosBeforePrint(analiticos); });
    Report *analiticosCredito = report(ReversalReportRun::AnaliticoEstornoCredito);
    connect(analiticosCredito, &Report::beforePrint, this,
            [this, analiticosCredito] { RB_RelatorioAnaliticosEstornoCreditoBeforePrint(analiticosCredito); });
    Report *sinteticoCredito = report(ReversalReportRun::SinteticoEstornoCredito);
    connect(sinteticoCredito, &Report::beforePrint, this,
            [this, sinteticoCredito] { RB_RelatorioSinteticoEstornoCreditoBeforePrint(sinteticoCredito); });

    // The band is found by its object name, so the name must match the one the layout gives it.
    // With no match the pointer is null, Qt refuses the connection with a warning, and the product
    // columns are no longer adjusted for each group.
    ppGroupHeaderBand5 = analiticosCredito->findChild<nemra::report::Band *>(QStringLiteral("ppGroupHeaderBand5"));
    connect(ppGroupHeaderBand5, &nemra::report::Band::beforePrint, this,
            [this] { ppGroupHeaderBand5BeforePrint(ppGroupHeaderBand5); });
}

nemra::db::Query *TF_REstornoConsumoProprio::query(Choice choice) const
{
    return &m_run->query(choice);
}

ReversalParameters TF_REstornoConsumoProprio::parameters() const
{
    ReversalParameters p;
    p.codigoEmpresa = DBLookupComboBox1->keyValue().toDouble();
    p.ano = SpnEdt_Ano_Calendario->value();
    p.mes = DBLkpC_MEs->keyValue().toString();
    p.detalhe = RdG_Opcoes->itemIndex();
    p.tipo = RdG_Tipo->itemIndex();
    return p;
}

void TF_REstornoConsumoProprio::FormShow(QObject *Sender)
{
    TF_Print_Form::FormShow(Sender);
    // The year comes from the server's clock, not from this computer's. For example 45292.5 days,
    // noon on 1 January 2024, gives 2024.
    const int ano = nemra::db::Field::fromDays(DataHoraServidor()).date().year();

    Q_Empresa->close();
    // Closing first makes each showing of the window read the companies afresh. The key is set
    // only after the list is open, so that its row can be found there.
    Q_Empresa->open();
    DBLookupComboBox1->setKeyValue(EmpresaAtual());

    SpnEdt_Ano_Calendario->setValue(ano);

    Qr_Mes->close();
    Qr_Mes->open();
    DBLkpC_MEs->setKeyValue(estornos::reversal::todosOsMeses());
}

// Both report buttons end up here. The code counts on abort() not returning: no return follows it,
// so whatever must still happen, such as moving the focus, stands before it.
void TF_REstornoConsumoProprio::B_VisualizaClick(QObject *Sender)
{
    TF_Print_Form::B_VisualizaClick(Sender);

    // Refused before anything changes, since each would be bound as 0 and print a report of
    // zeros: no company (the box is empty when the current company is not among those the
    // user may see), or a year that is not a whole number (or is too large for the year box).
    if (DBLookupComboBox1->keyValue().isNull()) {
        nemra::ui::services().message().show(QStringLiteral("Informe a Empresa do relatório."),
                                             QStringLiteral("Aviso"), nemra::ui::MessageIcon::Warning,
                                             nemra::ui::MessageButton::Ok, this);
        DBLookupComboBox1->setFocus();
        nemra::ui::abort();
    }
    const QString anoTexto = SpnEdt_Ano_Calendario->text();
    if (!wholeNumber(anoTexto)) {
        nemra::ui::services().message().show(
            QStringLiteral("O Ano Calendário \"%1\" não é um ano válido. Informe o ano com algarismos, por "
                           "exemplo %2.")
                .arg(anoTexto.trimmed(), QString::number(QDate::currentDate().year())),
            QStringLiteral("Aviso"), nemra::ui::MessageIcon::Warning, nemra::ui::MessageButton::Ok, this);
        SpnEdt_Ano_Calendario->setFocus();
        // With the whole text selected, the next digits typed replace the refused year.
        SpnEdt_Ano_Calendario->selectAll();
        nemra::ui::abort();
    }

    // The controls are read once, so the choice of report, the month-by-month test and the bound
    // values all rest on the same input.
    const ReversalParameters p = parameters();
    const Choice choice = ReversalReportRun::choose(p.detalhe, p.tipo);
    // The preview of an analytic year reads it a month at a time: the first page is on the
    // screen once January is read. The printer needs every page before the first, and reads
    // the year at once, which is quicker in all.
    const bool monthByMonth = Sender != B_Imprime && ReversalReportRun::components(choice).analytic
        && p.mes == estornos::reversal::todosOsMeses();
    ReversalPipeline *pipe = pipeline(choice);
    // Set on every run and before open(), because the pipeline is reused: the empty list clears
    // the months that an earlier whole-year preview left there.
    pipe->setMonths(monthByMonth ? estornos::reversal::monthsOfTheYear() : QStringList());
    nemra::db::Query &q = m_run->bind(p);
    pipe->open();
    // The test needs an open query, so it comes after pipe->open(); it stands before the report
    // starts, so an empty result gives a message and no blank report.
    if (q.isEmpty()) {
        nemra::ui::services().message().show(QString::fromUtf16(kNoData), QStringLiteral("Informação"),
                                             nemra::ui::MessageIcon::Information, nemra::ui::MessageButton::Ok,
                                             this);
        nemra::ui::abort();
    }

    Report *r = report(choice);
    if (Sender == B_Imprime) {
        r->setAllowPrintToFile(true);
        // Both branches set the device, since one Report object serves both buttons and would
        // otherwise keep the device of the run before.
        r->setDeviceType(Report::DeviceType::Printer);
        r->setPrintDialogHook(forms::uiPrintDialogHook(this));
        r->print();
    } else {
        r->setDeviceType(Report::DeviceType::Screen);
        runPreview(this, r);
    }
}

// Takes the visible texts of the company and month boxes, not their keys. The user name costs one
// statement on the server with each call.
ReversalHeaderTexts TF_REstornoConsumoProprio::headerTexts() const
{
    // The year as it is bound (the run refuses a text that is not a whole number).
    return {DBLookupComboBox1->text(), QString::number(SpnEdt_Ano_Calendario->value()), DBLkpC_MEs->text(),
            UsuarioBanco()};
}

void TF_REstornoConsumoProprio::fillHeader(Choice choice)
{
    // The logo is passed as a function and not as a picture, so the database is asked for it only
    // when fillReversalHeader() calls that function.
    estornos::reversal::fillReversalHeader(*report(choice), choice, headerTexts(), [] { return LogotipoEmpresa(); });
}

// This handler and the three after it ignore their argument: each is connected to a single layout,
// so the choice is fixed in its code.
void TF_REstornoConsumoProprio::RB_RelatorioSinteticoBeforePrint(QObject *)
{
    fillHeader(ReversalReportRun::Sintetico);
}

void TF_REstornoConsumoProprio::RB_RelatorioAnaliticosBeforePrint(QObject *)
{
    fillHeader(ReversalReportRun::Analitico);
}

void TF_REstornoConsumoProprio::RB_RelatorioAnaliticosEstornoCreditoBeforePrint(QObject *)
{
    fillHeader(ReversalReportRun::AnaliticoEstornoCredito);
}

void TF_REstornoConsumoProprio::RB_RelatorioSinteticoEstornoCreditoBeforePrint(QObject *)
{
    fillHeader(ReversalReportRun::SinteticoEstornoCredito);
}

void TF_REstornoConsumoProprio::ppGroupHeaderBand5BeforePrint(QObject *)
{
    // ORDER_TIPO is read from the query's current row each time the group header is about to
    // print, so the product columns are shown or hidden anew for each group and not once for the
    // report.
    const double orderTipo =
        query(ReversalReportRun::AnaliticoEstornoCredito)->fieldByName(QStringLiteral("ORDER_TIPO"))->asFloat();
    estornos::reversal::showProductColumnsFor(*report(ReversalReportRun::AnaliticoEstornoCredito), orderTipo);
}
