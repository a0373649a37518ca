/*
 * Combines a table view, its model, an indicator header, a footer and a separate horizontal scroll
 * bar into one grid over a db::Query. The query's current record leads: a row picked in the view
 * goes through followView() to setRecNo(), and the model's currentRowChanged comes back through
 * followQuery(), which marks the row. m_syncing keeps that marking from moving the query again. In
 * the same way m_applying separates the grid's own column resizing from the user's. Grid rows
 * count from 0, record numbers from 1.
 */
#include "widgets/db/DBGrid.h"

#include "db/Query.h"
#include "ui/Dispatch.h"
#include "widgets/db/DBGridDelegate.h"
#include "widgets/db/DBGridFooter.h"
#include "widgets/db/DBGridIndicator.h"
#include "widgets/db/DBGridModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace nemra::widgets {

DBGrid::DBGrid(QWidget *parent)
    : QFrame(parent)
    , m_model(new DBGridModel(this))
    , m_view(new QTableView(this))
    , m_indicator(new DBGridIndicator(m_view))
    , m_delegate(new DBGridDelegate(this))
    , m_footer(new DBGridFooter(this))
    , m_hbar(new QScrollBar(Qt::Horizontal, this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_view->setFrameShape(QFrame::NoFrame);
    // The indicator is the view's vertical header, so its section size is also the row height.
    m_view->setVerticalHeader(m_indicator);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setShowGrid(false);  // the delegate draws column and row lines as the options ask
    m_view->setWordWrap(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The footer sits between the rows and the horizontal scroll bar: the grid shows its
    // own bar and keeps it in step with the view's.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *titles = m_view->horizontalHeader();
    titles->setHighlightSections(false);
    titles->setSectionsMovable(false);
    titles->setMinimumSectionSize(8);
    m_footer->hide();
    m_hbar->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_hbar);
    // Focus given to the grid lands in the table view, which handles the keys.
    setFocusProxy(m_view);

    connect(m_model, &DBGridModel::columnsChanged, this, &DBGrid::applyColumns);
    // Columns come before the row here, because followQuery() looks at which columns are hidden
    // when it chooses the current cell.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followQuery(m_model->currentRow());
    });
    connect(m_model, &DBGridModel::currentRowChanged, this, &DBGrid::followQuery);
    connect(m_model, &DBGridModel::summariesChanged, m_footer, qOverload<>(&QWidget::update));
    // setModel() created this selection model, so the connection has to come after it. Another
    // setModel() on the view would install a new one and lose this link.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { followView(current); });
    connect(titles, &QHeaderView::sectionClicked, this, &DBGrid::titlePressed);
    connect(titles, &QHeaderView::sectionResized, this, &DBGrid::sectionResized);
    connect(titles, &QHeaderView::geometriesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        Q_EMIT rowDoubleClicked(index.row());
        ui::fire(m_onDblClick, this);
    });
    QScrollBar *inner = m_view->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, &DBGrid::syncScrollBar);
    connect(inner, &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // The two bars drive each other without looping, since setValue() with an unchanged value
    // emits nothing.
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    // These act on the headers, model and selection set up above, so they come last.
    applyOptions();
    applyRowHeight();
}

DBGrid::~DBGrid()
{
    // The children go after this body; none of their signals may reach the grid then.
    m_model->disconnect(this);
    m_view->selectionModel()->disconnect(this);
    m_view->horizontalHeader()->disconnect(this);
    m_view->disconnect(this);
    m_view->horizontalScrollBar()->disconnect(this);
}

db::Query *DBGrid::query() const
{
    return m_model->query();
}

void DBGrid::setQuery(db::Query *query)
{
    m_model->setQuery(query);
}

// ---------------------------------------------------------------- columns

DBGridColumn *DBGrid::addColumn(const QString &fieldName, const QString &caption)
{
    return m_model->addColumn(fieldName, caption);
}

void DBGrid::setColumnFields(const QStringList &fieldNames)
{
    m_model->setColumnFields(fieldNames);
}

void DBGrid::clearColumns()
{
    m_model->clearColumns();
}

QList<DBGridColumn *> DBGrid::columns() const
{
    return m_model->columns();
}

