#pragma once
// A guided run of the report window for the demo without a display (tools/demo.sh):
//
//   nemra-host [options] demo-tour --output-dir DIR [--year YYYY]
//
// The host opens the report window through the module's entry point, as it always does,
// finds it among the application's top-level windows by its name, and does what a user
// does: types the year, picks each of the four report choices on the radio groups and
// clicks "Visualiza". Each preview is pictured once its pages are in, then closed.
// Pictures: DIR/window.png, DIR/preview-<report>.png. Anything unexpected on the way (the
// no-data box, an error box, a preview that does not come) fails the tour (exit 1).
#include "common/HostCommand.h"

int runDemoTour(const HostOptions &options, const QStringList &arguments);
