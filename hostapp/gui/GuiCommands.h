#pragma once
#include "common/HostCommand.h"

// The main window alone.
int runMainWindow(const HostOptions &options, const QStringList &arguments);
// The main window with the report opened at start (--modal, the default, or --modeless).
int runReport(const HostOptions &options, const QStringList &arguments);
