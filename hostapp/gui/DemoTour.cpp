/*
 * Drives the real report window from inside the same process and saves pictures of it. The tour
 * runs from a timer within the main event loop and waits by running nested loops, so the windows
 * go on working meanwhile. Opening a preview blocks the click that asks for it, so a second timer,
 * started before the click, watches for the preview, pictures it and closes it. Helpers report
 * failure by throwing; inside the watcher the text is kept and thrown once the click has returned.
 */
#include "DemoTour.h"

#include "common/CommandLine.h"
#include "common/HostSession.h"
#include "common/HostSettings.h"
#include "gui/GuiCommands.h"
#include "gui/HostMainWindow.h"
#include "gui/ModuleLoader.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTextStream>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

void say(const QString &message)
{
    QTextStream(stderr) << "nemra-host demo-tour: " << message << Qt::endl;
}

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Hidden windows are passed over, as a window that was closed but not deleted still appears in the
// list under its name.
QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QMessageBox *visibleMessageBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Never returns null: a missing widget, or one of another type, ends the tour with a message
// naming it.
template <class T>
T *child(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        fail(QStringLiteral("%1 has no %2").arg(window->objectName(), name));
    return found;
}

// Lets the event loop run until `done` holds or the time is up.
bool waitFor(const std::function<bool()> &done, int ms)
{
    // The condition is tested before the deadline, so one that comes true during the last round
    // still counts. Each round runs the event loop for about 50 ms, so the wait can exceed its
    // limit by that much or by a slow handler.
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void pause(int ms)
{
    // The condition never holds, so the full time passes, with events handled throughout. A plain
    // sleep would stop the painting being waited for.
    waitFor([] { return false; }, ms);
}

void save(QWidget *window, const QString &file)
{
    window->repaint();
    if (!window->grab().save(file))
        fail(QStringLiteral("cannot save %1").arg(file));
    say(QStringLiteral("saved %1").arg(file));
}

// A user's click on a radio item of a group (items in their order).
void pick(QWidget *window, const QString &group, int item)
{
    auto *box = child<QWidget>(window, group);
    // Direct children only, so buttons nested deeper do not shift the numbering.
    const QList<QRadioButton *> items = box->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    if (item >= items.size())
        fail(QStringLiteral("%1 has no item %2").arg(group).arg(item));
    // click() also emits clicked(), which setChecked() would not, so handlers tied to either
    // signal run as they do for a user.
    items.at(item)->click();
}

// One round of the tour: the two items to select, and a name that goes only into the picture's
// file name.
struct Choice
{
    const char *report;
    int opcoes; // RdG_Opcoes item: 0 analytic, 1 synthetic
    int tipo;   // RdG_Tipo item: 0 own consumption, 1 credit reversal
};

const Choice kChoices[] = {
    {"RB_RelatorioSintetico", 1, 0},
    {"RB_RelatorioAnaliticos", 0, 0},
    {"RB_RelatorioAnaliticosEstornoCredito", 0, 1},
    {"RB_RelatorioSinteticoEstornoCredito", 1, 1},
};

// One preview: armed before the click that opens it (the click returns only when the
// preview has closed). It waits for the first page, takes the picture and closes it.
void previewOnce(QWidget *window, const QString &file)
{
    // The watcher's handler holds these locals by reference. They are declared before the timer
    // and so outlive it.
    QString problem;
    bool pictured = false;
    QTimer watcher;
    QDeadlineTimer deadline(120000);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The watcher keeps running after it closes a box: another box or the preview may follow,
        // and an open one would keep the click below from returning. The round fails in any case,
        // since problem is set.
        if (QMessageBox *box = visibleMessageBox()) {
            problem = QStringLiteral("a message instead of the preview: %1").arg(box->text());
            box->done(QMessageBox::Ok);
            return;
        }
        if (QWidget *error = topLevel(QStringLiteral("F_Erro"))) {
            problem = QStringLiteral("the module's error window came instead of the preview");
            error->close();
            return;
        }
        QWidget *preview = topLevel(QStringLiteral("F_Preview"));
        if (!preview) {
            // The two minutes cover both waits together, for the window and for its pages.
            if (deadline.hasExpired()) {
                problem = QStringLiteral("no preview came");
                watcher.stop();
            }
            return;
        }
        // A window manager gives a new window the focus; the page field generates the
        // report when it gets it.
        if (!preview->isActiveWindow())
            preview->activateWindow();
        auto *status = preview->findChild<QLabel *>(QStringLiteral("L_Status"));
        // The status text is the only sign used that pages are in; until it begins with this word
        // the handler returns and looks again at the next tick.
        const bool ready = status && status->text().startsWith(QStringLiteral("Página"));
        if (!ready && !deadline.hasExpired())
            return;
        // Stopped before pause(), which runs the event loop, so that no later tick acts on the
        // preview while it is pictured or after it is closed.
        watcher.stop();
        if (ready) {
            pause(300); // the viewer paints the page it has
            // An exception must not pass through Qt's event loop, so its text is kept for the
            // fail() after the click.
            try {
                save(preview, file);
                pictured = true;
            } catch (const std::exception &e) {
                problem = QString::fromUtf8(e.what());
            }
        } else {
            problem = QStringLiteral("the preview did not show its pages");
        }
        preview->close();
    });
    watcher.start(100);
    // Returns only when the preview has closed. Until then the watcher's ticks come from the event
    // loop running inside this call.
    static_cast<QAbstractButton *>(child<QAbstractButton>(window, QStringLiteral("B_Visualiza")))->click();
    watcher.stop();
    if (!problem.isEmpty())
        fail(problem);
    if (!pictured)
        fail(QStringLiteral("the preview closed before its picture"));
}