DBGridColumn *DBGrid::column(int index) const
{
    return m_model->column(index);
}

DBGridColumn *DBGrid::findColumn(const QString &fieldName) const
{
    return m_model->findColumn(fieldName);
}

int DBGrid::columnCount() const
{
    return m_model->columnCount();
}

// ---------------------------------------------------------------- look

void DBGrid::setOptions(Options options)
{
    m_options = options;
    applyOptions();
}

void DBGrid::setOption(Option option, bool on)
{
    setOptions(on ? m_options | option : m_options & ~Options(option));
}

bool DBGrid::isReadOnly() const
{
    return m_model->isReadOnly();
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
    // The view's edit triggers depend on the read-only state and are set there.
    applyOptions();
}

bool DBGrid::boldTitles() const
{
    // The header's font is the only record of this setting; there is no separate flag.
    return m_view->horizontalHeader()->font().bold();
}

void DBGrid::setBoldTitles(bool bold)
{
    // Starting from the grid's own font lets changeEvent() call this again to pass a new font on
    // to the titles.
    QFont f = font();
    f.setBold(bold);
    m_view->horizontalHeader()->setFont(f);
    // Default widths are measured with the title font, so they have to be worked out again.
    applyColumns();
}

bool DBGrid::isFooterVisible() const
{
    // isHidden() reports the footer's own setting; isVisible() would be false for as long as the
    // grid itself is not on screen.
    return !m_footer->isHidden();
}

void DBGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool DBGrid::stretchLastColumn() const
{
    return m_view->horizontalHeader()->stretchLastSection();
}

void DBGrid::setStretchLastColumn(bool stretch)
{
    m_view->horizontalHeader()->setStretchLastSection(stretch);
}

void DBGrid::setColumnsFillWidth(bool fill)
{
    m_fillWidth = fill;
    applyOptions();
}

void DBGrid::applyOptions()
{
    QHeaderView *titles = m_view->horizontalHeader();
    titles->setVisible(m_options & Option::Titles);
    titles->setSectionsClickable(m_options & Option::TitleClick);
    titles->viewport()->setAttribute(Qt::WA_Hover, bool(m_options & Option::TitleHotTrack));
    // Filling the width wins over ColumnResize: with both set the sections stretch and cannot be
    // dragged.
    titles->setSectionResizeMode(m_fillWidth                         ? QHeaderView::Stretch
                                 : (m_options & Option::ColumnResize) ? QHeaderView::Interactive
                                                                      : QHeaderView::Fixed);
    m_indicator->setVisible(m_options & Option::Indicator);
    m_view->setTabKeyNavigation(m_options & Option::Tabs);
    m_view->setSelectionBehavior((m_options & Option::RowSelect) ? QAbstractItemView::SelectRows
                                                                 : QAbstractItemView::SelectItems);
    m_view->setEditTriggers(m_model->isReadOnly() ? QAbstractItemView::NoEditTriggers
                                                  : QAbstractItemView::DoubleClicked |
                                                        QAbstractItemView::EditKeyPressed |
                                                        QAbstractItemView::AnyKeyPressed);
    // Re-select the current row so that the selection takes the new behaviour.
    followQuery(m_model->currentRow());
    m_view->viewport()->update();
}

void DBGrid::applyRowHeight()
{
    const QFontMetrics fm(m_view->font());
    const int indicator = m_view->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, m_view);
    // The taller of a text line and a check box, plus 4 pixels: a font height of 16 and an
    // indicator of 13 give rows of 20.
    m_indicator->setDefaultSectionSize(qMax(fm.height(), indicator) + 4);
}

void DBGrid::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // Row height, default widths and footer size all derive from font or style metrics, so they
    // are refreshed here.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        if (boldTitles())
            setBoldTitles(true);  // the titles follow the grid's font
        applyRowHeight();
        m_footer->updateGeometry();
    }
}

int DBGrid::rowHeight() const
{
    return m_indicator->defaultSectionSize();
}

