// The data grid over a query of the live cluster: the model on a large result, columns by
// field name, the check-box column writing "1"/"0" into the cache, edits, the current row
// followed both ways, title clicks, the colour hook and the footer summaries.
#include "Connections.h"
#include "NemraTest.h"
#include "db/Database.h"
#include "db/Error.h"
#include "db/Query.h"
#include "ui/Application.h"
#include "widgets/db/DBGrid.h"
#include "widgets/db/DBGridDelegate.h"
#include "widgets/db/DBGridFooter.h"
#include "widgets/db/DBGridModel.h"
#include "widgets/db/DBLookupComboBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

using namespace nemra;
using namespace nemra::widgets;
using nemra::test::ScratchDatabase;

namespace {

// Rows 1..:N; ATIVO is '0' on every third row, the two SEL columns tick the odd rows.
const QStringList kRowsSql{
    "select level id, 'Item ' || level descricao, decode(mod(level, 3), 0, '0', '1') ativo,",
    "       mod(level, 2) sel_num, to_char(mod(level, 2)) sel_txt, level * 1.5 valor",
    "  from dual connect by level <= :N"};

// Used both by the colour hooks and as the expected pixel value, so the painted rows can be
// compared exactly.
const QColor kNavy(10, 36, 106);

// The result is in viewport coordinates, so clicks must be sent to the view's viewport. The row
// has to be scrolled into view, or the point falls outside it.
QPoint cellCenter(const DBGrid &grid, int row, int column)
{
    return grid.view()->visualRect(grid.model()->index(row, column)).center();
}

// Text edges are smoothed, so an exact match with red would be fragile. Pure red (255, 0, 0)
// passes, while white fails on its green and blue parts and black on its red. QRect's bottom and
// right are inclusive, hence the <= in the loops.
bool hasReddishPixel(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                return true;
        }
    return false;
}

// Whether the row indicator draws its mark beside the row.
bool indicatorMarks(const DBGrid &grid, int row)
{
    // The view's vertical header serves as the row indicator. Its viewport is grabbed as an image,
    // and a dark pixel in the row's section counts as the mark.
    QHeaderView *indicator = grid.view()->verticalHeader();
    const QImage image = indicator->viewport()->grab().toImage();
    const int top = indicator->sectionViewportPosition(row);
    // Two pixels are left out on each side so that lines and borders around the section are not
    // taken for the mark.
    for (int y = top + 2; y < top + indicator->sectionSize(row) - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            if (image.pixelColor(x, y).lightness() < 80)
                return true;
    return false;
}

} // namespace

// The scratch database, application and connection live for the whole class, while rows() builds a
// new query for each test. Grids are locals of the test functions, so they normally go before
// cleanup() releases the query; largeResultThroughTheModel reverses that order on purpose.
class TestDBGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void largeResultThroughTheModel();
    void columnsByFieldName();
    void checkColumnWritesOneAndZero_data();
    void checkColumnWritesOneAndZero();
    void editedCellsGoToTheCache();
    void currentRowFollowsBothWays();
    void titleClick();
    void colourHookPaintsRows();
    void footerSummaries();
    void windowWithGridAndLookup();

private:
    // The returned pointer is owned by m_query: it is valid until the next call of rows() or until
    // cleanup().
    db::Query *rows(int n);
    void showGrid(DBGrid &grid, QSize size = QSize(520, 300));

    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<ui::Application> m_app;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<db::Query> m_query;
    // Texts of the exceptions that reached the application's hook in the current test; init()
    // empties it.
    QStringList m_errors;
};

