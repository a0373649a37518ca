/*
 * Runs one simulated refusal from start to finish and offers it both as a command with its own
 * arguments and as entries of the main window. Both ways fill a RefusalRequest and end in
 * simulateRefusal, which arms the switch on the host's session, opens the report and then reads
 * what the session still holds. The order of those steps matters, because whether the refusal was
 * met can be asked only while the switch is armed. The command returns 2 for bad arguments, before
 * the host is started.
 */
#include "RefusalCommand.h"

#include "common/CommandLine.h"
#include "common/HostSession.h"
#include "common/HostSettings.h"
#include "gui/GuiCommands.h"
#include "gui/HostMainWindow.h"
#include "gui/ModuleLoader.h"
#include "gui/SessionRefusal.h"

#include <QLocale>

QString defaultRefusalMessage()
{
    return QStringLiteral("ORA-20001: O período fiscal da empresa está fechado para movimentação. Solicite a "
                          "reabertura do período ao departamento fiscal antes de emitir o relatório de estornos.");
}

int simulateRefusal(HostContext &context, const RefusalRequest &request)
{
    SessionRefusal refusal(HostSession::databaseName(), context.session.handle());
    QString message = request.message;
    if (request.accounting) {
        // On this path the text comes back from the server's own run, so request.message plays no
        // part.
        message = refusal.armAccounting(request.company, request.findings);
    } else {
        if (message.isEmpty())
            message = defaultRefusalMessage();
        refusal.armError(message);
    }
    reportToConsole(QStringLiteral("the module's next step is refused with: %1").arg(message));

    // Modal, so the lines below run after the report window has closed and count what the module
    // left, not what it is still showing.
    context.module.openReport(true);

    // Asked before disarm(), which clears the armed flag and drops the sequence that fired()
    // reads; afterwards the answer would be false.
    const bool reached = refusal.fired();
    refusal.disarm();
    const int recorded = refusal.recordedRows();
    const int pending = refusal.pendingFindings();
    reportToConsole(QStringLiteral("the refusal %1 the module; inconsistency rows left in the session: %2; "
                                   "pending findings: %3")
                        .arg(reached ? QStringLiteral("reached") : QStringLiteral("did not reach"))
                        .arg(recorded)
                        .arg(pending));
    context.window.showStatus(QStringLiteral("Recusa %1 ao módulo; inconsistências restantes na sessão: %2")
                                  .arg(reached ? QStringLiteral("entregue") : QStringLiteral("não entregue"))
                                  .arg(recorded + pending));
    // All three conditions must hold: a refusal that was met but left 0 recorded rows and 2
    // pending findings still gives 1.
    return reached && recorded == 0 && pending == 0 ? 0 : 1;
}

void addRefusalMenu(HostContext &context)
{
    // Worked out once, while the menu is built, and copied into the entry; a setting that does not
    // read as a number, such as an empty one, gives company 1.
    const double company = [&] {
        bool ok = false;
        const double value = context.settings.defaultCompany.toDouble(&ok);
        return ok ? value : 1.0;
    }();
    context.window.addSimulation(QStringLiteral("Recusa da &contabilização on-line"),
                                 QStringLiteral("AccountingRefusalAction"), [&context, company] {
                                     RefusalRequest request;
                                     request.company = company;
                                     simulateRefusal(context, request);
                                 });
    context.window.addSimulation(QStringLiteral("&Erro do banco de dados"), QStringLiteral("ErrorRefusalAction"),
                                 [&context] {
                                     RefusalRequest request;
                                     request.accounting = false;
                                     simulateRefusal(context, request);
                                 });
}

int runRefusal(const HostOptions &options, const QStringList &arguments)
{
    RefusalRequest request;
    bool companyGiven = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // An option that comes last without its value matches none of the value branches and is
        // reported as unexpected. With "--company 3", ++i steps over the 3, while a still refers
        // to the option and so names it in the error.
        const bool hasValue = i + 1 < arguments.size();
        bool ok = true;
        if (a == QLatin1String("--company") && hasValue) {
            request.company = arguments.at(++i).toInt(&ok);
            companyGiven = true;
        } else if (a == QLatin1String("--findings") && hasValue) {
            request.findings = arguments.at(++i).toInt(&ok);
            ok = ok && request.findings >= 0;
        } else if (a == QLatin1String("--error")) {
            request.accounting = false;
        } else if (a == QLatin1String("--message") && hasValue) {
            request.message = arguments.at(++i);
            ok = !request.message.isEmpty();
        } else {
            reportToConsole(unexpectedArgument(a));
            return 2;
        }
        if (!ok) {
            reportToConsole(QStringLiteral("invalid value for %1").arg(a));
            return 2;
        }
    }

    HostRun run;
    run.screenshotWindow =
        request.accounting ? QStringLiteral("F_ProcessarContabilizacaoInconsistencia") : QStringLiteral("F_Erro");
    // The settings are reached through the context, so the default company is filled in here, on a
    // copy because the captured request is const.
    run.atStart = [request, companyGiven](HostContext &context) {
        RefusalRequest r = request;
        if (!companyGiven) {
            bool ok = false;
            const double value = context.settings.defaultCompany.toDouble(&ok);
            r.company = ok ? value : 1.0;
        }
        return simulateRefusal(context, r);
    };
    return runHost(options, run);
}
