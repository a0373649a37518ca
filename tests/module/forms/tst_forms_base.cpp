// The base windows: Enter navigation in both report and ordinary windows, Esc, the report
// buttons enabled by the user's right, and the guarded dispatch of the report buttons.
#include "forms/TF_Print_Form.h"
#include "forms/TF_Single_Form5.h"

#include "ModuleSupport.h"
#include "NemraTest.h"
#include "ui/Application.h"
#include "ui/ServiceDoubles.h"
#include "widgets/SpeedButton.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

using namespace nemra::test;


namespace {

// Counts the Enter keys that reach a control.
class EnterCounter : public QObject
{
public:
    int count = 0;
    // As an event filter it sees the key before the control handles it. Returning false lets the
    // event go on, so counting does not change how the control behaves.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Key_Return is the main Enter key, the one these tests send; the keypad's key has the
        // code Key_Enter and would not be counted.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
            ++count;
        return false;
    }
};

// Fields in tab order: edit, memo, grid (2 x 3), last.
template <class Base>
class Window : public Base
{
public:
    // The order of creation matters: Qt chains the widgets for tabbing as they are created, and
    // the navigation tests expect Enter to go from edit to memo and from memo to grid.
    Window()
    {
        auto *layout = new QVBoxLayout(Base::clientArea());
        edit = new QLineEdit(Base::clientArea());
        edit->setObjectName(QStringLiteral("edit"));
        memo = new QPlainTextEdit(Base::clientArea());
        memo->setObjectName(QStringLiteral("memo"));
        grid = new QTableView(Base::clientArea());
        grid->setObjectName(QStringLiteral("grid"));
        model.setRowCount(2);
        model.setColumnCount(3);
        grid->setModel(&model);
        last = new QLineEdit(Base::clientArea());
        last->setObjectName(QStringLiteral("last"));
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(memo), static_cast<QWidget *>(grid),
                           static_cast<QWidget *>(last)})
            layout->addWidget(w);
        grid->installEventFilter(&gridEnters);
        // Fires only if the key reaches the line edit. The count staying at 0 shows that the
        // window took Enter for itself.
        QObject::connect(edit, &QLineEdit::returnPressed, [this] { ++editReturns; });
    }
    QLineEdit *edit;
    QPlainTextEdit *memo;
    QTableView *grid;
    QLineEdit *last;
    QStandardItemModel model;
    EnterCounter gridEnters;
    int editReturns = 0;
};

class SingleWindow : public Window<TF_Single_Form5>
{
public:
    int sairClicks = 0;
    // Counts first and then lets the base do its work, so the window still closes as it normally
    // would.
    void B_SairClick(QObject *sender) override
    {
        ++sairClicks;
        TF_Single_Form5::B_SairClick(sender);
    }
};

// Binds both report buttons to one handler, as report windows do.
class ReportWindow : public Window<TF_Print_Form>
{
public:
    ReportWindow()
    {
        // The lambda passes the clicked button on, which lets the shared handler tell print from
        // preview. The call is virtual, so it ends in the override below.
        B_Imprime->setOnClick([this](QObject *sender) { B_VisualizaClick(sender); });
    }
    std::function<void(QObject *)> onRun;
    QList<QObject *> senders;
    QList<bool> guardDuringRun;
    // The run is recorded before onRun is called, so a callback already finds itself in senders,
    // and a run that throws is counted as well.
    void B_VisualizaClick(QObject *sender) override
    {
        TF_Print_Form::B_VisualizaClick(sender);
        senders.append(sender);
        guardDuringRun.append(BotaoClicado);
        if (onRun)
            onRun(sender);
    }
};

