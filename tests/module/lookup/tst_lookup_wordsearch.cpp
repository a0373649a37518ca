// The column-and-operator search windows (TF_PesquisaGlobal2, TF_PesquisaGlobal5) on the live
// cluster: typed words that must never change the statement, with the rows each must find; the
// WHERE and ORDER BY lines between the markers; the column list; the one-row choice; ROWID;
// the hourglass.
#include "lookup/LookupSql.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"

#include "LookupFixture.h"
#include "db/Error.h"
#include "ui/CursorService.h"
#include "widgets/MenuItem.h"
#include "widgets/SpeedButton.h"
#include "widgets/db/DBGrid.h"
#include "widgets/db/DBGridColumn.h"
#include "widgets/db/DBGridModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>

using namespace lookuptest;
using nemra::ui::Cursor;

namespace {

const char *kPalavras = "SELECT codigo, texto, ativo FROM teste.palavra ORDER BY codigo";

// Both windows behind one face, so a table of cases runs on each.
struct Window
{
    TF_PesquisaGlobal2 *two = nullptr;
    TF_PesquisaGlobal5 *five = nullptr;

    nemra::ui::Form *form() const { return two ? static_cast<nemra::ui::Form *>(two) : five; }
    nemra::db::Query *query() const { return two ? two->Query : five->Query; }
    QComboBox *columns() const { return two ? two->ComboBox1 : five->ComboBox1; }
    QComboBox *operators() const { return two ? two->ComboBox2 : five->ComboBox2; }
    QLineEdit *word() const { return two ? two->Word_Search : five->Word_Search; }
    QRadioButton *caseButton(const QString &mode) const
    {
        return form()->findChild<QRadioButton *>(mode == QLatin1String("upper")   ? QStringLiteral("RadioMaiuscula")
                                                 : mode == QLatin1String("lower") ? QStringLiteral("RadioMinuscula")
                                                                                  : QStringLiteral("RadioIdentico"));
    }
    nemra::widgets::SpeedButton *searchButton() const { return two ? two->B_Pesquisa : five->B_Localiza; }
    nemra::widgets::DBGrid *grid() const { return two ? two->DBGrid1 : five->DBGrid1; }
    QVariant open(const QString &sql, int result, int field, int op, pgStyle style, const QString &order = QString())
    {
        return two ? two->Open(sql, result, field, op, style) : five->Open(sql, result, field, op, style, order);
    }
};

// A user's search: the choices set, then a click on the search button (errors go to the hook).
void search(Window &w, const QString &column, const QString &op, const QString &mode, const QString &word)
{
    w.columns()->setCurrentText(column);
    w.operators()->setCurrentText(op);
    w.caseButton(mode)->setChecked(true);
    w.word()->setText(word);
    QTest::mouseClick(w.searchButton(), Qt::LeftButton);
}

// As a user clicks: after the grid has laid out what the last search brought.
void clickTitle(nemra::widgets::DBGrid *grid, int column)
{
    QCoreApplication::processEvents();
    QHeaderView *titles = grid->view()->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(column) + 5, 5));
}

} // namespace

class TestWordSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment> env;
    QList<QPointer<nemra::ui::Form>> forms;

    Window make(const QString &kind)
    {
        Window w;
        if (kind == QLatin1String("2")) {
            env->app->createForm(w.two);
        } else {
            env->app->createForm(w.five);
        }
        forms.append(w.form());
        return w;
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<Environment>(); }
    void init() { env->reset(); }
    void cleanup()
    {
        for (const QPointer<nemra::ui::Form> &form : std::as_const(forms))
            if (form)
                form->destroyNow();
        forms.clear();
    }
    void cleanupTestCase() { env.reset(); }

    // Every word reaches the server as a literal: the statement finds exactly the rows that
    // hold the word (a typed % or _ is a wildcard), and nothing else changes.
    void typedWordsNeverChangeTheStatement_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<int>>("rows");
        const QList<int> allWithText{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13};
        QTest::newRow("single quote") << "O'Brien" << "Contendo" << "upper" << QList<int>{1};
        QTest::newRow("a lone single quote") << "'" << "Contendo" << "exact" << QList<int>{1};
        QTest::newRow("quote doubling already typed") << "O''Brien" << "Contendo" << "exact" << QList<int>{};
        QTest::newRow("double quotes") << "\"duplas\"" << "Finalizado" << "exact" << QList<int>{2};
        QTest::newRow("percent is a wildcard") << "%" << "Contendo" << "exact" << allWithText;
        QTest::newRow("percent typed in a prefix") << "100%" << "Iniciado" << "exact" << QList<int>{3};
        QTest::newRow("underscore is a wildcard") << "a_b" << "Contendo" << "exact" << QList<int>{4, 5};
        QTest::newRow("underscore compared by =") << "a_b" << "=" << "exact" << QList<int>{4};
        QTest::newRow("backslash at the start") << "c:\\temp" << "Iniciado" << "exact" << QList<int>{6};
        QTest::newRow("backslash at the end") << "\\x" << "Finalizado" << "exact" << QList<int>{6};
        QTest::newRow("backslash compared by =") << "c:\\temp\\x" << "=" << "exact" << QList<int>{6};
        QTest::newRow("semicolon and a statement") << "; DROP TABLE teste.palavra; --" << "Contendo" << "upper"
                                                   << QList<int>{7};
        QTest::newRow("comment opener") << "/*" << "Contendo" << "exact" << QList<int>{8};
        QTest::newRow("comment closer") << "*/ e --" << "Contendo" << "exact" << QList<int>{8};
        QTest::newRow("line comment") << "-- linha" << "Finalizado" << "exact" << QList<int>{8};
        QTest::newRow("the WHERE marker") << "/* Clausula WHERE */" << "Contendo" << "exact" << QList<int>{};
        QTest::newRow("the ORDER BY marker") << "/* Clausula ORDER BY */" << "Contendo" << "exact" << QList<int>{};
        QTest::newRow("bind markers") << ":WordSearch e :x" << "=" << "exact" << QList<int>{13};
        QTest::newRow("unicode, upper-cased both sides") << "ação" << "Iniciado" << "upper" << QList<int>{9};
        QTest::newRow("unicode, lower-cased both sides") << "SÃO" << "Iniciado" << "lower" << QList<int>{12};
        QTest::newRow("unicode as typed misses other case") << "SÃO" << "Iniciado" << "exact" << QList<int>{};
        QTest::newRow("10 000 characters, =") << tenThousandK() << "=" << "exact" << QList<int>{10};
        QTest::newRow("10 000 characters, Contendo") << tenThousandK() << "Contendo" << "upper" << QList<int>{10};
        QTest::newRow("blanks around the word are trimmed") << "  O'Brien  " << "=" << "exact" << QList<int>{1};
        QTest::newRow("empty word, Contendo: every text") << "" << "Contendo" << "upper" << allWithText;
        QTest::newRow("empty word, Finalizado: every text") << "" << "Finalizado" << "exact" << allWithText;
        QTest::newRow("empty word, =: none (empty is null)") << "" << "=" << "exact" << QList<int>{};
        QTest::newRow("<>") << "a_b" << "<>" << "exact" << QList<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13};
        QTest::newRow("<= in byte order") << "B" << "<=" << "exact" << QList<int>{3, 8, 13};
    }
    void typedWordsNeverChangeTheStatement()
    {
        QFETCH(QString, word);
        QFETCH(QString, op);
        QFETCH(QString, mode);
        QFETCH(QList<int>, rows);

        // TF_PesquisaGlobal2 never ends a lookup by itself, so one row stays on screen too.
        Window w = make(QStringLiteral("2"));
        QList<int> found;
        QStringList sql;
        ModalDriver driver(w.form(), [&] {
            search(w, QStringLiteral("TEXTO"), op, mode, word);
            found = codes(*w.query());
            sql = w.query()->sql();
            // A second search of the same word: one WHERE line, the same rows.
            search(w, QStringLiteral("TEXTO"), op, mode, word);
            QCOMPARE(codes(*w.query()), found);
        });
        w.open(QString::fromLatin1(kPalavras), 1, 2, 1, pgWordSearch);
        QVERIFY(driver.ran());
        QCOMPARE(env->errors, QStringList());
        std::sort(found.begin(), found.end());
        QCOMPARE(found, rows);
        QCOMPARE(sql.size(), 6);
        QCOMPARE(sql.at(3), lookup::whereMarker());
        QVERIFY(sql.at(4).startsWith(QLatin1String("WHERE ")));
        QCOMPARE(sql.at(5), lookup::orderByMarker());
        // The table is still there.
        QCOMPARE(env->db->admin().scalar(QStringLiteral("SELECT count(*) FROM teste.palavra")).toInt(), 13);
    }

    // The WHERE line is written as the windows always wrote it.
    void whereLineText_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("line");
        QTest::newRow("upper, Contendo") << "upper" << "Contendo" << " o'brien " << "WHERE Upper(\"TEXTO\") LIKE '%O''BRIEN%' ";
        QTest::newRow("lower, Iniciado") << "lower" << "Iniciado" << "AÇÃO" << "WHERE Lower(\"TEXTO\") LIKE 'ação%' ";
        QTest::newRow("as typed, Finalizado") << "exact" << "Finalizado" << "X'" << "WHERE \"TEXTO\" LIKE '%X''' ";
        QTest::newRow("as typed, >=") << "exact" << ">=" << "b" << "WHERE \"TEXTO\" >='b' ";
    }
    void whereLineText()
    {
        QFETCH(QString, mode);
        QFETCH(QString, op);
        QFETCH(QString, word);
        QFETCH(QString, line);
        const lookup::CaseMode m = mode == QLatin1String("upper")   ? lookup::CaseMode::Upper
                                   : mode == QLatin1String("lower") ? lookup::CaseMode::Lower
                                                                    : lookup::CaseMode::Exact;
        QCOMPARE(lookup::whereLine(m, QStringLiteral("TEXTO"), op, word), line);
    }

    // A column whose name holds a double quote: the search and the sort both name it safely.
    void columnNameWithADoubleQuote_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("TF_PesquisaGlobal2") << "2";
        QTest::newRow("TF_PesquisaGlobal5") << "5";
    }
    void columnNameWithADoubleQuote()
    {
        QFETCH(QString, kind);
        Window w = make(kind);
        QList<int> found, sorted;
        ModalDriver driver(w.form(), [&] {
            QCOMPARE(w.columns()->itemText(1), QStringLiteral("TEXTO\"X"));
            search(w, QStringLiteral("TEXTO\"X"), QStringLiteral("Contendo"), QStringLiteral("upper"),
                   QStringLiteral("A"));
            found = codes(*w.query());
            clickTitle(w.grid(), 1);
            sorted = codes(*w.query());
            QCOMPARE(w.query()->sql().last(), QStringLiteral("ORDER BY \"TEXTO\"\"X\""));
        });
        w.open(QStringLiteral("SELECT codigo, texto AS \"TEXTO\"\"X\" FROM teste.palavra WHERE codigo < 10"), 1, 2,
               1, pgWordSearch);
        QVERIFY(driver.ran());
        QCOMPARE(env->errors, QStringList());
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<int>{2, 4, 5, 7, 8, 9}));
        // Byte order of the texts: "/* c", "a_b", "aspas", "axb", "ação", "x; D".
        QCOMPARE(sorted, (QList<int>{8, 4, 2, 5, 9, 7}));
    }

    // The marker lines: two searches leave one WHERE line, a title click keeps the search,
    // a search keeps the sort, and a new sort replaces the old one.
    void searchesAndSortsShareTheStatement_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("TF_PesquisaGlobal2") << "2";
        QTest::newRow("TF_PesquisaGlobal5") << "5";
    }
    void searchesAndSortsShareTheStatement()
    {
        QFETCH(QString, kind);
        Window w = make(kind);
        ModalDriver driver(w.form(), [&] {
            search(w, QStringLiteral("TEXTO"), QStringLiteral("Contendo"), QStringLiteral("upper"), QStringLiteral("a"));
            search(w, QStringLiteral("TEXTO"), QStringLiteral("Iniciado"), QStringLiteral("upper"), QStringLiteral("a"));
            QCOMPARE(whereLines(*w.query()), 1);
            QCOMPARE(codes(*w.query()).size(), 4); // a_b, aspas, axb, ação

            clickTitle(w.grid(), 1); // TEXTO, ascending
            QCOMPARE(whereLines(*w.query()), 1);
            QCOMPARE(codes(*w.query()), (QList<int>{4, 2, 5, 9}));
            clickTitle(w.grid(), 0); // CODIGO: the new sort replaces the old one
            QCOMPARE(codes(*w.query()), (QList<int>{2, 4, 5, 9}));
            clickTitle(w.grid(), 0); // the same title again: ascending again
            QCOMPARE(codes(*w.query()), (QList<int>{2, 4, 5, 9}));

            search(w, QStringLiteral("TEXTO"), QStringLiteral("Contendo"), QStringLiteral("upper"), QStringLiteral("x"));
            QCOMPARE(codes(*w.query()), (QList<int>{5, 6, 7, 13}));
            const QStringList sql = w.query()->sql();
            QCOMPARE(sql.mid(3), (QStringList{lookup::whereMarker(), QStringLiteral("WHERE Upper(\"TEXTO\") LIKE '%X%' "),
                                              lookup::orderByMarker(), QStringLiteral("ORDER BY \"CODIGO\"")}));
        });
        w.open(QString::fromLatin1(kPalavras), 1, 2, 1, pgWordSearch);
        QVERIFY(driver.ran());
        QCOMPARE(env->errors, QStringList());
    }

    // Open: the statement wrapped in the five lines (six with a first sort), the column list,
    // the preselected entries (the same number names other operators in the two windows).
    void openPreparesTheWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("operatorShown");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("2: Contendo first") << "2" << "" << 1 << "Contendo" << QList<int>{1, 2, 3};
        QTest::newRow("5: Iniciado first") << "5" << "" << 1 << "Iniciado" << QList<int>{1, 2, 3};
        QTest::newRow("5: Contendo third") << "5" << "" << 3 << "Contendo" << QList<int>{1, 2, 3};
        QTest::newRow("5: first sort, name trimmed") << "5" << "  TEXTO " << 4 << "=" << QList<int>{3, 1, 2};
    }
    void openPreparesTheWindow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, order);
        QFETCH(int, op);
        QFETCH(QString, operatorShown);
        QFETCH(QList<int>, rows);
        Window w = make(kind);
        QStringList sql, columns;
        QString chosenColumn, chosenOperator;
        QList<int> shown;
        ModalDriver driver(w.form(), [&] {
            sql = w.query()->sql();
            for (int i = 0; i < w.columns()->count(); ++i)
                columns << w.columns()->itemText(i);
            chosenColumn = w.columns()->currentText();
            chosenOperator = w.operators()->currentText();
            shown = codes(*w.query());
            QVERIFY(w.searchButton()->isVisible());
            QVERIFY(w.form()->findChild<QWidget *>(QStringLiteral("Panel1"))->isVisible());
        });
        const QString statement = QStringLiteral("SELECT codigo, texto FROM teste.palavra WHERE codigo <= 3");
        w.open(statement, 1, 2, op, pgWordSearch, order);
        QVERIFY(driver.ran());
        QStringList expected{QStringLiteral("SELECT * FROM ("), statement, QStringLiteral(")"), lookup::whereMarker(),
                             lookup::orderByMarker()};
        if (!order.isEmpty())
            expected << QStringLiteral("ORDER BY \"TEXTO\"");
        QCOMPARE(sql, expected);
        QCOMPARE(columns, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("TEXTO")}));
        QCOMPARE(chosenColumn, QStringLiteral("TEXTO"));
        QCOMPARE(chosenOperator, operatorShown);
        QCOMPARE(shown, rows);
        // The query is closed after the lookup.
        QVERIFY(!w.query()->isActive());
    }

    // OK returns the chosen row's column ResultField; cancel a null QVariant; pgSingle hides
    // the search panel and disables the search item; a refused statement raises out of Open.
    void openResults()
    {
        Window w = make(QStringLiteral("2"));
        {
            ModalDriver driver(w.form(), [&] {
                w.grid()->setCurrentRow(2);
                QTest::mouseClick(w.two->B_OK, Qt::LeftButton);
            });
            QCOMPARE(w.open(QString::fromLatin1(kPalavras), 2, 1, 1, pgWordSearch), QVariant(QStringLiteral("100% puro")));
        }
        {
            bool panelShown = true, searchEnabled = true;
            ModalDriver driver(w.form(), [&] {
                panelShown = w.two->Panel1->isVisible();
                searchEnabled = w.two->Pesquisar1->isEnabled();
                QTest::mouseClick(w.two->B_Cancela, Qt::LeftButton);
            });
            QCOMPARE(w.open(QString::fromLatin1(kPalavras), 1, 1, 1, pgSingle), QVariant());
            QVERIFY(driver.ran());
            QVERIFY(!panelShown);
            QVERIFY(!searchEnabled);
        }
        {
            // A null value comes back as a null QVariant.
            ModalDriver driver(w.form(), [&] {
                w.grid()->setCurrentRow(10);
                QTest::mouseClick(w.two->B_OK, Qt::LeftButton);
            });
            const QVariant v = w.open(QString::fromLatin1(kPalavras), 2, 1, 1, pgSingle);
            QVERIFY(driver.ran());
            QVERIFY(v.isNull());
        }
        bool shown = false;
        ModalDriver never(w.form(), [&] { shown = true; });
        QVERIFY_THROWS_EXCEPTION(nemra::db::Error, w.open(QStringLiteral("SELEC nada"), 1, 1, 1, pgWordSearch));
        QVERIFY(!shown);
        QVERIFY(!w.query()->isActive());
    }

    // TF_PesquisaGlobal5 ends the lookup when a search leaves one row; with two or more the
    // first row is current and the window stays; TF_PesquisaGlobal2 never ends by itself.
    void oneRowEndsTheLookupInGlobal5Only_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QVariant>("result");
        QTest::newRow("5, one row") << "5" << "O'BRIEN" << true << QVariant(QStringLiteral("O'Brien"));
        QTest::newRow("5, two rows") << "5" << "A" << false << QVariant();
        QTest::newRow("5, no row") << "5" << "nada" << false << QVariant();
        QTest::newRow("2, one row") << "2" << "O'BRIEN" << false << QVariant();
    }
    void oneRowEndsTheLookupInGlobal5Only()
    {
        QFETCH(QString, kind);
        QFETCH(QString, word);
        QFETCH(bool, ends);
        QFETCH(QVariant, result);
        Window w = make(kind);
        bool openAfter = true;
        int currentRow = -2;
        ModalDriver driver(w.form(), [&] {
            search(w, QStringLiteral("TEXTO"), QStringLiteral("Iniciado"), QStringLiteral("upper"), word);
            QTest::qWait(0);
            openAfter = w.form()->isVisible();
            currentRow = w.query()->isActive() ? w.query()->currentRow() : -2;
        });
        const QVariant value = w.open(QString::fromLatin1(kPalavras), 2, 2, 1, pgWordSearch);
        QVERIFY(driver.ran());
        QCOMPARE(openAfter, !ends);
        QCOMPARE(value, result);
        if (!ends && word == QLatin1String("A"))
            QCOMPARE(currentRow, 0);
        QCOMPARE(env->services->cursor.cursor(), Cursor::Default);
    }

    // A statement that selects ROWID: no ROWID column on screen, none in the column list,
    // after every opening (a sort too).
    void rowIdIsNeverShownInGlobal5()
    {
        Window w = make(QStringLiteral("5"));
        QStringList entries;
        bool hiddenAtOpen = false, hiddenAfterSort = false, hiddenAfterSearch = false;
        auto rowIdHidden = [&] {
            nemra::widgets::DBGridColumn *c = w.grid()->findColumn(QStringLiteral("ROWID"));
            const int column = int(w.grid()->columns().indexOf(c));
            // Hidden, and never the current cell.
            return c && !c->isVisible() && w.grid()->columnWidth(column) == 0 &&
                   w.grid()->currentColumn() != column;
        };
        ModalDriver driver(w.form(), [&] {
            for (int i = 0; i < w.columns()->count(); ++i)
                entries << w.columns()->itemText(i);
            hiddenAtOpen = rowIdHidden();
            clickTitle(w.grid(), 2);
            hiddenAfterSort = rowIdHidden();
            search(w, QStringLiteral("TEXTO"), QStringLiteral("Contendo"), QStringLiteral("upper"), QStringLiteral("A"));
            hiddenAfterSearch = rowIdHidden();
        });
        // DefaultField 2 names CODIGO before ROWID leaves the list, and stays on it.
        w.open(QStringLiteral("SELECT ROWID, codigo, texto FROM teste.palavra"), 2, 2, 3, pgWordSearch);
        QVERIFY(driver.ran());
        QCOMPARE(env->errors, QStringList());
        QCOMPARE(entries, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("TEXTO")}));
        QVERIFY(hiddenAtOpen);
        QVERIFY(hiddenAfterSort);
        QVERIFY(hiddenAfterSearch);
    }

    // The hourglass shows during a search and a sort, and the default cursor comes back on
    // every way out: rows found, one row chosen, a list (silent end), a refused statement.
    void hourGlassAlwaysComesBack()
    {
        Window w = make(QStringLiteral("5"));
        QList<QList<Cursor>> histories;
        QList<Cursor> afterError;
        auto &cursor = env->services->cursor;
        ModalDriver driver(w.form(), [&] {
            for (const QString &word : {QStringLiteral("A"), QStringLiteral("nada")}) {
                cursor.clear();
                search(w, QStringLiteral("TEXTO"), QStringLiteral("Iniciado"), QStringLiteral("upper"), word);
                histories << cursor.history();
            }
            cursor.clear();
            clickTitle(w.grid(), 1);
            histories << cursor.history();
            // A refused WHERE line: a number column compared with a text.
            cursor.clear();
            search(w, QStringLiteral("CODIGO"), QStringLiteral(">"), QStringLiteral("exact"), QStringLiteral("x"));
            afterError = cursor.history();
            cursor.clear();
            search(w, QStringLiteral("TEXTO"), QStringLiteral("="), QStringLiteral("exact"), QStringLiteral("axb"));
            histories << cursor.history();
        });
        QCOMPARE(w.open(QString::fromLatin1(kPalavras), 1, 2, 1, pgWordSearch), QVariant(5.0));
        QVERIFY(driver.ran());
        const QList<Cursor> wait{Cursor::HourGlass, Cursor::Default};
        QCOMPARE(histories, (QList<QList<Cursor>>{wait, wait, wait, wait}));
        QCOMPARE(afterError, wait);
        QCOMPARE(env->errors.size(), 1);
        QCOMPARE(cursor.cursor(), Cursor::Default);
    }
};

NEMRA_TEST_MAIN(TestWordSearch)
#include "tst_lookup_wordsearch.moc"
