#pragma once
// Makes the demo server refuse the module's next step on the host's session, so that a user
// (and the demo) can follow an error from the server to the module's exception hook.
//
// The host meets the module only through its three entry points: it cannot hand an error
// over. Instead it arms a switch on its own database session, which the module shares after
// DBSync, and the module's own window then hits the refusal:
//
// - accounting: the server's refusing run (nemra_fis.pkg_contabil__simula_recusa) records
//   its findings for a company in the session's pending table and raises its CTB_ONLINE
//   error to the host; the host keeps that message as the one to raise;
// - an ordinary error: the host chooses the message.
//
// The switch is a session-temporary view named dual (temporary relations come first on the
// search path) over compat.dual, through a session-temporary function that raises the
// chosen message once: at the module's first statement on dual after the report request's
// clock reading (that reading is raised to the host by contract, so it is let through).
// In the report window that is the print-right check as it opens. Later statements pass.
// Everything lives in the session's temporary schema: other sessions never see it, and it
// goes with the session at the latest.
#include "db/DbTypes.h"

#include <QString>

class SessionRefusal
{
public:
    // `databaseName`: the name under which the host's queries reach its connection;
    // `handle`: that connection (the module's after DBSync).
    SessionRefusal(const QString &databaseName, nemra::db::Handle handle);
    // Disarms when still armed.
    ~SessionRefusal();
    SessionRefusal(const SessionRefusal &) = delete;
    SessionRefusal &operator=(const SessionRefusal &) = delete;

    // Runs the server's refusing run for `company` with `findings` findings and arms the
    // switch with its message, which it returns. Throws nemra::db::Error when the run
    // fails otherwise than by refusing, std::runtime_error when it does not refuse.
    QString armAccounting(double company, int findings);
    // Arms the switch with an ordinary error's message.
    void armError(const QString &message);
    // True once the module's statement has met the refusal.
    bool fired() const;
    // Removes the switch from the session.
    void disarm();

    // The inconsistency rows this session has recorded (the module clears them after
    // listing them).
    int recordedRows() const;
    // Findings of a refusing run that are still pending in this session.
    int pendingFindings() const;

private:
    void install(const QString &message);
    void execute(const QString &postgresSql) const;

    QString m_databaseName;
    nemra::db::Handle m_handle;
    bool m_armed = false;
};
