#pragma once
// The host's small main window: a menu entry "Relatórios > Estornos de ICMS" (Ctrl+R)
// that asks for the report, and "Arquivo > Sair".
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

private:
    std::function<void()> m_openReport;
    QAction *m_reportAction = nullptr;
};
