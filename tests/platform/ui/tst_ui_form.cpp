// The base form: modal runs and their results, OnClose, deferred release, key preview,
// Esc/Enter handling, focus moves; and the application's form creation and ownership.
#include "NemraTest.h"
#include "Windows.h"
#include "ui/Application.h"
#include "ui/Dispatch.h"
#include "ui/Form.h"
#include "ui/ServiceDoubles.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace nemra::ui;
using nemra::test::showActive;

namespace {

// Shared by the LoggedForm types, which append to it from their create and destroy handlers and
// their destructor. init() empties it before each test, so a test can compare the whole list and
// thereby the exact order of events.
QStringList g_log;

// N makes each instantiation a type of its own and also supplies the object name, so LoggedForm<2>
// logs "create F_2", "destroy F_2" and "~F_2".
template <int N>
class LoggedForm : public Form
{
public:
    LoggedForm()
    {
        setObjectName(QStringLiteral("F_%1").arg(N));
        setOnCreate([this](QObject *) { g_log << QStringLiteral("create %1").arg(objectName()); });
        setOnDestroy([this](QObject *) { g_log << QStringLiteral("destroy %1").arg(objectName()); });
    }
    // A derived destructor body runs before the base destructor. The tests expect "destroy F_1"
    // ahead of "~F_1", so OnDestroy has to be raised before the delete begins and not from Form's
    // own destructor.
    ~LoggedForm() override { g_log << QStringLiteral("~%1").arg(objectName()); }
};

// Passed by reference to createForm(), which fills them in, and to freeAndNil(), which sets them
// back to null.
LoggedForm<1> *F_1 = nullptr;
LoggedForm<2> *F_2 = nullptr;
LoggedForm<3> *F_3 = nullptr;

// Fails before the object is complete, so there is no form left to own or to refer to. Compare
// Broken further down, which fails later, in OnCreate.
class FailingForm : public Form
{
public:
    FailingForm() { throw std::runtime_error("recurso ausente"); }
};

class SelfSeeingForm : public Form
{
public:
    static inline SelfSeeingForm *ref = nullptr;
    static inline bool sawItself = false;
    SelfSeeingForm()
    {
        // Compares at the moment OnCreate runs; a reference assigned after the handler would leave
        // sawItself false.
        setOnCreate([this](QObject *) { sawItself = (ref == this); });
    }
};

// Records its exit handling, whatever Qt's rules for editingFinished are.
class ExitLoggingEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    int exits = 0;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        ++exits;
        QLineEdit::focusOutEvent(event);
    }
};


} // namespace

// Each test runs with fresh service doubles and a fresh Application, whose exception hook collects
// messages for comparison. Since showModal() blocks, the tests act on a running form from a zero
// timer started beforehand, which fires inside the modal loop. What such a callback sees is kept
// in local variables and checked after showModal() returns, because a failing check macro inside a
// lambda would leave just the lambda and not the test.
class TestForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceDoubles> doubles;
    // Held by pointer so that a test can destroy the application early and look at the result; the
    // reset() in cleanup() then does nothing.
    std::unique_ptr<Application> app;
    QStringList hookMessages;

