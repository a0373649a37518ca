// The library's life driven in-process: start-up, DBSync, the report entry point with its
// clock check, LibExit and unload, against a real server.
#include "data/TDataModule_Library.h"
#include "errors/TF_Erro.h"
#include "host/Library.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "reports/reversal/TF_REstornoConsumoProprio.h"
#include "session/SessionContext.h"
#include "session/ShortDateFormat.h"

#include "ModuleSupport.h"
#include "NemraTest.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "i18n/LangDispatcher.h"
#include "ui/Application.h"
#include "ui/ServiceDoubles.h"
#include "widgets/SpeedButton.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

using namespace nemra::test;

using Rows = QList<std::tuple<QString, QString, double>>;

namespace {

// The local time testClock() hands to the module, in days. A test sets it from DataHoraServidor()
// plus an offset, so the difference between the two clocks is known.
double g_local = 0;
double testClock()
{
    return g_local;
}

// Asks the server who is logged in, through the connection named Data_Base that the module itself
// uses. The answer tells the two ways of connecting apart: nemra_user when Database1 connected by
// itself, the host's own user when it was attached by dbSync().
QString moduleCurrentUser()
{
    nemra::db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("select current_user CU from dual")});
    q.open();
    return q.field(0)->asString();
}

// Watches for the report window while a modal run goes on, then closes it. Polls: the
// window's creation processes pending events, so a single early timer would miss it.
struct ModalWatcher
{
    // Stays false if no visible window was seen before the modal call returned, which is how a
    // refused opening shows.
    bool shown = false;
    // A QPointer turns null when its object is destroyed, so a test can check after the call that
    // the window is really gone.
    QPointer<TF_REstornoConsumoProprio> window;
    QTimer timer;
    // Call this before the modal call: that call does not return while the window is open, and the
    // timer's ticks inside it are what close the window.
    void arm()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (F_REstornoConsumoProprio && F_REstornoConsumoProprio->isVisible()) {
                shown = true;
                window = F_REstornoConsumoProprio;
                // Stopped before the close, so that no later tick acts on a window already
                // closing.
                timer.stop();
                F_REstornoConsumoProprio->close();
            }
        });
        timer.start();
    }
};

} // namespace

