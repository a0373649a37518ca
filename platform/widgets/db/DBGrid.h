#pragma once
#include "ui/Events.h"
#include "widgets/db/DBGridColumn.h"

#include <QColor>
#include <QFrame>

#include <functional>

class QScrollBar;
class QTableView;

namespace nemra::db {
class Query;
}

namespace nemra::widgets {

class DBGridDelegate;
class DBGridFooter;
class DBGridIndicator;
class DBGridModel;

// A cell as the colour hook sees it.
struct DBGridCell
{
    int row = -1;
    int column = -1;
    const DBGridColumn *gridColumn = nullptr;
    bool selected = false;  // the cell is drawn as selected (its row, with row select)
};

// Colours a hook may set for a cell; an invalid colour leaves the grid's own.
struct DBGridCellColors
{
    QColor text;
    QColor background;
};

// Called while a cell is painted; must be quick and must not throw (an error is logged and
// the cell keeps the grid's colours).
using DBGridColorHook = std::function<void(const DBGridCell &cell, DBGridCellColors &colors)>;
// A click on a column title (with the TitleClick option).
using DBGridTitleClickEvent = std::function<void(QObject *sender, DBGridColumn *column)>;

// A data grid over a db::Query: a QTableView over a DBGridModel (the query's cached rows,
// never copied), with a row indicator marking the query's current row, an optional footer
// of per-column summaries under the rows, and a colour hook for custom cell drawing.
//
// The grid's current row and the query's cursor follow each other: moving the query
// selects its row in the grid, and clicking (or moving the keyboard to) a row moves the
// query there. Columns are bound by field name in the given order, or, while none was
// added, made from the query's fields at each open. Cells of editable columns are edited in
// place and written to the query's cache; a check-box column ticks a "1"/"0" field.
//
// Scales to large results: a view over the model, one row height for all rows, nothing
// done per row beyond what the view asks for the rows on screen.
//
// Events (each run through ui::dispatch): OnTitleClick, OnDblClick; also as Qt signals.
class DBGrid : public QFrame
{
    Q_OBJECT
public:
    enum class Option {
        Titles = 0x01,        // the title row
        Indicator = 0x02,     // the row indicator at the left
        ColumnResize = 0x04,  // titles can be dragged to resize columns
        ColumnLines = 0x08,
        RowLines = 0x10,
        Tabs = 0x20,          // Tab moves between cells instead of leaving the grid
        RowSelect = 0x40,     // the whole current row is drawn selected
        TitleClick = 0x80,    // a click on a title raises OnTitleClick
        TitleHotTrack = 0x100,  // the title under the mouse is highlighted (as the style draws it)
    };
    Q_DECLARE_FLAGS(Options, Option)
    static constexpr Options defaultOptions()
    {
        return Options(Option::Titles) | Option::Indicator | Option::ColumnResize | Option::ColumnLines |
               Option::RowLines | Option::Tabs | Option::TitleClick;
    }

    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    // The data: a query, not owned (it may be destroyed first).
    db::Query *query() const;
    void setQuery(db::Query *query);

    DBGridModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // ---- columns (see DBGridModel)
    DBGridColumn *addColumn(const QString &fieldName, const QString &caption = QString());
    void setColumnFields(const QStringList &fieldNames);
    void clearColumns();
    QList<DBGridColumn *> columns() const;
    DBGridColumn *column(int index) const;
    DBGridColumn *findColumn(const QString &fieldName) const;
    int columnCount() const;

    // ---- look and behaviour
    Options options() const { return m_options; }
    void setOptions(Options options);
    void setOption(Option option, bool on = true);
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    bool boldTitles() const;
    void setBoldTitles(bool bold);
    // A footer row under the rows, showing each column's summary.
    bool isFooterVisible() const;
    void setFooterVisible(bool visible);
    // The last visible column takes the width that the others leave.
    bool stretchLastColumn() const;
    void setStretchLastColumn(bool stretch);
    // The columns share the grid's width (no horizontal scrolling).
    bool columnsFillWidth() const { return m_fillWidth; }
    void setColumnsFillWidth(bool fill);
    // Sizes every visible column to its title and the contents of the rows near the top
    // (a large result is not scanned whole); the widths are kept in the columns.
    void fitColumnsToContents();
    // The pixel width a visible column has on screen.
    int columnWidth(int column) const;
    int rowHeight() const;

    // ---- rows
    int rowCount() const;
    // The query's current row (-1 when none); setting it moves the query.
    int currentRow() const;
    void setCurrentRow(int row);
    // The column of the focused cell, -1 when none.
    int currentColumn() const;
    QString displayText(int row, int column) const;
    QString footerText(int column) const;

    // ---- colours
    DBGridColorHook colorHook() const { return m_colorHook; }
    void setColorHook(DBGridColorHook hook);
    // The colours the hook gives a cell (invalid colours: the grid's own).
    DBGridCellColors cellColors(int row, int column, bool selected) const;

    // ---- events
    DBGridTitleClickEvent onTitleClick() const { return m_onTitleClick; }
    void setOnTitleClick(DBGridTitleClickEvent handler) { m_onTitleClick = std::move(handler); }
    ui::NotifyEvent onDblClick() const { return m_onDblClick; }
    void setOnDblClick(ui::NotifyEvent handler) { m_onDblClick = std::move(handler); }

Q_SIGNALS:
    void titleClicked(int column, const QString &fieldName);
    void rowDoubleClicked(int row);
    void currentRowChanged(int row);

protected:
    void changeEvent(QEvent *event) override;

private:
    friend class DBGridDelegate;
    friend class DBGridFooter;

    void applyOptions();
    void applyColumns();
    void applyRowHeight();
    int defaultWidth(int column) const;
    void followQuery(int row);
    void followView(const QModelIndex &current);
    void titlePressed(int logicalIndex);
    void sectionResized(int logicalIndex, int oldSize, int newSize);
    void syncScrollBar();

    DBGridModel *m_model;
    QTableView *m_view;
    DBGridIndicator *m_indicator;
    DBGridDelegate *m_delegate;
    DBGridFooter *m_footer;
    QScrollBar *m_hbar;
    Options m_options = defaultOptions();
    bool m_fillWidth = false;
    bool m_applying = false;
    bool m_syncing = false;
    int m_lastRow = -1;
    DBGridColorHook m_colorHook;
    DBGridTitleClickEvent m_onTitleClick;
    ui::NotifyEvent m_onDblClick;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DBGrid::Options)

} // namespace nemra::widgets