// Runs once. The scratch database comes first because the connection parameters are taken from it.
void TestDBGrid::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
    m_app = std::make_unique<ui::Application>();
    m_app->setOnException([this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
    m_database = std::make_unique<db::Database>();
    // The queries find this connection by the same name, so it must match the one given in rows().
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setParams(test::appParams(*m_db));
}

void TestDBGrid::init()
{
    m_errors.clear();
}

// Releasing the query after each test also guarantees that none is left when cleanupTestCase()
// takes the connection down.
void TestDBGrid::cleanup()
{
    m_query.reset();
}

// Tears down in the reverse order of creation: the connection goes before the scratch database it
// points to.
void TestDBGrid::cleanupTestCase()
{
    m_database.reset();
    m_app.reset();
    m_db.reset();
}

// Opens the generated result with n rows and six fields, in the order ID, DESCRICAO, ATIVO,
// SEL_NUM, SEL_TXT, VALOR. Tests that use field indexes rely on this order, for example 5 for
// VALOR.
db::Query *TestDBGrid::rows(int n)
{
    m_query = std::make_unique<db::Query>();
    m_query->setObjectName(QStringLiteral("Q_Rows"));
    m_query->setDatabaseName(QStringLiteral("Data_Base"));
    m_query->setSql(kRowsSql);
    // The parameter comes from the :N in the statement, so the SQL must be set before this line,
    // and the value before open().
    m_query->paramByName(QStringLiteral("N")).setAsFloat(n);
    m_query->open();
    return m_query.get();
}

void TestDBGrid::showGrid(DBGrid &grid, QSize size)
{
    grid.resize(size);
    grid.show();
    // Visual rectangles, clicks and grabbed pixels mean something only once the window is laid out
    // and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
}

void TestDBGrid::largeResultThroughTheModel()
{
    db::Query *q = rows(100000);
    DBGrid grid;
    grid.setQuery(q);
    const DBGridModel *model = grid.model();

    // Auto columns: one per field, titled by the field's name.
    QCOMPARE(model->rowCount(), 100000);
    // With no columns added, the grid makes one for each of the six fields of the select list.
    QCOMPARE(model->columnCount(), 6);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("DESCRICAO"));
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("1"));
    QCOMPARE(model->index(99999, 1).data().toString(), QStringLiteral("Item 100000"));
    QCOMPARE(model->index(0, 5).data().toString(), QStringLiteral("1,5"));  // regional decimal comma
    // The display text follows the regional format, while ValueRole gives the unformatted number.
    QCOMPARE(model->index(0, 5).data(DBGridModel::ValueRole), QVariant(1.5));
    // Without an explicit setting, alignment follows the field's type: numbers to the right, text
    // to the left.
    QCOMPARE(model->index(0, 5).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(model->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));

    // The cells are the query's cache: a posted edit shows at once, with a change signal.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // Record numbers start at 1 and model rows at 0, so record 50000 is row 49999 in the checks
    // below.
    q->setRecNo(50000);
    q->edit();
    q->fieldByName(QStringLiteral("DESCRICAO"))->setAsString(QStringLiteral("mudou"));
    q->post();
    QVERIFY(!changed.isEmpty());
    // Each signal must name just the edited row; announcing the whole model would make the view
    // refresh far more than one row of the 100000.
    for (const QList<QVariant> &signal : changed) {
        QCOMPARE(signal.at(0).toModelIndex().row(), 49999);
        QCOMPARE(signal.at(1).toModelIndex().row(), 49999);
    }
    QCOMPARE(model->index(49999, 1).data().toString(), QStringLiteral("mudou"));

    showGrid(grid);
    // Moving the query is enough: the view's current index and scroll position follow without a
    // call to the grid.
    q->last();
    QCOMPARE(grid.view()->currentIndex().row(), 99999);
    const QRect last = grid.view()->visualRect(model->index(99999, 0));
    QVERIFY(grid.view()->viewport()->rect().contains(last));  // scrolled to the end

    // The query goes away before the grid: the grid empties, nothing dangles.
    m_query.reset();
    QCOMPARE(model->rowCount(), 0);
    // repaint() paints at once instead of queueing, so drawing without a query is exercised here
    // and not after the test.
    grid.view()->viewport()->repaint();
}

