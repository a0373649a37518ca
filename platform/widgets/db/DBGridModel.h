#pragma once
#include "db/Query.h"
#include "widgets/db/DBGridColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>

namespace nemra::widgets {

// A table model over the cached rows of a db::Query: no copy of the rows, every cell is
// read with Query::cellValue when a view asks for it. Model columns are the grid's
// DBGridColumn objects, bound to fields by name; while no column was added, one column per
// field is made at each open (auto columns).
//
// The model follows the query: open and close reset it, a posted or cancelled edit
// refreshes the row, and currentRow() is the query's cursor. Edits from a view (a typed
// value, a ticked check box) go into the query's cache: the cursor moves to the row, then
// edit, setValue and post; a value the field refuses cancels the edit and reaches the
// application's exception handling. Nothing is ever sent to the server.
//
// The query is not owned; it may be destroyed first (the model then shows nothing).
class DBGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The raw field value of a cell (null when the column has no field).
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit DBGridModel(QObject *parent = nullptr);
    ~DBGridModel() override;

    db::Query *query() const { return m_query; }
    void setQuery(db::Query *query);

    // ---- columns
    // True while the columns come from the query's fields (no column was added).
    bool autoColumns() const { return m_autoColumns; }
    QList<DBGridColumn *> columns() const { return m_columns; }
    // nullptr when out of range.
    DBGridColumn *column(int index) const;
    int indexOfColumn(const DBGridColumn *column) const { return int(m_columns.indexOf(column)); }
    // The first column bound to the field (case-insensitive), or nullptr.
    DBGridColumn *findColumn(const QString &fieldName) const;
    // Appends a column bound by field name; the first one ends auto columns.
    DBGridColumn *addColumn(const QString &fieldName, const QString &caption = QString());
    // Replaces every column with one per name, in the given order.
    void setColumnFields(const QStringList &fieldNames);
    // Removes every column: back to auto columns.
    void clearColumns();
    // Index of the field a column shows in the open query, -1 when none.
    int fieldIndex(int column) const;
    db::FieldType fieldType(int column) const;

    // A read-only model refuses every edit from a view (check boxes included).
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Whether a view may change the cell (the model and the column are not read-only, and the
    // column shows a field).
    bool isEditable(int column) const;

    // The query's current row, -1 when closed or empty.
    int currentRow() const;

    // ---- cells
    QVariant value(int row, int column) const;
    // The text a cell shows (the display format applied); for a check-box column, the
    // field's text.
    QString displayText(int row, int column) const;
    bool isChecked(int row, int column) const;
    // Writes into the query's cache (see above); throws db::Error when the field refuses
    // the value, the row or column is out of range or the query is closed.
    void setValue(int row, int column, const QVariant &value);
    void setChecked(int row, int column, bool checked);

    // ---- summaries of the footer
    // The column's summary over the rows (null when the query is closed or the column has
    // none); computed once and kept until the rows change.
    QVariant summaryValue(int column) const;
    QString summaryText(int column) const;

    // ---- QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // A column was added or removed, or one changed its look (the view re-applies widths and
    // hidden columns).
    void columnsChanged();
    // The footer's values may have changed.
    void summariesChanged();
    // The query's cursor moved (also to -1 when it closes).
    void currentRowChanged(int row);

private:
    struct Binding
    {
        int field = -1;
        db::FieldType type = db::FieldType::Unknown;
    };

    void queryOpened();
    void queryClosed();
    void queryDestroyed();
    void queryRowChanged(int row);
    void queryCurrentRowChanged(int row);
    void queryStateChanged();
    void attachColumn(DBGridColumn *column);
    void columnBindingChanged();
    void columnLookChanged();
    void makeAutoColumns();
    void removeAllColumns();
    void resolveBindings();
    Binding resolve(const DBGridColumn *column) const;
    void invalidateSummaries();
    bool active() const;
    void checkCell(int row, int column) const;
    QVariant computeSummary(int column) const;

    QPointer<db::Query> m_query;
    QList<QMetaObject::Connection> m_queryConnections;
    QList<DBGridColumn *> m_columns;
    QVector<Binding> m_bindings;
    bool m_autoColumns = true;
    bool m_readOnly = false;
    int m_rowCount = 0;
    int m_currentRow = -1;
    mutable QHash<int, QVariant> m_summaries;
};

} // namespace nemra::widgets
