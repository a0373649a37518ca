/*
 * Serves a query's rows to item views cell by cell and writes view edits back through the query's
 * edit and post calls. The query's signals drive it: opening and closing reset the model, and row
 * changes become dataChanged. m_columns and m_bindings run in parallel, so code that changes one
 * must bring the other into step before the reset or insertion ends. Reads go from column to
 * binding to field index to the query, while footer totals are cached in m_summaries until
 * invalidateSummaries() clears them.
 */
#include "widgets/db/DBGridModel.h"

#include "db/Error.h"
#include "db/Field.h"
#include "db/Query.h"
#include "report/DisplayFormat.h"
#include "ui/Dispatch.h"

#include <algorithm>
#include <cmath>

namespace nemra::widgets {

DBGridModel::DBGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

DBGridModel::~DBGridModel()
{
    // The columns go with the model; no signal of theirs may reach it half destroyed.
    for (DBGridColumn *column : std::as_const(m_columns))
        column->disconnect(this);
    qDeleteAll(m_columns);
    m_columns.clear();
}

// ---------------------------------------------------------------- query

void DBGridModel::setQuery(db::Query *query)
{
    // After a query was destroyed m_query is already null, so setQuery(nullptr) also returns here;
    // queryDestroyed() has emptied the model by then.
    if (query == m_query)
        return;
    // Left in place, these links would let the old query's signals go on resetting the model for
    // the new one.
    for (const QMetaObject::Connection &c : std::as_const(m_queryConnections))
        disconnect(c);
    m_queryConnections.clear();
    m_query = query;
    if (query) {
        m_queryConnections << connect(query, &db::Query::opened, this, &DBGridModel::queryOpened)
                           << connect(query, &db::Query::closed, this, &DBGridModel::queryClosed)
                           << connect(query, &db::Query::rowDataChanged, this, &DBGridModel::queryRowChanged)
                           << connect(query, &db::Query::currentRowChanged, this, &DBGridModel::queryCurrentRowChanged)
                           << connect(query, &db::Query::stateChanged, this, &DBGridModel::queryStateChanged)
                           << connect(query, &QObject::destroyed, this, &DBGridModel::queryDestroyed);
    }
    // The new query may already be open, with its opened signal long past, so the matching handler
    // is run by hand.
    if (active())
        queryOpened();
    else
        queryClosed();
}

bool DBGridModel::active() const
{
    return m_query && m_query->isActive();
}

void DBGridModel::queryOpened()
{
    // Row count, columns and bindings are replaced inside one reset, so a view that reads again at
    // its end finds all three in agreement. Summaries and the current row follow after it, since
    // their listeners may read the model.
    beginResetModel();
    m_rowCount = m_query->recordCount();
    if (m_autoColumns)
        makeAutoColumns();
    resolveBindings();
    endResetModel();
    invalidateSummaries();
    Q_EMIT columnsChanged();
    queryCurrentRowChanged(m_query->currentRow());
}

void DBGridModel::queryClosed()
{
    beginResetModel();
    m_rowCount = 0;
    resolveBindings();
    endResetModel();
    invalidateSummaries();
    queryCurrentRowChanged(-1);
}

void DBGridModel::queryDestroyed()
{
    m_queryConnections.clear();
    beginResetModel();
    m_rowCount = 0;
    // m_query is a QPointer and already null here, so the bindings are blanked directly. The
    // columns stay and can bind to the next query.
    m_bindings.fill(Binding());
    endResetModel();
    invalidateSummaries();
    queryCurrentRowChanged(-1);
}

void DBGridModel::queryRowChanged(int row)
{
    // Without columns the right-hand index below would be column -1, which is invalid.
    if (row < 0 || row >= m_rowCount || m_columns.isEmpty())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    invalidateSummaries();
}

void DBGridModel::queryCurrentRowChanged(int row)
{
    // The argument is ignored and the cursor read again, so a closed query gives -1 whatever was
    // passed. The comparison with m_currentRow drops repeats.
    const int now = active() ? m_query->currentRow() : -1;
    Q_UNUSED(row);
    if (now == m_currentRow)
        return;
    // No headerDataChanged for the row marks: a vertical header recomputes its size hint
    // on it; the grid repaints its indicator itself.
    m_currentRow = now;
    Q_EMIT currentRowChanged(now);
}

void DBGridModel::queryStateChanged()
{
    // Entering edit: the current row now shows the edit buffer, which fields change
    // without a signal of their own (post and cancel signal the row themselves).
    if (active() && m_query->state() == db::Query::State::Edit)
        queryRowChanged(m_query->currentRow());
}

int DBGridModel::currentRow() const
{
    return active() ? m_query->currentRow() : -1;
}

// ---------------------------------------------------------------- columns

DBGridColumn *DBGridModel::column(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns.at(index) : nullptr;
}

DBGridColumn *DBGridModel::findColumn(const QString &fieldName) const
{
    for (DBGridColumn *c : m_columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void DBGridModel::attachColumn(DBGridColumn *column)
{
    connect(column, &DBGridColumn::bindingChanged, this, &DBGridModel::columnBindingChanged);
    connect(column, &DBGridColumn::changed, this, &DBGridModel::columnLookChanged);
    connect(column, &QObject::destroyed, this, [this](QObject *gone) {
        // A window deleted one of its columns. Only its QObject part is left by now: it is
        // found by address, never cast back to a column.
        const auto at = std::find_if(m_columns.cbegin(), m_columns.cend(),
                                     [gone](const DBGridColumn *c) { return static_cast<const QObject *>(c) == gone; });
        if (at == m_columns.cend())
            return;
        const int i = int(at - m_columns.cbegin());
        beginRemoveColumns(QModelIndex(), i, i);
        m_columns.removeAt(i);
        // Removed at the same index as the column; otherwise the columns after it would read the
        // field of their former left neighbour.
        m_bindings.removeAt(i);
        endRemoveColumns();
        invalidateSummaries();
        Q_EMIT columnsChanged();
    });
}

DBGridColumn *DBGridModel::addColumn(const QString &fieldName, const QString &caption)
{
    // The first explicit column replaces the automatic ones rather than joining them: with four
    // automatic columns, one call leaves one column and a second call two.
    if (m_autoColumns) {
        beginResetModel();
        removeAllColumns();
        m_autoColumns = false;
        endResetModel();
    }
    auto *column = new DBGridColumn(fieldName, this);
    // A null caption means none was given; an empty but non-null string is still set.
    if (!caption.isNull())
        column->setCaption(caption);
    const int at = int(m_columns.size());
    beginInsertColumns(QModelIndex(), at, at);
    m_columns.append(column);
    m_bindings.append(resolve(column));
    endInsertColumns();
    // Connected after the insertion, so the caption set above raises no signal to the model for a
    // column that views do not know yet.
    attachColumn(column);
    invalidateSummaries();
    Q_EMIT columnsChanged();
    return column;
}

void DBGridModel::setColumnFields(const QStringList &fieldNames)
{
    // An empty list leaves the model without columns and with auto columns off, unlike
    // clearColumns().
    beginResetModel();
    removeAllColumns();
    m_autoColumns = false;
    for (const QString &name : fieldNames) {
        auto *column = new DBGridColumn(name, this);
        m_columns.append(column);
        attachColumn(column);
    }
    resolveBindings();
    endResetModel();
    invalidateSummaries();
    Q_EMIT columnsChanged();
}

void DBGridModel::clearColumns()
{
    beginResetModel();
    m_autoColumns = true;
    // Automatic columns need the field names of an open query; with a closed one they are made at
    // the next queryOpened().
    if (active())
        makeAutoColumns();
    else
        removeAllColumns();
    resolveBindings();
    endResetModel();
    invalidateSummaries();
    Q_EMIT columnsChanged();
}

void DBGridModel::removeAllColumns()
{
    // Called inside a model reset.
    for (DBGridColumn *c : std::as_const(m_columns)) {
        // Disconnected first: the delete would otherwise run the destroyed handler of
        // attachColumn(), which takes entries out of m_columns during this loop and starts a
        // column removal inside the reset.
        c->disconnect(this);
        delete c;
    }
    m_columns.clear();
    m_bindings.clear();
}

// Needs a non-null m_query and leaves m_bindings empty; the caller runs resolveBindings() before
// the reset ends.
void DBGridModel::makeAutoColumns()
{
    // Called inside a model reset.
    removeAllColumns();
    for (const QString &name : m_query->fieldNames()) {
        auto *column = new DBGridColumn(name, this);
        m_columns.append(column);
        attachColumn(column);
    }
}

// A closed query, an empty name and a name the query does not have all give the default binding,
// field -1 and type Unknown, which reads as null cells and bars editing.
DBGridModel::Binding DBGridModel::resolve(const DBGridColumn *column) const
{
    Binding b;
    if (!active() || column->fieldName().isEmpty())
        return b;
    if (const db::Field *f = m_query->findField(column->fieldName())) {
        b.field = f->index();
        b.type = f->type();
    }
    return b;
}

void DBGridModel::resolveBindings()
{
    m_bindings.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        m_bindings[i] = resolve(m_columns.at(i));
}

void DBGridModel::columnBindingChanged()
{
    // The column is found through sender(), so this slot must be reached by the column's signal,
    // not called directly.
    const int i = int(m_columns.indexOf(qobject_cast<DBGridColumn *>(sender())));
    if (i < 0)
        return;
    m_bindings[i] = resolve(m_columns.at(i));
    if (m_rowCount > 0)
        Q_EMIT dataChanged(index(0, i), index(m_rowCount - 1, i));
    invalidateSummaries();
}

void DBGridModel::columnLookChanged()
{
    const int i = int(m_columns.indexOf(qobject_cast<DBGridColumn *>(sender())));
    if (i < 0)
        return;
    Q_EMIT headerDataChanged(Qt::Horizontal, i, i);
    if (m_rowCount > 0)
        Q_EMIT dataChanged(index(0, i), index(m_rowCount - 1, i));
    invalidateSummaries();
    Q_EMIT columnsChanged();
}

int DBGridModel::fieldIndex(int column) const
{
    return column >= 0 && column < m_bindings.size() ? m_bindings.at(column).field : -1;
}

db::FieldType DBGridModel::fieldType(int column) const
{
    return column >= 0 && column < m_bindings.size() ? m_bindings.at(column).type : db::FieldType::Unknown;
}

void DBGridModel::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    // The item flags depend on m_readOnly and have no change signal of their own, so the cells are
    // reported as changed.
    if (m_rowCount > 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
}

bool DBGridModel::isEditable(int column) const
{
    const DBGridColumn *c = this->column(column);
    return !m_readOnly && c && !c->isReadOnly() && fieldIndex(column) >= 0;
}

// ---------------------------------------------------------------- cells

QVariant DBGridModel::value(int row, int column) const
{
    // Catches closed queries and columns without a field; the row is passed on unchecked.
    const int field = fieldIndex(column);
    if (field < 0 || !active())
        return QVariant();
    return m_query->cellValue(row, field);
}

QString DBGridModel::displayText(int row, int column) const
{
    const QVariant v = value(row, column);
    const DBGridColumn *c = this->column(column);
    if (c && c->kind() == DBGridColumn::Kind::Text && !c->displayFormat().isEmpty())
        return report::DisplayFormat::format(v, c->displayFormat());
    return db::Field::toText(v);
}

bool DBGridModel::isChecked(int row, int column) const
{
    const DBGridColumn *c = this->column(column);
    // Texts are compared, so a cell whose text is neither checkedValue() nor uncheckedValue()
    // counts as unchecked.
    return c && db::Field::toText(value(row, column)) == c->checkedValue();
}

// The tests run from query to row to column to field, and the error names the first that fails.
// setValue() and setChecked() rely on them before they dereference m_query and the column.
void DBGridModel::checkCell(int row, int column) const
{
    if (!active())
        throw db::Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (row < 0 || row >= m_rowCount)
        throw db::Error(QStringLiteral("Row index out of range (%1)").arg(row));
    const DBGridColumn *c = this->column(column);
    if (!c)
        throw db::Error(QStringLiteral("Column index out of range (%1)").arg(column));
    if (fieldIndex(column) < 0)
        throw db::Error(QStringLiteral("Field '%1' not found").arg(c->fieldName()));
}

void DBGridModel::setValue(int row, int column, const QVariant &value)
{
    checkCell(row, column);
    db::Query &q = *m_query;
    // Record numbers start at 1 and model rows at 0, so row 4 becomes record 5. The move must come
    // before edit(), which works on the current row.
    if (q.currentRow() != row)
        q.setRecNo(row + 1);  // posts a pending edit of another row
    q.edit();
    // A refused value or a failed post cancels the edit, so the query is not left in the middle of
    // it; the exception then goes on to the caller.
    try {
        q.field(fieldIndex(column))->setValue(value);
        q.post();
    } catch (...) {
        q.cancel();
        throw;
    }
}

void DBGridModel::setChecked(int row, int column, bool checked)
{
    checkCell(row, column);
    const DBGridColumn *c = this->column(column);
    setValue(row, column, checked ? c->checkedValue() : c->uncheckedValue());
}

// ---------------------------------------------------------------- summaries

void DBGridModel::invalidateSummaries()
{
    // Cleared before the signal, so a listener that reads a total at once gets it recomputed. The
    // cache is keyed by column index, which is why adding or removing columns has to clear it too.
    m_summaries.clear();
    Q_EMIT summariesChanged();
}

QVariant DBGridModel::computeSummary(int column) const
{
    const DBGridColumn *c = this->column(column);
    if (!c || !active() || c->summary() == DBGridColumn::Summary::None)
        return QVariant();
    // Count includes rows whose cell is null and needs no bound field.
    if (c->summary() == DBGridColumn::Summary::Count)
        return QVariant(double(m_rowCount));
    const int field = fieldIndex(column);
    if (field < 0)
        return QVariant();
    double sum = 0, lo = 0, hi = 0;
    int n = 0;
    for (int row = 0; row < m_rowCount; ++row) {
        const QVariant v = m_query->cellValue(row, field);
        // Null, non-numeric and non-finite cells are left out of n as well as of the sum. The
        // cells 4, null and 10 give n = 2, sum 14, lowest 4, highest 10 and average 7, while Count
        // gives 3.
        if (v.isNull())
            continue;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            continue;
        sum += d;
        lo = n == 0 ? d : qMin(lo, d);
        hi = n == 0 ? d : qMax(hi, d);
        ++n;
    }
    // With no usable number Sum is 0, but Min, Max and Average are null, which summaryText() turns
    // into an empty string.
    switch (c->summary()) {
    case DBGridColumn::Summary::Sum:
        return QVariant(sum);
    case DBGridColumn::Summary::Min:
        return n ? QVariant(lo) : QVariant();
    case DBGridColumn::Summary::Max:
        return n ? QVariant(hi) : QVariant();
    case DBGridColumn::Summary::Average:
        return n ? QVariant(sum / n) : QVariant();
    default:
        return QVariant();
    }
}

QVariant DBGridModel::summaryValue(int column) const
{
    // Null results are stored too, so a column without a summary is looked up here rather than
    // computed again.
    auto it = m_summaries.constFind(column);
    if (it != m_summaries.constEnd())
        return *it;
    const QVariant v = computeSummary(column);
    m_summaries.insert(column, v);
    return v;
}

QString DBGridModel::summaryText(int column) const
{
    const QVariant v = summaryValue(column);
    if (v.isNull())
        return QString();
    const QString mask = column >= 0 && column < m_columns.size() ? m_columns.at(column)->summaryFormat() : QString();
    if (mask.isEmpty())
        return db::Field::toText(v);
    return report::DisplayFormat::formatNumber(v.toDouble(), mask);
}

// ---------------------------------------------------------------- QAbstractTableModel

int DBGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DBGridModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a reset can point past the present rows or columns, so both bounds
    // are tested before m_columns is read.
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
        return QVariant();
    const DBGridColumn *c = m_columns.at(index.column());
    const bool check = c->kind() == DBGridColumn::Kind::CheckBox;
    switch (role) {
    case Qt::DisplayRole:
        // A check-box column gives no text here, so the view draws the box alone; EditRole and
        // ValueRole still give the field's content.
        return check ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::EditRole:
        return db::Field::toText(value(index.row(), index.column()));
    case ValueRole:
        return value(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!check)
            return QVariant();
        return isChecked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (check)
            return int(Qt::AlignCenter);
        // The column's own alignment wins; without one, Float fields go right and other types
        // left.
        if (c->hasAlignment())
            return int(c->alignment());
        return int(fieldType(index.column()) == db::FieldType::Float ? Qt::AlignRight | Qt::AlignVCenter
                                                                      : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool DBGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !isEditable(index.column()))
        return false;
    const DBGridColumn *c = m_columns.at(index.column());
    const bool check = c->kind() == DBGridColumn::Kind::CheckBox;
    // A check-box column accepts CheckStateRole and any other column EditRole; a different role
    // changes nothing.
    if (check ? role != Qt::CheckStateRole : role != Qt::EditRole)
        return false;
    // Called from the view's event handling: errors go to the exception hook.
    return ui::dispatch(this, [&] {
        // Qt::Checked is 2, so a partially checked state, 1, is written as unchecked.
        if (check)
            setChecked(index.row(), index.column(), value.toInt() == Qt::Checked);
        else
            setValue(index.row(), index.column(), value);
    });
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row sections get no text; the base class would number them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    const DBGridColumn *c = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return c->caption();
    case Qt::TextAlignmentRole:
        return int(c->headerAlignment());
    default:
        return QVariant();
    }
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Check-box columns get the checkable flag instead of the editable one, so the view toggles
    // them and opens no text editor.
    if (isEditable(index.column()))
        f |= m_columns.at(index.column())->kind() == DBGridColumn::Kind::CheckBox ? Qt::ItemIsUserCheckable
                                                                                  : Qt::ItemIsEditable;
    return f;
}

} // namespace nemra::widgets