// Each test runs a whole life of the module: init() puts the service doubles in place and calls
// startUp(), cleanup() calls unload() and then drops the doubles. In between, tests attach
// Database1 to a host connection through dbSync() or leave it to connect by itself, then open the
// report modal or modeless. Message boxes are answered by the doubles and modal windows by timers,
// so nothing waits for a user. The scratch database is shared by all tests, while the module's
// globals, such as F_REstornoConsumoProprio and DataModule_Library, are made anew for each.
class TestLibrary : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> m_db;
    // Lives from before startUp() until after unload(), so a message box raised at either end also
    // meets a double.
    std::unique_ptr<nemra::ui::ServiceDoubles> m_services;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<ScratchDatabase>();
        // Done once, before the first init(), so every startUp() finds the module already directed
        // at the scratch database.
        pointModuleAt(*m_db);
        // No kit translation file in this test.
        TDataModule_Library::setTranslationFilePath(m_dir.filePath(QStringLiteral("traducaodevexpress.ini")));
    }

    void init()
    {
        m_services = std::make_unique<nemra::ui::ServiceDoubles>();
        estornos::startUp();
    }
    void cleanup()
    {
        // Two tests call unload() themselves before this runs, so a second call in a row has to do
        // no harm.
        estornos::unload();
        m_services.reset();
    }

    void startUpMakesTheModuleWideObjects()
    {
        nemra::ui::Application *app = estornos::application();
        QVERIFY(app);
        // Besides existing, each object must belong to the application object, since ownership
        // decides what is destroyed with it.
        QObject *const objects[] = {F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                    F_PesquisaGlobal5Report, F_Erro, DataModule_Library};
        for (QObject *o : objects) {
            QVERIFY(o);
            QVERIFY(app->owns(o));
        }
        // The exception hook and the hidden window are not there yet: dbSync() brings both, as the
        // dbSync test checks.
        QVERIFY(!app->hasOnException());
        QVERIFY(!app->hasHiddenWindow());
        // Start-up alone opens no connection; Database1 connects at the first query or is attached
        // by dbSync().
        QCOMPARE(DataModule_Library->Database1->state(), nemra::db::Database::State::Closed);
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
        QCOMPARE(ShortDateFormat(), QStringLiteral("dd/mm/yyyy"));
        // The day comes first: 5 March gives 05/03, and 31/12 below can only be read as a date if
        // 31 is the day.
        QCOMPARE(DateToStr(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
        QCOMPARE(StrToDate(QStringLiteral("31/12/2024")), QDate(2024, 12, 31));
    }

    // Without DBSync the first query makes Database1 connect by itself (with its connect
    // sequence), and the report still opens.
    void withoutDbSyncTheReportStillRuns()
    {
        // With false the call returns while the window is still open, so it can be inspected
        // directly.
        estornos::exFREstornoConsumoProprio(false);
        QVERIFY(F_REstornoConsumoProprio);
        QVERIFY(F_REstornoConsumoProprio->isVisible());
        QCOMPARE(DataModule_Library->Database1->state(), nemra::db::Database::State::Own);
        // A different user from the one dbSync() leaves, which shows that the module's own connect
        // sequence ran.
        QCOMPARE(moduleCurrentUser(), QStringLiteral("nemra_user"));
        QCOMPARE(EmpresaAtual(), 1);
    }

    void dbSync_data()
    {
        // Each tuple is a name, a value and a number. The parameter list is expected in the order
        // of the numbers, with the *BDE* prefix dropped and each entry written as name=value.
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("language");
        QTest::newRow("LANGUAGE 2") << Rows{{"*BDE*LANGUAGE", "2", 1}, {"*BDE*DEFAULT COMPANY", "3", 2}}
                                    << QStringList{"LANGUAGE=2", "DEFAULT COMPANY=3"} << 2;
        // The text stays in the parameter list as it came, but the language falls back to 1.
        QTest::newRow("not a number") << Rows{{"*BDE*LANGUAGE", "dois", 1}} << QStringList{"LANGUAGE=dois"} << 1;
        QTest::newRow("missing") << Rows{{"*BDE*DEFAULT COMPANY", "3", 1}} << QStringList{"DEFAULT COMPANY=3"} << 1;
        // The row numbered 1 is LANGUAGE=3 and the one numbered 2 is language=2. The list is
        // therefore LANGUAGE=3, language=2, and a lookup that ignores case finds 3 first.
        QTest::newRow("first of two, name in any case")
            << Rows{{"*BDE*language", "2", 2}, {"*BDE*LANGUAGE", "3", 1}} << QStringList{"LANGUAGE=3", "language=2"}
            << 3;
        QTest::newRow("passed on without a range test") << Rows{{"*BDE*LANGUAGE", "7", 1}} << QStringList{"LANGUAGE=7"}
                                                        << 7;
    }
    void dbSync()
    {
        QFETCH(Rows, rows);
        QFETCH(QStringList, params);
        QFETCH(int, language);
        HostConnection host(*m_db, false);
        // The rows have to be in place before dbSync(), which reads them to fill the parameters
        // and pick the language.
        host.handOver(rows);

        estornos::dbSync(host.handle);

        nemra::db::Database *db = DataModule_Library->Database1;
        QVERIFY(estornos::application()->hasHiddenWindow());
        QVERIFY(estornos::application()->hasOnException());
        // Attached means Database1 works on the host's handle instead of opening a connection; the
        // next check compares the handles.
        QCOMPARE(db->state(), nemra::db::Database::State::Attached);
        QCOMPARE(db->handle(), host.handle);
        QCOMPARE(db->params(), params);
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), language);
        // The host's session as the host left it: the module set no role.
        QCOMPARE(moduleCurrentUser(), TestSettings::get().appUser);
    }

    // The rows are handed over once, for the first call. The second call must replace the list and
    // not add to it, so the language goes from 2 back to its default of 1 while the handle stays
    // the same.
    void secondDbSyncWithoutRowsEmptiesTheParameterList()
    {
        HostConnection host(*m_db, false);
        host.handOver({{"*BDE*LANGUAGE", "2", 1}});
        estornos::dbSync(host.handle);
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 2);

        estornos::dbSync(host.handle);
        QVERIFY(DataModule_Library->Database1->params().isEmpty());
        QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
        QCOMPARE(DataModule_Library->Database1->handle(), host.handle);
    }

    void dbSyncRefusesAHandleOfAnotherSession()
    {
        const TestSettings &s = TestSettings::get();
        // Opened straight through the engine under another name, so it is a live connection and
        // only its session is wrong.
        const nemra::db::Handle other = nemra::db::Engine::instance().openConnection(
            {QStringLiteral("SERVER NAME=") + m_db->serverName(), QStringLiteral("USER NAME=") + s.appUser,
             QStringLiteral("PASSWORD=") + s.appPassword},
            QStringLiteral("Other"));
        try {
            estornos::dbSync(other);
            QFAIL("a handle of another session was accepted");
        } catch (const nemra::db::Error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Database handle owned by a different session"));
        }
        // Steps done stay done.
        QVERIFY(estornos::application()->hasOnException());
        // The refused handle still belongs to the test, which therefore closes it.
        nemra::db::Engine::instance().closeConnection(other);
    }

    // The server clock is frozen by a transaction on the host's session; the local clock is
    // the test's: both are known exactly.
    void clockCheck_data()
    {
        // The offset is in days, so one second is 1/86400. A negative value puts the local clock
        // behind, that is, the server ahead.
        QTest::addColumn<double>("localMinusServer");
        QTest::addColumn<bool>("opens");
        const double second = 1.0 / 86400;
        QTest::newRow("same time") << 0.0 << true;
        // The limit itself is allowed in both directions: a difference of exactly the tolerance
        // opens the report, one second more does not.
        QTest::newRow("server exactly 3 h ahead") << -estornos::kClockTolerance << true;
        QTest::newRow("server exactly 3 h behind") << estornos::kClockTolerance << true;
        QTest::newRow("server 3 h 1 s ahead") << -(estornos::kClockTolerance + second) << false;
        QTest::newRow("server 3 h 1 s behind") << estornos::kClockTolerance + second << false;
    }
    void clockCheck()
    {
        QFETCH(double, localMinusServer);
        QFETCH(bool, opens);
        HostConnection host(*m_db);
        estornos::dbSync(host.handle);
        nemra::db::Engine::instance().connection(host.handle).execute(QStringLiteral("BEGIN"));
        const double server = DataHoraServidor();
        QCOMPARE(DataHoraServidor(), server);  // frozen
        g_local = server + localMinusServer;
        estornos::setLocalClock(testClock);

        QPointer<TF_REstornoConsumoProprio> warnedWindow;
        // Starts as true so that the later check can pass only if the responder ran and found the
        // window hidden.
        bool visibleDuringWarning = true;
        // Runs while the warning is up, the one moment at which the window can be caught existing
        // but not shown. Returning Ok lets the call go on.
        m_services->message.setResponder([&](const nemra::ui::MessageServiceDouble::Call &) {
            warnedWindow = F_REstornoConsumoProprio;
            visibleDuringWarning = warnedWindow && warnedWindow->isVisible();
            return nemra::ui::ModalResult::Ok;
        });
        ModalWatcher watcher;
        watcher.arm();

        estornos::exFREstornoConsumoProprio(true);
        // In the refused cases no visible window ever stopped the timer, so it is stopped here.
        watcher.timer.stop();

        QCOMPARE(watcher.shown, opens);
        if (opens) {
            QCOMPARE(m_services->message.count(), 0);
        } else {
            QCOMPARE(m_services->message.count(), 1);
            const auto &box = m_services->message.last();
            QCOMPARE(box.text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
            QCOMPARE(box.icon, nemra::ui::MessageIcon::Warning);
            QCOMPARE(box.buttons, nemra::ui::MessageButtons(nemra::ui::MessageButton::Ok));
            QVERIFY(!visibleDuringWarning);
        }
        // Destroyed before the call returned, in both cases.
        QVERIFY(!watcher.window);
        // Each pointer covers one outcome: watcher.window is set when the report opened,
        // warnedWindow when the warning came. The global must be null in both.
        QVERIFY(!warnedWindow);
        QVERIFY(!F_REstornoConsumoProprio);
        // Ends the transaction that held the server clock still, before the host connection goes
        // away.
        nemra::db::Engine::instance().connection(host.handle).execute(QStringLiteral("ROLLBACK"));
    }

    void modelessIgnoresTheClocks()
    {
        HostConnection host(*m_db);
        estornos::dbSync(host.handle);
        // One day is eight times the three-hour tolerance, so a modal call would be refused with
        // these clocks.
        g_local = DataHoraServidor() + 1;  // a day apart
        estornos::setLocalClock(testClock);

        estornos::exFREstornoConsumoProprio(false);
        QPointer<TF_REstornoConsumoProprio> first = F_REstornoConsumoProprio;
        QVERIFY(first && first->isVisible());
        QCOMPARE(m_services->message.count(), 0);

        // Each call makes a new window; the reference names the latest.
        estornos::exFREstornoConsumoProprio(false);
        // The first window outlives the change of the global, so two are open here; code that
        // relies on F_REstornoConsumoProprio reaches just the second.
        QVERIFY(F_REstornoConsumoProprio != first);
        QVERIFY(first);
    }

    // An error while reading the server clock reaches the caller; the window stays, hidden,
    // until the unload.
    void clockReadErrorLeavesTheWindowHidden()
    {
        auto host = std::make_unique<HostConnection>(*m_db);
        estornos::dbSync(host->handle);
        // Closing the connection under the attached Database1 makes the clock query fail after the
        // window has been created but before it is shown.
        nemra::db::Engine::instance().closeConnection(host->handle);

        QVERIFY_THROWS_EXCEPTION(nemra::db::Error, estornos::exFREstornoConsumoProprio(true));
        QPointer<TF_REstornoConsumoProprio> window = F_REstornoConsumoProprio;
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        QCOMPARE(m_services->message.count(), 0);
        // Called here, ahead of cleanup(), so that the window's destruction can be checked.
        estornos::unload();
        QVERIFY(!window);
    }

    // The module ends in two steps. libExit() destroys the search windows, F_Erro and the data
    // module, but leaves F_PesquisaGlobal5Report and the application object, which go with
    // unload(). Errors that arrive between the two steps must still be shown.
    void libExitAndUnload()
    {
        HostConnection host(*m_db, false);
        estornos::dbSync(host.handle);

        // Before LibExit errors reach F_Erro: translated by the server and shown in its box.
        QString shown;
        QTimer closer;
        closer.setInterval(5);
        // Must be running before handleException(), because the box is read and dismissed from
        // inside that call.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (F_Erro && F_Erro->isVisible()) {
                closer.stop();
                shown = F_Erro->Memo1->toPlainText();
                F_Erro->SpeedButton1->click();
            }
        });
        closer.start();
        nemra::ui::Application::handleException(nullptr, std::runtime_error("primeiro erro"));
        closer.stop();
        // Only the end of the text is compared, as the lines before it come from the server's
        // translation; sMensagemTecnica keeps the message alone.
        QVERIFY(shown.endsWith(QStringLiteral("\nprimeiro erro")));
        QCOMPARE(m_services->message.count(), 0);
        QCOMPARE(F_Erro->sMensagemTecnica, QStringLiteral("primeiro erro"));

        // Guarded pointers are taken before libExit(), because it also nulls the globals, and a
        // null global alone would not prove that its object was destroyed.
        QList<QPointer<QObject>> released{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_Erro,
                                          DataModule_Library};
        QPointer<QObject> report = F_PesquisaGlobal5Report;
        estornos::libExit();

        for (const QPointer<QObject> &o : released)
            QVERIFY(!o);
        QVERIFY(!F_PesquisaGlobal && !F_PesquisaGlobal2 && !F_PesquisaGlobal5 && !F_Erro && !DataModule_Library);
        QVERIFY(report);
        // The name is free again in the engine, though the host connection that was behind it
        // stays open.
        QVERIFY(!nemra::db::Engine::instance().findDatabase(QStringLiteral("Data_Base")));
        // The host's connection is the host's: still open and usable.
        QVERIFY(nemra::db::Engine::instance().isOpen(host.handle));
        QCOMPARE(host.scalar(QStringLiteral("select 1 N from dual")).toInt(), 1);

        // After LibExit an error gets the default box, never the destroyed F_Erro.
        nemra::ui::Application::handleException(nullptr, std::runtime_error("depois do LibExit"));
        // The count is 1 and not 2 because the first error went to F_Erro and never reached the
        // message service.
        QCOMPARE(m_services->message.count(), 1);
        QCOMPARE(m_services->message.last().text, QStringLiteral("depois do LibExit"));
        QCOMPARE(m_services->message.last().caption, QStringLiteral("Relatório de Estornos"));
        QCOMPARE(m_services->message.last().icon, nemra::ui::MessageIcon::Error);

        estornos::unload();
        QVERIFY(!report);
        QVERIFY(!estornos::application());
        QVERIFY(!nemra::ui::Application::instance());
    }
};

NEMRA_TEST_MAIN(TestLibrary)
#include "tst_host_library.moc"
