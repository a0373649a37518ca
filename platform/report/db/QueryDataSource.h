#pragma once
#include "db/Query.h"
#include "report/DataSource.h"

#include <QPointer>

namespace nemra::report {

// A report's data pipeline over a platform/db Query. The report moves the query's own
// cursor, so handlers that read the query while the report runs see the row being printed.
// open() opens a closed query (with its current SQL and parameters); with close-when-done
// the report closes the query at the end of each run. The query is not owned.
//
// The report reads rows front to back once per run (the paginator keeps what it needs of
// earlier rows itself), so the query may be forward-only (db::Query::setForwardOnly): a run
// over a query already read opens it again. Numbers: an exact whole number (a numeric id)
// comes as qlonglong, every other number as double.
class QueryDataSource : public DataSource
{
    Q_OBJECT
public:
    explicit QueryDataSource(db::Query *query = nullptr, QObject *parent = nullptr);

    db::Query *query() const { return m_query; }
    void setQuery(db::Query *query) { m_query = query; }

    void open() override;
    bool isActive() const override;
    void close() override;
    void first() override;
    void next() override;
    bool eof() const override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int index) const override;
    using DataSource::value;

private:
    db::Query &checked() const;

    QPointer<db::Query> m_query;
};

} // namespace nemra::report
