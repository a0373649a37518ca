// The keys of the search windows, pressed as a user presses them (real key events to the
// focused control): Enter, Esc and F3 in each kind of control of each window. A key works where
// a menu that holds it is attached on the way from the focused control up to the window; the
// nearest menu wins.
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"

#include "LookupFixture.h"
#include "widgets/db/DBGrid.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>

using namespace lookuptest;

namespace {

// What a key did.
struct Outcome
{
    // Stays false if the driver's callback was never called. The other fields then still hold
    // their defaults, so read this one first.
    bool ran = false;
    bool closed = false;    // the lookup ended (OK or cancel)
    bool chosen = false;    // it ended with a result
    int searches = 0;       // times the statement ran again
    // Sampled right after the key press, while the window's lookup call is still running.
    bool gridFocused = false;
};

} // namespace

// Each data row goes through press(), which builds a new window, runs one lookup, sends one key
// and returns an Outcome; the test slots only compare that Outcome with the expected effect. The
// Environment is shared by all rows and reset before each.
class TestKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment> env;

    // Opens the window of `kind`, presses `key` in `control` ("grid" for the grid) and reports.
    Outcome press(const QString &kind, const QString &control, int key, bool wordSearch = true)
    {
        Outcome out;
        // form, query and grid are the common handles for the code below. Exactly one of the four
        // typed pointers gets set, and it later decides which Open is called.
        nemra::ui::Form *form = nullptr;
        nemra::db::Query *query = nullptr;
        nemra::widgets::DBGrid *grid = nullptr;
        TF_PesquisaGlobal *one = nullptr;
        TF_PesquisaGlobal2 *two = nullptr;
        TF_PesquisaGlobal5 *five = nullptr;
        TF_PesquisaGlobal5Report *report = nullptr;
        if (kind == QLatin1String("1")) {
            env->app->createForm(one);
            form = one, query = one->Query, grid = one->DBGrid1;
        } else if (kind == QLatin1String("2")) {
            env->app->createForm(two);
            form = two, query = two->Query, grid = two->DBGrid1;
        } else if (kind == QLatin1String("5")) {
            env->app->createForm(five);
            form = five, query = five->Query, grid = five->DBGrid1;
        } else {
            env->app->createForm(report);
            form = report, query = report->Query, grid = report->cxGrid1;
        }
        // Becomes null by itself if the window is deleted during the lookup, so the cleanup at the
        // end can't touch a dangling pointer.
        QPointer<nemra::ui::Form> guard(form);

        // Set up before Open, because Open returns only when the lookup has ended; the callback
        // does its work in between and fills `out` by reference.
        ModalDriver driver(form, [&] {
            // A word that leaves several rows, so no search ends the lookup by itself.
            if (auto *word = form->findChild<QLineEdit *>(QStringLiteral("Word_Search")))
                word->setText(QStringLiteral("a"));
            // For the grid the key goes to its inner table view, the widget that really holds the
            // focus, not to the DBGrid itself.
            QWidget *target = control == QLatin1String("grid") ? static_cast<QWidget *>(grid->view())
                                                               : form->findChild<QWidget *>(control);
            // A failed check in here leaves only the callback: press() goes on and returns an
            // Outcome with default values, while the test is already marked as failed.
            QVERIFY2(target, qPrintable(control));
            target->setFocus();
            // Focus can arrive late after a window is shown, so this waits for it; a key sent
            // earlier would not prove which menu is reached from this control.
            QTRY_COMPARE(QApplication::focusWidget(), target);
            // Created only now, so the openings made by Open and by showing the window are not
            // counted, just those the key causes.
            QSignalSpy opened(query, &nemra::db::Query::opened);
            QTest::keyClick(target, Qt::Key(key));
            out.searches = int(opened.count());
            // Must be read inside the callback: after Open has returned the lookup is over in
            // every case, and the key's own effect could no longer be told apart.
            out.closed = !form->isVisible();
            out.gridFocused = QApplication::focusWidget() == grid->view();
        });

        QVariant result;
        // This window takes its statement and options through members set before Open; the next
        // two take them as arguments, and the report window through parametrosPesquisa.
        if (one) {
            // The :WordSearch parameter is in the statement only when the word search is on;
            // without it the plain statement has nothing to bind.
            one->Query->setSqlText(wordSearch ? QStringLiteral("SELECT codigo, texto FROM teste.palavra "
                                                               "WHERE Upper(texto) LIKE :WordSearch ORDER BY codigo")
                                              : QStringLiteral("SELECT codigo, texto FROM teste.palavra ORDER BY codigo"));
            one->ResultField = 1;
            one->WordSearch = wordSearch;
            result = one->Open();
        } else if (two) {
            result = two->Open(QStringLiteral("SELECT codigo, texto FROM teste.palavra"), 1, 2, 1,
                               wordSearch ? pgWordSearch : pgSingle);
        } else if (five) {
            result = five->Open(QStringLiteral("SELECT codigo, texto FROM teste.palavra"), 1, 2, 3,
                                wordSearch ? pgWordSearch : pgSingle, QStringLiteral("CODIGO"));
        } else {
            // wordSearch is not used in this branch, so a caller passing false gets the same
            // lookup as with true.
            report->parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, texto FROM teste.palavra");
            std::unique_ptr<QStringList> list = report->Open();
            // A null list becomes a null QVariant, which counts as not chosen below. An empty list
            // would still be a non-null QVariant and count as chosen.
            result = list ? QVariant(*list) : QVariant();
        }
        out.ran = driver.ran();
        out.chosen = !result.isNull();
        // Done last, after the result has been taken, so that the next row starts with a new
        // window and no leftover word or focus.
        if (guard)
            guard->destroyNow();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<Environment>(); }
    // The arrow calls the Environment's own reset and keeps the object; the dot in cleanupTestCase
    // is the unique_ptr's reset and destroys it.
    void init() { env->reset(); }
    void cleanupTestCase() { env.reset(); }

    void keys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        // One of "ok", "cancel", "nothing", "search" or "search, grid". keys() treats any unknown
        // text as a search, so a misspelt "cancel" would be checked as one.
        QTest::addColumn<QString>("effect");
        const int enter = Qt::Key_Return, esc = Qt::Key_Escape, f3 = Qt::Key_F3;
        struct Row
        {
            const char *name, *kind, *control;
            int key;
            const char *effect;
        };
        // The same key differs by where the menus hang. Enter in ComboBox1 searches in window 2,
        // whose panel has its own menu, but means OK in window 5, where only the word box has one
        // and the key climbs to the window's menu. Kind "R" reaches the last branch of press().
        const Row rows[] = {
            // TF_PesquisaGlobal: the grid's menu (OK, Cancela, Pesquisar) and the panel's (Enter).
            {"1: Enter in the grid", "1", "grid", enter, "ok"},
            {"1: Enter in the word", "1", "Word_Search", enter, "search, grid"},
            {"1: Enter on a radio button", "1", "RadioButton2", enter, "search, grid"},
            {"1: Esc in the grid", "1", "grid", esc, "cancel"},
            {"1: Esc in the word", "1", "Word_Search", esc, "nothing"},
            {"1: Esc on a radio button", "1", "RadioButton3", esc, "nothing"},
            {"1: F3 in the grid", "1", "grid", f3, "search"},
            {"1: F3 in the word", "1", "Word_Search", f3, "nothing"},
            // TF_PesquisaGlobal2: the window's menu, and the panel's.
            {"2: Enter in the grid", "2", "grid", enter, "ok"},
            {"2: Enter in the word", "2", "Word_Search", enter, "search, grid"},
            {"2: Enter in the column list", "2", "ComboBox1", enter, "search, grid"},
            {"2: Enter in the operator list", "2", "ComboBox2", enter, "search, grid"},
            {"2: Enter on a case button", "2", "RadioMinuscula", enter, "search, grid"},
            {"2: Esc in the grid", "2", "grid", esc, "cancel"},
            {"2: Esc in the word", "2", "Word_Search", esc, "cancel"},
            {"2: Esc in the column list", "2", "ComboBox1", esc, "cancel"},
            {"2: F3 in the grid", "2", "grid", f3, "search"},
            {"2: F3 in the word", "2", "Word_Search", f3, "search"},
            {"2: F3 on a case button", "2", "RadioIdentico", f3, "search"},
            // TF_PesquisaGlobal5: the window's menu, and the word box's.
            {"5: Enter in the grid", "5", "grid", enter, "ok"},
            {"5: Enter in the word", "5", "Word_Search", enter, "search, grid"},
            {"5: Enter in the column list", "5", "ComboBox1", enter, "ok"},
            {"5: Enter on a case button", "5", "RadioMaiuscula", enter, "ok"},
            {"5: Esc in the grid", "5", "grid", esc, "cancel"},
            {"5: Esc in the word", "5", "Word_Search", esc, "cancel"},
            {"5: Esc in the operator list", "5", "ComboBox2", esc, "cancel"},
            {"5: F3 in the grid", "5", "grid", f3, "search"},
            {"5: F3 in the word", "5", "Word_Search", f3, "search"},
            // TF_PesquisaGlobal5Report: the window's menu, and the word box's.
            {"R: Enter in the grid", "R", "grid", enter, "ok"},
            {"R: Enter in the word", "R", "Word_Search", enter, "search, grid"},
            {"R: Enter in the column list", "R", "ComboBox1", enter, "ok"},
            {"R: Enter on a case button", "R", "RadioIdentico", enter, "ok"},
            {"R: Esc in the grid", "R", "grid", esc, "cancel"},
            {"R: Esc in the word", "R", "Word_Search", esc, "cancel"},
            {"R: F3 in the grid", "R", "grid", f3, "search"},
            {"R: F3 in the operator list", "R", "ComboBox2", f3, "search"},
        };
        for (const Row &r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.kind) << QString::fromLatin1(r.control) << r.key
                                  << QString::fromLatin1(r.effect);
    }
    void keys()
    {
        QFETCH(QString, kind);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, effect);
        const Outcome out = press(kind, control, key);
        // Without this check a "nothing" row would pass on an untouched Outcome, since closed is
        // false and searches is 0 by default.
        QVERIFY(out.ran);
        QCOMPARE(env->errors, QStringList());
        if (effect == QLatin1String("ok")) {
            QVERIFY(out.closed);
            QVERIFY(out.chosen);
            // OK must take the row from the rows already loaded, without running the statement
            // again.
            QCOMPARE(out.searches, 0);
        } else if (effect == QLatin1String("cancel")) {
            QVERIFY(out.closed);
            // The only thing that tells a cancel from an OK here: both close the window, but a
            // cancel returns a null result.
            QVERIFY(!out.chosen);
        } else if (effect == QLatin1String("nothing")) {
            QVERIFY(!out.closed);
            QCOMPARE(out.searches, 0);
        } else {
            // One key press runs exactly one search.
            QVERIFY(!out.closed);
            // Compared with exactly 1 because Enter in window 2's word box has two menus above it,
            // the panel's and the window's; a second search would mean the key was handled twice.
            QCOMPARE(out.searches, 1);
            if (effect == QLatin1String("search, grid"))
                QVERIFY(out.gridFocused);
        }
    }

    // The numeric pad's Enter is Enter.
    void keypadEnter()
    {
        // Qt gives the keypad key its own code, Key_Enter, while the table above uses Key_Return,
        // so a shortcut bound to just one of them would be caught here.
        const Outcome out = press(QStringLiteral("5"), QStringLiteral("grid"), Qt::Key_Enter);
        QVERIFY(out.closed);
        QVERIFY(out.chosen);
    }

    // F3 does nothing while the search item is off (no search panel).
    void f3WithoutTheSearchPanel_data()
    {
        // The report window has no row, because press() ignores wordSearch for it.
        QTest::addColumn<QString>("kind");
        QTest::newRow("TF_PesquisaGlobal") << "1";
        QTest::newRow("TF_PesquisaGlobal2") << "2";
        QTest::newRow("TF_PesquisaGlobal5") << "5";
    }
    void f3WithoutTheSearchPanel()
    {
        QFETCH(QString, kind);
        // The key goes to the grid because F3 there does search in all three windows when the word
        // search is on, as the table above shows; the 0 is therefore due to the option and not to
        // the focus.
        const Outcome out = press(kind, QStringLiteral("grid"), Qt::Key_F3, false);
        QVERIFY(out.ran);
        QVERIFY(!out.closed);
        QCOMPARE(out.searches, 0);
    }
};

// The class with Q_OBJECT lives in this .cpp, so the generated moc code has to be included after
// it.
NEMRA_TEST_MAIN(TestKeys)
#include "tst_lookup_keys.moc"
