// TF_PesquisaGlobal on the live cluster: the WordSearch parameter by match mode, the chosen row
// and GetResults, and the sort by a title (OrdenaGridPorColuna): ascending, descending,
// ascending, the WHERE part and parameter values kept, "Erro no filtro!" with the statement
// restored, a grid without a query left alone, the hourglass back on every way out.
#include "lookup/TF_PesquisaGlobal.h"

#include "LookupFixture.h"
#include "ui/CursorService.h"
#include "ui/SilentAbort.h"
#include "widgets/MenuItem.h"
#include "widgets/SpeedButton.h"
#include "widgets/db/DBGrid.h"
#include "widgets/db/DBGridColumn.h"
#include "widgets/db/DBGridModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

using namespace lookuptest;
using nemra::ui::Cursor;

namespace {

const char *kByWord = "SELECT codigo, texto FROM teste.palavra WHERE Upper(texto) LIKE :WordSearch ORDER BY codigo";

// As a user clicks: after the grid has laid out what the last search brought.
void clickTitle(nemra::widgets::DBGrid *grid, int column)
{
    QCoreApplication::processEvents();
    QHeaderView *titles = grid->view()->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(column) + 5, 5));
}

} // namespace

class TestGlobal : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment> env;
    TF_PesquisaGlobal *w = nullptr;

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<Environment>(); }
    void init()
    {
        env->reset();
        env->app->createForm(w);
    }
    void cleanup()
    {
        if (w)
            w->destroyNow();
        w = nullptr;
    }
    void cleanupTestCase() { env.reset(); }

    // The match mode and the word (upper-cased, trimmed) make the parameter; the word is a
    // bound value, so quotes and the rest find their rows.
    void matchModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("Conteúdo") << "RadioButton1" << " ão " << "%ÃO%" << QList<int>{9, 12};
        QTest::newRow("Iniciado por") << "RadioButton2" << "a_" << "A_%" << QList<int>{2, 4, 5, 9};
        QTest::newRow("Finalizado por") << "RadioButton3" << "--" << "%--" << QList<int>{7};
        QTest::newRow("a quote") << "RadioButton1" << "o'b" << "%O'B%" << QList<int>{1};
        QTest::newRow("a bind marker") << "RadioButton2" << ":wordsearch" << ":WORDSEARCH%" << QList<int>{13};
        QTest::newRow("empty word: every text") << "RadioButton3" << "" << "%"
                                                << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13};
    }
    void matchModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, word);
        QFETCH(QString, pattern);
        QFETCH(QList<int>, rows);
        QList<int> atShow, found;
        QString param;
        ModalDriver driver(w, [&] {
            atShow = codes(*w->Query);
            QVERIFY(w->Word_Search->hasFocus());
            w->findChild<QRadioButton *>(mode)->setChecked(true);
            w->Word_Search->setText(word);
            QTest::mouseClick(w->B_Pesquisa, Qt::LeftButton);
            found = codes(*w->Query);
            param = w->Query->paramByName(QStringLiteral("WordSearch")).asString();
        });
        w->Query->setSqlText(QString::fromLatin1(kByWord));
        w->ResultField = 1;
        w->WordSearch = true;
        w->Word_Search->setText(QStringLiteral("left from before"));
        QCOMPARE(w->Open(), QVariant());
        QVERIFY(driver.ran());
        QCOMPARE(env->errors, QStringList());
        // At show the word is emptied and the statement runs with it ("Conteúdo" is checked at
        // first: every text).
        QCOMPARE(atShow.size(), 12);
        QCOMPARE(param, pattern);
        QCOMPARE(found, rows);
        QVERIFY(!w->Query->isActive());
    }

    // OK: the value of column ResultField of the current row, every column for GetResults;
    // cancel: null, GetResults as it was.
    void resultsOfTheChosenRow()
    {
        w->Query->setSqlText(QString::fromLatin1(kByWord));
        w->ResultField = 2;
        w->WordSearch = true;
        {
            ModalDriver driver(w, [&] {
                w->DBGrid1->setCurrentRow(2);
                doubleClick(w->DBGrid1->view()->viewport(),
                            w->DBGrid1->view()->visualRect(w->DBGrid1->model()->index(2, 1)).center());
            });
            QCOMPARE(w->Open(), QVariant(QStringLiteral("100% puro")));
        }
        QCOMPARE(w->GetResults(1), QVariant(3.0));
        QCOMPARE(w->GetResults(2), QVariant(QStringLiteral("100% puro")));
        QVERIFY(w->GetResults(0).isNull());
        QVERIFY(w->GetResults(3).isNull());
        {
            ModalDriver driver(w, [&] {
                w->DBGrid1->setCurrentRow(0);
                QTest::mouseClick(w->B_Cancela, Qt::LeftButton);
            });
            QCOMPARE(w->Open(), QVariant());
        }
        QCOMPARE(w->GetResults(1), QVariant(3.0));
        // Without the search panel: hidden, the grid has the focus, F3's item is off.
        w->Query->setSqlText(QStringLiteral("SELECT codigo FROM teste.palavra WHERE codigo > 12"));
        w->WordSearch = false;
        w->ResultField = 1;
        bool panelHidden = false, searchOff = false;
        {
            ModalDriver driver(w, [&] {
                panelHidden = !w->Panel1->isVisible();
                searchOff = !w->Pesquisar1->isEnabled();
                QTest::mouseClick(w->B_OK, Qt::LeftButton);
            });
            QCOMPARE(w->Open(), QVariant(13.0));
        }
        QVERIFY(panelHidden);
        QVERIFY(searchOff);
    }

    // The same title three times: ascending, descending, ascending; another title: ascending.
    // The WHERE part and the parameter values stay.
    void titleClicksToggleTheDirection()
    {
        QList<QList<int>> orders;
        QStringList texts;
        ModalDriver driver(w, [&] {
            w->Word_Search->setText(QStringLiteral("a"));
            QTest::mouseClick(w->B_Pesquisa, Qt::LeftButton); // %A%
            for (int column : {0, 0, 0, 1}) {
                env->services->cursor.clear();
                clickTitle(w->DBGrid1, column);
                orders << codes(*w->Query);
                texts << w->Query->sqlText();
                QCOMPARE(w->DBGrid1->rowCount(), 8);
                QCOMPARE(env->services->cursor.history(), (QList<Cursor>{Cursor::HourGlass, Cursor::Default}));
            }
        });
        w->Query->setSqlText(QString::fromLatin1(kByWord));
        w->ResultField = 1;
        w->WordSearch = true;
        w->Open();
        QVERIFY(driver.ran());
        QCOMPARE(env->errors, QStringList());
        QCOMPARE(orders.size(), 4);
        QCOMPARE(orders.at(0), (QList<int>{2, 4, 5, 7, 8, 9, 12, 13}));
        QCOMPARE(orders.at(1), (QList<int>{13, 12, 9, 8, 7, 5, 4, 2}));
        QCOMPARE(orders.at(2), (QList<int>{2, 4, 5, 7, 8, 9, 12, 13}));
        // TEXTO in byte order: "/* c", ":Wor", "São", "a_b", "aspas", "axb", "ação", "x; D".
        QCOMPARE(orders.at(3), (QList<int>{8, 13, 12, 4, 2, 5, 9, 7}));
        QCOMPARE(texts.at(0), QStringLiteral("SELECT codigo, texto FROM teste.palavra  where Upper(texto) LIKE :WordSearch"
                                             " order by \"CODIGO\" ASC /* ORDER ASC */"));
        QVERIFY(texts.at(1).endsWith(QLatin1String(" order by \"CODIGO\" DESC /* ORDER DESC */")));
        QVERIFY(texts.at(3).endsWith(QLatin1String(" order by \"TEXTO\" ASC /* ORDER ASC */")));
    }

    // A statement with parameters of its own and no WHERE keyword in a form the routine knows:
    // the values are kept; a column name with a double quote is named safely.
    void sortKeepsParametersAndQuotesNames()
    {
        QList<int> sorted;
        QString text;
        ModalDriver driver(w, [&] {
            clickTitle(w->DBGrid1, 1);
            sorted = codes(*w->Query);
            text = w->Query->sqlText();
        });
        w->Query->setSqlText(QStringLiteral("SELECT codigo, texto AS \"TEXTO\"\"X\" FROM teste.palavra\n"
                                            "WHERE codigo BETWEEN :de AND :ate"));
        w->Query->paramByName(QStringLiteral("de")).setAsFloat(2);
        w->Query->paramByName(QStringLiteral("ate")).setAsFloat(5);
        w->ResultField = 1;
        w->WordSearch = false;
        w->Open();
        QVERIFY(driver.ran());
        QCOMPARE(env->errors, QStringList());
        QCOMPARE(sorted, (QList<int>{3, 4, 2, 5}));
        QVERIFY(text.endsWith(QLatin1String(" order by \"TEXTO\"\"X\" ASC /* ORDER ASC */")));
    }

    // A sort the server refuses: "Erro no filtro!", the previous statement (and rows) back, a
    // silent end, the default cursor.
    void refusedSortRestoresTheStatement()
    {
        QString before, after;
        QList<int> rowsBefore, rowsAfter;
        bool silent = false;
        ModalDriver driver(w, [&] {
            before = w->Query->sqlText();
            rowsBefore = codes(*w->Query);
            nemra::widgets::DBGridColumn missing(QStringLiteral("NAO_EXISTE"));
            try {
                OrdenaGridPorColuna(w->DBGrid1, &missing);
            } catch (const nemra::ui::SilentAbort &) {
                silent = true;
            }
            after = w->Query->sqlText();
            rowsAfter = codes(*w->Query);
        });
        w->Query->setSqlText(QStringLiteral("SELECT codigo, texto FROM teste.palavra WHERE codigo < 4 ORDER BY codigo"));
        w->ResultField = 1;
        w->WordSearch = false;
        w->Open();
        QVERIFY(driver.ran());
        QVERIFY(silent);
        QCOMPARE(env->services->message.count(), 1);
        QCOMPARE(env->services->message.last().text, QStringLiteral("Erro no filtro!"));
        QCOMPARE(env->services->message.last().icon, nemra::ui::MessageIcon::Error);
        QCOMPARE(env->services->message.last().buttons, nemra::ui::MessageButtons(nemra::ui::MessageButton::Ok));
        QCOMPARE(after, before);
        QCOMPARE(rowsAfter, rowsBefore);
        QCOMPARE(env->services->cursor.cursor(), Cursor::Default);
        QCOMPARE(env->errors, QStringList());
    }

    // A grid without a query: nothing happens, the cursor comes back.
    void gridWithoutAQueryIsLeftAlone()
    {
        nemra::widgets::DBGrid grid;
        nemra::widgets::DBGridColumn column(QStringLiteral("CODIGO"));
        OrdenaGridPorColuna(&grid, &column);
        QCOMPARE(env->services->cursor.history(), (QList<Cursor>{Cursor::HourGlass, Cursor::Default}));
        QCOMPARE(env->services->message.count(), 0);
    }

    // The caller's statement already sorted by the clicked column (no direction): the first click
    // leaves it as it is, the next sorts ascending.
    void statementAlreadySortedByTheColumn()
    {
        QStringList texts;
        ModalDriver driver(w, [&] {
            for (int i = 0; i < 2; ++i) {
                clickTitle(w->DBGrid1, 0);
                texts << w->Query->sqlText();
            }
        });
        w->Query->setSqlText(QStringLiteral("SELECT codigo FROM teste.palavra ORDER BY \"CODIGO\""));
        w->ResultField = 1;
        w->WordSearch = false;
        w->Open();
        QVERIFY(driver.ran());
        QCOMPARE(texts.at(0), QStringLiteral("SELECT codigo FROM teste.palavra "));
        QCOMPARE(texts.at(1), QStringLiteral("SELECT codigo FROM teste.palavra \n order by \"CODIGO\" ASC /* ORDER ASC */"));
    }
};

NEMRA_TEST_MAIN(TestGlobal)
#include "tst_lookup_global.moc"
