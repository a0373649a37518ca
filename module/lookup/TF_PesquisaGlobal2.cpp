/*
 * Runs a modal search over a statement passed as text and returns one column of the chosen row.
 * Open wraps the statement in an outer SELECT with marker lines, opens it, fills the column list
 * from its fields and then shows the window. Searches and title clicks work on that same Query
 * through the lookup helpers while the window is up. Return is routed by the focus: in the search
 * panel it searches, elsewhere the window's menu is asked.
 */
#include "TF_PesquisaGlobal2.h"

#include "forms/FormStyle.h"
#include "lookup/LookupParts.h"
#include "lookup/LookupSql.h"
#include "lookup/MenuShortcuts.h"

#include "db/Query.h"
#include "ui/CursorService.h"
#include "ui/Dispatch.h"
#include "ui/ModalResult.h"
#include "widgets/MenuItem.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpeedButton.h"
#include "widgets/db/DBGrid.h"
#include "widgets/db/DBGridColumn.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

using nemra::widgets::SpeedButton;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : nemra::ui::Form(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setCaption(QStringLiteral("Pesquisa "));
    forms::applyBorderIcons(this, false);
    forms::applyWindowFont(this, Qt::black);

    Query = lookup::newQuery(this);

    const forms::ToolBarStrip strip = forms::buildToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    ToolBar1 = strip.toolBar;
    const lookup::ToolButtons buttons = lookup::newToolButtons(ToolBar1, false);
    B_OK = buttons.ok;
    B_Cancela = buttons.cancel;
    B_Tabela = buttons.table;

    // DefaultOperator in Open is a 1-based place in this operator list, so another order here
    // changes what callers preselect.
    const lookup::SearchPanel search = lookup::newSearchPanel(strip.clientArea, lookup::operatorsContendoFirst());
    Panel1 = search.panel;
    ComboBox1 = search.columns;
    ComboBox2 = search.operators;
    Word_Search = search.word;
    RadioMaiuscula = search.upper;
    RadioMinuscula = search.lower;
    RadioIdentico = search.exact;
    B_Pesquisa = new SpeedButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setAutoRaise(false);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Pesquisa->setMinimumWidth(90);
    // Added to the panel's own row, so the button stands after the controls that newSearchPanel
    // put there.
    search.row->addWidget(B_Pesquisa);

    DBGrid1 = lookup::newGrid(QStringLiteral("DBGrid1"), strip.clientArea, Query);

    lookup::stackVertically(strip.clientArea, {Panel1, DBGrid1}, DBGrid1);

    // ---- menus: the grid's and the window's, and the search panel's
    using nemra::widgets::PopupMenu;
    // Must come before PopupMenu1 is attached, because no other statement here assigns it; Open
    // relies on Pesquisar1 likewise.
    lookup::installGridMenu(this, QStringLiteral("&Pesquisar"));
    // On the window, so the grid (inside it) has it too.
    PopupMenu1->attachTo(this);
    PopupMenu2 = new PopupMenu(QStringLiteral("PopupMenu2"), this);
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("&Localizar"),
                                     QKeySequence(Qt::Key_Return), [this](QObject *sender) { Localizar1Click(sender); });
    PopupMenu2->attachTo(Panel1);
    // The walk from a control in the panel reaches Panel1 before the window, so Return there runs
    // Localizar1 and not an item of PopupMenu1. From the grid it goes up to the window without
    // passing Panel1.
    m_shortcuts = new lookup::MenuShortcuts(this, {PopupMenu1, PopupMenu2});

    // ---- events
    setOnShow([this](QObject *sender) { FormShow(sender); });
    B_OK->setOnClick([this](QObject *sender) { B_OKClick(sender); });
    B_Cancela->setOnClick([this](QObject *sender) { B_CancelaClick(sender); });
    B_Pesquisa->setOnClick([this](QObject *sender) { B_PesquisaClick(sender); });
    DBGrid1->setOnDblClick([this](QObject *sender) { DBGrid1DblClick(sender); });
    DBGrid1->setOnTitleClick(
        [this](QObject *sender, nemra::widgets::DBGridColumn *column) { DBGrid1TitleClick(sender, column); });
    lookup::onKeyDown(DBGrid1->view(), [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        DBGrid1KeyDown(sender, key, shift);
    });
    lookup::onKeyDown(Word_Search, [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        Word_SearchKeyDown(sender, key, shift);
    });

    forms::setClientSize(this, forms::Border::Sizeable, 705, 440);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

