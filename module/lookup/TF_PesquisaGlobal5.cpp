/*
 * Runs a modal search over a statement passed as text, with an optional first ordering, and
 * returns one column of the chosen row. Open builds and opens the statement, sets up the search
 * controls and leaves in Tag which control FormShow is to focus. Each opening of Query leads to
 * QueryAfterOpen, which hides a ROWID column in the grid while the query keeps it. A search that
 * singleRow accepts confirms the window by itself, through the OK button.
 */
#include "TF_PesquisaGlobal5.h"

#include "forms/FormStyle.h"
#include "lookup/LookupParts.h"
#include "lookup/LookupSql.h"
#include "lookup/MenuShortcuts.h"

#include "db/Query.h"
#include "ui/CursorService.h"
#include "ui/Dispatch.h"
#include "ui/ModalResult.h"
#include "ui/SilentAbort.h"
#include "widgets/MenuItem.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpeedButton.h"
#include "widgets/db/DBGrid.h"
#include "widgets/db/DBGridColumn.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : nemra::ui::Form(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setCaption(QStringLiteral("Pesquisa "));
    forms::applyBorderIcons(this, false);
    forms::applyWindowFont(this, Qt::black);

    Query = lookup::newQuery(this);

    const forms::ToolBarStrip strip = forms::buildToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    ToolBar2 = strip.toolBar;
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    const lookup::ToolButtons buttons = lookup::newToolButtons(ToolBar2, true);
    B_OK = buttons.ok;
    B_Cancela = buttons.cancel;
    B_Localiza = buttons.locate;
    B_Tabela = buttons.table;

    // DefaultOperator in Open counts from 1 in this list, whose order is not taken from the list
    // used by TF_PesquisaGlobal2.
    const lookup::SearchPanel search = lookup::newSearchPanel(strip.clientArea, lookup::operatorsIniciadoFirst());
    Panel1 = search.panel;
    ComboBox1 = search.columns;
    ComboBox2 = search.operators;
    Word_Search = search.word;
    RadioMaiuscula = search.upper;
    RadioMinuscula = search.lower;
    RadioIdentico = search.exact;

    DBGrid1 = lookup::newGrid(QStringLiteral("DBGrid1"), strip.clientArea, Query);

    lookup::stackVertically(strip.clientArea, {Panel1, DBGrid1}, DBGrid1);

    // ---- menus: the grid's and the window's, and the word box's
    using nemra::widgets::PopupMenu;
    lookup::installGridMenu(this, QStringLiteral("&Localizar"));
    PopupMenu1->attachTo(this);
    PopupMenu2 = new PopupMenu(QStringLiteral("PopupMenu2"), this);
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("&Localizar"),
                                     QKeySequence(Qt::Key_Return), [this](QObject *sender) { Localizar1Click(sender); });
    // Attached to the word box alone: Return in another control of the panel finds no menu on
    // Panel1 and goes on to PopupMenu1 on the window.
    PopupMenu2->attachTo(Word_Search);
    m_shortcuts = new lookup::MenuShortcuts(this, {PopupMenu1, PopupMenu2});

    // ---- events
    setOnShow([this](QObject *sender) { FormShow(sender); });
    B_OK->setOnClick([this](QObject *sender) { B_OKClick(sender); });
    B_Cancela->setOnClick([this](QObject *sender) { B_CancelaClick(sender); });
    B_Localiza->setOnClick([this](QObject *sender) { B_LocalizaClick(sender); });
    DBGrid1->setOnDblClick([this](QObject *sender) { DBGrid1DblClick(sender); });
    DBGrid1->setOnTitleClick(
        [this](QObject *sender, nemra::widgets::DBGridColumn *column) { DBGrid1TitleClick(sender, column); });
    // Qt does not support exceptions leaving a slot, so the handler runs inside dispatch.
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this] { nemra::ui::dispatch(Word_Search, [this] { Word_SearchChange(Word_Search); }); });
    lookup::onKeyDown(Word_Search, [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        Word_SearchKeyDown(sender, key, shift);
    });
    // After the grid's own handling of the opening (its columns are made first).
    connect(Query, &nemra::db::Query::opened, this,
            [this] { nemra::ui::dispatch(Query, [this] { QueryAfterOpen(Query); }); });

    forms::setClientSize(this, forms::Border::Sizeable, 540, 438);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    struct CloseQuery
    {
        nemra::db::Query *query;
        // Runs after the return value is built, so the field is read before the query closes.
        ~CloseQuery() { query->close(); }
    } closeQuery{Query};

    Query->close();
    // The caller's statement becomes an inner select, so conditions and ordering can name its
    // result columns whatever it looks like inside.
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), lookup::whereMarker(),
                      lookup::orderByMarker()};
    // Blanks alone count as no order. Otherwise a sixth line follows the ORDER BY marker, and it
    // has to stay last, since a WHERE may not come after it.
    const QString order = lookup::trimBlanks(OrderField);
    if (!order.isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + lookup::quoteIdentifier(order));
    Query->setSql(lines);
    // Comes before the list is filled, which needs the field names, and already sets off
    // QueryAfterOpen.
    Query->open();

    const bool wordSearch = Style == pgWordSearch;
    // A widget in a QToolBar is shown and hidden through its action; setVisible on the button
    // itself would not hold.
    lookup::setToolBarItemVisible(ToolBar2, B_Localiza, wordSearch);
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        // Selected before ROWID is removed, so DefaultField counts all columns of the statement.
        // With ROWID, NAME, CITY a DefaultField of 2 picks NAME, which stays selected when it
        // moves from index 1 to 0.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID")) {
                // Leaving the loop right after the removal matters, as the indexes behind i have
                // shifted. At most one entry goes.
                ComboBox1->removeItem(i);
                break;
            }
        // Must be set before showModal, because FormShow reads it: 1 sends the focus to the word
        // box, 0 to the grid.
        Tag = 1;
    } else {
        Tag = 0;
    }

    if (showModal() != nemra::ui::ModalResult::Ok)
        return QVariant();
    const int columns = Query->isActive() ? Query->fieldCount() : 0;
    // The hidden ROWID counts here as well: if it is the first column, ResultField 1 returns it
    // although the user never sees it.
    if (ResultField < 1 || ResultField > columns)
        throw std::out_of_range(QStringLiteral("ResultField %1 is not a column of the search (it has %2)")
                                    .arg(ResultField)
                                    .arg(columns)
                                    .toStdString());
    return Query->field(ResultField - 1)->value();
}

