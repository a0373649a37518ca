#pragma once
#include <QString>

// Saves a picture of the visible top-level windows as they stand on the screen (the
// later-shown ones on top) into `file` (format from its suffix). Works on any display,
// a virtual one included. Returns false when nothing could be saved.
bool saveScreenshot(const QString &file);