void TestDBGrid::columnsByFieldName()
{
    db::Query *q = rows(20);
    DBGrid grid;
    // Columns are added before the query is set; they are bound by field name, so their order is
    // free and need not follow the select list.
    DBGridColumn *empresa = grid.addColumn(QStringLiteral("ID"), QStringLiteral("Empresa"));
    empresa->setObjectName(QStringLiteral("col_ID"));
    empresa->setWidth(76);
    empresa->setHeaderAlignment(Qt::AlignCenter);
    grid.addColumn(QStringLiteral("descricao"), QStringLiteral("Descrição"))->setWidth(74);
    DBGridColumn *ativo = grid.addColumn(QStringLiteral("ATIVO"));
    ativo->setVisible(false);
    DBGridColumn *missing = grid.addColumn(QStringLiteral("NOPE"));
    // An explicitly empty caption is not the same as none: this title stays blank, while ATIVO,
    // added without a caption, falls back to the field's name.
    missing->setCaption(QString());
    grid.setQuery(q);
    showGrid(grid);

    // Columns are QObject children of the grid, so a window can look them up by object name.
    QCOMPARE(grid.findChild<DBGridColumn *>(QStringLiteral("col_ID")), empresa);
    const DBGridModel *model = grid.model();
    // Hidden columns and those without a matching field keep their place in the model, so column
    // numbers do not shift when one is hidden.
    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Empresa"));
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("ATIVO"));  // the field's name
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QString());  // an empty caption stays empty
    QCOMPARE(grid.columnWidth(0), 76);
    QCOMPARE(grid.columnWidth(1), 74);
    QVERIFY(grid.view()->isColumnHidden(2));
    QCOMPARE(model->index(2, 2).data().toString(), QStringLiteral("0"));  // hidden, still readable
    QCOMPARE(model->index(0, 3).data().toString(), QString());  // no such field: empty cells
    // Without a field there is nowhere to store a value, so the cell must not offer an editor.
    QVERIFY(!(model->flags(model->index(0, 3)) & Qt::ItemIsEditable));

    // Reopening keeps the columns as set; a user's resize is kept by the column.
    grid.view()->horizontalHeader()->resizeSection(1, 120);
    QCOMPARE(grid.column(1)->width(), 120);
    q->close();
    q->open();
    QVERIFY(grid.view()->isColumnHidden(2));
    QCOMPARE(grid.columnWidth(0), 76);
    QCOMPARE(grid.columnWidth(1), 120);

    // Bound again at run time, by name.
    missing->setFieldName(QStringLiteral("VALOR"));
    QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("1,5"));
    ativo->setVisible(true);
    QVERIFY(!grid.view()->isColumnHidden(2));
    // Deleting the column object takes it out of the model, so the former column 3 moves to index
    // 2. The pointer must not be used after this.
    delete ativo;  // a window may drop a column
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("1,5"));

    // This replaces the whole column set. Row index 1 is record 2, so VALOR is 2 x 1,5 = 3, shown
    // without decimals because no display format is set.
    grid.setColumnFields({QStringLiteral("VALOR"), QStringLiteral("ID")});
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("3"));
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("2"));

    // Without explicit columns the model goes back to one automatic column per field.
    grid.clearColumns();
    QVERIFY(model->autoColumns());
    QCOMPARE(model->columnCount(), 6);
}

// Both rows run the same test; the expected variants differ because the value written takes the
// type of the field: text "1" or number 1.0.
void TestDBGrid::checkColumnWritesOneAndZero_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("ticked");
    QTest::addColumn<QVariant>("unticked");
    QTest::newRow("text field") << "SEL_TXT" << QVariant(QStringLiteral("1")) << QVariant(QStringLiteral("0"));
    QTest::newRow("number field") << "SEL_NUM" << QVariant(1.0) << QVariant(0.0);
}

