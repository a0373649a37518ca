#pragma once
// The host's offer to reconnect after its database connection was lost.
//
// Before each of the host's menu actions the connection is looked at cheaply (no statement:
// HostSession::isConnected). When it has been lost (the user has usually just seen the
// module's error about it), the user is asked whether to reconnect; on yes the connection is
// opened again under the same handle and the connect sequence runs again
// (HostSession::reconnect), then the action goes ahead: the module's windows, attached to the
// same handle, work again too. On no, or when reconnecting fails (the error is shown), the
// action does not run (it could only fail); the next action asks again.
#include <QString>

#include <functional>

class HostMainWindow;
class HostSession;
class QWidget;

class ReconnectOffer
{
public:
    // `ask`: the question, true for "reconnect"; `report`: shows why reconnecting failed.
    ReconnectOffer(HostSession &session, std::function<bool()> ask, std::function<void(const QString &)> report);

    enum class Outcome { Connected, Reconnected, Declined, Failed };
    // What happened before an action; the action runs on Connected and Reconnected.
    Outcome beforeAction();

    // The question box (object name "ReconnectQuestion"), modal over `parent`.
    static bool askWithMessageBox(QWidget *parent);

private:
    HostSession &m_session;
    std::function<bool()> m_ask;
    std::function<void(const QString &)> m_report;
};

// The main window's before-action check over `offer`: true when the action may run; the
// status bar says when the connection was restored, or that there is none.
std::function<bool()> reconnectCheck(ReconnectOffer &offer, HostMainWindow &window);

// For the "Simulações" menu: the server ends the host's session, as when an administrator
// terminates it or the server restarts. A second, short-lived connection with the host's
// login asks the server to end the host's backend and waits until it has ended.
void simulateConnectionLoss(const HostSession &session);