private Q_SLOTS:
    void init()
    {
        doubles = std::make_unique<ServiceDoubles>();
        app = std::make_unique<Application>();
        hookMessages.clear();
        // Exceptions that reach the application's hook end up as text here. fromUtf8() keeps
        // accented messages such as "arquivo ilegível" comparable with the literals in the tests.
        app->setOnException([this](QObject *, const std::exception &e) {
            hookMessages << QString::fromUtf8(e.what());
        });
        g_log.clear();
    }
    void cleanup()
    {
        // The application goes first, so the forms it still owns are destroyed while the doubles
        // are in place.
        app.reset();
        doubles.reset();
        // Carries out deletions that a test left pending, so no form lives on into the next test
        // and writes to its log.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ------------------------------------------------------------ modal runs

    void modalRunEndsWithItsResult_data()
    {
        // The number selects the case of the switch in the test below; close and reject set no
        // result of their own and are expected to give Cancel.
        QTest::addColumn<int>("how");
        QTest::addColumn<ModalResult>("expected");
        QTest::newRow("modal result Yes") << 0 << ModalResult::Yes;
        QTest::newRow("modal result Ok") << 1 << ModalResult::Ok;
        QTest::newRow("close") << 2 << ModalResult::Cancel;
        QTest::newRow("accept") << 3 << ModalResult::Ok;
        QTest::newRow("reject") << 4 << ModalResult::Cancel;
    }
    void modalRunEndsWithItsResult()
    {
        QFETCH(int, how);
        QFETCH(ModalResult, expected);
        Form form;
        int shows = 0;
        form.setOnShow([&](QObject *) { ++shows; });
        bool wasModal = false;
        // Queued before showModal() and run by its loop. With the form as context the callback is
        // dropped should the form be gone by then.
        QTimer::singleShot(0, &form, [&] {
            wasModal = form.inModalRun() && form.isVisible();
            switch (how) {
            case 0: form.setModalResult(ModalResult::Yes); break;
            case 1: form.setModalResult(ModalResult::Ok); break;
            case 2: form.close(); break;
            case 3: form.accept(); break;
            case 4: form.reject(); break;
            }
        });
        QCOMPARE(form.showModal(), expected);
        QVERIFY(wasModal);
        QCOMPARE(shows, 1);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.inModalRun());
        // The result stays readable on the form after the run, and equals the value showModal()
        // returned.
        QCOMPARE(form.modalResult(), expected);
    }

    void onShowCanEndTheModalRunAtOnce()
    {
        Form form;
        // The result is set while the form is still being shown. A run that cleared the result
        // after OnShow, or did not look at it again, would wait for ever.
        form.setOnShow([&](QObject *) { form.setModalResult(ModalResult::Abort); });
        bool watchdogFired = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Ends a hung run after three seconds so that the test fails instead of blocking. The flag
        // is declared before the timer and so outlives the reference captured here.
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            watchdogFired = true;
            QCoreApplication::exit(1); // leaves every running loop, a hung modal run too
        });
        watchdog.start(3000);
        QCOMPARE(form.showModal(), ModalResult::Abort);
        QVERIFY(!watchdogFired);
        QVERIFY(!form.isVisible());
    }

    void onCloseCanKeepTheModalRunGoing()
    {
        Form form;
        int closes = 0;
        // The first call refuses the close with None; the second leaves the action as it came in,
        // and the form closes. Hence two calls for one completed run.
        form.setOnClose([&](QObject *sender, CloseAction &action) {
            QCOMPARE(sender, &form);
            if (++closes == 1)
                action = CloseAction::None;
        });
        bool stillOpen = false;
        QTimer::singleShot(0, &form, [&] {
            form.setModalResult(ModalResult::Ok); // refused by OnClose
            // A refused close must also put the result back to None, besides leaving the form
            // visible and in its run; otherwise the old Ok would remain as a pending answer.
            stillOpen = form.isVisible() && form.inModalRun()
                && form.modalResult() == ModalResult::None;
            form.setModalResult(ModalResult::Ok);
        });
        QCOMPARE(form.showModal(), ModalResult::Ok);
        QVERIFY(stillOpen);
        QCOMPARE(closes, 2);
    }

    void showModalOnAVisibleFormIsRefused()
    {
        Form form;
        form.show();
        // The refusal comes as an exception and must not disturb the form, which stays visible.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, form.showModal());
        QVERIFY(form.isVisible());
    }

    void onShowRunsAtEachShowing()
    {
        Form form;
        int shows = 0;
        form.setOnShow([&](QObject *) { ++shows; });
        form.show();
        form.hide();
        form.show();
        QCOMPARE(shows, 2);
    }

    // ------------------------------------------------------------ release

    void releaseInsideAHandlerIsDeferred()
    {
        // QPointer turns null when the form is deleted, which lets the test observe the deletion
        // without touching a dead object. The form is on the heap because release() leads to its
        // deletion.
        QPointer<Form> form = new Form;
        int destroys = 0;
        form->setOnDestroy([&](QObject *) { ++destroys; });
        bool aliveAfterEvents = false;
        dispatch(form, [&] {
            form->release();
            // Events processed while the handler still runs must not take the form away.
            QCoreApplication::processEvents();
            aliveAfterEvents = !form.isNull();
        });
        QVERIFY(aliveAfterEvents);
        QVERIFY(form);
        // Delivers the pending deletion now that the handler has returned; the form then goes away
        // and OnDestroy has run exactly once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QCOMPARE(destroys, 1);
    }

    void releaseInsideItsOwnModalRunWaitsForTheRunToEnd()
    {
        QPointer<Form> form = new Form;
        // Released early in the run; the run goes on processing events for a while.
        QTimer::singleShot(0, form, [&] { form->release(); });
        // The 50 ms leave the loop time to process events after the release, so a deletion carried
        // out too early would show up before the result is set.
        QTimer::singleShot(50, form, [&] { form->setModalResult(ModalResult::Ok); });
        QCOMPARE(form->showModal(), ModalResult::Ok);
        QVERIFY(form); // still there for the caller of showModal()
        QCOMPARE(form->modalResult(), ModalResult::Ok);
        // With the run over nothing holds the deletion back, and one pass through the events is
        // enough for it.
        QTest::qWait(0);
        QVERIFY(form.isNull());
    }

    void destroyedDuringItsModalRun()
    {
        QPointer<Form> form = new Form;
        // Has no context object, and destroys the form under the running loop. showModal() must
        // still return, with Cancel, so its last steps cannot rely on members of the form.
        QTimer::singleShot(0, [&] { form->destroyNow(); });
        QCOMPARE(form->showModal(), ModalResult::Cancel);
        QVERIFY(form.isNull());
    }

    void closeActionFreeReleasesTheForm_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modeless") << false;
        QTest::newRow("modal") << true;
    }
    void closeActionFreeReleasesTheForm()
    {
        QFETCH(bool, modal);
        QPointer<Form> form = new Form;
        // Free hides the form and requests its release, but does not delete it on the spot: in
        // both rows the form is still there after close or showModal(), with releasePending()
        // true, and goes at the next pass through the events.
        form->setOnClose([](QObject *, CloseAction &action) { action = CloseAction::Free; });
        if (modal) {
            QTimer::singleShot(0, form, [&] { form->close(); });
            QCOMPARE(form->showModal(), ModalResult::Cancel);
        } else {
            form->show();
            QVERIFY(form->close());
        }
        QVERIFY(form);
        QVERIFY(form->releasePending());
        QTest::qWait(0);
        QVERIFY(form.isNull());
    }

    // ------------------------------------------------------------ creation and ownership

    void createFormOwnsAndDestroysInReverseOrder()
    {
        LoggedForm<1> *created = app->createForm(F_1);
        QCOMPARE(created, F_1);
        app->createForm(F_2);
        app->createForm(F_3);
        QVERIFY(app->owns(F_1) && app->owns(F_2) && app->owns(F_3));
        QCOMPARE(g_log, QStringList({"create F_1", "create F_2", "create F_3"}));
        g_log.clear();

        // Also takes the form off the application's list: the log of the teardown below has F_3
        // and F_1 but no second entry for F_2.
        app->freeAndNil(F_2); // destroyed individually, earlier
        QCOMPARE(F_2, nullptr);
        QCOMPARE(g_log, QStringList({"destroy F_2", "~F_2"}));
        g_log.clear();

        app.reset();
        QCOMPARE(g_log, QStringList({"destroy F_3", "~F_3", "destroy F_1", "~F_1"}));
    }

    void referenceIsSetBeforeOnCreate()
    {
        // OnCreate handlers may already use the module-wide reference.
        SelfSeeingForm::ref = nullptr;
        // Static members keep their values between tests, so both are reset to make sure that a
        // true comes from this creation.
        SelfSeeingForm::sawItself = false;
        app->createForm(SelfSeeingForm::ref);
        QVERIFY(SelfSeeingForm::sawItself);
    }

    void failingConstructorLeavesNoReference()
    {
        // An invalid non-null value, never dereferenced. Starting from null could not show that
        // createForm() clears the reference when the constructor throws.
        FailingForm *ref = reinterpret_cast<FailingForm *>(0x1);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, app->createForm(ref));
        QCOMPARE(ref, nullptr);
    }

    void failingOnCreateGoesToTheHookAndTheFormExists()
    {
        // The constructor succeeds and the handler throws, so a complete form exists. createForm()
        // passes the exception to the hook instead of its caller, and keeps both the reference and
        // the ownership.
        struct Broken : Form
        {
            Broken()
            {
                setOnCreate([](QObject *) { throw std::runtime_error("arquivo ilegível"); });
            }
        };
        Broken *ref = nullptr;
        app->createForm(ref);
        QVERIFY(ref);
        QVERIFY(app->owns(ref));
        QCOMPARE(hookMessages, QStringList({"arquivo ilegível"}));
    }

    void ownedFormsAreDestroyedAfterTheirOwner()
    {
        auto *owner = new LoggedForm<1>;
        auto *owned = new LoggedForm<2>;
        // Passing the form's own window flags keeps it a separate window; setParent() with the
        // parent alone would turn it into an embedded child.
        owned->setParent(owner, owned->windowFlags());
        owner->destroyNow();
        // OnDestroy reaches the owned form too before any destructor starts. The destructors
        // follow in Qt's order, the owner's body first and its children afterwards. No "create"
        // entries appear, as these forms were not made through createForm().
        QCOMPARE(g_log, QStringList({"destroy F_1", "destroy F_2", "~F_1", "~F_2"}));
    }

    // ------------------------------------------------------------ keys

    void keyPreviewSeesTypedCharactersFirst()
    {
        Form form;
        auto *layout = new QVBoxLayout(&form);
        auto *edit = new QLineEdit(&form);
        auto *next = new QLineEdit(&form);
        layout->addWidget(edit);
        layout->addWidget(next);
        form.setKeyPreview(true);
        QString seen;
        // The key comes by reference, so the handler decides what the control gets. Typing "axc"
        // records all three, since the original is appended first: a arrives as b, x becomes the
        // null character and is dropped, c passes, and the edit holds "bc".
        form.setOnKeyPress([&](QObject *sender, QChar &key) {
            QCOMPARE(sender, &form);
            seen += key;
            if (key == u'x')
                key = QChar(); // swallowed
            else if (key == u'a')
                key = u'b'; // replaced
        });
        QSignalSpy returns(edit, &QLineEdit::returnPressed);
        showActive(form);
        edit->setFocus();

        QTest::keyClicks(edit, QStringLiteral("axc"));
        QCOMPARE(edit->text(), QStringLiteral("bc"));
        QCOMPARE(seen, QStringLiteral("axc"));

        // Return is ignored by a line edit and travels up to the form: seen once.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(seen, QStringLiteral("axc\r"));
        QCOMPARE(returns.count(), 1);

        // Tab moves the focus and is no typed character.
        QTest::keyClick(edit, Qt::Key_Tab);
        // Still the four characters of "axc\r"; Tab added none.
        QCOMPARE(seen.size(), 4);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    void enterNavigationThroughKeyPreview()
    {
        // The pattern the base windows use: Enter is cleared and the focus moves on.
        Form form;
        auto *layout = new QVBoxLayout(&form);
        auto *first = new QLineEdit(&form);
        auto *second = new QLineEdit(&form);
        auto *button = new QPushButton(QStringLiteral("OK"), &form);
        button->setAutoDefault(true);
        // Gives Enter a default button it could press, so the zero clicks at the end mean
        // something.
        button->setDefault(true);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(button);
        QSignalSpy clicks(button, &QPushButton::clicked);
        QSignalSpy returns(first, &QLineEdit::returnPressed);
        form.setKeyPreview(true);
        form.setOnKeyPress([&](QObject *, QChar &key) {
            // Enter arrives as character 13. Clearing it keeps the edit from emitting
            // returnPressed, and selectNext() moves the focus to the second edit.
            if (key == QChar(13)) {
                key = QChar();
                form.selectNext();
            }
        });
        showActive(form);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), second);
        QCOMPARE(returns.count(), 0);
        QCOMPARE(first->text(), QString());

        // Without the handler's help Enter still never presses the default button.
        form.setKeyPreview(false);
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(clicks.count(), 0);
        QVERIFY(form.isVisible());
    }

    void keyPreviewOffLeavesKeysAlone()
    {
        Form form;
        auto *edit = new QLineEdit(&form);
        int calls = 0;
        // Would swallow every key if it ran, so the text "ab" as well as the zero count shows that
        // it is not called while key preview is off.
        form.setOnKeyPress([&](QObject *, QChar &key) {
            ++calls;
            key = QChar();
        });
        showActive(form);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QCOMPARE(calls, 0);
        QCOMPARE(edit->text(), QStringLiteral("ab"));
    }

    void failingKeyHandlerSwallowsTheKey()
    {
        Form form;
        auto *edit = new QLineEdit(&form);
        form.setKeyPreview(true);
        // The handler throws without changing the key, yet "a!b" must give "ab": the failure
        // itself drops the character, the message goes to the hook, and the next key works as
        // usual.
        form.setOnKeyPress([](QObject *, QChar &key) {
            if (key == u'!')
                throw std::runtime_error("tecla");
        });
        showActive(form);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("a!b"));
        QCOMPARE(edit->text(), QStringLiteral("ab"));
        QCOMPARE(hookMessages, QStringList({"tecla"}));
    }

    void escapeClosesOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("closeOnEscape");
        QTest::newRow("default") << false;
        QTest::newRow("closeOnEscape") << true;
    }
    void escapeClosesOnlyWhenAsked()
    {
        QFETCH(bool, closeOnEscape);
        Form form;
        auto *edit = new QLineEdit(&form);
        form.setCloseOnEscape(closeOnEscape);
        bool visibleAfterEsc = true;
        QTimer::singleShot(0, &form, [&] {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Escape);
            visibleAfterEsc = form.isVisible();
            // Without this the run would not end in the row where Esc does nothing. Ok also tells
            // that way out from the Cancel that Esc leads to.
            if (visibleAfterEsc)
                form.setModalResult(ModalResult::Ok);
        });
        const ModalResult result = form.showModal();
        QCOMPARE(visibleAfterEsc, !closeOnEscape);
        QCOMPARE(result, closeOnEscape ? ModalResult::Cancel : ModalResult::Ok);
    }

    // ------------------------------------------------------------ focus

    void selectNextSkipsWhatCannotTakeTheFocus()
    {
        Form form;
        auto *layout = new QVBoxLayout(&form);
        auto *first = new QLineEdit(&form);
        auto *disabled = new QLineEdit(&form);
        auto *hidden = new QLineEdit(&form);
        auto *clickOnly = new QLineEdit(&form);
        auto *last = new QLineEdit(&form);
        for (QWidget *w : {first, disabled, hidden, clickOnly, last})
            layout->addWidget(w);
        disabled->setEnabled(false);
        hidden->hide();
        // Can take the focus by mouse but is no tab stop, unlike the disabled and hidden edits,
        // which cannot take it at all.
        clickOnly->setFocusPolicy(Qt::ClickFocus);
        showActive(form);
        first->setFocus();

        QCOMPARE(form.selectNext(), last);
        QCOMPARE(QApplication::focusWidget(), last);
        QCOMPARE(form.selectNext(), first); // wraps around
        // The first argument is the control to start from, the second the direction: going back
        // from the first edit wraps round to the last. In the next line the false drops the tab
        // stop condition, which leaves clickOnly as the nearest candidate after first.
        QCOMPARE(form.selectNext(first, false), last);
        QCOMPARE(form.selectNext(first, true, false), clickOnly); // tab stops not required
    }

    void takeFocusRunsTheControlsExitFirst_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("active window") << true;
        QTest::newRow("window not active") << false;
    }
    void takeFocusRunsTheControlsExitFirst()
    {
        QFETCH(bool, active);
        Form form;
        auto *layout = new QVBoxLayout(&form);
        auto *edit = new ExitLoggingEdit(&form);
        layout->addWidget(edit);
        layout->addWidget(new QLineEdit(&form));
        // In the other row the form is never shown. setFocus() then just marks the edit as the
        // window's focus control, which activeControl() must report all the same.
        if (active)
            showActive(form);
        edit->setFocus();
        QCOMPARE(form.activeControl(), edit);
        form.takeFocus();
        // Exactly one exit in both rows: the edit must get its focus-out handling even where no
        // active window delivers it, and must not get it twice where one does.
        QCOMPARE(edit->exits, 1);
        QCOMPARE(form.activeControl(), nullptr);
        QVERIFY(!edit->hasFocus());
    }
};

NEMRA_TEST_MAIN(TestForm)
#include "tst_ui_form.moc"
