/*
 * Runs the windowed commands around one sequence: start the connection and the module, build the
 * main window, queue the command's start, run the event loop, then unload the module. The command
 * functions check their own arguments and describe what they want in a HostRun; runHost() does the
 * rest. Failures become an exit status on the way, and the first one recorded is kept. A
 * screenshot run takes the same path but shows no message boxes for its errors and ends by itself.
 */
#include "GuiCommands.h"

#include "common/CommandLine.h"
#include "common/HostSession.h"
#include "common/HostSettings.h"
#include "gui/HostMainWindow.h"
#include "gui/LookupMenu.h"
#include "gui/ModuleLoader.h"
#include "gui/ReconnectOffer.h"
#include "gui/RefusalCommand.h"
#include "gui/Screenshot.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

#include <exception>
#include <optional>

namespace {

// Waits for a visible top-level window named `name` (any window when empty: then after a
// fixed moment), lets it paint, saves the picture and quits.
void scheduleScreenshot(QWidget *owner, const QString &file, const QString &name, int &status)
{
    // The timer belongs to owner and stops with it. status is held by reference, so the caller's
    // variable has to outlive the event loop.
    auto *poll = new QTimer(owner);
    // Without a name the first tick, after 1500 ms, is already the moment for the picture. With
    // one, the windows are looked at every 50 ms.
    poll->setInterval(name.isEmpty() ? 1500 : 50);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, file, name, waited, &status] {
        *waited += poll->interval();
        bool ready = name.isEmpty();
        for (QWidget *w : QApplication::topLevelWidgets())
            ready = ready || (w->objectName() == name && w->isVisible());
        // waited adds up the nominal intervals, so the limit is reached after 400 ticks of 50 ms.
        if (!ready && *waited < 20000)
            return;
        poll->stop();
        // Giving up still takes the picture, which shows what was on screen instead; only the
        // status tells of the failure.
        if (!ready) {
            reportToConsole(QStringLiteral("the window %1 never showed").arg(name));
            status = 1;
        }
        // A moment to paint before the picture.
        QTimer::singleShot(name.isEmpty() ? 0 : 400, poll, [file, &status] {
            if (saveScreenshot(file)) {
                reportToConsole(QStringLiteral("screenshot saved to %1").arg(file));
            } else {
                reportToConsole(QStringLiteral("could not save the screenshot %1").arg(file));
                status = 1;
            }
            // Ends the modal runs' loops as well as the main one.
            QApplication::closeAllWindows();
            QCoreApplication::exit(status);
        });
    });
    poll->start();
}

} // namespace

void reportToConsole(const QString &message)
{
    QTextStream(stderr) << "nemra-host: " << message << Qt::endl;
}

void startHost(const HostOptions &options, HostSettings &settings, std::optional<HostSession> &session,
               ModuleLoader &module)
{
    // The order is fixed: the session needs the settings, the hand-over rows need the open
    // session, and dbSync() reads those rows through the handle. An exception leaves the earlier
    // steps done, to be undone when the caller's objects are destroyed.
    settings = HostSettings::load(options.settingsFile);
    session.emplace(settings);
    session->open();
    session->writeHandOver();
    module.load(options.modulePath.isEmpty() ? ModuleLoader::defaultPath() : options.modulePath);
    module.dbSync(session->handle());
}

// Connection, module, main window; then the report or the command's start. With a
// screenshot file the program saves the picture and quits.
int runHost(const HostOptions &options, const HostRun &run)
{
    const bool headless = !options.screenshotFile.isEmpty();
    // A screenshot run gets the message on the console only, as a modal box would wait for a click
    // that nobody gives.
    auto fail = [&](const QString &message) {
        reportToConsole(message);
        if (!headless)
            QMessageBox::critical(nullptr, QStringLiteral("nemra-host"), message);
        return 1;
    };

    HostSettings settings;
    std::optional<HostSession> session;
    ModuleLoader module;
    try {
        startHost(options, settings, session, module);
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }

    // Two results are kept apart: status for failures of the host's run, startStatus for what the
    // command's start returned.
    int status = 0;
    int startStatus = 0;
    {
        // The block ends before the module is unloaded, so the window, the reconnect offer and the
        // callbacks that refer to the module are gone by then.
        HostMainWindow window(QStringLiteral("Usuário %1, empresa %2").arg(settings.user, settings.defaultCompany),
                              [&module] { module.openReport(true); });
        HostContext context{settings, *session, module, window};
        ReconnectOffer reconnect(
            *session, [&window] { return ReconnectOffer::askWithMessageBox(&window); },
            [&window](const QString &message) { QMessageBox::critical(&window, window.windowTitle(), message); });
        window.setBeforeAction(reconnectCheck(reconnect, window));
        addRefusalMenu(context);
        window.addSimulation(QStringLiteral("&Queda da conexão"), QStringLiteral("ConnectionLossAction"),
                             [&context] {
                                 simulateConnectionLoss(context.session);
                                 context.window.showStatus(
                                     QStringLiteral("O servidor encerrou a sessão do nemra-host (simulação)."));
                             });
        addLookupMenu(context);
        window.show();

        if (run.reportModal || run.atStart) {
            // Queued so that the start runs inside exec(), with the main window shown. The
            // exception is caught here because it must not pass through Qt's event loop.
            QTimer::singleShot(0, &window, [&] {
                try {
                    if (run.atStart)
                        startStatus = run.atStart(context);
                    else
                        module.openReport(*run.reportModal);
                } catch (const std::exception &error) {
                    status = fail(QString::fromUtf8(error.what()));
                    // Without a screenshot the main window stays open after the message, and the
                    // status 1 is returned when the user quits.
                    if (headless)
                        QCoreApplication::exit(status);
                }
            });
        }
        if (headless && !run.screenshotByCommand)
            scheduleScreenshot(&window, options.screenshotFile, run.screenshotWindow, status);
        const int loop = QApplication::exec();
        // A failure recorded during the run comes first, then the loop's exit code, then the
        // start's result: with 0, 0 and 2 the program ends with 2.
        if (status == 0)
            status = loop;
        if (status == 0)
            status = startStatus;
    }

    try {
        module.unload();
    } catch (const std::exception &error) {
        reportToConsole(QString::fromUtf8(error.what()));
        status = status ? status : 1;
    }
    return status;
}

int runMainWindow(const HostOptions &options, const QStringList &arguments)
{
    // Refused before any connection is made, as in runReport().
    if (!arguments.isEmpty()) {
        reportToConsole(unexpectedArgument(arguments.first()));
        return 2;
    }
    return runHost(options, HostRun{});
}

int runReport(const HostOptions &options, const QStringList &arguments)
{
    // Modal is the default; if both words are given, the last one counts.
    bool modal = true;
    for (const QString &a : arguments) {
        if (a == QLatin1String("--modal")) {
            modal = true;
        } else if (a == QLatin1String("--modeless")) {
            modal = false;
        } else {
            reportToConsole(unexpectedArgument(a));
            return 2;
        }
    }
    HostRun run;
    run.reportModal = modal;
    return runHost(options, run);
}