// Keyboard focus needs an active window. The QVERIFY here returns only from this helper: it marks
// the test as failed, but the caller goes on.
void activate(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

// The database, the connection and the application last for all tests, and the doubles for one.
// Each test destroys the window it created, so none is left to take the focus or the keys of the
// next.
class TestBaseWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<nemra::db::Database> m_dataBase;
    std::unique_ptr<nemra::ui::Application> m_app;
    std::unique_ptr<nemra::ui::ServiceDoubles> m_services;

    template <class T>
    T *create()
    {
        T *form = nullptr;
        m_app->createForm(form);
        // The name is what the user's rights are looked up by; it matches the row that
        // initTestCase() inserts. It has to be set before the window is shown, when the buttons
        // are enabled or disabled.
        form->setObjectName(QStringLiteral("F_Teste"));
        return form;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<ScratchDatabase>();
        const TestSettings &s = TestSettings::get();
        m_db->admin().rows(QStringLiteral("insert into nemra.usuario_direito (usuario, janela, direito) "
                                          "values ($1, 'F_Teste', 'print')"),
                           {s.appUser});
        // The windows' queries reach the server as "Data_Base".
        m_dataBase = std::make_unique<nemra::db::Database>();
        m_dataBase->setDatabaseName(QStringLiteral("Data_Base"));
        m_dataBase->setParams({QStringLiteral("SERVER NAME=") + m_db->serverName(),
                               QStringLiteral("USER NAME=") + s.appUser, QStringLiteral("PASSWORD=") + s.appPassword});
        m_app = std::make_unique<nemra::ui::Application>();
    }
    void init() { m_services = std::make_unique<nemra::ui::ServiceDoubles>(); }
    void cleanup()
    {
        // A hook set by a test refers to that test's local variables, so it must not outlive it.
        m_app->setOnException({});
        m_services.reset();
    }
    void cleanupTestCase()
    {
        // The reverse of the set-up: the application goes while the connection its windows use
        // still exists.
        m_app.reset();
        m_dataBase.reset();
    }

    void enterNavigation_data()
    {
        // A column of -1 means that the grid's position is neither set nor checked in that row.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("fromColumn");    // grid only
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<int>("columnAfter");   // grid only
        QTest::addColumn<bool>("memoNewLine");
        for (const QString &base : {QStringLiteral("single"), QStringLiteral("print")}) {
            const QByteArray b = base.toLatin1();
            QTest::newRow(b + ": one-line field") << base << "edit" << -1 << "memo" << -1 << false;
            QTest::newRow(b + ": grid, middle column") << base << "grid" << 1 << "grid" << 2 << false;
            // Wraps round within the row: from column 2, the last of three, Enter goes back to
            // column 0 and the focus stays in the grid.
            QTest::newRow(b + ": grid, last column") << base << "grid" << 2 << "grid" << 0 << false;
        }
        // The two bases differ here: the ordinary window leaves Enter to the memo, which types a
        // line break, while the report window moves on to the grid.
        QTest::newRow("single: multi-line editor keeps Enter") << "single" << "memo" << -1 << "memo" << -1 << true;
        QTest::newRow("print: multi-line editor moves on") << "print" << "memo" << -1 << "grid" << -1 << false;
    }
    void enterNavigation()
    {
        QFETCH(QString, base);
        QFETCH(QString, from);
        QFETCH(int, fromColumn);
        QFETCH(QString, focusAfter);
        QFETCH(int, columnAfter);
        QFETCH(bool, memoNewLine);

        nemra::ui::Form *form = base == QLatin1String("single") ? static_cast<nemra::ui::Form *>(create<SingleWindow>())
                                                                 : create<ReportWindow>();
        QPointer<nemra::ui::Form> guard(form);
        activate(form);
        auto *grid = form->findChild<QTableView *>(QStringLiteral("grid"));
        auto *start = form->findChild<QWidget *>(from);
        start->setFocus();
        // Starts in row 1 and not in the first row, so the check below would notice a move that
        // jumped to another row.
        if (fromColumn >= 0)
            grid->setCurrentIndex(grid->model()->index(1, fromColumn));

        QTest::keyClick(start, Qt::Key_Return);

        QCOMPARE(form->focusWidget()->objectName(), focusAfter);
        if (columnAfter >= 0) {
            QCOMPARE(grid->currentIndex().column(), columnAfter);
            QCOMPARE(grid->currentIndex().row(), 1);
        }
        QCOMPARE(form->findChild<QPlainTextEdit *>(QStringLiteral("memo"))->toPlainText().contains(QLatin1Char('\n')),
                 memoNewLine);
        // The grid gets its Enter; a one-line field does not.
        int gridEnters = 0, editReturns = 0;
        // The two windows come from different instances of the template and share no base that has
        // the counters, so each type is asked in turn.
        if (auto *s = dynamic_cast<SingleWindow *>(form)) {
            gridEnters = s->gridEnters.count;
            editReturns = s->editReturns;
        } else {
            auto *r = dynamic_cast<ReportWindow *>(form);
            gridEnters = r->gridEnters.count;
            editReturns = r->editReturns;
        }
        // Only an Enter typed in the grid reaches it. When the report window moves from the memo
        // to the grid, the same key must not be delivered a second time: the focus arrives, but
        // the count stays 0.
        QCOMPARE(gridEnters, from == QLatin1String("grid") ? 1 : 0);
        QCOMPARE(editReturns, 0);
        nemra::ui::Application::destroyObject(guard);
    }

    void enterSkipsHiddenGridColumns()
    {
        auto *form = create<SingleWindow>();
        activate(form);
        // With column 2 hidden, column 1 is the last one visible, so Enter there has to wrap to
        // column 0 and not stop on a cell that the user cannot see.
        form->grid->setColumnHidden(2, true);
        form->grid->setFocus();
        form->grid->setCurrentIndex(form->model.index(0, 1));
        QTest::keyClick(form->grid, Qt::Key_Return);
        QCOMPARE(form->grid->currentIndex().column(), 0);
        nemra::ui::Application::destroyObject(form);
    }

    void escapeClosesASingleWindowThroughBSair()
    {
        auto *form = create<SingleWindow>();
        activate(form);
        form->edit->setFocus();
        QTest::keyClick(form->edit, Qt::Key_Escape);
        QCOMPARE(form->sairClicks, 1);
        QVERIFY(!form->isVisible());
        nemra::ui::Application::destroyObject(form);
    }

    // The report window's menu entries carry no action: Esc leaves it open.
    void escapeLeavesAReportWindowOpen()
    {
        auto *form = create<ReportWindow>();
        activate(form);
        form->edit->setFocus();
        QTest::keyClick(form->edit, Qt::Key_Escape);
        QVERIFY(form->isVisible());
        nemra::ui::Application::destroyObject(form);
    }

    void reportButtonsFollowThePrintRight_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("right held") << QStringLiteral("F_Teste") << true;
        QTest::newRow("no right") << QStringLiteral("F_SemDireito") << false;
    }
    void reportButtonsFollowThePrintRight()
    {
        QFETCH(QString, window);
        QFETCH(bool, enabled);
        auto *form = create<ReportWindow>();
        form->setObjectName(window);
        // Both buttons start in the opposite state to the one expected, so the test passes only if
        // showing the window really sets them, whichever way the right goes.
        form->B_Imprime->setEnabled(!enabled);
        form->B_Visualiza->setEnabled(!enabled);
        form->show();
        QCOMPARE(form->B_Imprime->isEnabled(), enabled);
        QCOMPARE(form->B_Visualiza->isEnabled(), enabled);
        nemra::ui::Application::destroyObject(form);
    }

    // One handler serves both buttons and tells them apart by the sender; the guard is
    // up exactly while it runs.
    void dispatchPassesTheClickedButton()
    {
        auto *form = create<ReportWindow>();
        activate(form);
        QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QCOMPARE(form->senders, (QList<QObject *>{form->B_Imprime, form->B_Visualiza}));
        QCOMPARE(form->guardDuringRun, (QList<bool>{true, true}));
        QVERIFY(!form->BotaoClicado);
        nemra::ui::Application::destroyObject(form);
    }

    // A click that a nested delivery brings while a run goes on is dropped without a
    // message; one after the run has returned runs normally.
    void reentrantClickIsDroppedSilently()
    {
        auto *form = create<ReportWindow>();
        activate(form);
        form->onRun = [form](QObject *sender) {
            // Only the first run clicks again. Were a nested click let through, senders would grow
            // past 1 and the check below would fail, without the runs calling each other
            // endlessly.
            if (form->senders.size() == 1) {
                QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
                QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
            }
            Q_UNUSED(sender);
        };
        QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
        QCOMPARE(form->senders.size(), 1);
        QCOMPARE(m_services->message.count(), 0);
        QVERIFY(!form->BotaoClicado);

        // The guard must not stay up after the dropped clicks: this one runs and brings the count
        // to 2.
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QCOMPARE(form->senders.size(), 2);
        nemra::ui::Application::destroyObject(form);
    }

    // An error of the handler reaches the exception hook after the guard is down.
    void handlerErrorReachesTheHookAfterTheGuardIsReset()
    {
        auto *form = create<ReportWindow>();
        activate(form);
        QStringList errors;
        QList<bool> guardAtHook;
        // Takes the guard's state at the moment the hook is called. A check after the click would
        // not tell whether the guard went down before or after the hook.
        m_app->setOnException([&](QObject *, const std::exception &e) {
            errors.append(QString::fromUtf8(e.what()));
            guardAtHook.append(form->BotaoClicado);
        });
        form->onRun = [](QObject *) { throw std::runtime_error("falha no relatório"); };
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QCOMPARE(errors, QStringList{QStringLiteral("falha no relatório")});
        QCOMPARE(guardAtHook, QList<bool>{false});

        // Without the throwing callback the second click runs to its end. The count is 2 because
        // the failed run was recorded before it threw.
        form->onRun = nullptr;
        QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
        QCOMPARE(form->senders.size(), 2);
        nemra::ui::Application::destroyObject(form);
    }

    // The field being edited finishes (its exit handling runs) before the handler starts.
    void editedFieldIsLeftBeforeTheRun()
    {
        auto *form = create<ReportWindow>();
        activate(form);
        QStringList order;
        // QLineEdit emits this when it loses the focus, among other cases, so it stands for the
        // exit handling of a field. Its place before "run" in the list proves the order.
        QObject::connect(form->edit, &QLineEdit::editingFinished, [&] { order.append(QStringLiteral("exit")); });
        form->onRun = [&](QObject *) {
            order.append(QStringLiteral("run"));
            QVERIFY(!form->edit->hasFocus());
        };
        form->edit->setFocus();
        QTest::keyClicks(form->edit, QStringLiteral("2024"));
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QCOMPARE(order, (QStringList{QStringLiteral("exit"), QStringLiteral("run")}));
        nemra::ui::Application::destroyObject(form);
    }
};

NEMRA_TEST_MAIN(TestBaseWindows)
#include "tst_forms_base.moc"
