#include "QueryDataSource.h"

#include "db/Field.h"
#include "report/ReportError.h"

namespace nemra::report {

QueryDataSource::QueryDataSource(db::Query *query, QObject *parent)
    : DataSource(parent)
    , m_query(query)
{
}

db::Query &QueryDataSource::checked() const
{
    if (!m_query)
        throw ReportError(QStringLiteral("%1: no query to read").arg(objectName()));
    return *m_query;
}

void QueryDataSource::open()
{
    db::Query &q = checked();
    if (!q.isActive())
        q.open();
}

bool QueryDataSource::isActive() const
{
    return m_query && m_query->isActive();
}

void QueryDataSource::close()
{
    if (m_query)
        m_query->close();
}

void QueryDataSource::first()
{
    db::Query &q = checked();
    // A forward-only query already read (a second run of the report) is read again from
    // the server: it keeps no rows to go back to.
    if (q.isForwardOnly() && q.isActive() && q.currentRow() > 0) {
        q.close();
        q.open();
    }
    q.first();
}

void QueryDataSource::next()
{
    checked().next();
}

bool QueryDataSource::eof() const
{
    return !isActive() || m_query->isEmpty() || m_query->eof();
}

int QueryDataSource::fieldIndex(const QString &name) const
{
    if (!isActive())
        return -1;
    const db::Field *f = m_query->findField(name);
    return f ? f->index() : -1;
}

QVariant QueryDataSource::value(int index) const
{
    if (!isActive() || index < 0 || index >= m_query->fieldCount())
        return {};
    const db::Field *f = m_query->field(index);
    if (f->isNull())
        return QVariant();
    // An exact whole number goes as an integer, so a field without a mask prints all its
    // digits and a group on it breaks between ids a double cannot tell apart; other numbers
    // go as double, which masks and sums expect.
    if (f->isExact()) {
        const QVariant exact = f->exactValue();
        if (exact.typeId() == QMetaType::LongLong)
            return exact;
    }
    return f->value();
}

} // namespace nemra::report