QVariant TF_PesquisaGlobal5::openLookup(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                        int Style, const QString &OrderField)
{
    // Stays null when Open throws inside dispatch, because the assignment is then skipped.
    QVariant result;
    nemra::ui::dispatch(this, [&] {
        // An int other than pgWordSearch is taken as pgSingle.
        result = Open(SQL, ResultField, DefaultField, DefaultOperator, Style == pgWordSearch ? pgWordSearch : pgSingle,
                      OrderField);
    });
    return result;
}

QString TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor) const
{
    return lookup::predicate(operador, valor);
}

void TF_PesquisaGlobal5::FormShow(QObject *)
{
    if (Tag == 1) {
        Word_Search->setFocus();
        // Open does not clear the word, so the one from the last use is still there; selected, it
        // is replaced by the first character typed.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    {
        // The inner block ends the hourglass before the OK click. If the search throws, the row
        // test and the click are skipped.
        nemra::ui::HourGlass hourGlass;
        lookup::search(*Query, lookup::caseModeOf(RadioMaiuscula, RadioMinuscula), ComboBox1->currentText(),
                       ComboBox2->currentText(), Word_Search->text());
    }
    if (lookup::singleRow(*Query))
        B_OK->click();
}

void TF_PesquisaGlobal5::B_OKClick(QObject *)
{
    setModalResult(nemra::ui::ModalResult::Ok);
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject *)
{
    setModalResult(nemra::ui::ModalResult::Cancel);
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject *)
{
    B_OK->click();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(QObject *, nemra::widgets::DBGridColumn *Column)
{
    nemra::ui::HourGlass hourGlass;
    lookup::sortBy(*Query, Column->fieldName());
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject *)
{
    // Tests the untrimmed text, so a word made only of blanks keeps the button enabled.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // Enter searches (the word box's menu normally takes the key first: one search per key).
    if (Key == Qt::Key_Return) {
        // Written through the reference before the click, so the caller gets the zero even if the
        // search throws.
        Key = 0;
        B_Localiza->click();
    }
}

// Runs at each opening, not just the first, since a reopened query can bring the grid's ROWID
// column back into view. The name is compared in upper case, so "RowId" is hidden too.
void TF_PesquisaGlobal5::QueryAfterOpen(QObject *)
{
    for (nemra::widgets::DBGridColumn *column : DBGrid1->columns())
        if (column->fieldName().toUpper() == QLatin1String("ROWID"))
            column->setVisible(false);
    // The current cell may have been the hidden column: the row's first shown cell instead.
    QTableView *view = DBGrid1->view();
    // With ROWID as column 0 and the current cell at (0, 0), the loop moves it to (0, 1). The row
    // stays the same, as it decides which record OK returns. An empty result has no valid current
    // cell and is left alone.
    const QModelIndex current = view->currentIndex();
    if (current.isValid() && view->isColumnHidden(current.column()))
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c)) {
                view->setCurrentIndex(view->model()->index(current.row(), c));
                break;
            }
}

void TF_PesquisaGlobal5::OK1Click(QObject *)
{
    B_OK->click();
}

void TF_PesquisaGlobal5::Cancela1Click(QObject *)
{
    B_Cancela->click();
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject *)
{
    B_Localiza->click();
}

void TF_PesquisaGlobal5::Localizar1Click(QObject *)
{
    // The grid takes the focus also when the search ended silently on a list of rows.
    try {
        B_Localiza->click();
    } catch (const nemra::ui::SilentAbort &) {
        // The exception goes on after the focus change, so the caller still sees the abort. Other
        // exceptions are not caught and leave the focus where it was.
        DBGrid1->setFocus();
        throw;
    }
    // Also reached when a single row has already confirmed the window.
    DBGrid1->setFocus();
}
