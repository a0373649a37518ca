#pragma once
// The host's small main window: a menu entry "Relatórios > Estornos de ICMS" (Ctrl+R)
// that asks for the report, "Arquivo > Sair", and the entries of "Simulações", which
// make the server refuse the module's next step (see SessionRefusal).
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
    // The status bar's text.
    void showStatus(const QString &text);

private:
    std::function<void()> m_openReport;
    QAction *m_reportAction = nullptr;
    QMenu *m_simulations = nullptr;
};
