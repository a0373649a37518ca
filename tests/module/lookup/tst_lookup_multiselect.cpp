// TF_PesquisaGlobal5Report on the live cluster: the parameters and their reset, single and
// multiple choice, the marking buttons, the state filter with its message and red rows, the
// one-row choice at the first search, the columns, and errors inside Open reported to the user
// with no half-filled result.
#include "lookup/LookupSql.h"
#include "lookup/TF_PesquisaGlobal5Report.h"

#include "LookupFixture.h"
#include "ui/CursorService.h"
#include "widgets/MenuItem.h"
#include "widgets/SpeedButton.h"
#include "widgets/db/DBGrid.h"
#include "widgets/db/DBGridColumn.h"
#include "widgets/db/DBGridModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>

using namespace lookuptest;
using nemra::ui::Cursor;

namespace {

// Rows 1 to 5; row 3 starts ticked.
const char *kMarked = "SELECT DECODE(codigo, 3, 1, 0) SEL, codigo, texto FROM teste.palavra WHERE codigo <= 5";
// Rows 1 to 6 with their state (odd codes active).
const char *kWithState = "SELECT codigo, texto, ativo FROM teste.palavra WHERE codigo <= 6";

bool isReset(const TParametrosPesquisa &p)
{
    return p.Sql.isEmpty() && p.ResultField == QVariant(1) && p.DefaultField == QVariant(2) &&
           p.DefaultOperator == QVariant(3) && p.nomeCampoAtivo.isEmpty() && p.Style == pgWordSearch &&
           !p.utilizaMultiplasSelecao;
}

QStringList list(const std::unique_ptr<QStringList> &l)
{
    return l ? *l : QStringList{QStringLiteral("<nil>")};
}

} // namespace