void TestDBGrid::checkColumnWritesOneAndZero()
{
    QFETCH(QString, field);
    QFETCH(QVariant, ticked);
    QFETCH(QVariant, unticked);
    db::Query *q = rows(10);
    DBGrid grid;
    grid.setOption(DBGrid::Option::RowSelect);
    DBGridColumn *sel = grid.addColumn(field, QString());
    sel->setKind(DBGridColumn::Kind::CheckBox);
    sel->setWidth(41);
    grid.addColumn(QStringLiteral("DESCRICAO"))->setReadOnly(true);
    grid.setQuery(q);
    showGrid(grid);
    const DBGridModel *model = grid.model();
    // The field's position in the query, 4 for SEL_TXT or 3 for SEL_NUM, is not the grid column,
    // which is 0; the cache is read by field position.
    const int column = q->fieldByName(field)->index();

    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));    // row 1: odd
    QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));  // row 2
    QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);

    // A click on the check box of row 4 moves the query there and writes "1".
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCenter(grid, 3, 0));
    // currentRow() counts from 0, so record 4 is row 3. Its number is even, so the box starts
    // unticked and the first click has to write the ticked value.
    QCOMPARE(q->currentRow(), 3);
    QCOMPARE(q->cellValue(3, column), ticked);
    QCOMPARE(q->state(), db::Query::State::Browse);  // posted
    QCOMPARE(model->index(3, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Again: "0". Space on the current cell toggles too.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCenter(grid, 3, 0));
    QCOMPARE(q->cellValue(3, column), unticked);
    // The key goes to the view, with row 3 still current from the click. The value was just
    // unticked, so one press must bring it back to ticked.
    QTest::keyClick(grid.view(), Qt::Key_Space);
    QCOMPARE(q->cellValue(3, column), ticked);
    QVERIFY(m_errors.isEmpty());

    // A read-only grid shows the boxes and refuses to change them.
    grid.setReadOnly(true);
    // The model withdraws the checkable flag, and the click below then leaves the value ticked.
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable));
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCenter(grid, 3, 0));
    QCOMPARE(q->cellValue(3, column), ticked);

    // The rows are the query's copy only: reopening brings back the server's values.
    q->close();
    q->open();
    // Record 4 is even, so the server's value is unticked again; the posted ticks never left the
    // local cache.
    QCOMPARE(model->index(3, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void TestDBGrid::editedCellsGoToTheCache()
{
    db::Query *q = rows(10);
    DBGrid grid;
    grid.setColumnFields({QStringLiteral("ID"), QStringLiteral("VALOR")});
    grid.column(0)->setReadOnly(true);
    grid.setQuery(q);
    showGrid(grid);
    DBGridModel *model = grid.model();
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);

    // Typed into the cell as a user does: the editor opens on the key, Enter commits.
    const QModelIndex cell = model->index(2, 1);
    // Keys go to the view and its current cell, so focus and current index must be set before
    // typing.
    grid.view()->setFocus();
    grid.view()->setCurrentIndex(cell);
    // Setting the current index in the view already moves the query, so the edit lands on the
    // intended record.
    QCOMPARE(q->currentRow(), 2);
    QTest::keyClicks(grid.view(), QStringLiteral("7"));
    // The first key typed into the view has opened an editor that took the focus; the cast gives
    // null if none opened or it is not a line edit.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral(",25"));
    QCOMPARE(editor->text(), QStringLiteral("7,25"));  // the typed key replaced the old value
    QTest::keyClick(editor, Qt::Key_Return);
    // The value is read at field index 5, VALOR, while the grid shows it as column 1. The typed
    // comma is the regional decimal separator, so "7,25" is stored as 7.25.
    QTRY_COMPARE(q->cellValue(2, 5), QVariant(7.25));  // the delegate commits after the key
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
    QCOMPARE(cell.data().toString(), QStringLiteral("7,25"));

    // A value the field refuses: the error reaches the hook, the edit is dropped.
    QVERIFY(!model->setData(model->index(4, 1), QStringLiteral("abc")));
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors.first().contains(QStringLiteral("'abc' is not a valid floating point value")));
    // The query is not left in edit state and record 5 keeps 5 x 1,5 = 7.5, so a refused value
    // cannot leak into a later post.
    QCOMPARE(q->state(), db::Query::State::Browse);
    QCOMPARE(q->cellValue(4, 5), QVariant(7.5));

    grid.setReadOnly(true);
    // Read-only holds for direct writes through the model too, not just for opening an editor.
    QVERIFY(!model->setData(model->index(4, 1), QStringLiteral("1")));
    QCOMPARE(q->cellValue(4, 5), QVariant(7.5));
}

// Query and view each drive the other. The test starts from both sides and checks that the view,
// the indicator, the signal and the record number agree after each move.
void TestDBGrid::currentRowFollowsBothWays()
{
    db::Query *q = rows(1000);
    DBGrid grid;
    grid.setOption(DBGrid::Option::RowSelect);
    grid.setQuery(q);
    showGrid(grid);
    QTableView *view = grid.view();
    QSignalSpy moved(&grid, &DBGrid::currentRowChanged);

    // Query to grid.
    QCOMPARE(view->currentIndex().row(), 0);
    q->setRecNo(300);
    QCOMPARE(view->currentIndex().row(), 299);
    QCOMPARE(grid.currentRow(), 299);
    // With RowSelect on, the whole row must be selected, not just the current cell.
    QVERIFY(view->selectionModel()->isRowSelected(299, QModelIndex()));
    QVERIFY(indicatorMarks(grid, 299));
    QVERIFY(!indicatorMarks(grid, 298));
    QVERIFY(view->viewport()->rect().intersects(view->visualRect(grid.model()->index(299, 0))));
    QCOMPARE(moved.last().at(0).toInt(), 299);

    // Grid to query: a click, then the keyboard.
    const int target = view->rowAt(view->viewport()->height() / 2);
    QVERIFY(target >= 0 && target != 299);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCenter(grid, target, 1));
    QCOMPARE(q->recNo(), target + 1);
    QVERIFY(indicatorMarks(grid, target));
    QTest::keyClick(view, Qt::Key_Down);
    // The click gave record target + 1, and one step down gives target + 2.
    QCOMPARE(q->recNo(), target + 2);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(q->recNo(), 1000);
    QCOMPARE(moved.last().at(0).toInt(), 999);

    // Reopened: back on the first row.
    q->close();
    // A closed query has no current row, which the grid reports as -1.
    QCOMPARE(grid.currentRow(), -1);
    q->open();
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(grid.currentRow(), 0);
}

