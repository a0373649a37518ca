#include "ReversalPipeline.h"

#include "db/Param.h"
#include "db/Query.h"

namespace estornos::reversal {

ReversalPipeline::ReversalPipeline(nemra::db::Query *query, QObject *parent)
    : QueryDataSource(query, parent)
{
}

void ReversalPipeline::setMonths(const QStringList &months)
{
    m_months = months;
    m_month = m_firstMonth = -1;
}

void ReversalPipeline::restart()
{
    openFrom(0);
    m_firstMonth = m_month;
}

void ReversalPipeline::openFrom(int index)
{
    nemra::db::Query &q = *query();
    for (m_month = index;; ++m_month) {
        q.close();
        q.paramByName(QStringLiteral("MES")).setAsString(m_months.at(m_month));
        q.open();
        if (!q.isEmpty() || m_month + 1 == int(m_months.size()))
            break;
    }
}

void ReversalPipeline::open()
{
    if (m_months.isEmpty() || !query()) {
        QueryDataSource::open();
        return;
    }
    // A query closed, or opened by someone else since the months were set, is read from the
    // first month.
    if (!query()->isActive() || m_month < 0)
        restart();
}

void ReversalPipeline::first()
{
    if (m_months.isEmpty() || !query()) {
        QueryDataSource::first();
        return;
    }
    nemra::db::Query &q = *query();
    // A run that read past its first row starts again from the first month: a forward-only
    // query keeps no rows to go back to, and a cached one holds only the month it reached.
    if (!q.isActive() || m_month < 0 || m_month != m_firstMonth || q.currentRow() > 0)
        restart();
    q.first();
}

void ReversalPipeline::next()
{
    QueryDataSource::next();
    if (m_months.isEmpty() || !query())
        return;
    nemra::db::Query &q = *query();
    if (q.isActive() && q.eof() && m_month >= 0 && m_month + 1 < int(m_months.size()))
        openFrom(m_month + 1);
}

} // namespace estornos::reversal