class TestMultiSelect : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment> env;
    TF_PesquisaGlobal5Report *w = nullptr;

    void clickTick(int row)
    {
        QCoreApplication::processEvents();
        QTableView *view = w->cxGrid1->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(w->cxGrid1->model()->index(row, 0)).center());
    }
    int visibleColumns() const
    {
        int n = 0;
        for (int c = 0; c < w->cxGrid1->columnCount(); ++c)
            if (w->cxGrid1->column(c)->isVisible())
                ++n;
        return n;
    }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < w->ComboBox1->count(); ++i)
            out << w->ComboBox1->itemText(i);
        return out;
    }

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

    void createdWithTheParametersReset()
    {
        QVERIFY(isReset(w->parametrosPesquisa));
        QCOMPARE(w->caption(), QStringLiteral("Pesquisa "));
    }

    // Multiple choice: what OK returns after the user's marks, in row order.
    void marks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("as the statement marked them") << "" << QStringList{"3"};
        QTest::newRow("none ticked: an empty list") << "untick 2" << QStringList{};
        QTest::newRow("a row ticked in the grid") << "tick 0" << QStringList{"1", "3"};
        QTest::newRow("Selecionar Todos") << "b_SelecionarTodos" << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("Desmarcar Todos") << "b_DesmarcarTodos" << QStringList{};
        QTest::newRow("Inverter Seleção") << "b_InverterSelecao" << QStringList{"1", "2", "4", "5"};
        QTest::newRow("Inverter twice") << "b_InverterSelecao b_InverterSelecao" << QStringList{"3"};
        QTest::newRow("double click ticks and chooses") << "dblclick 4" << QStringList{"3", "5"};
    }
    void marks()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, chosen);
        int rowAfterButtons = -1;
        ModalDriver driver(w, [&] {
            QCOMPARE(codes(*w->Query), (QList<int>{1, 2, 3, 4, 5}));
            w->cxGrid1->setCurrentRow(1);
            const QStringList steps = action.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (int i = 0; i < steps.size(); ++i) {
                const QString &step = steps.at(i);
                if (step == QLatin1String("tick") || step == QLatin1String("untick")) {
                    clickTick(steps.at(++i).toInt());
                } else if (step == QLatin1String("dblclick")) {
                    QTableView *view = w->cxGrid1->view();
                    doubleClick(view->viewport(),
                                view->visualRect(w->cxGrid1->model()->index(steps.at(++i).toInt(), 2)).center());
                    return;
                } else {
                    QTest::mouseClick(w->findChild<nemra::widgets::SpeedButton *>(step), Qt::LeftButton);
                    rowAfterButtons = w->Query->currentRow();
                }
            }
            QTest::mouseClick(w->B_OK, Qt::LeftButton);
        });
        w->parametrosPesquisa.Sql = QString::fromLatin1(kMarked);
        w->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const std::unique_ptr<QStringList> result = w->Open();
        QVERIFY(driver.ran());
        QCOMPARE(env->errors, QStringList());
        QCOMPARE(list(result), chosen);
        if (rowAfterButtons >= 0)
            QCOMPARE(rowAfterButtons, 1); // the buttons come back to the row the user was on
        QVERIFY(isReset(w->parametrosPesquisa));
        QVERIFY(!w->Query->isActive());
    }

    // ResultField counts from the first column after SEL with multiple choice, from the first
    // column without it.
    void resultField_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<int>("resultField");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("multiple, 1") << true << 1 << QStringList{"3"};
        QTest::newRow("multiple, 2") << true << 2 << QStringList{"100% puro"};
        QTest::newRow("single, 1") << false << 1 << QStringList{"2"};
        QTest::newRow("single, 2") << false << 2 << QStringList{"aspas \"duplas\""};
    }
    void resultField()
    {
        QFETCH(bool, multiple);
        QFETCH(int, resultField);
        QFETCH(QStringList, chosen);
        ModalDriver driver(w, [&] {
            w->cxGrid1->setCurrentRow(1);
            QTest::mouseClick(w->B_OK, Qt::LeftButton);
        });
        w->parametrosPesquisa.Sql = multiple ? QString::fromLatin1(kMarked)
                                             : QStringLiteral("SELECT codigo, texto FROM teste.palavra WHERE codigo <= 5");
        w->parametrosPesquisa.utilizaMultiplasSelecao = multiple;
        w->parametrosPesquisa.ResultField = resultField;
        QCOMPARE(list(w->Open()), chosen);
    }

    // A lone row at the first search ends the lookup at once: with multiple choice it is
    // returned although not ticked.
    void oneRowAtTheFirstSearch_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QString>("sql");
        QTest::newRow("multiple, not ticked") << true << "SELECT 0 SEL, codigo, texto FROM teste.palavra WHERE codigo = 7";
        QTest::newRow("single") << false << "SELECT codigo, texto FROM teste.palavra WHERE codigo = 7";
    }
    void oneRowAtTheFirstSearch()
    {
        QFETCH(bool, multiple);
        QFETCH(QString, sql);
        ModalDriver driver(w, [] {});
        w->parametrosPesquisa.Sql = sql;
        w->parametrosPesquisa.utilizaMultiplasSelecao = multiple;
        QCOMPARE(list(w->Open()), QStringList{QStringLiteral("7")});
        QVERIFY(!driver.ran());
        QVERIFY(!w->isVisible());
        QCOMPARE(env->services->cursor.cursor(), Cursor::Default);
        QVERIFY(isReset(w->parametrosPesquisa));
    }

    // A later search that leaves one row ends the lookup too; the word stays for the next
    // lookup and takes part in its first search.
    void oneRowLaterAndTheWordKept()
    {
        {
            ModalDriver driver(w, [&] {
                w->ComboBox2->setCurrentText(QStringLiteral("="));
                w->Word_Search->setText(QStringLiteral("axb"));
                QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
            });
            w->parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, texto FROM teste.palavra");
            QCOMPARE(list(w->Open()), QStringList{QStringLiteral("5")});
        }
        // Same word, operator 1 ("Iniciado") on TEXTO, upper-cased: AXB% finds one row at show.
        ModalDriver never(w, [] {});
        w->parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, texto FROM teste.palavra");
        w->parametrosPesquisa.DefaultOperator = 1;
        QCOMPARE(list(w->Open()), QStringList{QStringLiteral("5")});
        QVERIFY(!never.ran());
    }

    void cancelGivesNilAndResets()
    {
        ModalDriver driver(w, [&] { QTest::mouseClick(w->B_Cancela, Qt::LeftButton); });
        w->parametrosPesquisa.Sql = QString::fromLatin1(kMarked);
        w->parametrosPesquisa.utilizaMultiplasSelecao = true;
        w->parametrosPesquisa.ResultField = 2;
        QVERIFY(!w->Open());
        QVERIFY(driver.ran());
        QVERIFY(isReset(w->parametrosPesquisa));
        QVERIFY(!w->Query->isActive());
    }

    // The grid's columns: the tick column with multiple choice (no caption), one per column of
    // the statement, SEL and the active column out of the column list, the active column never
    // on screen; a second lookup with more columns shows them all.
    void columns()
    {
        QStringList firstEntries, secondEntries;
        int firstVisible = 0, secondVisible = 0;
        bool tickShown = false, tickShownSecond = true, activeHidden = false, panelShown = false;
        QString tickCaption = QStringLiteral("?"), chosenColumn, chosenOperator;
        {
            ModalDriver driver(w, [&] {
                firstEntries = entries();
                firstVisible = visibleColumns();
                tickShown = w->grdColunSelecionado->isVisible();
                tickCaption = w->grdColunSelecionado->caption();
                activeHidden = !w->grdAtivo->isVisible() && w->grdAtivo->fieldName() == QLatin1String("ATIVO");
                panelShown = w->pnlMultiplasSelecao->isVisible();
                chosenColumn = w->ComboBox1->currentText();
                chosenOperator = w->ComboBox2->currentText();
            });
            w->parametrosPesquisa.Sql = QStringLiteral("SELECT 0 SEL, codigo, ativo FROM teste.palavra");
            w->parametrosPesquisa.utilizaMultiplasSelecao = true;
            w->parametrosPesquisa.DefaultField = 1;
            w->parametrosPesquisa.DefaultOperator = 5;
            w->Open();
        }
        QCOMPARE(firstEntries, QStringList{QStringLiteral("CODIGO")});
        QCOMPARE(firstVisible, 2); // the tick and CODIGO
        QVERIFY(tickShown);
        QCOMPARE(tickCaption, QString());
        QVERIFY(activeHidden);
        QVERIFY(panelShown);
        QCOMPARE(chosenColumn, QStringLiteral("CODIGO"));
        QCOMPARE(chosenOperator, QStringLiteral("<"));

        ModalDriver driver(w, [&] {
            secondEntries = entries();
            secondVisible = visibleColumns();
            tickShownSecond = w->grdColunSelecionado->isVisible();
        });
        w->parametrosPesquisa.Sql = QStringLiteral(
            "SELECT codigo c1, codigo c2, codigo c3, codigo c4, codigo c5, codigo c6, codigo c7, codigo c8, texto "
            "FROM teste.palavra");
        w->Open();
        QCOMPARE(secondEntries.size(), 9);
        QCOMPARE(secondVisible, 9);
        QVERIFY(!tickShownSecond);
        QCOMPARE(env->errors, QStringList());
    }

    // The state filter: active rows at first; both boxes: every row, the inactive ones in red;
    // only "Inativos": the inactive rows; neither: the message, the rows stay.
    void stateFilter()
    {
        QList<int> atShow, both, inactiveOnly, neither;
        QList<QColor> colours;
        bool panelShown = false;
        int messages = -1;
        ModalDriver driver(w, [&] {
            panelShown = w->pnlAtivo->isVisible();
            atShow = codes(*w->Query);
            QTest::mouseClick(w->chkInativos, Qt::LeftButton);
            both = codes(*w->Query);
            for (int row = 0; row < both.size(); ++row)
                colours << w->cellTextColour(row, false);
            QTest::mouseClick(w->chkAtivos, Qt::LeftButton);
            inactiveOnly = codes(*w->Query);
            env->services->message.clear();
            QTest::mouseClick(w->chkInativos, Qt::LeftButton);
            messages = env->services->message.count();
            neither = codes(*w->Query);
            QTest::mouseClick(w->B_OK, Qt::LeftButton);
        });
        w->parametrosPesquisa.Sql = QString::fromLatin1(kWithState);
        w->parametrosPesquisa.ResultField = 1;
        const std::unique_ptr<QStringList> result = w->Open();
        QVERIFY(driver.ran());
        QCOMPARE(env->errors, QStringList());
        QVERIFY(panelShown);
        QCOMPARE(atShow, (QList<int>{1, 3, 5}));
        QCOMPARE(both, (QList<int>{1, 2, 3, 4, 5, 6}));
        const QColor red(Qt::red), black(Qt::black);
        QCOMPARE(colours, (QList<QColor>{black, red, black, red, black, red}));
        QCOMPARE(inactiveOnly, (QList<int>{2, 4, 6}));
        QCOMPARE(messages, 1);
        QCOMPARE(env->services->message.last().text,
                 QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        QCOMPARE(env->services->message.last().icon, nemra::ui::MessageIcon::Information);
        QCOMPARE(neither, inactiveOnly);
        QCOMPARE(list(result), QStringList{QStringLiteral("2")});
        // The selected row is white on navy; without the state filter every row is black.
        QCOMPARE(w->cellTextColour(0, true), QColor(Qt::white));
    }

    // At show the boxes come back to "Ativos" alone with one search and no message, whatever
    // the last user left.
    void stateBoxesAtShow()
    {
        {
            ModalDriver driver(w, [&] {
                QTest::mouseClick(w->chkInativos, Qt::LeftButton);
                QTest::mouseClick(w->chkAtivos, Qt::LeftButton); // only "Inativos" left
            });
            w->parametrosPesquisa.Sql = QString::fromLatin1(kWithState);
            w->Open();
        }
        env->services->message.clear();
        QList<int> atShow;
        bool ativos = false, inativos = true;
        ModalDriver driver(w, [&] {
            atShow = codes(*w->Query);
            ativos = w->chkAtivos->isChecked();
            inativos = w->chkInativos->isChecked();
        });
        QSignalSpy opened(w->Query, &nemra::db::Query::opened);
        w->parametrosPesquisa.Sql = QString::fromLatin1(kWithState);
        w->Open();
        QCOMPARE(env->services->message.count(), 0);
        QCOMPARE(atShow, (QList<int>{1, 3, 5}));
        QVERIFY(ativos);
        QVERIFY(!inativos);
        QCOMPARE(opened.count(), 2); // the base statement in Open, then the one search at show
    }

    // ATIVO anywhere in the statement turns the state filter on, a table name too: here the
    // statement has no such column, so the filtered search is refused and reported.
    void ativoInATableName()
    {
        bool panelShown = false;
        QString name;
        ModalDriver driver(w, [&] {
            panelShown = w->pnlAtivo->isVisible();
            name = w->parametrosPesquisa.nomeCampoAtivo;
        });
        w->parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, descricao FROM teste.bem_ativo");
        w->Open();
        QVERIFY(driver.ran());
        QVERIFY(panelShown);
        QCOMPARE(name, QStringLiteral("ATIVO"));
        QCOMPARE(env->errors.size(), 1);
        QVERIFY(w->Query->sql().last() == QLatin1String(" AND \"ATIVO\" = 1 "));
        QCOMPARE(env->services->cursor.cursor(), Cursor::Default);
    }

    // An error inside Open reaches the user through the exception hook; Open gives nil (never
    // a half-filled list) and resets the parameters.
    void errorsInOpenAreReported_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a refused statement") << "SELECT nada FROM teste.nada" << false << false;
        QTest::newRow("more columns than the grid has")
            << "SELECT 0 SEL, codigo a, codigo b, codigo c, codigo d, codigo e, codigo f, codigo g, codigo h, codigo i, "
               "codigo j, ativo FROM teste.palavra" << true << false;
        QTest::newRow("multiple choice without SEL") << "SELECT codigo, texto FROM teste.palavra" << true << true;
    }
    void errorsInOpenAreReported()
    {
        QFETCH(QString, sql);
        QFETCH(bool, multiple);
        QFETCH(bool, shown);
        ModalDriver driver(w, [&] { QTest::mouseClick(w->B_OK, Qt::LeftButton); });
        w->parametrosPesquisa.Sql = sql;
        w->parametrosPesquisa.utilizaMultiplasSelecao = multiple;
        w->parametrosPesquisa.ResultField = 2;
        QVERIFY(!w->Open());
        QCOMPARE(driver.ran(), shown);
        QCOMPARE(env->errors.size(), 1);
        QVERIFY(isReset(w->parametrosPesquisa));
        QVERIFY(!w->Query->isActive());
        QCOMPARE(env->services->cursor.cursor(), Cursor::Default);
    }

    // The statement the search writes: the base around the caller's statement, the WHERE line
    // between the markers, the state line at the end.
    void searchStatement()
    {
        QStringList sql;
        ModalDriver driver(w, [&] {
            w->Word_Search->setText(QStringLiteral("o'"));
            QTest::mouseClick(w->chkInativos, Qt::LeftButton);
            sql = w->Query->sql();
        });
        w->parametrosPesquisa.Sql = QString::fromLatin1(kWithState);
        w->Open();
        QCOMPARE(sql, (QStringList{QStringLiteral("SELECT T.*  FROM ("), QString::fromLatin1(kWithState),
                                   QStringLiteral(") T "), lookup::whereMarker(),
                                   QStringLiteral("WHERE Upper(\"TEXTO\") LIKE '%O''%' "), lookup::orderByMarker(),
                                   QString()}));
    }

    // The demo host's way in: the parameters by name, the list (or a null QVariant) back.
    void invokableOpen()
    {
        ModalDriver driver(w, [&] { QTest::mouseClick(w->B_OK, Qt::LeftButton); });
        QVariant result;
        QVERIFY(QMetaObject::invokeMethod(
            w, "openLookup", Q_RETURN_ARG(QVariant, result),
            Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral("Sql"), QString::fromLatin1(kMarked)},
                                            {QStringLiteral("utilizaMultiplasSelecao"), true}}))));
        QCOMPARE(result, QVariant(QStringList{QStringLiteral("3")}));
        ModalDriver cancel(w, [&] { QTest::mouseClick(w->B_Cancela, Qt::LeftButton); });
        QVERIFY(QMetaObject::invokeMethod(w, "openLookup", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral("Sql"), QString::fromLatin1(kMarked)}}))));
        QVERIFY(result.isNull());
    }
};

NEMRA_TEST_MAIN(TestMultiSelect)
#include "tst_lookup_multiselect.moc"