void TestDBGrid::titleClick()
{
    db::Query *q = rows(5);
    DBGrid grid;
    grid.setQuery(q);
    showGrid(grid);
    QSignalSpy clicked(&grid, &DBGrid::titleClicked);
    DBGridColumn *handled = nullptr;
    // The handler gets the grid as sender and the column object, while the signal carries the
    // column's index and field name; both come from the same click.
    grid.setOnTitleClick([&](QObject *sender, DBGridColumn *column) {
        QCOMPARE(sender, &grid);
        handled = column;
    });
    QHeaderView *titles = grid.view()->horizontalHeader();
    // The middle of section 1, in the header viewport's coordinates. Staying away from the
    // section's edges keeps the click from being taken as a resize.
    const QPoint title(titles->sectionViewportPosition(1) + titles->sectionSize(1) / 2, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().at(0).toInt(), 1);
    QCOMPARE(clicked.first().at(1).toString(), QStringLiteral("DESCRICAO"));
    QCOMPARE(handled, grid.column(1));
    QCOMPARE(q->currentRow(), 0);  // a title click does not move the rows

    // A failing handler reaches the exception hook, not Qt.
    grid.setOnTitleClick([](QObject *, DBGridColumn *) { throw db::Error(QStringLiteral("sort failed")); });
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(m_errors, QStringList{QStringLiteral("sort failed")});

    // With the option off, a click on a title is ignored altogether.
    grid.setOption(DBGrid::Option::TitleClick, false);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
    // The two are the first click and the one whose handler threw: the signal was emitted even
    // though the handler failed. The third click added nothing.
    QCOMPARE(clicked.count(), 2);
}

void TestDBGrid::colourHookPaintsRows()
{
    db::Query *q = rows(12);
    DBGrid grid;
    grid.setOption(DBGrid::Option::RowSelect);
    grid.setColumnFields({QStringLiteral("ID"), QStringLiteral("DESCRICAO"), QStringLiteral("ATIVO")});
    // Hidden, but its text stays readable through displayText(), which the hook uses to choose the
    // row's colour.
    grid.column(2)->setVisible(false);
    // Selected rows white on navy; rows whose hidden ATIVO text is not "1" in red.
    grid.setColorHook([&grid](const DBGridCell &cell, DBGridCellColors &colors) {
        if (cell.selected) {
            colors.text = Qt::white;
            colors.background = kNavy;
        } else {
            // The cell being painted may be in another column; the lookup goes by the row and
            // fixed column 2, so the entire row gets one colour.
            colors.text = grid.displayText(cell.row, 2) == QLatin1String("1") ? Qt::black : Qt::red;
        }
    });
    grid.setQuery(q);
    showGrid(grid);
    // Record 2 is row index 1, the selected row in the pixel checks below. Its neighbours at
    // indexes 2 and 3 stay unselected.
    q->setRecNo(2);

    // The last argument tells the hook whether to treat the cell as selected, so colours can be
    // asked for without moving the selection.
    QCOMPARE(grid.cellColors(2, 1, false).text, QColor(Qt::red));  // row 3: ATIVO '0'
    QCOMPARE(grid.cellColors(0, 1, false).text, QColor(Qt::black));
    QCOMPARE(grid.cellColors(1, 1, true).background, kNavy);

    const QImage image = grid.view()->viewport()->grab().toImage();
    const QRect selected = grid.view()->visualRect(grid.model()->index(1, 1));
    // Two pixels in from the left edge hits the background rather than the text.
    QCOMPARE(image.pixelColor(selected.left() + 2, selected.center().y()), kNavy);
    QVERIFY(hasReddishPixel(image, grid.view()->visualRect(grid.model()->index(2, 1))));
    // Record 4 has ATIVO '1' and is drawn in black, which shows that the red of record 3 is not
    // spread over other rows.
    QVERIFY(!hasReddishPixel(image, grid.view()->visualRect(grid.model()->index(3, 1))));

    // A hook that throws while painting leaves the grid's colours.
    grid.setColorHook([](const DBGridCell &, DBGridCellColors &) { throw db::Error(QStringLiteral("boom")); });
    // The expected warning has to be registered before the call that causes it; Qt Test fails the
    // function if it does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("colour hook failed: boom"));
    // An invalid colour means no override, so the cell is painted as if no hook were set.
    QVERIFY(!grid.cellColors(0, 0, false).text.isValid());
}

