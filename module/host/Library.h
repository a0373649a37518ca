#pragma once
// The library's life: what happens at load, in the three entry points the host calls
// (DBSync, Ex_F_REstornoConsumoProprio, LibExit) and at unload. The exported C functions
// (Exports.cpp) only forward here, so tests can drive the same steps in-process.
//
// Everything runs on the host's user-interface thread. Errors are C++ exceptions derived
// from std::exception and reach the caller, as the host expects of these calls.
#include "db/DbTypes.h"

namespace nemra::ui {
class Application;
}

namespace estornos {

// Load: the module's application object (a QApplication too when the process has none),
// then F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report,
// F_Erro and DataModule_Library in this order, then the short date format "dd/mm/yyyy".
void startUp();

// DBSync: the hidden window, the exception hook (F_Erro's Translate), Database1 attached
// to the host's handle with the host's hand-over lines as its parameter list, and the
// active language from the LANGUAGE line (1 when missing or not a number).
void dbSync(nemra::db::Handle handle);

// Ex_F_REstornoConsumoProprio: a new report window; modal: the server and local clocks
// are compared first (more than three hours apart: a warning, and the window is never
// shown), the window runs modally and is destroyed before this returns; not modal: the
// window is shown and this returns at once.
void exFREstornoConsumoProprio(bool modal);

// LibExit: destroys F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_Erro and
// DataModule_Library, in this order, each reference cleared first. The exception hook
// goes with F_Erro: a later error gets the default error box.
void libExit();

// Unload: destroys the application object and with it what is left (F_PesquisaGlobal5Report,
// report windows still open), latest first; the QApplication too when the module made it.
// Also runs when the QApplication is destroyed first (a host that exits without unloading).
void unload();

// The module's application object (null before startUp and after unload).
nemra::ui::Application *application();

// The local clock of the clock check, in days since 30/12/1899. Tests set their own;
// nullptr restores the computer's clock.
using LocalClock = double (*)();
void setLocalClock(LocalClock clock);
double localNow();

// Half of the allowed difference between the two clocks, in days: three hours.
constexpr double kClockTolerance = 0.125;
// True when the clocks are more than three hours apart.
bool clocksDiffer(double server, double local);

} // namespace estornos