// Opens the query before the window is shown, since the column list needs the field names;
// FormShow therefore only places the focus. A statement that fails to open throws from here and no
// window appears.
QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    struct CloseQuery
    {
        nemra::db::Query *query;
        // Closes on each way out, exceptions included, but only after the returned value has been
        // read.
        ~CloseQuery() { query->close(); }
    } closeQuery{Query};

    Query->close();
    // As an inner select, the caller's statement can be filtered and sorted by its result columns
    // without being parsed. "select a from t" becomes "SELECT * FROM (", "select a from t", ")"
    // and the two marker lines, WHERE before ORDER BY. The text must be valid inside parentheses,
    // so it cannot end in a semicolon.
    Query->setSql({QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), lookup::whereMarker(),
                   lookup::orderByMarker()});
    Query->open();

    // Both states are set at each call, because the window keeps those of the call before.
    // Disabling Pesquisar1 also takes its shortcut out of use.
    const bool wordSearch = Style == pgWordSearch;
    B_Pesquisa->setVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        // Drops the columns of the previous statement first.
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        // Callers count from 1: DefaultField 1 selects index 0, while 0 gives -1, which leaves the
        // box without a selection.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    lookup::centreOnScreen(this);
    if (showModal() != nemra::ui::ModalResult::Ok)
        return QVariant();
    // An inactive query counts as zero columns, so no ResultField passes and the exception is
    // thrown instead of a field being read.
    const int columns = Query->isActive() ? Query->fieldCount() : 0;
    if (ResultField < 1 || ResultField > columns)
        throw std::out_of_range(QStringLiteral("ResultField %1 is not a column of the search (it has %2)")
                                    .arg(ResultField)
                                    .arg(columns)
                                    .toStdString());
    return Query->field(ResultField - 1)->value();
}

QVariant TF_PesquisaGlobal2::openLookup(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                        int Style)
{
    // Filled by reference while dispatch runs; it stays null when Open throws or the window is not
    // confirmed.
    QVariant result;
    nemra::ui::dispatch(this, [&] {
        // Style comes in as a plain int, and each value other than pgWordSearch is taken as
        // pgSingle.
        result = Open(SQL, ResultField, DefaultField, DefaultOperator, Style == pgWordSearch ? pgWordSearch : pgSingle);
    });
    return result;
}

QString TF_PesquisaGlobal2::Predicado(const QString &operador, const QString &valor) const
{
    return lookup::predicate(operador, valor);
}

void TF_PesquisaGlobal2::FormShow(QObject *)
{
    // isVisibleTo asks whether the box would be seen once the form is, so the answer does not
    // depend on the form being on screen already. With the panel hidden by Open the grid gets the
    // focus.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject *)
{
    // Lasts until the handler returns, so it covers the whole search.
    nemra::ui::HourGlass hourGlass;
    // RadioIdentico is not passed: it is the case in which neither of the other two is checked.
    // The column goes in by its text in the list, not by its index.
    lookup::search(*Query, lookup::caseModeOf(RadioMaiuscula, RadioMinuscula), ComboBox1->currentText(),
                   ComboBox2->currentText(), Word_Search->text());
}

void TF_PesquisaGlobal2::B_OKClick(QObject *)
{
    setModalResult(nemra::ui::ModalResult::Ok);
}

void TF_PesquisaGlobal2::B_CancelaClick(QObject *)
{
    setModalResult(nemra::ui::ModalResult::Cancel);
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject *)
{
    B_OK->click();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(QObject *, nemra::widgets::DBGridColumn *Column)
{
    nemra::ui::HourGlass hourGlass;
    lookup::sortBy(*Query, Column->fieldName());
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // Enter in the grid chooses the row (the window's menu normally takes the key first).
    if (Key == Qt::Key_Return) {
        // Key is a reference, so the caller of this handler sees the zero, even when the click
        // throws.
        Key = 0;
        B_OK->click();
    }
}

void TF_PesquisaGlobal2::Word_SearchKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // Enter searches (the panel's menu normally takes the key first: one search per key).
    if (Key == Qt::Key_Return) {
        Key = 0;
        B_Pesquisa->click();
    }
}

void TF_PesquisaGlobal2::OK1Click(QObject *)
{
    B_OK->click();
}

void TF_PesquisaGlobal2::Cancela1Click(QObject *)
{
    B_Cancela->click();
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject *)
{
    B_Pesquisa->click();
}

void TF_PesquisaGlobal2::Localizar1Click(QObject *)
{
    B_Pesquisa->click();
    // Moves on to the rows after the search, so the next Return is looked up from the grid and
    // does not search again.
    DBGrid1->setFocus();
}