void TestDBGrid::footerSummaries()
{
    db::Query *q = rows(1234);
    DBGrid grid;
    grid.setColumnFields({QStringLiteral("ID"), QStringLiteral("DESCRICAO"), QStringLiteral("VALOR")});
    // The literal text is part of the format and the comma asks for regional grouping: 1234 rows
    // become "Total:1.234".
    grid.column(0)->setSummary(DBGridColumn::Summary::Count, QStringLiteral("Total:,0"));
    grid.column(2)->setSummary(DBGridColumn::Summary::Sum, QStringLiteral("#,##0.00"));
    grid.setFooterVisible(true);
    grid.setQuery(q);
    showGrid(grid);

    QCOMPARE(grid.footerText(0), QStringLiteral("Total:1.234"));
    QCOMPARE(grid.footerText(1), QString());
    // The sum of 1 to 1234 is 1234 x 1235 / 2 = 761995, and times 1,5 that is 1142992,5.
    QCOMPARE(grid.footerText(2), QStringLiteral("1.142.992,50"));  // 1,5 x (1 + ... + 1234)
    auto *footer = grid.findChild<DBGridFooter *>();
    QVERIFY(footer && footer->isVisible());
    // Footer cells line up with their columns, also scrolled sideways with the grid's own bar
    // (under the footer).
    const QWidget *rowsArea = grid.view()->viewport();
    // Compares the left edge of a footer cell with that of its column, both in the footer's
    // coordinates. The maximum clips a column that is partly scrolled out to the left edge of the
    // rows area.
    auto linedUp = [&](int column) {
        const int x = grid.view()->horizontalHeader()->sectionViewportPosition(column);
        const QRect cell = footer->cellRect(column);
        return cell.left() == qMax(rowsArea->mapTo(&grid, QPoint(x, 0)).x() - footer->x(),
                                   rowsArea->mapTo(&grid, QPoint(0, 0)).x() - footer->x());
    };
    QVERIFY(linedUp(0) && linedUp(2));
    QCOMPARE(footer->cellRect(2).width(), grid.columnWidth(2));
    // Narrower than the three columns together, so a horizontal scroll bar is needed; the layout
    // settles while the events are processed.
    grid.resize(180, 300);
    QApplication::processEvents();
    // Direct children only: the table view has scroll bars of its own deeper down, and a recursive
    // search could return one of those.
    auto *bar = grid.findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(bar && bar->isVisible());
    QVERIFY(bar->geometry().top() >= footer->geometry().bottom());
    bar->setValue(bar->maximum());
    QCOMPARE(grid.view()->horizontalScrollBar()->value(), bar->maximum());
    QVERIFY(linedUp(2));
    // An empty rectangle keeps the footer from drawing a summary for a column that is no longer
    // visible.
    QVERIFY(footer->cellRect(0).isEmpty());  // scrolled out of sight

    // The sum follows a posted edit; the count and sum follow a reopen and a close.
    grid.model()->setValue(0, 2, 101.5);
    QCOMPARE(grid.footerText(2), QStringLiteral("1.143.092,50"));
    q->close();
    QCOMPARE(grid.footerText(0), QString());
    // The parameter is changed while the query is closed and applies at the next open: 1,5 x (1 +
    // ... + 5) = 22,50.
    q->paramByName(QStringLiteral("N")).setAsFloat(5);
    q->open();
    QCOMPARE(grid.footerText(0), QStringLiteral("Total:5"));
    QCOMPARE(grid.footerText(2), QStringLiteral("22,50"));
}

