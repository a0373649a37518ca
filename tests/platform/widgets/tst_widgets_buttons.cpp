// Speed buttons and popup menus: handlers run through dispatch, can be read and rebound
// at run time, and menu shortcuts work where the menu is attached.
#include "NemraTest.h"
#include "Windows.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/ServiceDoubles.h"
#include "ui/SilentAbort.h"
#include "widgets/MenuItem.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpeedButton.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace nemra;
using namespace nemra::widgets;

using nemra::test::showActive;

// Each test function gets its own service doubles and application. Handlers are driven through
// real mouse and key events or direct calls, and exceptions that reach the application's hook end
// up as text in hookMessages, so a test can tell a reported error from one thrown back to its
// caller.
class TestButtons : public QObject
{
    Q_OBJECT

    std::unique_ptr<ui::ServiceDoubles> doubles;
    // Declared after the doubles, so implicit destruction also takes the application down before
    // the services it was created over, as cleanup() does.
    std::unique_ptr<ui::Application> app;
    QStringList hookMessages;

private Q_SLOTS:
    // Qt Test calls this before each test function, so no message or service state carries over
    // from one test to the next.
    void init()
    {
        doubles = std::make_unique<ui::ServiceDoubles>();
        app = std::make_unique<ui::Application>();
        hookMessages.clear();
        // The hook writes into this fixture; cleanup() destroys the application after each test,
        // and the next init() installs the hook on a new one.
        app->setOnException([this](QObject *, const std::exception &e) {
            hookMessages << QString::fromUtf8(e.what());
        });
    }
    void cleanup()
    {
        app.reset();
        doubles.reset();
    }

    void userClickRunsTheHandlerWithTheButtonAsSender()
    {
        QWidget window;
        auto *button = new SpeedButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"), &window);
        QObject *sender = nullptr;
        button->setOnClick([&](QObject *s) { sender = s; });
        window.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(sender, button);
        QCOMPARE(button->caption(), QStringLiteral("&Visualiza"));

        // Sender goes back to null first, otherwise the value left by the first click would hide
        // whether the disabled button called its handler.
        sender = nullptr;
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(sender, nullptr);
    }

