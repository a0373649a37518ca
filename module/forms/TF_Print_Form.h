#pragma once
// Base of the report windows: the tool-bar strip with B_Visualiza, B_Imprime and B_Sair,
// Enter navigation (multi-line editors included) and the guarded dispatch of the two
// report buttons.
//
// Guarded dispatch: FormCreate keeps the click handlers bound to B_Visualiza and
// B_Imprime at that moment (the derived window's, bound in its constructor) and binds the
// buttons to ExecutaVisualizaFilho / ExecutaImprimeFilho instead. These take the focus
// from the edited control, drop a click that arrives while another one is being handled
// (a silent abort: no message), and otherwise call the kept handler with the clicked
// button as sender, with BotaoClicado true for exactly that long.
//
// The handlers are virtual; a derived window overrides the ones it binds and calls the
// base first.
#include "ui/Events.h"
#include "ui/Form.h"
#include "ui/PrintDialogService.h"

#include <QChar>

#include <memory>

class QAction;
class QFrame;
class QPrinter;
class QToolBar;

namespace nemra::widgets {
class MenuItem;
class PopupMenu;
class SpeedButton;
}

class TF_Print_Form : public nemra::ui::Form
{
    Q_OBJECT
public:
    explicit TF_Print_Form(QWidget *parent = nullptr);
    ~TF_Print_Form() override;

    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    nemra::widgets::SpeedButton *B_Visualiza = nullptr;
    nemra::widgets::SpeedButton *B_Imprime = nullptr;
    QWidget *ToolButton7 = nullptr;
    nemra::widgets::SpeedButton *B_Sair = nullptr;
    // The printer dialog's settings (page-range selection on); see B_ConfiguraClick.
    nemra::ui::PrintDialogOptions PrintDialog1;
    nemra::widgets::PopupMenu *PopupMenu1 = nullptr;
    nemra::widgets::MenuItem *Visualiza1 = nullptr;
    nemra::widgets::MenuItem *Imprime1 = nullptr;
    QAction *N1 = nullptr;
    nemra::widgets::MenuItem *Sair1 = nullptr;

    bool BotaoClicado = false;
    nemra::ui::NotifyEvent EventoVisualizaFilho;
    nemra::ui::NotifyEvent EventoImprimeFilho;

    // Where derived windows put their controls (under the strip, filling the window).
    QWidget *clientArea() const { return m_clientArea; }

    // Processes pending events once, then installs the guarded dispatch.
    virtual void FormCreate(QObject *Sender);
    // Enter navigation (no exemption for multi-line editors).
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    // Enables B_Imprime, then B_Visualiza, by TemPermissao("print", this window's name).
    virtual void FormShow(QObject *Sender);
    // Empty; derived windows bind their own.
    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    // Closes the window.
    virtual void B_SairClick(QObject *Sender);
    // Opens the printer dialog, for derived windows that add a configure button.
    virtual void B_ConfiguraClick(QObject *Sender);

    void ExecutaVisualizaFilho(QObject *Sender);
    void ExecutaImprimeFilho(QObject *Sender);

    // The printer PrintDialog1 configures (made on first use).
    QPrinter &printer();

private:
    void executeGuarded(const nemra::ui::NotifyEvent &handler, QObject *sender);

    QWidget *m_clientArea = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};
