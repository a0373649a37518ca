/*
 * Decides before a host action whether the session is usable, and reconnects when the user agrees.
 * beforeAction() yields an outcome, which reconnectCheck() turns into status text and the bool the
 * main window's check returns. simulateConnectionLoss() brings about the lost state by ending the
 * host's session from a second connection.
 */
#include "ReconnectOffer.h"

#include "common/HostSession.h"
#include "db/Connection.h"
#include "db/Engine.h"
#include "db/Error.h"
#include "gui/HostMainWindow.h"

#include <QMessageBox>
#include <QPushButton>

#include <exception>

ReconnectOffer::ReconnectOffer(HostSession &session, std::function<bool()> ask,
                               std::function<void(const QString &)> report)
    : m_session(session), m_ask(std::move(ask)), m_report(std::move(report))
{
}

// The question and the error display are functions passed in, so the decision itself opens no
// window. One call makes at most one attempt to reconnect.
ReconnectOffer::Outcome ReconnectOffer::beforeAction()
{
    if (m_session.isConnected())
        return Outcome::Connected;
    if (!m_ask())
        return Outcome::Declined;
    try {
        m_session.reconnect();
        return Outcome::Reconnected;
    } catch (const std::exception &error) {
        m_report(QStringLiteral("Não foi possível reconectar ao banco de dados:\n%1").arg(QString::fromUtf8(error.what())));
        return Outcome::Failed;
    }
}

bool ReconnectOffer::askWithMessageBox(QWidget *parent)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("nemra-host"),
                    QStringLiteral("A conexão com o banco de dados foi perdida."), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("ReconnectQuestion"));
    box.setInformativeText(QStringLiteral("Deseja reconectar? A conexão será aberta de novo e as janelas do "
                                          "módulo voltarão a funcionar. Sem a conexão, nenhuma ação pode ser feita."));
    QPushButton *reconnect = box.addButton(QStringLiteral("&Reconectar"), QMessageBox::AcceptRole);
    reconnect->setObjectName(QStringLiteral("ReconnectButton"));
    box.addButton(QStringLiteral("&Cancelar"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
    box.setDefaultButton(reconnect);
    box.exec();
    // Escape or the title bar's close button counts as the reject button, so only a press of
    // "Reconectar" gives true.
    return box.clickedButton() == reconnect;
}

// The returned function holds references, so offer and window must outlive it.
std::function<bool()> reconnectCheck(ReconnectOffer &offer, HostMainWindow &window)
{
    return [&offer, &window] {
        switch (offer.beforeAction()) {
        case ReconnectOffer::Outcome::Connected:
            return true;
        case ReconnectOffer::Outcome::Reconnected:
            window.showStatus(QStringLiteral("Conexão com o banco de dados restabelecida."));
            return true;
        case ReconnectOffer::Outcome::Declined:
        case ReconnectOffer::Outcome::Failed:
            break;
        }
        // Declined and Failed share this ending; the reason for a failure has already gone through
        // m_report.
        window.showStatus(QStringLiteral("Sem conexão com o banco de dados."));
        return false;
    };
}

void simulateConnectionLoss(const HostSession &session)
{
    nemra::db::Engine &engine = nemra::db::Engine::instance();
    // This names the backend behind the host's own handle. The second connection has a different
    // backend, so it survives the termination and can receive the statement's result.
    const int pid = engine.connection(session.handle()).backendPid();
    const nemra::db::Handle other = engine.openConnection(session.driverParams());
    try {
        // The login may end its own sessions; the wait makes the loss certain on return.
        engine.connection(other).execute(QStringLiteral("SELECT pg_catalog.pg_terminate_backend(%1, 5000)").arg(pid));
    } catch (...) {
        // The second connection is closed on failure too, before the error goes on to the caller.
        engine.closeConnection(other);
        throw;
    }
    engine.closeConnection(other);
}