    // Traced: the click on Visualiza sets running and logs "guard" and "run B_Visualiza"; the
    // timer then clicks Imprime inside the nested loop, whose guard counts attempt 2 and aborts
    // before logging.
    void savedHandlerCanBeWrappedByAnother()
    {
        // What a base window does: keep the handler bound to a button and put a guard in
        // its place that calls the kept one.
        QWidget window;
        auto *visualiza = new SpeedButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"), &window);
        auto *imprime = new SpeedButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), &window);
        QStringList log;
        // One handler serves both buttons; only the sender's object name tells in the log which of
        // them was clicked.
        const ui::NotifyEvent derived = [&](QObject *s) { log << "run " + s->objectName(); };
        visualiza->setOnClick(derived);
        imprime->setOnClick(derived);

        bool running = false;
        int attempts = 0;
        for (SpeedButton *button : {visualiza, imprime}) {
            const ui::NotifyEvent saved = button->onClick();
            // saved is captured by value because it is a local of one loop pass; running, attempts
            // and log are captured by reference so that both guards share them.
            button->setOnClick([&, saved](QObject *s) {
                ++attempts;
                // This check must stay outside the try block. Aborting inside it would reach the
                // catch and clear running while the outer run is still going, and the next nested
                // click would get through.
                if (running)
                    ui::abort(); // a nested click while one runs: dropped
                running = true;
                log << "guard";
                try {
                    saved(s);
                    // The run keeps the event loop going; another click arrives meanwhile.
                    QEventLoop loop;
                    // A zero timer fires only once the loop below is running. quit() comes after
                    // the click, so the loop ends only because the nested abort does not escape
                    // from mouseClick.
                    QTimer::singleShot(0, imprime, [&] {
                        QTest::mouseClick(imprime, Qt::LeftButton);
                        loop.quit();
                    });
                    loop.exec();
                } catch (...) {
                    // The flag is cleared before rethrowing; without this, one failing run would
                    // make both buttons drop each later click.
                    running = false;
                    throw;
                }
                running = false;
            });
        }
        window.show();
        QTest::mouseClick(visualiza, Qt::LeftButton);
        QCOMPARE(attempts, 2); // the nested click did arrive ...
        QCOMPARE(log, QStringList({"guard", "run B_Visualiza"})); // ... and was dropped
        // The abort is silent: it shows no message and does not reach the exception hook either.
        QCOMPARE(doubles->message.count(), 0);
        QCOMPARE(hookMessages.size(), 0);

        log.clear();
        QTest::mouseClick(imprime, Qt::LeftButton); // after the first has returned: runs
        // Only the first two entries are compared, since this run also starts the timer that
        // clicks Imprime again from inside its own handler.
        QCOMPARE(log.mid(0, 2), QStringList({"guard", "run B_Imprime"}));
    }

    // The same failing handler takes two routes: a mouse click ends in the hook, while click()
    // called from code throws to its caller.
    void handlerErrorsReachTheHookOrTheCaller()
    {
        QWidget window;
        auto *button = new SpeedButton(&window);
        button->setOnClick([](QObject *) { throw std::runtime_error("falha no clique"); });
        window.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(hookMessages, QStringList({"falha no clique"}));
        // Clicking from code (one handler clicking another button): the caller gets it.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, button->click());
        // Still one message: the exception caught from click() was not reported to the hook as
        // well.
        QCOMPARE(hookMessages.size(), 1);
    }

    // The hint text and its display are separate settings; the tool tip stays empty until both are
    // given.
    void hintIsShownOnlyWhenAsked()
    {
        SpeedButton button;
        button.setHint(QStringLiteral("Fechar a tela"));
        QCOMPARE(button.toolTip(), QString());
        button.setShowHint(true);
        QCOMPARE(button.toolTip(), QStringLiteral("Fechar a tela"));
    }

    // ------------------------------------------------------------ popup menu

    void windowMenuShortcutsWorkAnywhereInTheWindow()
    {
        ui::Form form;
        auto *layout = new QVBoxLayout(&form);
        auto *edit = new QLineEdit(&form);
        layout->addWidget(edit);
        auto *menu = new PopupMenu(QStringLiteral("PopupMenu3"), &form);
        QObject *sender = nullptr;
        menu->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape),
                      [&](QObject *s) { sender = s; });
        menu->attachTo(&form);
        // Items added after attaching count too.
        int prints = 0;
        menu->addSeparatorItem(QStringLiteral("N1"));
        menu->addItem(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                      QKeySequence(Qt::CTRL | Qt::Key_P), [&](QObject *) { ++prints; });
        // attachTo() switches the form to a custom context menu, which is how a right click can be
        // answered with this popup.
        QCOMPARE(form.contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(menu->item(QStringLiteral("Sair1")));
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("N1"))->isSeparator());

        // Qt matches window shortcuts only in the active window, so the form has to be shown and
        // activated before keys are sent.
        showActive(form);
        edit->setFocus();
        // The key goes to the line edit, not to the form, to prove that a menu attached to the
        // form also answers while a child has the focus.
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(sender, menu->item(QStringLiteral("Sair1")));
        QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(prints, 1);
        // Escape ran only the handler, which just notes its sender; the form itself did not close.
        QVERIFY(form.isVisible());
    }

    void controlMenuShortcutsWorkOnlyInThatControl()
    {
        ui::Form form;
        auto *layout = new QVBoxLayout(&form);
        auto *memo = new QLineEdit(&form);
        auto *other = new QLineEdit(&form);
        layout->addWidget(memo);
        layout->addWidget(other);
        auto *menu = new PopupMenu(QStringLiteral("PopupMenu1"), &form);
        int closes = 0;
        menu->addItem(QStringLiteral("Fechar1"), QStringLiteral("Fechar"), QKeySequence(Qt::Key_Return),
                      [&](QObject *) { ++closes; });
        // Attached to one line edit instead of the form, so the shortcut's reach shrinks to that
        // control although the form is still the menu's parent.
        menu->attachTo(memo);
        showActive(form);

        // The sibling is tried first: closes must still be 0 here, so the 1 below can come only
        // from the key sent to memo.
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Return);
        QCOMPARE(closes, 0);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(closes, 1);
    }

    void menuHandlerErrorsReachTheHook()
    {
        PopupMenu menu;
        MenuItem *item = menu.addItem(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(),
                                      [](QObject *) { throw std::runtime_error("zoom"); });
        // Unlike click() on a speed button, triggering a menu item from code sends the error to
        // the hook and nothing is thrown here.
        item->trigger();
        QCOMPARE(hookMessages, QStringList({"zoom"}));
        // An item without a handler does nothing.
        menu.addItem(QStringLiteral("Visualiza1"), QStringLiteral("&Visualiza"))->trigger();
        QCOMPARE(hookMessages.size(), 1);
    }
};

NEMRA_TEST_MAIN(TestButtons)
#include "tst_widgets_buttons.moc"
