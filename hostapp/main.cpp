// nemra-host: a host program for the reversal-report module. It opens its own database
// connection, hands it to the module (libestornos.so, loaded with dlopen) and offers the
// report. See HostCommand.h for the command line.
#include "batch/ExportCommand.h"
#include "batch/PrintCommand.h"
#include "gui/DemoTour.h"
#include "gui/GuiCommands.h"
#include "gui/LookupMenu.h"
#include "gui/RefusalCommand.h"
#include "common/HostCommand.h"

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
    out << "options: --settings FILE, --module PATH, --screenshot FILE\n";
}

} // namespace

int main(int argc, char **argv)
{
    HostOptions options;
    QString commandName;
    QStringList arguments;
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        auto value = [&](QString &target) {
            if (i + 1 >= argc)
                return false;
            target = QString::fromLocal8Bit(argv[++i]);
            return true;
        };
        if (a == QLatin1String("--settings") || a == QLatin1String("--module") || a == QLatin1String("--screenshot")) {
            QString &target = a == QLatin1String("--settings") ? options.settingsFile
                              : a == QLatin1String("--module") ? options.modulePath
                                                               : options.screenshotFile;
            if (!value(target)) {
                QTextStream err(stderr);
                err << "nemra-host: " << a << " needs a value\n";
                return 2;
            }
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            QTextStream out(stdout);
            usage(out);
            return 0;
        } else if (!named && !a.startsWith(QLatin1Char('-'))) {
            commandName = a;
            named = true;
        } else {
            arguments.append(a);
        }
    }

    const HostCommand *command = nullptr;
    for (const HostCommand &c : kCommands)
        if (commandName == QLatin1String(c.name))
            command = &c;
    if (!command) {
        QTextStream err(stderr);
        err << "nemra-host: unknown command " << commandName << "\n";
        usage(err);
        return 2;
    }

    if (command->offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (command->needsWidgets)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nemra-host"));
    // The module's users are Brazilian: numbers and dates in pt_BR.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return command->run(options, arguments);
}
