// The built libestornos.so, loaded with dlopen and called through its exports as a host
// does: start-up at load, DBSync, the report entry point (modal flag in the low byte),
// LibExit and the unload.
#include "host/EstornosExports.h"

#include "ModuleSupport.h"
#include "NemraTest.h"
#include "db/Connection.h"
#include "ui/Application.h"
#include "ui/ServiceDoubles.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <stdexcept>

using namespace nemra::test;


namespace {

// Hidden windows are included, so the result tells whether a window exists at all. Windows made
// inside the library appear here because it shares this process's QApplication. The pointers hold
// only until the module destroys a window.
QList<QWidget *> windowsNamed(const QString &name)
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            found.append(w);
    return found;
}

QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : windowsNamed(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

} // namespace

// The slots depend on their declaration order, which Qt Test follows: load, DBSync, report calls,
// LibExit, unload. Each leaves the library, the host connection or an open window for the next, so
// a slot moved or run alone lacks its starting state.
class TestExports : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> m_db;
    // Declared after m_db, on which it is built, so it is destroyed first.
    std::unique_ptr<HostConnection> m_host;
    nemra::ui::ServiceDoubles m_services;
    void *m_library = nullptr;
    EstornosEntryPoint m_dbSync = nullptr, m_report = nullptr, m_libExit = nullptr;
    // QPointer becomes null when its window is destroyed, which is how the later slots see what
    // LibExit and the unload removed.
    QPointer<QWidget> m_modeless;
    QPointer<QWidget> m_searchReport;

