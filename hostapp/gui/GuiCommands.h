#pragma once
#include "common/HostCommand.h"

#include <QString>

#include <functional>
#include <optional>

class HostMainWindow;
class HostSession;
class ModuleLoader;
struct HostSettings;

// The main window alone.
int runMainWindow(const HostOptions &options, const QStringList &arguments);
// The main window with the report opened at start (--modal, the default, or --modeless).
int runReport(const HostOptions &options, const QStringList &arguments);

// What a window-path command has at hand once the module is loaded and synchronised.
struct HostContext
{
    const HostSettings &settings;
    HostSession &session;
    ModuleLoader &module;
    HostMainWindow &window;
};

// How a window-path command starts.
struct HostRun
{
    // Opens the report at start: modal (true) or not.
    std::optional<bool> reportModal;
    // Or runs this at start; a result other than 0 becomes the program's exit status.
    std::function<int(HostContext &)> atStart;
    // With --screenshot: the picture is taken once a window of this name shows (empty: a
    // moment after start).
    QString screenshotWindow;
    // With --screenshot: the command takes the picture itself, when it is ready, and ends the
    // program.
    bool screenshotByCommand = false;
};

// The start every window-path command shares: the settings, the host's connection with its
// connect sequence and hand-over rows, the module loaded and handed the connection (DBSync).
// Throws std::exception; what was made before the failure stays in the arguments.
void startHost(const HostOptions &options, HostSettings &settings, std::optional<HostSession> &session,
               ModuleLoader &module);

// Connection, hand-over, module, DBSync, the main window (with its menus), then `run`'s
// start; the program's exit status.
int runHost(const HostOptions &options, const HostRun &run);

// Writes "nemra-host: <message>" to standard error.
void reportToConsole(const QString &message);