void tour(ModuleLoader &module, const QString &outputDir, const QString &year)
{
    module.openReport(false);
    QWidget *window = nullptr;
    // The condition also assigns window, so it holds the window found once the wait succeeds.
    if (!waitFor([&] { return (window = topLevel(QStringLiteral("F_REstornoConsumoProprio"))) != nullptr; }, 10000))
        fail(QStringLiteral("the report window did not open"));
    window->activateWindow();

    // The year of the demo documents, typed into the year box.
    auto *spin = child<QAbstractSpinBox>(window, QStringLiteral("SpnEdt_Ano_Calendario"));
    QLineEdit *yearEdit = spin->findChild<QLineEdit *>();
    if (!yearEdit)
        fail(QStringLiteral("the year box has no text field"));
    yearEdit->setText(year);
    // Lets the handlers of the changed text run and the window repaint before the picture.
    pause(200);
    save(window, QDir(outputDir).filePath(QStringLiteral("window.png")));

    // The year is typed once for all rounds, while both groups are set in each, so no round
    // depends on what the previous one left selected.
    for (const Choice &c : kChoices) {
        pick(window, QStringLiteral("RdG_Opcoes"), c.opcoes);
        pick(window, QStringLiteral("RdG_Tipo"), c.tipo);
        previewOnce(window, QDir(outputDir).filePath(QStringLiteral("preview-%1.png").arg(QLatin1String(c.report))));
        if (QMessageBox *box = visibleMessageBox())
            fail(QStringLiteral("an error box after the preview: %1").arg(box->text()));
    }
    window->close();
}

} // namespace

int runDemoTour(const HostOptions &options, const QStringList &arguments)
{
    QString outputDir, year = QStringLiteral("2024");
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if ((a == QLatin1String("--output-dir") || a == QLatin1String("--year")) && i + 1 < arguments.size()) {
            (a == QLatin1String("--year") ? year : outputDir) = arguments.at(++i);
        } else {
            say(unexpectedArgument(a));
            return 2;
        }
    }
    if (outputDir.isEmpty()) {
        say(QStringLiteral("--output-dir is missing"));
        return 2;
    }
    if (!QDir().mkpath(outputDir)) {
        say(QStringLiteral("cannot make %1").arg(outputDir));
        return 1;
    }

    HostSettings settings;
    std::optional<HostSession> session;
    // Declared after the session and so destroyed before it: the connection is closed only when
    // the loader is gone.
    ModuleLoader module;
    try {
        startHost(options, settings, session, module);
    } catch (const std::exception &error) {
        say(QString::fromUtf8(error.what()));
        return 1;
    }

    int status = 0;
    {
        HostMainWindow main(QStringLiteral("Usuário %1, empresa %2").arg(settings.user, settings.defaultCompany),
                            [&module] { module.openReport(true); });
        main.show();
        // A zero timer fires once exec() is running. Called directly, the tour would end with an
        // exit() that has no effect, because no loop has started yet.
        QTimer::singleShot(0, &main, [&] {
            try {
                tour(module, outputDir, year);
            } catch (const std::exception &error) {
                say(QString::fromUtf8(error.what()));
                status = 1;
            }
            QApplication::closeAllWindows();
            QCoreApplication::exit(status);
        });
        QApplication::exec();
    }
    try {
        module.unload();
    } catch (const std::exception &error) {
        say(QString::fromUtf8(error.what()));
        // Failing to unload turns a success into 1 but leaves an earlier failure as it is.
        status = status ? status : 1;
    }
    return status;
}
