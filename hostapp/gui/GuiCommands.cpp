#include "GuiCommands.h"

#include "gui/HostMainWindow.h"
#include "common/HostSession.h"
#include "common/HostSettings.h"
#include "gui/ModuleLoader.h"
#include "gui/Screenshot.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

#include <exception>
#include <optional>

namespace {

void report(const QString &message)
{
    QTextStream(stderr) << "nemra-host: " << message << Qt::endl;
}

// Connection, module, main window; optionally the report at start. With a screenshot file
// the program saves the picture a moment after start and quits.
int runHost(const HostOptions &options, std::optional<bool> reportModal)
{
    const bool headless = !options.screenshotFile.isEmpty();
    auto fail = [&](const QString &message) {
        report(message);
        if (!headless)
            QMessageBox::critical(nullptr, QStringLiteral("nemra-host"), message);
        return 1;
    };

    HostSettings settings;
    std::optional<HostSession> session;
    ModuleLoader module;
    try {
        settings = HostSettings::load(options.settingsFile);
        session.emplace(settings);
        session->open();
        session->writeHandOver();
        module.load(options.modulePath.isEmpty() ? ModuleLoader::defaultPath() : options.modulePath);
        module.dbSync(session->handle());
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }

    int status = 0;
    {
        HostMainWindow window(QStringLiteral("Usuário %1, empresa %2").arg(settings.user, settings.defaultCompany),
                              [&module] { module.openReport(true); });
        window.show();

        if (reportModal) {
            const bool modal = *reportModal;
            QTimer::singleShot(0, &window, [&, modal] {
                try {
                    module.openReport(modal);
                } catch (const std::exception &error) {
                    status = fail(QString::fromUtf8(error.what()));
                    if (headless)
                        QCoreApplication::exit(status);
                }
            });
        }
        if (headless) {
            QTimer::singleShot(1500, &window, [&] {
                if (saveScreenshot(options.screenshotFile)) {
                    report(QStringLiteral("screenshot saved to %1").arg(options.screenshotFile));
                } else {
                    report(QStringLiteral("could not save the screenshot %1").arg(options.screenshotFile));
                    status = 1;
                }
                // Ends a modal report's loop as well as the main one.
                QApplication::closeAllWindows();
                QCoreApplication::exit(status);
            });
        }
        const int loop = QApplication::exec();
        if (status == 0)
            status = loop;
    }

    try {
        module.unload();
    } catch (const std::exception &error) {
        report(QString::fromUtf8(error.what()));
        status = status ? status : 1;
    }
    return status;
}

} // namespace

int runMainWindow(const HostOptions &options, const QStringList &arguments)
{
    if (!arguments.isEmpty()) {
        report(QStringLiteral("unexpected argument %1").arg(arguments.first()));
        return 2;
    }
    return runHost(options, std::nullopt);
}

int runReport(const HostOptions &options, const QStringList &arguments)
{
    bool modal = true;
    for (const QString &a : arguments) {
        if (a == QLatin1String("--modal")) {
            modal = true;
        } else if (a == QLatin1String("--modeless")) {
            modal = false;
        } else {
            report(QStringLiteral("unexpected argument %1").arg(a));
            return 2;
        }
    }
    return runHost(options, modal);
}
