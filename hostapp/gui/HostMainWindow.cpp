/*
 * Builds the host's main window and gives its menu entries, "Sair" apart, one path: the triggered
 * signal calls runAction, which asks the check given to setBeforeAction, runs the stored function
 * and turns a std::exception into a message box. The "Simulações" and "Pesquisas" menus are
 * created when their first entry is added, so their order on the menu bar follows the order in
 * which callers add entries.
 */
#include "HostMainWindow.h"

#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

#include <exception>

HostMainWindow::HostMainWindow(const QString &status, std::function<void()> openReport, QWidget *parent)
    : QMainWindow(parent), m_openReport(std::move(openReport))
{
    setObjectName(QStringLiteral("HostMainWindow"));
    setWindowTitle(QStringLiteral("nemra-host"));

    QMenu *file = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    QAction *quit = file->addAction(QStringLiteral("&Sair"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Quitting skips runAction, so the window can still be closed when the check would answer
    // false.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *reports = menuBar()->addMenu(QStringLiteral("&Relatórios"));
    m_reportAction = reports->addAction(QStringLiteral("&Estornos de ICMS"));
    m_reportAction->setObjectName(QStringLiteral("ReportAction"));
    m_reportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // m_openReport and the check are read at the click, so a check set after construction covers
    // this entry too.
    connect(m_reportAction, &QAction::triggered, this, [this] { runAction(m_openReport); });

    auto *label = new QLabel(QStringLiteral("Relatórios > Estornos de ICMS (Ctrl+R) abre o relatório de estornos.\n"
                                            "Simulações: o servidor recusa o próximo relatório, e o módulo mostra o erro;\n"
                                            "ou encerra a conexão, e o nemra-host oferece reconectar na próxima ação.\n"
                                            "Pesquisas: as janelas de pesquisa do módulo sobre os dados de demonstração;\n"
                                            "o valor escolhido aparece na barra de status."),
                             this);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(24);
    setCentralWidget(label);
    statusBar()->showMessage(status);
    resize(640, 360);
}

namespace {

// Every entry runs through the window's runAction: the before-action check, then the action,
// its errors shown in a message box.
QAction *addGuardedEntry(HostMainWindow *owner, QMenu *menu, const QString &caption, const QString &name,
                         std::function<void()> action)
{
    QAction *entry = menu->addAction(caption);
    entry->setObjectName(name);
    // With owner as the context object the connection ends when the window is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(entry, &QAction::triggered, owner,
                     [owner, action = std::move(action)] { owner->runAction(action); });
    return entry;
}

} // namespace

QAction *HostMainWindow::addLookup(const QString &caption, const QString &name, std::function<void()> action)
{
    if (!m_lookups)
        m_lookups = menuBar()->addMenu(QStringLiteral("&Pesquisas"));
    return addGuardedEntry(this, m_lookups, caption, name, std::move(action));
}

QAction *HostMainWindow::addSimulation(const QString &caption, const QString &name, std::function<void()> action)
{
    // Created on demand as in addLookup: a window given no simulation shows no empty menu.
    if (!m_simulations)
        m_simulations = menuBar()->addMenu(QStringLiteral("&Simulações"));
    return addGuardedEntry(this, m_simulations, caption, name, std::move(action));
}

void HostMainWindow::runAction(const std::function<void()> &action)
{
    // The module's errors are C++ exceptions: they stop here, never inside Qt.
    try {
        // Without a check the action goes ahead. A refusal returns silently, so the check itself
        // has to tell the user why; an exception it throws is shown like the action's own.
        if (m_beforeAction && !m_beforeAction())
            return;
        action();
    } catch (const std::exception &error) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(error.what()));
    }
}

void HostMainWindow::showStatus(const QString &text)
{
    statusBar()->showMessage(text);
}
