/*
 * Shows a modal search over the statement that the caller has put into Query and returns one value
 * of the chosen row. Open shows the window, FormShow lays it out by WordSearch and opens the
 * query, and each search refills the parameter and opens it again. On OK the current row is copied
 * into Results before the query closes, and GetResults reads that copy. Buttons, menu items and
 * the double click end in the same button handlers. OrdenaGridPorColuna sorts by rewriting the
 * text of the statement and goes back to the former text if the new one fails.
 */
#include "TF_PesquisaGlobal.h"

#include "forms/FormStyle.h"
#include "lookup/LookupParts.h"
#include "lookup/LookupSql.h"
#include "lookup/MenuShortcuts.h"

#include "db/Query.h"
#include "ui/CursorService.h"
#include "ui/Dispatch.h"
#include "ui/MessageService.h"
#include "ui/ModalResult.h"
#include "ui/Services.h"
#include "ui/SilentAbort.h"
#include "widgets/MenuItem.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpeedButton.h"
#include "widgets/db/DBGrid.h"
#include "widgets/db/DBGridColumn.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

// Null until the maker of the instance assigns it; the constructor does not.
TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

using nemra::widgets::SpeedButton;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : nemra::ui::Form(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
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

    // ---- the search panel
    Panel1 = new QFrame(strip.clientArea);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1 = lookup::newRadio(QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    // One mode has to be checked from the start: setWordSearchParam takes "neither of the first
    // two" as the third mode.
    RadioButton1->setChecked(true);
    RadioButton2 = lookup::newRadio(QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = lookup::newRadio(QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new SpeedButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setAutoRaise(false);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Pesquisa->setMinimumWidth(90);

    // Two rows: the match modes, then the word with its button.
    auto *modes = new QHBoxLayout;
    modes->addWidget(Label1);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch(1);
    auto *wordRow = new QHBoxLayout;
    wordRow->addWidget(Word_Search, 1);
    wordRow->addWidget(B_Pesquisa);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->setSpacing(4);
    panelLayout->addLayout(modes);
    panelLayout->addLayout(wordRow);

    DBGrid1 = lookup::newGrid(QStringLiteral("DBGrid1"), strip.clientArea, Query);

    lookup::stackVertically(strip.clientArea, {Panel1, DBGrid1}, DBGrid1);
    setTabOrder(Word_Search, RadioButton1);
    setTabOrder(RadioButton1, DBGrid1);

    // ---- menus: the grid's, and the search panel's
    using nemra::widgets::PopupMenu;
    // Has to run before PopupMenu1 is used on the next line, as nothing else here assigns it.
    // FormShow needs Pesquisar1 in the same way.
    lookup::installGridMenu(this, QStringLiteral("&Pesquisar"));
    PopupMenu1->attachTo(DBGrid1);
    PopupMenu2 = new PopupMenu(QStringLiteral("PopupMenu2"), this);
    Pesquisar2 = PopupMenu2->addItem(QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"),
                                     QKeySequence(Qt::Key_Return), [this](QObject *sender) { Pesquisar2Click(sender); });
    PopupMenu2->attachTo(Panel1);
    // The menu pointers are copied into the filter, so both menus must exist by now. Return in the
    // word box meets Panel1 on the way up and finds Pesquisar2; from the grid the walk meets
    // PopupMenu1 and never passes Panel1.
    m_shortcuts = new lookup::MenuShortcuts(this, {PopupMenu1, PopupMenu2});

    // ---- events
    setOnShow([this](QObject *sender) { FormShow(sender); });
    B_OK->setOnClick([this](QObject *sender) { B_OKClick(sender); });
    B_Cancela->setOnClick([this](QObject *sender) { B_CancelaClick(sender); });
    B_Pesquisa->setOnClick([this](QObject *sender) { B_PesquisaClick(sender); });
    DBGrid1->setOnDblClick([this](QObject *sender) { DBGrid1DblClick(sender); });
    DBGrid1->setOnTitleClick(
        [this](QObject *sender, nemra::widgets::DBGridColumn *column) { DBGrid1TitleClick(sender, column); });

    forms::setClientSize(this, forms::Border::Sizeable, 426, 336);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

QVariant TF_PesquisaGlobal::Open()
{
    // Closed on every way out, a failed read of the result included.
    struct CloseQuery
    {
        nemra::db::Query *query;
        // Runs after the return value has been built, so the fields are read while the query is
        // still open.
        ~CloseQuery() { query->close(); }
    } closeQuery{Query};

    lookup::centreOnScreen(this);
    if (showModal() != nemra::ui::ModalResult::Ok)
        return QVariant();
    // An inactive query counts as having no columns, so each ResultField is then refused. With two
    // columns, 1 and 2 pass while 0 and 3 throw.
    const int columns = Query->isActive() ? Query->fieldCount() : 0;
    if (ResultField < 1 || ResultField > columns)
        throw std::out_of_range(QStringLiteral("ResultField %1 is not a column of the search (it has %2)")
                                    .arg(ResultField)
                                    .arg(columns)
                                    .toStdString());
    // Gathered in a local list first: if reading a field throws, Results still holds the row
    // confirmed before.
    QVariantList values;
    values.reserve(columns);
    for (int i = 0; i < columns; ++i)
        values.append(Query->field(i)->value());
    Results = values;
    // From 1-based to 0-based: ResultField 2 returns Results.at(1).
    return Results.at(ResultField - 1);
}

QVariant TF_PesquisaGlobal::openLookup()
{
    // The lambda writes here by reference, so dispatch must have run it before this function
    // returns. If Open throws, the assignment is not reached and the value stays null.
    QVariant result;
    nemra::ui::dispatch(this, [&] { result = Open(); });
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // Results is empty until a first row is confirmed, so until then each index gives a null
    // QVariant.
    return index >= 1 && index <= Results.size() ? Results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::setWordSearchParam()
{
    // The word " ana " becomes "ANA", and the pattern %ANA%, ANA% or %ANA by mode. A blank word
    // leaves only percent signs.
    const QString w = lookup::trimBlanks(Word_Search->text().toUpper());
    const QString percent = QStringLiteral("%");
    QString pattern;
    if (RadioButton1->isChecked())
        pattern = percent + w + percent;
    else if (RadioButton2->isChecked())
        pattern = w + percent;
    else
        pattern = percent + w;
    Query->paramByName(QStringLiteral("WordSearch")).setAsString(pattern);
}

void TF_PesquisaGlobal::FormShow(QObject *)
{
    // Set anew at each show, because the window is reused with other settings. A disabled item is
    // also passed over by the shortcut search.
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        // The word was just cleared, so the first opening uses a pattern without text. With
        // WordSearch off the parameter is not touched, since the statement need not have one.
        setWordSearchParam();
    } else {
        Panel1->hide();
        DBGrid1->setFocus();
    }
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject *)
{
    // The parameter must be set before the query opens again, or the old pattern would be used.
    setWordSearchParam();
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::B_OKClick(QObject *)
{
    setModalResult(nemra::ui::ModalResult::Ok);
}

void TF_PesquisaGlobal::B_CancelaClick(QObject *)
{
    setModalResult(nemra::ui::ModalResult::Cancel);
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject *)
{
    // Goes through the button, so a double click, the menu item and the button all end in
    // B_OKClick.
    B_OK->click();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(QObject *, nemra::widgets::DBGridColumn *Column)
{
    OrdenaGridPorColuna(DBGrid1, Column);
}

void TF_PesquisaGlobal::OK1Click(QObject *)
{
    B_OK->click();
}

void TF_PesquisaGlobal::Cancela1Click(QObject *)
{
    B_Cancela->click();
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject *)
{
    B_Pesquisa->click();
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject *)
{
    B_Pesquisa->click();
    // From here on Return is looked up from the grid, so it no longer repeats the search.
    DBGrid1->setFocus();
}

// ---------------------------------------------------------------- sorting by a title

namespace {

// Delphi's Copy: `count` characters from the 1-based `position`; nothing for a count or
// position outside the text.
QString copy(const QString &text, qsizetype position, qsizetype count)
{
    // These cases are answered here because mid reads a count of -1 as "the rest of the text".
    if (count <= 0 || position < 1 || position > text.size())
        return QString();
    // mid stops at the end of the text, so callers may pass the whole length as the count to get
    // the rest.
    return text.mid(position - 1, count);
}

} // namespace

// Cuts the statement into head, WHERE part and ORDER BY part, then joins head and WHERE part with
// a new ORDER BY. The direction of the last sort is kept nowhere but in the statement, as a
// comment after the column.
void OrdenaGridPorColuna(nemra::widgets::DBGrid *Grid, nemra::widgets::DBGridColumn *Column)
{
    // Optional, so that the hourglass can end before the error message and not only at return.
    std::optional<nemra::ui::HourGlass> hourGlass(std::in_place);
    nemra::db::Query *query = Grid ? Grid->query() : nullptr;
    if (!query || !Column)
        return;

    QString S;
    for (const QString &line : query->sql())
        S += line + QStringLiteral("\r\n");
    // Taken before the text changes and assigned again after each setSqlText, on the failure path
    // too.
    const QList<nemra::db::Param> savedParams = query->params();

    const QString lower = S.toLower();
    // 1-based positions, with 0 for "not found"; the search is made in a lower-case copy, so the
    // keywords match in either case.
    const qsizetype a = lower.indexOf(QLatin1String("where")) + 1;
    const qsizetype b = lower.indexOf(QLatin1String("order by")) + 1;
    // S without its final line break.
    const QString body = S.endsWith(QLatin1String("\r\n")) ? S.chopped(2) : S;
    QString head = S;
    QString wherePart;
    QString orderPart;
    // "where" and one separator take 6 characters. In "select * from t where x=1" a is 17, so the
    // condition starts at 23 and gives "x=1", and the head is the first 16 characters.
    if (a > 0 && b == 0) {
        wherePart = copy(body, a + 6, body.size());
        head = S.left(a - 1);
    } else if (a == 0 && b > 0) {
        orderPart = copy(body, b + 9, body.size());
        head = S.left(b - 1);
    } else if (a > 0 && b > 0) {
        // The count stops just before "order by": with a = 17 and b = 27 it is 4, which gives "x=1
        // " and is trimmed below. For the last part, "order by" and a separator take 9 characters.
        wherePart = copy(S, a + 6, b - (a + 6));
        orderPart = copy(body, b + 9, body.size());
        head = S.left(a - 1);
    }

    QString text = head;
    if (!wherePart.isEmpty())
        text += QStringLiteral(" where ") + lookup::trimBlanks(wherePart);
    const QString Q = lookup::quoteIdentifier(Column->fieldName());
    // A first click writes the ASC mark, a second finds it and writes DESC, a third finds no ASC
    // mark and writes ASC again. The text must match exactly, spaces and case included, so change
    // the searched and the written strings together.
    const QString direction = S.contains(QStringLiteral(" order by ") + Q + QStringLiteral(" ASC /* ORDER ASC */"))
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : QStringLiteral(" ASC /* ORDER ASC */");
    if (orderPart != Q)
        text += QStringLiteral(" order by ") + Q + direction;

    query->setSqlText(text);
    query->assignParamValues(savedParams);
    try {
        query->close();
        query->open();
    } catch (const std::exception &) {
        // Ended before the message, so the user does not answer it under a waiting cursor.
        hourGlass.reset();
        nemra::ui::services().message().show(QStringLiteral("Erro no filtro!"), QStringLiteral("Erro"),
                                             nemra::ui::MessageIcon::Error, nemra::ui::MessageButton::Ok);
        // The old text and values are back and open before the abort, so the grid shows the former
        // rows again. If this opening fails too, its own exception leaves instead of the abort.
        query->setSqlText(S);
        query->assignParamValues(savedParams);
        query->close();
        query->open();
        nemra::ui::abort();
    }
}