// Gives the width of a column that has none of its own: the larger of its title plus 16 pixels and
// a typical content plus 8. The index must be valid, as the column is used without a null check.
int DBGrid::defaultWidth(int column) const
{
    const DBGridColumn *c = m_model->column(column);
    const QFontMetrics fm(m_view->font());
    const QFontMetrics title(m_view->horizontalHeader()->font());
    const int titleWidth = title.horizontalAdvance(c->caption()) + 16;
    // A check box column holds no text, so the row height stands in for the content width.
    if (c->kind() == DBGridColumn::Kind::CheckBox)
        return qMax(titleWidth, rowHeight() + 8);
    int text = 0;
    switch (m_model->fieldType(column)) {
    case db::FieldType::DateTime:
        text = fm.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00"));
        break;
    case db::FieldType::String: {
        // Size 0 stands for no query, no matching field or no stated size, and leads to 20 average
        // characters. Otherwise the size is held between 4 and 40: size 2 gives 4 characters, 15
        // stays 15 and 100 gives 40.
        const int size = m_model->query() && m_model->fieldIndex(column) >= 0
                             ? m_model->query()->field(m_model->fieldIndex(column))->size()
                             : 0;
        text = (size > 0 ? qBound(4, size, 40) : 20) * fm.averageCharWidth();
        break;
    }
    default:
        text = 10 * fm.averageCharWidth();
        break;
    }
    return qMax(titleWidth, text + 8);
}

void DBGrid::applyColumns()
{
    // resizeSection() below raises sectionResized. Without the flag, that slot would store the
    // default widths as if the user had chosen them. A columnsChanged that arrives during the pass
    // is dropped here too.
    if (m_applying)
        return;
    QScopedValueRollback<bool> guard(m_applying, true);
    QHeaderView *titles = m_view->horizontalHeader();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const DBGridColumn *c = m_model->column(i);
        m_view->setColumnHidden(i, !c->isVisible());
        // A negative width means that none was set. In fill mode the header shares out the space
        // itself, so no size is imposed.
        if (!m_fillWidth)
            titles->resizeSection(i, c->width() >= 0 ? c->width() : defaultWidth(i));
    }
    m_footer->update();
}

void DBGrid::sectionResized(int logicalIndex, int, int newSize)
{
    // Done before the early returns, so that the footer follows the grid's own resizing as well as
    // the user's.
    m_footer->update();
    if (m_applying || m_fillWidth)
        return;
    QHeaderView *titles = m_view->horizontalHeader();
    if (titles->stretchLastSection() && titles->visualIndex(logicalIndex) == titles->count() - 1 - titles->hiddenSectionCount())
        return;  // the stretched column's width is the grid's, not the user's
    if (DBGridColumn *c = m_model->column(logicalIndex)) {
        // The user dragged a title: the column keeps the width across reopening.
        QScopedValueRollback<bool> guard(m_applying, true);
        // The guard makes applyColumns() return at once should setWidth() report a column change,
        // so the header is not laid out again in the middle of a drag.
        c->setWidth(newSize);
    }
}

// Stores the measured widths in the columns, so that the next applyColumns() keeps them instead of
// going back to the defaults. Hidden columns are passed over, because their section size reads as
// 0 and would replace their real width.
void DBGrid::fitColumnsToContents()
{
    m_view->resizeColumnsToContents();
    QScopedValueRollback<bool> guard(m_applying, true);
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (!m_view->isColumnHidden(i))
            m_model->column(i)->setWidth(m_view->horizontalHeader()->sectionSize(i));
}

int DBGrid::columnWidth(int column) const
{
    return m_view->isColumnHidden(column) ? 0 : m_view->horizontalHeader()->sectionSize(column);
}

void DBGrid::syncScrollBar()
{
    const QScrollBar *inner = m_view->horizontalScrollBar();
    // The range goes first because setValue() clamps to it: a value of 300 under an old maximum of
    // 200 would stop at 200.
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    // When all columns fit, minimum and maximum are equal and the bar disappears.
    m_hbar->setVisible(inner->maximum() > inner->minimum());
}

// ---------------------------------------------------------------- rows

int DBGrid::rowCount() const
{
    return m_model->rowCount();
}

int DBGrid::currentRow() const
{
    return m_model->currentRow();
}

// Moves the query and leaves the view alone; the mark follows through the model's
// currentRowChanged. Without an active query, or with a row outside the records, the call does
// nothing. Row 0 is record 1.
void DBGrid::setCurrentRow(int row)
{
    db::Query *q = query();
    if (q && q->isActive() && row >= 0 && row < q->recordCount())
        q->setRecNo(row + 1);
}

