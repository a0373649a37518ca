/*
 * Runs a modal search window over a statement held in parametrosPesquisa and returns the chosen
 * values as a string list. Open wraps run, which opens the bare statement to learn its columns,
 * binds them to a fixed set of grid columns and shows the window. From then on B_LocalizaClick
 * does each search: it rebuilds the SQL from the base text, adds the word and state conditions and
 * reopens the query. The parameters must be filled before Open and are reset by every ending, so
 * each lookup sets them again. In multiple mode the statement's SEL column carries the ticks.
 */
#include "TF_PesquisaGlobal5Report.h"

#include "forms/FormStyle.h"
#include "lookup/LookupParts.h"
#include "lookup/LookupSql.h"
#include "lookup/MenuShortcuts.h"

#include "db/Field.h"
#include "db/Query.h"
#include "ui/Application.h"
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

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStyleOptionButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

namespace {

using nemra::widgets::DBGridColumn;
using nemra::widgets::SpeedButton;

// The glyph of a marking button: a check box drawn by the style, ticked, empty or partly.
QIcon checkGlyph(QWidget *widget, QStyle::State state)
{
    // The box is 14 by 14 pixels inside a 16 by 16 transparent pixmap, which leaves a margin of
    // one pixel on each side.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    // initFrom fills in the rectangle and state of the widget itself, so both have to be set after
    // it; the other way round the box would take the widget's size and state.
    option.initFrom(widget);
    option.rect = QRect(1, 1, 14, 14);
    option.state = QStyle::State_Enabled | state;
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
    // Painting has to be finished before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

SpeedButton *markButton(const QString &name, const QString &hint, const QIcon &glyph, QWidget *parent)
{
    auto *button = new SpeedButton(name, QString(), parent);
    button->setFlat(true);
    button->setHint(hint);
    button->setShowHint(true);
    button->setIcon(glyph);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(28, 27);
    return button;
}

// Navy, the selected row's background.
QColor selectedBackground()
{
    return QColor(10, 36, 106);
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : nemra::ui::Form(parent)
{
    // The object names given throughout the constructor are what Qt lookups by name and style
    // sheets find, so renaming one can break code that never mentions the member.
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setCaption(QStringLiteral("Pesquisa "));
    forms::applyBorderIcons(this, false);
    forms::applyWindowFont(this, Qt::black);

    // Marks live in the query's cached rows only; nothing is ever written back.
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

    // ---- the search panel: column, operator and word over the state boxes; case on the right
    Panel1 = new QFrame(strip.clientArea);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(57);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumContentsLength(16);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // DefaultOperator counts from 1 in the order of this list, so a change of order changes what
    // every caller preselects.
    ComboBox2->addItems(lookup::operatorsIniciadoFirst());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    // Set before the toggled signals are connected below, so this tick starts no search.
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *stateLayout = new QHBoxLayout(pnlAtivo);
    stateLayout->setContentsMargins(0, 0, 0, 0);
    stateLayout->addWidget(chkAtivos);
    stateLayout->addWidget(chkInativos);
    stateLayout->addStretch(1);
    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // The three radio buttons exclude each other because they share Panel3 as parent; moving one
    // to another parent would let two be checked at once.
    RadioMaiuscula = lookup::newRadio(QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"), Panel3);
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = lookup::newRadio(QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"), Panel3);
    RadioIdentico = lookup::newRadio(QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"), Panel3);
    auto *caseLayout = new QVBoxLayout(Panel3);
    caseLayout->setContentsMargins(0, 0, 0, 0);
    caseLayout->setSpacing(0);
    caseLayout->addWidget(RadioMaiuscula);
    caseLayout->addWidget(RadioMinuscula);
    caseLayout->addWidget(RadioIdentico);

    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(4);
    searchRow->addWidget(ComboBox1);
    searchRow->addWidget(ComboBox2);
    searchRow->addWidget(Word_Search, 1);
    left->addLayout(searchRow);
    left->addWidget(pnlAtivo);
    auto *panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->addLayout(left, 1);
    panelLayout->addWidget(Panel3);

    // ---- the grid: a tick column, nine for the statement, one hidden for the active state
    cxGrid1 = lookup::newGrid(QStringLiteral("cxGrid1"), strip.clientArea, Query);
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->setOption(nemra::widgets::DBGrid::Option::RowSelect);
    // The grid as a whole must be editable for the ticks; the loop below makes each column
    // read-only and only the tick column is opened again afterwards.
    cxGrid1->setReadOnly(false);
    // The order matters: run binds the statement's columns by position in m_columns. Index 0 is
    // the tick column, 1 to 9 show data and 10 is the hidden state column. The length of this list
    // is also the limit run checks against.
    const QStringList columnNames{QStringLiteral("grdColunSelecionado"),
                                  QStringLiteral("cxGrid1DBTableView1Column2"),
                                  QStringLiteral("cxGrid1DBTableView1Column3"),
                                  QStringLiteral("cxGrid1DBTableView1Column4"),
                                  QStringLiteral("cxGrid1DBTableView1Column5"),
                                  QStringLiteral("cxGrid1DBTableView1Column6"),
                                  QStringLiteral("cxGrid1DBTableView1Column7"),
                                  QStringLiteral("cxGrid1DBTableView1Column8"),
                                  QStringLiteral("cxGrid1DBTableView1Column9"),
                                  QStringLiteral("cxGrid1DBTableView1Column10"),
                                  QStringLiteral("grdAtivo")};
    for (const QString &name : columnNames) {
        DBGridColumn *column = cxGrid1->addColumn(QString());
        column->setObjectName(name);
        column->setHeaderAlignment(Qt::AlignCenter);
        column->setReadOnly(true);
        m_columns.append(column);
    }
    grdColunSelecionado = m_columns.at(0);
    cxGrid1DBTableView1Column2 = m_columns.at(1);
    cxGrid1DBTableView1Column3 = m_columns.at(2);
    cxGrid1DBTableView1Column4 = m_columns.at(3);
    cxGrid1DBTableView1Column5 = m_columns.at(4);
    cxGrid1DBTableView1Column6 = m_columns.at(5);
    cxGrid1DBTableView1Column7 = m_columns.at(6);
    cxGrid1DBTableView1Column8 = m_columns.at(7);
    cxGrid1DBTableView1Column9 = m_columns.at(8);
    cxGrid1DBTableView1Column10 = m_columns.at(9);
    grdAtivo = m_columns.at(10);
    grdColunSelecionado->setKind(DBGridColumn::Kind::CheckBox);
    // These are the same 1 and 0 that markRows writes to SEL and that run looks for when it
    // collects the result.
    grdColunSelecionado->setCheckValues(QStringLiteral("1"), QStringLiteral("0"));
    grdColunSelecionado->setWidth(41);
    grdColunSelecionado->setReadOnly(false);
    // Hidden but still needed: cellTextColour reads the state of a row from this column's text.
    grdAtivo->setVisible(false);
    // The text colour comes from the row's state, while the background changes for selected cells
    // only, where white text on navy replaces the state colour.
    cxGrid1->setColorHook([this](const nemra::widgets::DBGridCell &cell, nemra::widgets::DBGridCellColors &colors) {
        colors.text = cellTextColour(cell.row, cell.selected);
        if (cell.selected)
            colors.background = selectedBackground();
    });

    // ---- the marking buttons
    pnlMultiplasSelecao = new QFrame(strip.clientArea);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    b_SelecionarTodos = markButton(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"),
                                   checkGlyph(this, QStyle::State_On), pnlMultiplasSelecao);
    b_DesmarcarTodos = markButton(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"),
                                  checkGlyph(this, QStyle::State_Off), pnlMultiplasSelecao);
    b_InverterSelecao = markButton(QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"),
                                   checkGlyph(this, QStyle::State_NoChange), pnlMultiplasSelecao);
    auto *markLayout = new QHBoxLayout(pnlMultiplasSelecao);
    markLayout->setContentsMargins(2, 0, 2, 0);
    markLayout->setSpacing(0);
    markLayout->addWidget(b_SelecionarTodos);
    markLayout->addWidget(b_DesmarcarTodos);
    markLayout->addWidget(b_InverterSelecao);
    markLayout->addStretch(1);

    lookup::stackVertically(strip.clientArea, {Panel1, cxGrid1, pnlMultiplasSelecao}, cxGrid1);

    // ---- menus: the window's, and the word box's
    using nemra::widgets::PopupMenu;
    // Has to come before the next line: nothing else in the constructor sets PopupMenu1, which is
    // attached there and handed to MenuShortcuts below.
    lookup::installGridMenu(this, QStringLiteral("&Localizar"));
    PopupMenu1->attachTo(this);
    PopupMenu2 = new PopupMenu(QStringLiteral("PopupMenu2"), this);
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                                     QKeySequence(Qt::Key_Return), [this](QObject *sender) { Localizar1Click(sender); });
    PopupMenu2->attachTo(Word_Search);
    // Takes both menus, so it can only be made once PopupMenu1 and PopupMenu2 exist.
    m_shortcuts = new lookup::MenuShortcuts(this, {PopupMenu1, PopupMenu2});

    // ---- events
    setOnCreate([this](QObject *sender) { FormCreate(sender); });
    setOnShow([this](QObject *sender) { FormShow(sender); });
    setOnClose([this](QObject *sender, nemra::ui::CloseAction &action) { FormCloseQuery(sender, action); });
    B_OK->setOnClick([this](QObject *sender) { B_OKClick(sender); });
    B_Cancela->setOnClick([this](QObject *sender) { B_CancelaClick(sender); });
    B_Localiza->setOnClick([this](QObject *sender) { B_LocalizaClick(sender); });
    b_SelecionarTodos->setOnClick([this](QObject *sender) { b_SelecionarTodosClick(sender); });
    b_DesmarcarTodos->setOnClick([this](QObject *sender) { b_DesmarcarTodosClick(sender); });
    b_InverterSelecao->setOnClick([this](QObject *sender) { b_InverterSelecaoClick(sender); });
    cxGrid1->setOnDblClick([this](QObject *sender) { cxGrid1DBTableView1DblClick(sender); });
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this] { nemra::ui::dispatch(Word_Search, [this] { Word_SearchChange(Word_Search); }); });
    lookup::onKeyDown(Word_Search, [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        Word_SearchKeyDown(sender, key, shift);
    });
    connect(chkAtivos, &QCheckBox::toggled, this,
            [this] { nemra::ui::dispatch(chkAtivos, [this] { chkAtivosClick(chkAtivos); }); });
    connect(chkInativos, &QCheckBox::toggled, this,
            [this] { nemra::ui::dispatch(chkInativos, [this] { chkInativosClick(chkInativos); }); });
    // After the grid's own handling of the opening.
    connect(Query, &nemra::db::Query::opened, this, [this] { keepTickColumnNarrow(); });

    forms::setClientSize(this, forms::Border::Sizeable, 526, 380);
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

// ---------------------------------------------------------------- the lookup

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // Every ending gives one of three results: a list after OK, which is empty when several rows
    // were found and none was ticked; null after a cancel; and null after an error, which has then
    // already been reported. The caller cannot tell the last two apart.
    try {
        return run();
    } catch (...) {
        // The error is the user's to see, never a result: no half-filled list.
        LimparParametros();
        Query->close();
        nemra::ui::Application::handleException(this, std::current_exception());
        return nullptr;
    }
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::run()
{
    // A reference to the member, not a copy: once LimparParametros has run, p shows the defaults.
    // Whatever the result needs must be read before that.
    TParametrosPesquisa &p = parametrosPesquisa;
    const bool multiple = p.utilizaMultiplasSelecao;
    grdColunSelecionado->setVisible(multiple);
    pnlMultiplasSelecao->setVisible(multiple);

    // The statement has not been run yet, so the test is on its text and not on its columns. A
    // caller whose state column has another name sets nomeCampoAtivo itself, in upper case,
    // because the loop below compares it with upper-cased field names.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    const bool stateFilter = !p.nomeCampoAtivo.isEmpty();
    pnlAtivo->setVisible(stateFilter);
    // A column the statement does not fill shows nothing and stays hidden below.
    for (DBGridColumn *column : std::as_const(m_columns))
        column->setFieldName(QString());
    if (stateFilter)
        grdAtivo->setFieldName(p.nomeCampoAtivo);

    // Opened without conditions because the field names are needed for the combo box and the grid.
    // The rows the user sees come from the search FormShow runs.
    MontarSqlBase();
    lookup::setToolBarItemVisible(ToolBar2, B_Localiza, true);
    Panel1->setVisible(true);
    Pesquisar1->setEnabled(true);

    const QStringList fields = Query->fieldNames();
    ComboBox1->clear();
    ComboBox1->addItems(fields);
    int activeEntry = -1;
    int selEntry = -1;
    for (int i = 0; i < fields.size(); ++i) {
        const QString upper = fields.at(i).toUpper();
        if (upper == p.nomeCampoAtivo)
            activeEntry = i;
        // With ticks, field 0 goes into the tick column, so SEL has to be the statement's first
        // column. Without ticks everything moves one place to the right and the tick column stays
        // unbound: field 0 goes to column 1.
        const int column = multiple ? i : i + 1;
        // With eleven grid columns this allows 11 fields in multiple mode and 10 otherwise. The
        // exception ends in Open, which shows it to the user and returns null.
        if (column >= m_columns.size())
            throw std::out_of_range(QStringLiteral("The search shows at most %1 columns; the statement has %2")
                                        .arg(multiple ? m_columns.size() : m_columns.size() - 1)
                                        .arg(fields.size())
                                        .toStdString());
        m_columns.at(column)->setFieldName(fields.at(i));
        if (multiple && upper == QLatin1String("SEL"))
            selEntry = i;
    }
    // The state column is filtered by its check boxes, so it is not offered as a search column.
    if (activeEntry >= 0)
        ComboBox1->removeItem(activeEntry);
    // Counted after the state column has left the list but while SEL is still in it. For SEL,
    // CODE, NAME, ATIVO n is 3 and lastShown is 2, so columns 1 and 2 show CODE and NAME. This
    // relies on the state column being the last of the statement.
    const int n = ComboBox1->count();
    if (multiple)
        grdColunSelecionado->setCaption(QString());
    const int lastShown = multiple ? n - 1 : n;
    for (int c = 1; c <= 9; ++c)
        m_columns.at(c)->setVisible(c <= lastShown);

    // Up to three entries share the width of the grid; more get the width of their contents. In
    // multiple mode SEL counts as one of them.
    if (n > 3) {
        cxGrid1->setColumnsFillWidth(false);
        cxGrid1->fitColumnsToContents();
        // Fitting to the contents also touches the tick column, so its fixed width is put back
        // afterwards.
        grdColunSelecionado->setWidth(41);
        if (cxGrid1DBTableView1Column2->width() < 50)
            cxGrid1DBTableView1Column2->setWidth(50);
    } else {
        cxGrid1->setColumnsFillWidth(true);
    }
    // The opened signal already fired inside MontarSqlBase, before the width mode was chosen for
    // this lookup, so the call has to be repeated here.
    keepTickColumnNarrow();

    // Removed only now because n above had to include it. Its index was taken before the state
    // column was removed, so it holds as long as SEL stands before that column.
    if (selEntry >= 0)
        ComboBox1->removeItem(selEntry);
    // Counts from 1 among the entries left in the box, without SEL and the state column: for SEL,
    // CODE, NAME, ATIVO a DefaultField of 2 selects NAME. A value that is no number becomes 0,
    // then index -1, which leaves nothing selected.
    ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
    ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() - 1);
    // Must be set before showModal, since FormShow reads it to give the focus to the word box
    // instead of the grid.
    Tag = 1;

    // Closes the query on every way out from here on, be it a cancel, an exception or a result.
    // The values are copied into the string list before that happens.
    struct CloseQuery
    {
        nemra::db::Query *query;
        ~CloseQuery() { query->close(); }
    } closeQuery{Query};

    if (showModal() != nemra::ui::ModalResult::Ok)
        return nullptr; // the close query has reset the parameters

    auto chosen = std::make_unique<QStringList>();
    // ResultField counts from 1 and leaves SEL out. A value of 1 therefore means field 1 in
    // multiple mode, where SEL is field 0, and field 0 in single mode.
    const int resultField = p.ResultField.toInt();
    if (multiple) {
        Query->first();
        // A single row is the result even when it is not ticked, because a search that finds one
        // row presses OK without giving the user a chance to tick it.
        if (Query->recordCount() == 1) {
            chosen->append(Query->field(resultField)->asString());
        } else {
            // The field is fetched once and read again for each row as the query moves on.
            const nemra::db::Field *sel = Query->fieldByName(QStringLiteral("SEL"));
            for (; !Query->eof(); Query->next())
                if (sel->asInteger() == 1)
                    chosen->append(Query->field(resultField)->asString());
        }
    } else {
        // Without ticks the result is the row the query stands on when the window closes.
        chosen->append(Query->field(resultField - 1)->asString());
    }
    LimparParametros();
    return chosen;
}

QVariant TF_PesquisaGlobal5Report::openLookup(const QVariantMap &parametros)
{
    // A key that is absent from the map keeps the current value, which after a finished lookup is
    // the default.
    TParametrosPesquisa &p = parametrosPesquisa;
    p.Sql = parametros.value(QStringLiteral("Sql"), p.Sql).toString();
    p.ResultField = parametros.value(QStringLiteral("ResultField"), p.ResultField);
    p.DefaultField = parametros.value(QStringLiteral("DefaultField"), p.DefaultField);
    p.DefaultOperator = parametros.value(QStringLiteral("DefaultOperator"), p.DefaultOperator);
    p.nomeCampoAtivo = parametros.value(QStringLiteral("nomeCampoAtivo"), p.nomeCampoAtivo).toString();
    // Any number other than that of pgSingle counts as pgWordSearch, so an unknown ordinal cannot
    // get into the enum.
    p.Style = parametros.value(QStringLiteral("Style"), int(p.Style)).toInt() == pgSingle ? pgSingle : pgWordSearch;
    p.utilizaMultiplasSelecao =
        parametros.value(QStringLiteral("utilizaMultiplasSelecao"), p.utilizaMultiplasSelecao).toBool();
    std::unique_ptr<QStringList> chosen = Open();
    // An invalid QVariant stands for a cancel or an error; an empty list is a valid QVariant and
    // means OK with nothing ticked.
    return chosen ? QVariant(*chosen) : QVariant();
}

// Leaves the query closed with fresh text, so conditions of an earlier search cannot pile up.
// MontarSqlBase opens it as it is; B_LocalizaClick first adds its conditions.
void TF_PesquisaGlobal5Report::setBaseSql()
{
    Query->close();
    // Wrapping the statement as T lets the conditions use its result columns by name, computed
    // ones included. The statement must not end in a semicolon, as the closing bracket follows it.
    Query->setSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                   lookup::whereMarker(), lookup::orderByMarker()});
}

void TF_PesquisaGlobal5Report::MontarSqlBase()
{
    setBaseSql();
    Query->open();
}

void TF_PesquisaGlobal5Report::LimparParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

QString TF_PesquisaGlobal5Report::Predicado(const QString &operador, const QString &valor) const
{
    return lookup::predicate(operador, valor);
}

void TF_PesquisaGlobal5Report::keepTickColumnNarrow()
{
    // Sharing the width equally would make the tick column as wide as the others.
    if (!cxGrid1->columnsFillWidth())
        return;
    // The header has no sections until the grid has columns to show, and fixing section 0 needs
    // one to exist.
    QHeaderView *titles = cxGrid1->view()->horizontalHeader();
    if (titles->count() == 0)
        return;
    titles->setSectionResizeMode(0, QHeaderView::Fixed);
    titles->resizeSection(0, 41);
}

QColor TF_PesquisaGlobal5Report::cellTextColour(int row, bool selected) const
{
    if (selected)
        return Qt::white;
    // isHidden tells whether the panel itself was hidden by run, whatever the state of the window
    // around it. Without a state filter every row is black.
    if (pnlAtivo->isHidden())
        return Qt::black;
    // Any text other than 1 gives red, so an empty state counts as inactive here.
    return cxGrid1->displayText(row, int(m_columns.indexOf(grdAtivo))) == QLatin1String("1") ? QColor(Qt::black)
                                                                                              : QColor(Qt::red);
}

// ---------------------------------------------------------------- events

void TF_PesquisaGlobal5Report::FormCreate(QObject *)
{
    LimparParametros();
}

void TF_PesquisaGlobal5Report::FormShow(QObject *)
{
    if (Tag == 1) {
        Word_Search->setFocus();
        // Selecting the text lets the user type over a word left from an earlier lookup. Until
        // then that word still takes part in the search below.
        Word_Search->selectAll();
    } else {
        cxGrid1->setFocus();
    }
    {
        // One search at show, with the active rows: setting the boxes runs none of its own.
        QScopedValueRollback<bool> quiet(m_settingStateBoxes, true);
        chkInativos->setChecked(false);
        chkAtivos->setChecked(true);
    }
    // Called directly and not through the button, which Word_SearchChange disables when the word
    // box is empty. If this search finds one row, it presses OK at once.
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::FormCloseQuery(QObject *, nemra::ui::CloseAction &)
{
    // After OK the parameters have to survive the closing, because run still reads ResultField
    // from them and resets them itself.
    if (modalResult() != nemra::ui::ModalResult::Ok)
        LimparParametros();
}

void TF_PesquisaGlobal5Report::B_OKClick(QObject *)
{
    setModalResult(nemra::ui::ModalResult::Ok);
}

void TF_PesquisaGlobal5Report::B_CancelaClick(QObject *)
{
    setModalResult(nemra::ui::ModalResult::Cancel);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject *)
{
    // As in cellTextColour, isHidden reflects what run decided for this lookup and not whether the
    // window is on screen yet.
    const bool stateFilter = !pnlAtivo->isHidden();
    // Returns before the query is touched, so the grid keeps the rows of the last search. Since
    // the rows are fetched anew below, a search that does run drops the ticks set so far.
    if (stateFilter && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        nemra::ui::services().message().show(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                                             QStringLiteral("Informação"), nemra::ui::MessageIcon::Information,
                                             nemra::ui::MessageButton::Ok, this);
        return;
    }
    // Every search starts from the caller's statement without a WHERE line (not run first:
    // the filtered statement alone is what the user waits for).
    setBaseSql();
    {
        // The inner block ends the hourglass before a single row presses OK.
        nemra::ui::HourGlass hourGlass;
        lookup::placeWhereLine(*Query, lookup::whereLine(lookup::caseModeOf(RadioMaiuscula, RadioMinuscula),
                                                         ComboBox1->currentText(), ComboBox2->currentText(),
                                                         Word_Search->text()));
        // With only Ativos ticked the line asks for 1, with only Inativos for 0. With both ticked
        // it stays empty, so the state does not limit the rows.
        if (stateFilter) {
            const QString column = lookup::quoteIdentifier(parametrosPesquisa.nomeCampoAtivo);
            QString line;
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                line = QStringLiteral(" AND ") + column + QStringLiteral(" = 1 ");
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                line = QStringLiteral(" AND ") + column + QStringLiteral(" = 0 ");
            Query->appendSqlLine(line);
        }
        Query->close();
        Query->open();
    }
    // OK is pressed for the user, also when the search was started by FormShow or by a state box.
    if (lookup::singleRow(*Query))
        B_OK->click();
}

void TF_PesquisaGlobal5Report::Pesquisar1Click(QObject *)
{
    B_Localiza->click();
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject *)
{
    // The grid takes the focus also when the search ended silently on a list of rows.
    try {
        // Only a silent abort moves the focus and is passed on; after any other exception the
        // focus stays where it was.
        B_Localiza->click();
    } catch (const nemra::ui::SilentAbort &) {
        cxGrid1->setFocus();
        throw;
    }
    cxGrid1->setFocus();
}

void TF_PesquisaGlobal5Report::OK1Click(QObject *)
{
    B_OK->click();
}

void TF_PesquisaGlobal5Report::Cancela1Click(QObject *)
{
    B_Cancela->click();
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::Word_SearchKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // Enter searches (the word box's menu normally takes the key first: one search per key).
    if (Key == Qt::Key_Return) {
        Key = 0;
        B_Localiza->click();
    }
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject *)
{
    // FormShow sets the flag while it resets both boxes, so a lookup starts with one search and
    // not with up to three.
    if (!m_settingStateBoxes)
        B_LocalizaClick(chkAtivos);
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject *)
{
    if (!m_settingStateBoxes)
        B_LocalizaClick(chkInativos);
}

// Walks all rows and writes SEL in each, then returns to the row the user was on. It needs a SEL
// column, which is why the buttons that call it are shown in multiple mode only.
void TF_PesquisaGlobal5Report::markRows(Mark mark)
{
    // With a closed or empty query there is no row to edit and no position to return to.
    if (!Query->isActive() || Query->isEmpty())
        return;
    nemra::db::Field *sel = Query->fieldByName(QStringLiteral("SEL"));
    const int remembered = Query->recNo();
    for (Query->first(); !Query->eof(); Query->next()) {
        double value = 0;
        switch (mark) {
        case Mark::All: value = 1; break;
        case Mark::None: value = 0; break;
        // Anything other than 0 becomes 0: rows with 0, 1, 1 turn into 1, 0, 0.
        case Mark::Invert: value = sel->asInteger() == 0 ? 1 : 0; break;
        }
        Query->edit();
        sel->setValue(value);
        Query->post();
    }
    Query->setRecNo(remembered);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject *)
{
    markRows(Mark::All);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject *)
{
    markRows(Mark::None);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject *)
{
    markRows(Mark::Invert);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject *)
{
    if (!Query->isActive() || Query->isEmpty())
        return;
    // In multiple mode run collects ticked rows and ignores the current one, so the row is ticked
    // first. Rows ticked earlier are returned along with it.
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        Query->edit();
        Query->fieldByName(QStringLiteral("SEL"))->setValue(1.0);
        Query->post();
    }
    B_OK->click();
}