private Q_SLOTS:
    void initTestCase()
    {
        // The database must exist and the module be pointed at it before the library is loaded,
        // because start-up runs inside dlopen().
        m_db = std::make_unique<ScratchDatabase>();
        pointModuleAt(*m_db);
        QVERIFY(!nemra::ui::Application::instance());
    }

    void onlyTheThreeEntryPointsAreExported()
    {
        QProcess nm;
        nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                        QStringLiteral(ESTORNOS_LIBRARY)});
        QVERIFY(nm.waitForFinished());
        QCOMPARE(nm.exitCode(), 0);
        QStringList names;
        // The name is the last field of an nm line, as in "0000 T LibExit". Comparing the whole
        // sorted list makes one extra exported symbol fail the test.
        for (const QByteArray &line : nm.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                names.append(QString::fromLatin1(line.trimmed().split(' ').last()));
        names.sort();
        QCOMPARE(names, (QStringList{"DBSync", "Ex_F_REstornoConsumoProprio", "LibExit"}));
    }

    void loadingRunsTheStartUp()
    {
        // RTLD_NOW makes an unresolved function fail here and not at a later call. RTLD_LOCAL
        // keeps the module's symbols out of the global scope, so the entry points must be fetched
        // with dlsym().
        m_library = dlopen(ESTORNOS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(m_library, dlerror());
        m_dbSync = reinterpret_cast<EstornosEntryPoint>(dlsym(m_library, ESTORNOS_DBSYNC));
        m_report = reinterpret_cast<EstornosEntryPoint>(dlsym(m_library, ESTORNOS_REPORT));
        m_libExit = reinterpret_cast<EstornosEntryPoint>(dlsym(m_library, ESTORNOS_LIBEXIT));
        QVERIFY(m_dbSync && m_report && m_libExit);
        // The mangled name of estornos::startUp(), an internal function that must not be reachable
        // from outside.
        QVERIFY(!dlsym(m_library, "_ZN8estornos7startUpEv"));

        nemra::ui::Application *app = nemra::ui::Application::instance();
        QVERIFY(app);
        // The handler appears only with DBSync; the next slot checks the other half.
        QVERIFY(!app->hasOnException());
        for (const char *name : {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                 "F_PesquisaGlobal5Report", "F_Erro"})
            QCOMPARE(windowsNamed(QLatin1String(name)).size(), 1);
        m_searchReport = windowsNamed(QStringLiteral("F_PesquisaGlobal5Report")).value(0);
        nemra::db::Database *db = nemra::db::Engine::instance().findDatabase(QStringLiteral("Data_Base"));
        QVERIFY(db);
        QCOMPARE(db->state(), nemra::db::Database::State::Closed);
    }

    // The first and third arguments are junk on purpose: the call must work from the handle alone.
    // The parameters handed over lose their "*BDE*" prefix, so "*BDE*LANGUAGE" with "2" arrives as
    // "LANGUAGE=2".
    void dbSyncReadsOnlyTheHandle()
    {
        m_host = std::make_unique<HostConnection>(*m_db);
        m_host->handOver({{"*BDE*LANGUAGE", "2", 1}, {"*BDE*DEFAULT COMPANY", "3", 2}});

        m_dbSync(0xDEADBEEF, m_host->handle, 0xBADC0DE);

        QVERIFY(nemra::ui::Application::instance()->hasOnException());
        nemra::db::Database *db = nemra::db::Engine::instance().findDatabase(QStringLiteral("Data_Base"));
        QCOMPARE(db->state(), nemra::db::Database::State::Attached);
        QCOMPARE(db->handle(), m_host->handle);
        QCOMPARE(db->params(), (QStringList{"LANGUAGE=2", "DEFAULT COMPANY=3"}));
    }

    // 0xFF00 has the low byte 0x00 and 0x0101 has 0x01. A module that tested the whole argument
    // would treat the first as modal.
    void theModalFlagIsTheLowByte()
    {
        // Low byte 0: not modal, whatever the rest holds; returns with the window open.
        m_report(0xDEAD, 0xFF00, 0);
        m_modeless = visibleWindow(QStringLiteral("F_REstornoConsumoProprio"));
        QVERIFY(m_modeless);
        QCOMPARE(m_modeless->windowTitle(), QStringLiteral("Relatório de Estornos"));

        // Any other low byte: modal; the window is gone when the call returns.
        QPointer<QWidget> modal;
        // Needed beside the pointer: a null pointer alone could also mean that the modal window
        // never appeared.
        bool sawModal = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : windowsNamed(QStringLiteral("F_REstornoConsumoProprio")))
                if (w != m_modeless && w->isVisible() && w->isModal()) {
                    modal = w;
                    sawModal = true;
                    poll.stop();
                    w->close();
                }
        });
        // Must start before the call, which returns only once the modal window is closed. The
        // timer fires in that window's own event loop and closes it.
        poll.start();
        m_report(0, 0x0101, 0xDEAD);
        poll.stop();
        QVERIFY(sawModal);
        QVERIFY(!modal);
        // The modal window must be destroyed, not just hidden, since hidden ones are listed too.
        QCOMPARE(windowsNamed(QStringLiteral("F_REstornoConsumoProprio")), QList<QWidget *>{m_modeless.data()});
        QCOMPARE(m_services.message.count(), 0);
    }

    // The host's session clock ten hours away from the local one: a warning, and the
    // window is never shown.
    void clocksApartGiveTheWarning()
    {
        const int localOffset = QDateTime::currentDateTime().offsetFromUtc() / 60;
        // Offsets are in minutes. At UTC-3, -180 + 600 = 420 gives '+07:00'. At UTC+5:30, 330 +
        // 600 = 930 passes the limit of 840, so 330 - 600 = -270 gives '-04:30'.
        int target = localOffset + 10 * 60;
        if (target > 14 * 60)
            target = localOffset - 10 * 60;
        nemra::db::Connection &c = nemra::db::Engine::instance().connection(m_host->handle);
        // The sign is written apart from the absolute hours and minutes, since dividing -270 would
        // put a minus on both parts.
        c.execute(QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                      .arg(target < 0 ? "-" : "+")
                      .arg(std::abs(target) / 60, 2, 10, QLatin1Char('0'))
                      .arg(std::abs(target) % 60, 2, 10, QLatin1Char('0')));
        bool anyShown = false;
        // The check runs while the warning is up, as a window shown briefly would be gone after
        // the call. The responder refers to local variables, so it is removed before they go out
        // of scope.
        m_services.message.setResponder([&](const nemra::ui::MessageServiceDouble::Call &) {
            for (QWidget *w : windowsNamed(QStringLiteral("F_REstornoConsumoProprio")))
                anyShown = anyShown || (w != m_modeless && w->isVisible());
            return nemra::ui::ModalResult::Ok;
        });

        m_report(0, 1, 0);

        m_services.message.setResponder({});
        c.execute(QStringLiteral("RESET TIME ZONE"));
        QCOMPARE(m_services.message.count(), 1);
        QCOMPARE(m_services.message.last().text,
                 QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        QVERIFY(!anyShown);
        QCOMPARE(windowsNamed(QStringLiteral("F_REstornoConsumoProprio")).size(), 1);
        m_services.message.clear();
    }

    void libExitLeavesNoPathToTheErrorWindow()
    {
        // Before LibExit an error reaches F_Erro, which shows it in its own box.
        bool boxShown = false;
        // Nothing else handles events between start and stop, so a tick can only come from inside
        // handleException(), while the error box is open.
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget *box = visibleWindow(QStringLiteral("F_Erro"))) {
                boxShown = true;
                closer.stop();
                box->close();
            }
        });
        closer.start();
        const int boxesBefore = m_services.message.count();
        nemra::ui::Application::handleException(nullptr, std::runtime_error("antes do LibExit"));
        closer.stop();
        QVERIFY(boxShown);
        QCOMPARE(m_services.message.count(), boxesBefore);

        m_libExit(0xDEAD, 0xBEEF, 0xF00D);

        QVERIFY(windowsNamed(QStringLiteral("F_Erro")).isEmpty());
        QVERIFY(windowsNamed(QStringLiteral("F_PesquisaGlobal")).isEmpty());
        // This window outlives LibExit; the unload destroys it.
        QVERIFY(m_searchReport);
        QVERIFY(!nemra::db::Engine::instance().findDatabase(QStringLiteral("Data_Base")));
        QVERIFY(nemra::db::Engine::instance().isOpen(m_host->handle));

        // An error inside a module window after LibExit: showing the report window again
        // asks for the print right on a connection that no longer exists.
        QVERIFY(m_modeless);
        // show() does nothing on a visible widget, so the window is hidden first to make it go
        // through showing again.
        m_modeless->hide();
        m_services.message.clear();
        m_modeless->show();
        QCOMPARE(m_services.message.count(), 1);
        QVERIFY(m_services.message.last().text.contains(QStringLiteral("Data_Base")));
        QCOMPARE(m_services.message.last().caption, QStringLiteral("Relatório de Estornos"));
    }

    void unloadingDestroysWhatIsLeft()
    {
        // The entry points and windows of the module are gone after this, so no later slot may use
        // them. Clearing m_library keeps cleanupTestCase() from closing it twice.
        QCOMPARE(dlclose(m_library), 0);
        m_library = nullptr;
        QVERIFY(!m_searchReport);
        QVERIFY(!m_modeless);
        QVERIFY(!nemra::ui::Application::instance());
        // The host's connection is untouched.
        QCOMPARE(m_host->scalar(QStringLiteral("select 1 N from dual")).toInt(), 1);
    }

    void aHostWithoutQtMayExitWithoutUnloading_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("loaded only") << QStringList();
        QTest::newRow("after LibExit") << QStringList{QStringLiteral("libexit")};
    }

    void aHostWithoutQtMayExitWithoutUnloading()
    {
        // The module makes its own QApplication in such a host; exit() tears Qt down before
        // the library's destructor runs.
        QFETCH(QStringList, arguments);
        // A separate process is needed because this one already has a QApplication. Merged
        // channels bring the host's dlerror() text into the failure message. Its exit codes tell a
        // failed load (3) from an absent LibExit (4).
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        // Under the sanitizers: such a host leaves on purpose with the module and Qt's threads
        // in place, which LeakSanitizer's exit-time scan cannot stop (its tracer crashes);
        // the other checks stay on.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The option is appended because the sanitizer lets a later setting override an earlier
        // one.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(PLAIN_HOST), QStringList{QStringLiteral(ESTORNOS_LIBRARY)} + arguments);
        QVERIFY(host.waitForFinished(60000));
        const QByteArray output = host.readAll();
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, output.constData());
    }

    void cleanupTestCase()
    {
        // Covers a run that did not reach the unload, such as one started for chosen slots. The
        // host connection goes after the module that used it.
        if (m_library)
            dlclose(m_library);
        m_host.reset();
    }
};

NEMRA_TEST_MAIN(TestExports)
#include "tst_host_exports.moc"
