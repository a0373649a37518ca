/*
 * Builds the common frame of the report windows and puts a guard around their two report buttons.
 * The constructor binds the buttons, a derived constructor may rebind them, and FormCreate then
 * stores whatever is bound and puts the guarded calls in its place. From there a click passes
 * through executeGuarded to the stored handler, with BotaoClicado marking the window as busy.
 * FormCreate must therefore run after all constructors and before the first click.
 */
#include "TF_Print_Form.h"

#include "forms/FormStyle.h"
#include "session/SessionContext.h"

#include "ui/Services.h"
#include "ui/SilentAbort.h"
#include "widgets/MenuItem.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpeedButton.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPrinter>
#include <QToolBar>

TF_Print_Form::TF_Print_Form(QWidget *parent)
    : nemra::ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Print_Form"));
    setCaption(QStringLiteral("Relatorio"));
    forms::applyBorderIcons(this, false);
    forms::applyWindowFont(this, palette().color(QPalette::WindowText));
    setKeyPreview(true);

    const forms::ToolBarStrip strip = forms::buildToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.topStrip;
    ToolBar1 = strip.toolBar;
    Bevel_Panel = strip.bevel;
    m_clientArea = strip.clientArea;
    ToolBar1->setIconSize(QSize(87, 26));

    using nemra::widgets::SpeedButton;
    B_Visualiza = new SpeedButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"), ToolBar1);
    B_Visualiza->setHint(QStringLiteral("Exibe o relatório no vídeo"));
    forms::styleSpeedButton(B_Visualiza, 80, 26);
    // The lambda makes a virtual call at click time, so a derived override of B_VisualizaClick is
    // reached even if the derived window binds nothing itself. The same holds for the other two
    // buttons.
    B_Visualiza->setOnClick([this](QObject *sender) { B_VisualizaClick(sender); });
    ToolBar1->addWidget(B_Visualiza);

    B_Imprime = new SpeedButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), ToolBar1);
    B_Imprime->setHint(QStringLiteral("Imprime o relatório"));
    forms::styleSpeedButton(B_Imprime, 80, 26);
    B_Imprime->setOnClick([this](QObject *sender) { B_ImprimeClick(sender); });
    ToolBar1->addWidget(B_Imprime);

    ToolButton7 = new QWidget(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFixedSize(8, 26);
    ToolBar1->addWidget(ToolButton7);

    B_Sair = new SpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), ToolBar1);
    B_Sair->setHint(QStringLiteral("Fecha a tela"));
    forms::styleSpeedButton(B_Sair, 80, 26);
    B_Sair->setOnClick([this](QObject *sender) { B_SairClick(sender); });
    ToolBar1->addWidget(B_Sair);

    PrintDialog1.pageRangeEnabled = true;

    // The menu's entries carry no action: only the buttons do.
    PopupMenu1 = new nemra::widgets::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Visualiza1 = PopupMenu1->addItem(QStringLiteral("Visualiza1"), QStringLiteral("&Visualiza"),
                                     QKeySequence(Qt::CTRL | Qt::Key_L));
    Imprime1 = PopupMenu1->addItem(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    Sair1 = PopupMenu1->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    PopupMenu1->attachTo(this);

    setOnCreate([this](QObject *sender) { FormCreate(sender); });
    setOnKeyPress([this](QObject *sender, QChar &key) { FormKeyPress(sender, key); });
    setOnShow([this](QObject *sender) { FormShow(sender); });

    forms::setClientSize(this, forms::Border::FixedSingle, 467, 199);
}

// Defined here, where QPrinter is a complete type: the header merely declares it, and the
// unique_ptr needs the full class to delete it.
TF_Print_Form::~TF_Print_Form() = default;

// Meant to run once per window. A second run would store the guarded calls themselves as the
// handlers, and a click would then meet its own BotaoClicado and be aborted.
void TF_Print_Form::FormCreate(QObject *)
{
    QCoreApplication::processEvents();
    EventoVisualizaFilho = B_Visualiza->onClick();
    EventoImprimeFilho = B_Imprime->onClick();
    B_Visualiza->setOnClick([this](QObject *sender) { ExecutaVisualizaFilho(sender); });
    B_Imprime->setOnClick([this](QObject *sender) { ExecutaImprimeFilho(sender); });
    BotaoClicado = false;
}

void TF_Print_Form::FormKeyPress(QObject *, QChar &Key)
{
    forms::enterNavigation(this, Key, false);
}

void TF_Print_Form::FormShow(QObject *)
{
    // The permission is looked up under the object name at the time of showing, so a derived
    // window that sets its own name must do so before then; otherwise it is checked as
    // F_Print_Form.
    B_Imprime->setEnabled(TemPermissao(QStringLiteral("print"), objectName()));
    B_Visualiza->setEnabled(TemPermissao(QStringLiteral("print"), objectName()));
}

void TF_Print_Form::B_VisualizaClick(QObject *)
{
}

void TF_Print_Form::B_ImprimeClick(QObject *)
{
}

// Not wrapped by executeGuarded, so the window can be closed while a report handler is still
// running and processing events.
void TF_Print_Form::B_SairClick(QObject *)
{
    close();
}

// Later calls return the same object, so what the user chose in B_ConfiguraClick is still there
// when a derived window prints.
QPrinter &TF_Print_Form::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

void TF_Print_Form::B_ConfiguraClick(QObject *)
{
    nemra::ui::services().printDialog().execute(printer(), PrintDialog1, this);
}

void TF_Print_Form::ExecutaVisualizaFilho(QObject *Sender)
{
    executeGuarded(EventoVisualizaFilho, Sender);
}

void TF_Print_Form::ExecutaImprimeFilho(QObject *Sender)
{
    executeGuarded(EventoImprimeFilho, Sender);
}

// Runs one report handler at a time for both buttons, since they share BotaoClicado. An empty
// handler is allowed and simply does nothing.
void TF_Print_Form::executeGuarded(const nemra::ui::NotifyEvent &handler, QObject *sender)
{
    // A field being edited finishes (and runs its exit handling) before the report starts.
    takeFocus();
    // A second click can arrive when the running handler processes events. The abort happens
    // outside the try block, so BotaoClicado stays true for the first click, which alone resets
    // it.
    if (BotaoClicado)
        nemra::ui::abort();
    BotaoClicado = true;
    // Copy: the handler may rebind the buttons while it runs.
    const nemra::ui::NotifyEvent saved = handler;
    // The handler may destroy the window; the QPointer is then null and BotaoClicado, a member of
    // it, must not be written.
    QPointer<TF_Print_Form> self(this);
    try {
        if (saved)
            saved(sender);
    } catch (...) {
        if (self)
            BotaoClicado = false;
        // The flag is cleared first so that a failed report does not leave both buttons blocked;
        // the error itself goes on to the caller.
        throw;
    }
    if (self)
        BotaoClicado = false;
}
