#pragma once
// The host's small main window: a menu entry "Relatórios > Estornos de ICMS" (Ctrl+R)
// that asks for the report, "Arquivo > Sair", the entries of "Simulações", which make the
// server refuse the module's next step (see SessionRefusal) or end the host's session (see
// ReconnectOffer), and those of "Pesquisas", which open the module's search windows (see
// LookupMenu). Each menu action runs behind the before-action check.
#include <QMainWindow>

#include <functional>

class HostMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // `openReport` runs when the user asks for the report; an error it throws is shown
    // in a message box.
    HostMainWindow(const QString &status, std::function<void()> openReport, QWidget *parent = nullptr);

    QAction *reportAction() const { return m_reportAction; }
    // An entry of the "Simulações" menu named `name`; an error `action` throws is shown in
    // a message box.
    QAction *addSimulation(const QString &caption, const QString &name, std::function<void()> action);
    // An entry of the "Pesquisas" menu named `name`; an error `action` throws is shown in a
    // message box.
    QAction *addLookup(const QString &caption, const QString &name, std::function<void()> action);
    // The status bar's text.
    void showStatus(const QString &text);

    // Runs before each of the window's menu actions; the action runs only when it answers
    // true (the host's offer to reconnect, see ReconnectOffer).
    void setBeforeAction(std::function<bool()> check) { m_beforeAction = std::move(check); }
    // How every menu entry of the window runs `action`: the check first, then the action; an
    // error it throws is shown in a message box. Entries added elsewhere use it too.
    void runAction(const std::function<void()> &action);

private:
    std::function<void()> m_openReport;
    std::function<bool()> m_beforeAction;
    QAction *m_reportAction = nullptr;
    QMenu *m_simulations = nullptr;
    QMenu *m_lookups = nullptr;
};
