// Event dispatch and the exception hook: what reaches the hook, what the user sees when
// there is no hook or the hook itself fails, and that nothing ever escapes to Qt.
#include "NemraTest.h"
#include "ui/Application.h"
#include "ui/Dispatch.h"
#include "ui/ServiceDoubles.h"
#include "ui/SilentAbort.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <stdexcept>

using namespace nemra::ui;

namespace {
// Stands for the database engine's error: a type of its own with more than a message.
struct ServerError : std::runtime_error
{
    ServerError(const char *message, QString state)
        : std::runtime_error(message)
        , sqlState(std::move(state))
    {
    }
    // Not reachable through std::exception, so a hook can read it only by casting the reference it
    // receives back to ServerError.
    QString sqlState;
};

// One call of the recording hook. The text is copied out of the exception, since the reference
// passed to a hook need not outlive the call.
struct HookCall
{
    QObject *sender;
    QString message;
};
} // namespace

// Each test drives dispatch() or handleException() and then looks at two places: hookCalls for
// errors the hook received, and doubles->message for boxes the user would have seen. A test that
// installs no hook exercises the default box.
class TestDispatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceDoubles> doubles;
    // Declared after the doubles, so that implicit destruction also takes the application down
    // first, the same order as cleanup().
    std::unique_ptr<Application> app;
    QList<HookCall> hookCalls;

    void installRecordingHook()
    {
        app->setOnException([this](QObject *sender, const std::exception &e) {
            hookCalls.append({sender, QString::fromUtf8(e.what())});
        });
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so no hook, recorded call
    // or box count carries over from one to the next.
    void init()
    {
        doubles = std::make_unique<ServiceDoubles>();
        app = std::make_unique<Application>();
        app->setTitle(QStringLiteral("Relatório de Estornos"));
        hookCalls.clear();
    }
    void cleanup()
    {
        // Reverse of the order in init(). A test may already have reset the application itself;
        // resetting an empty pointer does nothing.
        app.reset();
        doubles.reset();
    }

    void silentAbortIsDropped_data()
    {
        QTest::addColumn<bool>("withHook");
        QTest::newRow("no hook") << false;
        QTest::newRow("hook") << true;
    }
    void silentAbortIsDropped()
    {
        QFETCH(bool, withHook);
        if (withHook)
            installRecordingHook();
        QObject sender;
        bool after = false;
        // The false result and the untouched flag together show that abort() left the handler by
        // unwinding and did not return to it.
        const bool finished = dispatch(&sender, [&] {
            nemra::ui::abort();
            after = true;
        });
        QVERIFY(!finished);
        QVERIFY(!after);
        QCOMPARE(doubles->message.count(), 0);
        QCOMPARE(hookCalls.size(), 0);
    }

    void errorReachesHookWithSenderAndMessage()
    {
        installRecordingHook();
        QObject sender;
        // The accented text also checks the encoding: what() carries UTF-8 bytes, which the
        // recording hook decodes with fromUtf8.
        QVERIFY(!dispatch(&sender, [] { throw std::runtime_error("ORA-00942: tabela não existe"); }));
        QCOMPARE(hookCalls.size(), 1);
        QCOMPARE(hookCalls[0].sender, &sender);
        QCOMPARE(hookCalls[0].message, QStringLiteral("ORA-00942: tabela não existe"));
        QCOMPARE(doubles->message.count(), 0);
        QVERIFY(dispatch(&sender, [] {})); // a handler that finishes reports it
    }

    void hookSeesTheThrownType()
    {
        QString state;
        // The cast succeeds only if the hook is given the object with its thrown type intact. A
        // copy sliced to std::exception would leave the state empty and fail the comparison.
        app->setOnException([&](QObject *, const std::exception &e) {
            if (auto *server = dynamic_cast<const ServerError *>(&e))
                state = server->sqlState;
        });
        dispatch(nullptr, [] { throw ServerError("falhou", QStringLiteral("42P01")); });
        QCOMPARE(state, QStringLiteral("42P01"));

        // Also when the error is handed over by reference from a catch block.
        state.clear();
        try {
            throw ServerError("outra", QStringLiteral("23505"));
        } catch (const std::exception &e) {
            Application::handleException(nullptr, e);
        }
        QCOMPARE(state, QStringLiteral("23505"));
    }

    void nonStandardExceptionReachesHook()
    {
        installRecordingHook();
        // An int has no what(), yet the hook's signature demands a std::exception, so the hook
        // receives one with a fixed text in its place.
        dispatch(nullptr, [] { throw 42; });
        QCOMPARE(hookCalls.size(), 1);
        QCOMPARE(hookCalls[0].message, QStringLiteral("Erro desconhecido."));
    }

    void withoutHookTheDefaultBoxShowsTheError()
    {
        QObject sender;
        dispatch(&sender, [] { throw std::runtime_error("conexão perdida"); });
        QCOMPARE(doubles->message.count(), 1);
        const auto &call = doubles->message.last();
        QCOMPARE(call.text, QStringLiteral("conexão perdida"));
        QCOMPARE(call.caption, QStringLiteral("Relatório de Estornos"));
        QCOMPARE(call.icon, MessageIcon::Error);
        QCOMPARE(call.buttons, MessageButtons(MessageButton::Ok));
    }

    void withoutApplicationTheDefaultBoxShowsTheError()
    {
        // From here there is no Application to hold a hook or a title, yet the error must still
        // produce one box.
        app.reset();
        dispatch(nullptr, [] { throw std::runtime_error("antes do módulo"); });
        QCOMPARE(doubles->message.count(), 1);
        QCOMPARE(doubles->message.last().text, QStringLiteral("antes do módulo"));
    }

    void clearingTheHookRestoresTheDefaultBox()
    {
        installRecordingHook();
        app->setOnException(nullptr);
        QVERIFY(!app->hasOnException());
        dispatch(nullptr, [] { throw std::runtime_error("x"); });
        QCOMPARE(hookCalls.size(), 0);
        QCOMPARE(doubles->message.count(), 1);
    }

    void failingHookFallsBackToTheDefaultBox()
    {
        int hookRuns = 0;
        app->setOnException([&](QObject *, const std::exception &) {
            ++hookRuns;
            throw std::runtime_error("tradução falhou");
        });
        QVERIFY(!dispatch(nullptr, [] { throw std::runtime_error("erro original"); }));
        QCOMPARE(hookRuns, 1); // never handed its own error
        QCOMPARE(doubles->message.count(), 1);
        // One box carries both errors: the original first, then a blank line, then the one the
        // hook threw.
        QCOMPARE(doubles->message.last().text,
                 QStringLiteral("erro original\n\ntradução falhou"));
        // The hook stays in place for the next error.
        dispatch(nullptr, [] { throw std::runtime_error("segundo"); });
        QCOMPARE(hookRuns, 2);
    }

    void silentAbortInsideHookIsDropped()
    {
        // The abort silences the error being handled as well: neither "x" nor the abort itself
        // produces a box.
        app->setOnException([](QObject *, const std::exception &) { nemra::ui::abort(); });
        dispatch(nullptr, [] { throw std::runtime_error("x"); });
        QCOMPARE(doubles->message.count(), 0);
    }

    void errorWhileHookRunsIsShownAtOnce()
    {
        // The hook's own modal box dispatches events; one of them fails.
        QStringList seen;
        QObject inner;
        // The nested dispatch runs while this hook is still active, so its error goes to the
        // default box. Sent back here, it would dispatch again and recurse without end. The outer
        // call then resumes and records the second entry.
        app->setOnException([&](QObject *, const std::exception &e) {
            seen.append(QString::fromUtf8(e.what()));
            dispatch(&inner, [] { throw std::runtime_error("durante a caixa"); });
            seen.append(QStringLiteral("caixa fechada"));
        });
        dispatch(nullptr, [] { throw std::runtime_error("primeiro"); });
        QCOMPARE(seen, QStringList({QStringLiteral("primeiro"), QStringLiteral("caixa fechada")}));
        QCOMPARE(doubles->message.count(), 1);
        QCOMPARE(doubles->message.last().text, QStringLiteral("durante a caixa"));
        // Once the hook has returned, errors go to it again.
        dispatch(nullptr, [] { throw std::runtime_error("depois"); });
        // Each pass through the hook adds two entries, so the second error brings the list from 2
        // to 4, with its own text at index 2.
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[2], QStringLiteral("depois"));
    }

    void guardedHookIsForgottenWithItsGuard()
    {
        // The guard passed along with the hook. Deleting it must remove the hook without any call
        // to setOnException.
        auto *window = new QObject;
        app->setOnException([this](QObject *s, const std::exception &e) {
                                hookCalls.append({s, QString::fromUtf8(e.what())});
                            },
                            window);
        QVERIFY(app->hasOnException());
        delete window;
        QVERIFY(!app->hasOnException());
        dispatch(nullptr, [] { throw std::runtime_error("depois de LibExit"); });
        QCOMPARE(hookCalls.size(), 0);
        QCOMPARE(doubles->message.last().text, QStringLiteral("depois de LibExit"));
    }

    void errorsInsideQtEventsNeverEscape()
    {
        // A handler bound to a Qt signal fails while the event loop runs it.
        installRecordingHook();
        QTimer timer;
        // Fires once only; a repeating timer could add further calls and upset the count of one.
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &timer,
                         [&] { dispatch(&timer, [] { throw std::logic_error("no evento"); }); });
        timer.start(0);
        // Runs the event loop until the call arrives or the wait times out. The timer cannot fire
        // before this, as nothing earlier in the test processes events.
        QTRY_COMPARE(hookCalls.size(), 1);
        QCOMPARE(hookCalls[0].sender, &timer);
    }
};

NEMRA_TEST_MAIN(TestDispatch)
#include "tst_ui_dispatch.moc"
