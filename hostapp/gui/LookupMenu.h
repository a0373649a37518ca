#pragma once
// The "Pesquisas" menu of the host's main window: the module's four search windows over the
// demo data (companies, materials, invoices; materials with an active state; materials to
// tick), the chosen value(s) in the status bar.
//
// The host links no module code and the module exports only its three entry points. The
// search windows are real Qt objects the module made at load, owned by its application
// object, living in this process: the host finds them among the top-level widgets by their
// names (F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report)
// and calls their invokable operations through Qt's meta-object system. Errors inside a
// lookup go to the module's own error handling (its error window); the host sees no result.
// After LibExit the first three windows are gone and their entries say so.
//
//   nemra-host [options] lookup empresas|materiais|notas|ativos|marcados [--word TEXT] [--choose]
//
// opens one lookup at start, types the word (when given) into its search box and presses
// Enter (for "ativos" it also ticks "Inativos"); then writes to standard error how many rows
// the window lists, takes the picture with --screenshot, and with --choose presses Enter in
// the grid (OK). The status bar's text goes to standard error too. With --screenshot the
// program ends after the lookup. The exit status is 0 when the window showed.
#include "common/HostCommand.h"

#include <QString>
#include <QStringList>
#include <QVariant>

struct HostContext;
class QWidget;

// One lookup of the menu.
struct LookupEntry
{
    const char *key;        // the command line's name
    const char *caption;    // the menu's text
    const char *window;     // the module window's name
};

// The entries, in menu order.
QList<LookupEntry> lookupEntries();

// The module's window named `name` (a top-level widget), or nullptr.
QWidget *moduleWindow(const QString &name);

// Runs the lookup `key` (modal); returns the status bar's text, which it also shows.
QString runLookup(HostContext &context, const QString &key);

// The "Pesquisas" menu of the main window.
void addLookupMenu(HostContext &context);

int runLookupCommand(const HostOptions &options, const QStringList &arguments);
