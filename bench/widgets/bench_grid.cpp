// Times the data grid over a large result:
//
//   bench_grid [rows ...]     (default: 100000)
//
// For each size, a query of that many generated rows (generate_series: number, text,
// "1"/"0" text, number, timestamp columns) is opened through the engine on a copy of the
// template database, then, in an offscreen window of 900 x 600 with the grid's footer
// (row count "Total:,0" and a sum), a check-box column and the colour hook on:
//   open          the query's open (server, transfer, conversion), for scale
//   attach        grid.setQuery on the open query (model reset, columns applied)
//   reopen        the grid's work when the attached query opens again (model reset,
//                 columns applied, current row selected)
//   first paint   the grid shown and painted once
//   scroll end    Ctrl+End in the grid (query moves to the last row) and a paint
//   page x100     100 PageUp key presses from the end, each painted (then without the
//                 paints, then 100 paints alone, then 100 paints of the same model in a
//                 plain QTableView for comparison)
//   footer        the summaries recomputed (a sum reads every row) and painted
//   fit columns   widths fitted to the titles and the rows near the top
//   tick          one check box ticked (cache edit and repaint)
// Each step NEMRA_BENCH_REPEATS times (default 5); the median is shown, in milliseconds.
// Needs NEMRA_TEST_SETTINGS (./run bench exports it).
#include "Connections.h"
#include "NemraTest.h"
#include "db/Database.h"
#include "db/Query.h"
#include "widgets/db/DBGrid.h"
#include "widgets/db/DBGridModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace nemra;
using namespace nemra::widgets;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int repeats()
{
    return qEnvironmentVariableIsSet("NEMRA_BENCH_REPEATS") ? qMax(1, qEnvironmentVariableIntValue("NEMRA_BENCH_REPEATS"))
                                                            : 5;
}

// Runs `prepare` (untimed) then `step` (timed) the given number of times; the median.
double timeIt(const std::function<void()> &prepare, const std::function<void()> &step)
{
    std::vector<double> times;
    for (int i = 0; i < repeats(); ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        step();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(times);
}

void report(const char *step, double ms)
{
    std::printf("  %-12s %9.2f ms\n", step, ms);
    std::fflush(stdout);
}

void benchSize(int rows)
{
    test::ScratchDatabase scratch;
    db::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setParams(test::appParams(scratch));

    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral(
        "select g id, 'Item ' || g descricao, case when mod(g, 3) = 0 then '0' else '1' end ativo,\n"
        "       mod(g, 2) sel, g * 1.5 valor, timestamp '2024-01-01' + g * interval '1 minute' data\n"
        "  from generate_series(1, :N) g"));
    q.paramByName(QStringLiteral("N")).setAsFloat(rows);

    std::printf("== %d rows\n", rows);
    report("open", timeIt([&] { q.close(); }, [&] { q.open(); }));

    DBGrid grid;
    grid.setOption(DBGrid::Option::RowSelect);
    DBGridColumn *sel = grid.addColumn(QStringLiteral("SEL"), QString());
    sel->setKind(DBGridColumn::Kind::CheckBox);
    sel->setWidth(41);
    grid.addColumn(QStringLiteral("ID"), QStringLiteral("Código"))
        ->setSummary(DBGridColumn::Summary::Count, QStringLiteral("Total:,0"));
    grid.addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    grid.addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"))
        ->setSummary(DBGridColumn::Summary::Sum, QStringLiteral("#,##0.00"));
    grid.addColumn(QStringLiteral("DATA"), QStringLiteral("Data"));
    grid.addColumn(QStringLiteral("ATIVO"))->setVisible(false);
    grid.setFooterVisible(true);
    grid.setColorHook([&grid](const DBGridCell &cell, DBGridCellColors &colors) {
        if (cell.selected) {
            colors.text = Qt::white;
            colors.background = QColor(10, 36, 106);
        } else if (grid.displayText(cell.row, 5) != QLatin1String("1")) {
            colors.text = Qt::red;
        }
    });
    grid.resize(900, 600);
    QTableView *view = grid.view();

    report("attach", timeIt([&] { grid.setQuery(nullptr); }, [&] { grid.setQuery(&q); }));

    // Reopen with the grid attached: the time from the query's opened signal (the rows are
    // there) to the end of open(), i.e. the grid's own work.
    grid.setQuery(nullptr);
    QElapsedTimer handling;
    QObject::connect(&q, &db::Query::opened, [&] { handling.start(); });  // runs before the grid's
    grid.setQuery(&q);
    {
        std::vector<double> times;
        for (int i = 0; i < repeats(); ++i) {
            q.close();
            q.open();
            times.push_back(handling.nsecsElapsed() / 1e6);
        }
        report("reopen", median(times));
    }

    report("first paint", timeIt({}, [&] {
               grid.hide();
               grid.show();
               QApplication::processEvents();
               grid.repaint();
           }));
    QApplication::processEvents();
    view->setFocus();

    report("scroll end", timeIt([&] { q.first(); QApplication::processEvents(); }, [&] {
               QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
               view->viewport()->repaint();
           }));
    if (q.recNo() != rows)
        std::printf("  (!) the query is on row %d, not on the last\n", q.recNo());

    report("page x100", timeIt([&] { q.last(); QApplication::processEvents(); }, [&] {
               for (int i = 0; i < 100; ++i) {
                   QTest::keyClick(view, Qt::Key_PageUp);
                   view->viewport()->repaint();
               }
           }));
    report("  no paint", timeIt([&] { q.last(); QApplication::processEvents(); }, [&] {
               for (int i = 0; i < 100; ++i)
                   QTest::keyClick(view, Qt::Key_PageUp);
           }));
    report("paint x100", timeIt({}, [&] {
               for (int i = 0; i < 100; ++i)
                   view->viewport()->repaint();
           }));
    {
        // The same model in a plain table view (default delegate, no hook): what painting
        // costs without the grid's own drawing.
        QTableView plain;
        plain.setModel(grid.model());
        plain.resize(900, 600);
        plain.show();
        QApplication::processEvents();
        plain.scrollTo(grid.model()->index(rows / 2, 0));
        report("plain x100", timeIt({}, [&] {
                   for (int i = 0; i < 100; ++i)
                       plain.viewport()->repaint();
               }));
    }

    report("footer", timeIt([&] { q.setRecNo(1); q.edit(); q.fieldByName("VALOR")->setAsFloat(0); q.post(); }, [&] {
               grid.footerText(1);
               grid.footerText(3);
               grid.repaint();
           }));
    std::printf("  footer: %s | %s\n", qPrintable(grid.footerText(1)), qPrintable(grid.footerText(3)));

    report("fit columns", timeIt({}, [&] { grid.fitColumnsToContents(); }));

    int tick = 0;
    report("tick", timeIt({}, [&] {
               grid.model()->setChecked(rows - 1, 0, ++tick % 2);
               view->viewport()->repaint();
           }));
}

} // namespace

int main(int argc, char **argv)
{
    test::prepareEnvironment();
    QApplication app(argc, argv);
    test::prepareApplication();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes.push_back(100000);
    for (int rows : sizes)
        benchSize(rows);
    return 0;
}
