// What the users of the search windows see before they type: each window's caption and size
// once shown, its buttons, case and match buttons, operator list and menus with their keys.
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"

#include "LookupFixture.h"
#include "widgets/MenuItem.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpeedButton.h"

#include <QAbstractButton>
#include <QComboBox>

using namespace lookuptest;

// Checks the fixed look of the four search windows against a table with one row per window.
// windows() hands each row's kind to shown(), which creates the window, opens it modally over the
// fixture table and calls back while it is on screen; the callback compares caption, size,
// buttons, operators and menus. The expectations are packed into strings split on '=' and ':', so
// those two characters cannot appear inside a caption or hint. The environment is shared by all
// rows, but each window is made and destroyed within its own row.
class TestDesign : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment> env;

    // Shows `kind` over a small statement and hands the shown window to `look`.
    void shown(const QString &kind, const std::function<void(nemra::ui::Form *)> &look)
    {
        const QString sql = QStringLiteral("SELECT codigo, texto FROM teste.palavra");
        nemra::ui::Form *form = nullptr;
        // Opening is put off into a function because it blocks until the window closes, and the
        // driver has to exist before that. It captures the typed pointers by reference and runs
        // while they are still in scope.
        std::function<void()> open;
        TF_PesquisaGlobal *one = nullptr;
        TF_PesquisaGlobal2 *two = nullptr;
        TF_PesquisaGlobal5 *five = nullptr;
        TF_PesquisaGlobal5Report *report = nullptr;
        if (kind == QLatin1String("1")) {
            env->app->createForm(one);
            form = one;
            open = [&] {
                // This window runs the statement its caller has set on Query, so the WHERE part
                // with :WordSearch is written here; the next two are handed the bare statement.
                one->Query->setSqlText(sql + QStringLiteral(" WHERE Upper(texto) LIKE :WordSearch"));
                one->ResultField = 1;
                // With false the window would hide its search panel and switch off the F3 menu
                // item, and the row expects the search controls as they normally appear.
                one->WordSearch = true;
                one->Open();
            };
        } else if (kind == QLatin1String("2")) {
            env->app->createForm(two);
            form = two;
            open = [&] { two->Open(sql, 1, 2, 1, pgWordSearch); };
        } else if (kind == QLatin1String("5")) {
            env->app->createForm(five);
            form = five;
            open = [&] { five->Open(sql, 1, 2, 1, pgWordSearch, QString()); };
        } else {
            env->app->createForm(report);
            form = report;
            open = [&] {
                // Unlike the shared statement, this one also selects SEL and ativo, and multiple
                // selection is switched on. The row for this window expects the three selection
                // buttons and the Ativos and Inativos boxes to be visible.
                report->parametrosPesquisa.Sql = QStringLiteral("SELECT 0 SEL, codigo, texto, ativo FROM teste.palavra");
                report->parametrosPesquisa.utilizaMultiplasSelecao = true;
                report->Open();
            };
        }
        // Created before open(), since its timer fires inside the modal run. Once look() is done
        // the driver cancels the window, which lets open() return.
        ModalDriver driver(form, [&] { look(form); });
        open();
        // Without this check a window that never appeared would pass, because none of the
        // comparisons in look() would have run.
        QVERIFY(driver.ran());
        QCOMPARE(env->errors, QStringList());
        // The application object serves every row, so the window is destroyed here instead of
        // staying until the environment goes.
        form->destroyNow();
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<Environment>(); }
    void init() { env->reset(); }
    void cleanupTestCase() { env.reset(); }

    void windows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("buttons");   // name=caption[=hint], visible ones
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("operators");
        QTest::addColumn<QStringList>("menus");     // menu:item=caption=key
        // Both lists hold the same nine operators and differ in which of the text matches comes
        // first. The comparison respects order, so the entry at the top is part of the
        // expectation.
        const QStringList contendoFirst{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};
        const QStringList iniciadoFirst{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
        QTest::newRow("TF_PesquisaGlobal")
            << "1" << QSize(426, 336)
            << QStringList{"B_OK=&OK", "B_Cancela=&Cancela", "B_Pesquisa=&Pesquisar"} << QStringList{"B_Tabela"}
            << QStringList{}
            << QStringList{"PopupMenu1:Pesquisar1=&Pesquisar=F3", "PopupMenu1:OK1=OK=Return",
                           "PopupMenu1:Cancela1=Cancela=Esc", "PopupMenu2:Pesquisar2=&Localizar=Return"};
        QTest::newRow("TF_PesquisaGlobal2")
            << "2" << QSize(705, 440)
            << QStringList{"B_OK=&OK", "B_Cancela=&Cancela", "B_Pesquisa=&Pesquisar"} << QStringList{"B_Tabela"}
            << contendoFirst
            << QStringList{"PopupMenu1:Pesquisar1=&Pesquisar=F3", "PopupMenu1:OK1=OK=Return",
                           "PopupMenu1:Cancela1=Cancela=Esc", "PopupMenu2:Localizar1=&Localizar=Return"};
        QTest::newRow("TF_PesquisaGlobal5")
            << "5" << QSize(540, 438)
            << QStringList{"B_OK=&OK", "B_Cancela=&Cancela", "B_Localiza=&Localizar=Localiza um registro"}
            << QStringList{"B_Tabela"} << iniciadoFirst
            << QStringList{"PopupMenu1:Pesquisar1=&Localizar=F3", "PopupMenu1:OK1=OK=Return",
                           "PopupMenu1:Cancela1=Cancela=Esc", "PopupMenu2:Localizar1=&Localizar=Return"};
        QTest::newRow("TF_PesquisaGlobal5Report")
            << "R" << QSize(526, 380)
            << QStringList{"B_OK=&OK", "B_Cancela=&Cancela", "B_Localiza=&Localizar=Localiza um registro",
                           "b_SelecionarTodos==Selecionar Todos", "b_DesmarcarTodos==Desmarcar Todos",
                           "b_InverterSelecao==Inverter Seleção", "chkAtivos=Ativos", "chkInativos=Inativos",
                           "RadioMaiuscula=&Maiúsculas", "RadioMinuscula=Mi&núsculas", "RadioIdentico=&Idêntico"}
            << QStringList{"B_Tabela"} << iniciadoFirst
            << QStringList{"PopupMenu1:Pesquisar1=&Localizar=F3", "PopupMenu1:OK1=OK=Return",
                           "PopupMenu1:Cancela1=Cancela=Esc", "PopupMenu2:Localizar1=Localizar=Return"};
    }
    void windows()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, operators);
        QFETCH(QStringList, menus);
        // A failed check inside this callback leaves only the callback; the driver still cancels
        // the window afterwards, so the modal run ends.
        shown(kind, [&](nemra::ui::Form *form) {
            // The trailing space belongs to the caption.
            QCOMPARE(form->caption(), QStringLiteral("Pesquisa "));
            QCOMPARE(form->size(), size);
            for (const QString &b : buttons) {
                const QStringList parts = b.split(QLatin1Char('='));
                auto *button = form->findChild<QAbstractButton *>(parts.at(0));
                QVERIFY2(button && button->isVisible(), qPrintable(b));
                QCOMPARE(button->text(), parts.at(1));
                // An entry without a third part leaves the hint unchecked; it does not demand an
                // empty one.
                if (parts.size() > 2)
                    QCOMPARE(button->toolTip(), parts.at(2));
            }
            for (const QString &h : hidden) {
                auto *button = form->findChild<QAbstractButton *>(h);
                // The button has to exist as well as be hidden, so a wrong name fails instead of
                // passing as invisible.
                QVERIFY2(button && !button->isVisible(), qPrintable(h));
            }
            // The row for TF_PesquisaGlobal has an empty list, which skips the check rather than
            // expecting an empty ComboBox2.
            if (!operators.isEmpty()) {
                auto *list = form->findChild<QComboBox *>(QStringLiteral("ComboBox2"));
                QStringList items;
                for (int i = 0; i < list->count(); ++i)
                    items << list->itemText(i);
                QCOMPARE(items, operators);
            }
            for (const QString &m : menus) {
                // "PopupMenu1:Pesquisar1=&Pesquisar=F3" splits into Pesquisar1, &Pesquisar and F3
                // here, and the part before the colon names the menu on the next line.
                const QStringList parts = m.split(QLatin1Char(':')).last().split(QLatin1Char('='));
                auto *menu = form->findChild<nemra::widgets::PopupMenu *>(m.section(QLatin1Char(':'), 0, 0));
                QVERIFY2(menu, qPrintable(m));
                // Items are looked up within their own menu, which ties each key to the right one:
                // Return belongs to OK1 in PopupMenu1 and to the search item in PopupMenu2.
                nemra::widgets::MenuItem *item = menu->item(parts.at(0));
                QVERIFY2(item, qPrintable(m));
                QCOMPARE(item->text(), parts.at(1));
                QCOMPARE(item->shortcut().toString(), parts.at(2));
            }
        });
    }
};

NEMRA_TEST_MAIN(TestDesign)
#include "tst_lookup_design.moc"