int DBGrid::currentColumn() const
{
    const QModelIndex current = m_view->currentIndex();
    // -1 means that the view has no current cell, as after followQuery() has cleared the
    // selection.
    return current.isValid() ? current.column() : -1;
}

QString DBGrid::displayText(int row, int column) const
{
    return m_model->displayText(row, column);
}

QString DBGrid::footerText(int column) const
{
    return m_model->summaryText(column);
}

// Marks the given row in the view. setCurrentIndex() below raises currentChanged, and m_syncing
// makes followView() ignore it, so the query is not moved a second time.
void DBGrid::followQuery(int row)
{
    if (m_syncing)
        return;
    QScopedValueRollback<bool> guard(m_syncing, true);
    QItemSelectionModel *selection = m_view->selectionModel();
    // -1 or a row beyond the model clears both the selection and the current cell.
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clear();
    } else {
        // The current column is kept, so moving through records stays in the same cell column. If
        // it is missing or hidden, the first visible one is taken: with columns 0 and 1 hidden
        // that is 2. If all are hidden, the search stops at the last column.
        int column = currentColumn();
        if (column < 0 || m_view->isColumnHidden(column)) {
            column = 0;
            while (column < m_model->columnCount() - 1 && m_view->isColumnHidden(column))
                ++column;
        }
        if (m_model->columnCount() > 0) {
            const QModelIndex index = m_model->index(row, column);
            QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect;
            if (m_options & Option::RowSelect)
                how |= QItemSelectionModel::Rows;
            selection->setCurrentIndex(index, how);
            m_view->scrollTo(index);
        }
    }
    m_indicator->viewport()->update();
    // Marking the same row again, as applyOptions() does, emits no signal.
    if (row != m_lastRow) {
        m_lastRow = row;
        Q_EMIT currentRowChanged(row);
    }
}

void DBGrid::followView(const QModelIndex &current)
{
    if (m_syncing || !current.isValid())
        return;
    db::Query *q = query();
    // Moving sideways within a row also changes the current index; it ends here because the query
    // is already on that record.
    if (!q || !q->isActive() || q->currentRow() == current.row())
        return;
    // The query's move comes back through followQuery, which marks the row.
    ui::dispatch(this, [&] { q->setRecNo(current.row() + 1); });
}

void DBGrid::titlePressed(int logicalIndex)
{
    // Checked here as well as in the header's clickable state, so neither signal nor handler runs
    // while the option is off.
    if (!(m_options & Option::TitleClick))
        return;
    DBGridColumn *c = m_model->column(logicalIndex);
    if (!c)
        return;
    // The signal goes out first and directly, even when no handler is set; the handler alone runs
    // through ui::dispatch().
    Q_EMIT titleClicked(logicalIndex, c->fieldName());
    if (m_onTitleClick)
        ui::dispatch(this, [&] { m_onTitleClick(this, c); });
}

// ---------------------------------------------------------------- colours

void DBGrid::setColorHook(DBGridColorHook hook)
{
    m_colorHook = std::move(hook);
    m_view->viewport()->update();
}

// Asks the hook for one cell's colours. Without a hook the result is a default DBGridCellColors,
// the same value a failing hook ends up with.
DBGridCellColors DBGrid::cellColors(int row, int column, bool selected) const
{
    DBGridCellColors colors;
    if (!m_colorHook)
        return colors;
    const DBGridCell cell{row, column, m_model->column(column), selected};
    try {
        m_colorHook(cell, colors);
    } catch (const std::exception &e) {
        // Painting cannot show an error box; the cell keeps the grid's colours.
        qWarning("DBGrid %s: colour hook failed: %s", qPrintable(objectName()), e.what());
        // The hook may have set some colours before it threw; starting afresh drops them, so no
        // cell is painted half changed.
        colors = DBGridCellColors();
    } catch (...) {
        qWarning("DBGrid %s: colour hook failed", qPrintable(objectName()));
        colors = DBGridCellColors();
    }
    return colors;
}

} // namespace nemra::widgets
