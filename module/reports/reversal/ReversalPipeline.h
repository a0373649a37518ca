#pragma once
// The data pipeline of a reversal report over its query, with a month-by-month mode for the
// analytic reports of a whole year on the screen.
//
// Every figure of an analytic row is its month's (the month's sums, averages and factor), and
// the rows come by month first, so the year's rows are the rows of the statement run for each
// month in turn. Read that way the first month is on the screen in the time one month's
// statement takes, instead of the year's, while the later months are read as the report
// reaches them; the whole read takes a little longer than the year's statement at once.
//
// With months set, the pipeline binds MES to each month of the list in turn (the query's other
// parameters as they are bound), reads that month's rows and goes on with the next one where
// the rows end, skipping months without rows; to the report it is one run of rows. A second
// run of the report (printing from the preview) starts again with the first month. Without
// months it reads the query as bound, like any query pipeline.
#include "reports/reversal/ReversalListStatements.h"

#include "report/db/QueryDataSource.h"

#include <QStringList>

namespace estornos::reversal {

class ReversalPipeline : public nemra::report::QueryDataSource
{
    Q_OBJECT
public:
    explicit ReversalPipeline(nemra::db::Query *query = nullptr, QObject *parent = nullptr);

    // The MES values to read in turn (monthsOfTheYear(): "01".."12"); empty: the query as
    // bound. Set it while the query is closed, before the report runs.
    void setMonths(const QStringList &months);

    // With months: opens the query on the first month of the list that has rows (or on the
    // last month, empty, when none has), so that isEmpty() on the query tells whether the
    // whole list has rows at all.
    void open() override;
    void first() override;
    void next() override;

private:
    // Opens the query on the first month with rows, where a run starts.
    void restart();
    // Opens the query on month `index`, or on the next one with rows; the last month is kept
    // open even when it is empty.
    void openFrom(int index);

    QStringList m_months;
    int m_month = -1;       // the month of m_months the open query reads
    int m_firstMonth = -1;  // the first month with rows, where a run starts
};

} // namespace estornos::reversal
