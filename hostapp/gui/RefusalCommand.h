#pragma once
// nemra-host refusal: the server refuses the module's next step, and the user follows the
// error through the module: an accounting refusal ends in the module's inconsistency list
// (the default), an ordinary error (--error) in its error box.
//
//   nemra-host [options] refusal [--company N] [--findings N] [--error [--message TEXT]]
//
// The main window opens, the refusal is armed on the host's session (SessionRefusal) and
// the report is requested; the module's report window meets the refusal as it opens. When
// the report window is closed the switch is removed and the outcome is written to standard
// error: whether the refusal reached the module, and how many inconsistency rows and
// pending findings the session still holds (none, once the module has cleared them). The
// exit status is 0 when the refusal reached the module and nothing was left behind.
// With --screenshot the picture is taken once the module's list (or error box) shows.
//
// The same simulations are entries of the main window's "Simulações" menu.
#include "common/HostCommand.h"

#include <QString>

struct HostContext;

struct RefusalRequest
{
    bool accounting = true;
    double company = 1;  // of the accounting run
    int findings = 5;    // of the accounting run
    QString message;     // of an ordinary error
};

// The ordinary error of the simulation, an application error the server translates.
QString defaultRefusalMessage();

// Arms the refusal, asks for the report (modal), disarms; writes the outcome to standard
// error and to the main window's status bar. Returns 0 when the refusal reached the module
// and the session holds no inconsistency rows or pending findings afterwards.
int simulateRefusal(HostContext &context, const RefusalRequest &request);

// The "Simulações" entries of the main window.
void addRefusalMenu(HostContext &context);

int runRefusal(const HostOptions &options, const QStringList &arguments);
