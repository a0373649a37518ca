// nemra-host: a host program for the reversal-report module. It opens its own database
// connection, hands it to the module (libestornos.so, loaded with dlopen) and offers the
// report. See HostCommand.h for the command line.
#include "batch/ExportCommand.h"
#include "batch/PrintCommand.h"
#include "common/CommandLine.h"
#include "common/HostCommand.h"
#include "gui/DemoTour.h"
#include "gui/GuiCommands.h"
#include "gui/LookupMenu.h"
#include "gui/RefusalCommand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>

#include <iterator>
#include <memory>

namespace {

// One line per subcommand.
const HostCommand kCommands[] = {
    {"", "nemra-host [options]                      main window", true, runMainWindow},
    {"report", "nemra-host [options] report [--modal|--modeless]   main window, report opened at start", true,
     runReport},
    {"refusal", "nemra-host [options] refusal [--company N] [--findings N] [--error [--message TEXT]]   the server refuses the report; the module shows it", true, runRefusal},
    {"lookup", "nemra-host [options] lookup empresas|materiais|notas|ativos|marcados [--word TEXT] [--choose]   a search window opened at start, the word searched", true, runLookupCommand},
    {"export", "nemra-host [options] export --type consumo|credito --detail analitico|sintetico --company N --year YYYY --month MM [--output FILE | --print-sql]", false, runExport},
    {"print", "nemra-host [options] print --type consumo|credito --detail analitico|sintetico --company N --year YYYY --month MM --output FILE.pdf", true, runPrint, true},
    // Hidden (no usage line): tools/demo.sh drives the window with it under a virtual display.
    {"demo-tour", "", true, runDemoTour},
};

void usage(QTextStream &out)
{
    out << "usage:\n";
    for (const HostCommand &c : kCommands)
        if (*c.usage)
            out << "  " << c.usage << "\n";
    out << "options, before the command word: --settings FILE, --module PATH, --screenshot FILE\n";
}

} // namespace

int main(int argc, char **argv)
{
    QStringList words;
    // Copied before the application object exists, so arguments that Qt removes from argv are
    // still among these words.
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    CommandLine line;
    try {
        line = parseCommandLine(words);
    } catch (const CommandLineError &e) {
        // Errors print the usage to standard error and return 2, whereas requested help goes to
        // standard output and returns 0.
        QTextStream err(stderr);
        err << "nemra-host: " << QString::fromUtf8(e.what()) << "\n";
        usage(err);
        return 2;
    }

    // With no command word the empty string matches the first entry, so the main window is the
    // default. The loop does not stop at a match, so names in the table must stay unique.
    const HostCommand *command = nullptr;
    for (const HostCommand &c : kCommands)
        if (line.command == QLatin1String(c.name))
            command = &c;
    // Handled before the unknown-command check: help asked together with an unknown word prints
    // the full list and returns 0.
    if (line.help) {
        QTextStream out(stdout);
        if (command && !line.command.isEmpty())
            out << "usage: " << command->usage << "\n";
        else
            usage(out);
        return 0;
    }
    if (!command) {
        QTextStream err(stderr);
        err << "nemra-host: unknown command " << line.command << "\n";
        usage(err);
        return 2;
    }
    const HostOptions &options = line.options;
    const QStringList &arguments = line.arguments;

    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first. A platform already set in the environment is kept.
    if (command->offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Held through the base class, whose destructor is virtual. A command that needs no widgets
    // gets the core application and so runs without a display.
    std::unique_ptr<QCoreApplication> app;
    if (command->needsWidgets)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nemra-host"));
    // The module's users are Brazilian: numbers and dates in pt_BR.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The options and arguments are references into line, and app is a local too, so both outlive
    // the command's run.
    return command->run(options, arguments);
}