void TestDBGrid::windowWithGridAndLookup()
{
    db::Query *q = rows(1234);
    db::Query companies;
    companies.setDatabaseName(QStringLiteral("Data_Base"));
    companies.setSqlText(QStringLiteral(
        "select level codigo_empresa, to_char(level, '09') || ' - EMPRESA ' || level razao_social\n"
        "  from dual connect by level <= 3"));

    // Declared after the companies query, so the window and its lookup box are destroyed first and
    // the box does not outlive its list.
    QWidget window;
    window.setObjectName(QStringLiteral("F_Teste"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Empresa"), &window));
    auto *box = new DBLookupComboBox(&window);
    box->setObjectName(QStringLiteral("DBLookupComboBox1"));
    box->setListSource(&companies);
    box->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    box->setListField(QStringLiteral("RAZAO_SOCIAL"));
    layout->addWidget(box);
    auto *grid = new DBGrid(&window);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setOption(DBGrid::Option::RowSelect);
    grid->setBoldTitles(true);
    grid->setFooterVisible(true);
    grid->setStretchLastColumn(true);
    const QList<std::pair<QString, QString>> columns{
        {"SEL_TXT", ""}, {"ID", "Empresa"}, {"DESCRICAO", "Descrição"}, {"VALOR", "Valor"}, {"ATIVO", "Ativo"}};
    for (const auto &[field, caption] : columns)
        grid->addColumn(field, caption)->setHeaderAlignment(Qt::AlignCenter);
    grid->column(0)->setKind(DBGridColumn::Kind::CheckBox);
    grid->column(0)->setWidth(41);
    grid->column(1)->setWidth(76);
    grid->column(1)->setSummary(DBGridColumn::Summary::Count, QStringLiteral("Total:,0"));
    grid->column(3)->setSummary(DBGridColumn::Summary::Sum, QStringLiteral("#,##0.00"));
    // The column's own format, separate from the summary's: 3 is shown as "3,00", where an
    // unformatted column shows "3".
    grid->column(3)->setDisplayFormat(QStringLiteral("#,##0.00"));
    grid->column(4)->setVisible(false);
    // The pointer is captured by value. The hook belongs to the grid it points to, so it is not
    // called after the grid is gone.
    grid->setColorHook([grid](const DBGridCell &cell, DBGridCellColors &colors) {
        if (cell.selected) {
            colors.text = Qt::white;
            colors.background = kNavy;
        } else {
            colors.text = grid->displayText(cell.row, 4) == QLatin1String("1") ? Qt::black : Qt::red;
        }
    });
    grid->setQuery(q);
    layout->addWidget(grid, 1);
    window.resize(460, 320);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The list is opened only after the box was bound to it, and the key is set once the rows are
    // there.
    companies.open();
    box->setKeyValue(2);
    q->setRecNo(2);
    QCOMPARE(window.findChild<DBLookupComboBox *>(QStringLiteral("DBLookupComboBox1")), box);
    QCOMPARE(window.findChild<DBGrid *>(QStringLiteral("cxGrid1")), grid);
    // The leading blank comes from to_char with '09', which reserves a place for the sign; the box
    // shows the text untrimmed.
    QCOMPARE(box->text(), QStringLiteral(" 02 - EMPRESA 2"));
    QCOMPARE(grid->model()->index(1, 3).data().toString(), QStringLiteral("3,00"));

    const QImage shot = window.grab().toImage();
    // The cell's position is mapped from the grid's viewport to the window, since the whole window
    // was grabbed. The offset of two pixels hits the background, not the text.
    const QPoint selected = grid->view()->viewport()->mapTo(
        &window, grid->view()->visualRect(grid->model()->index(1, 2)).topLeft() + QPoint(2, 2));
    QCOMPARE(shot.pixelColor(selected), kNavy);
    // The picture is written only when the variable is set, so a normal run leaves no files
    // behind.
    const QString dir = qEnvironmentVariable("NEMRA_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(shot.save(dir + QStringLiteral("/dbgrid_window.png")));
}

NEMRA_TEST_MAIN(TestDBGrid)
#include "tst_widgets_dbgrid.moc"
