/*
 * Serves rows from a list through a cursor. Values can be read only between open() and close():
 * open() puts the cursor on the first row, next() moves it on until eof(), and value() reads the
 * row under it.
 */
#include "MemoryDataSource.h"

#include "ReportError.h"

namespace nemra::report {

MemoryDataSource::MemoryDataSource(const QStringList &fields, QObject *parent)
    : DataSource(parent)
    , m_fields(fields)
{
}

void MemoryDataSource::setFields(const QStringList &fields)
{
    m_fields = fields;
}

void MemoryDataSource::appendRow(const QVariantList &row)
{
    // Each row needs one value per field, because value() checks its index against the field list,
    // not against the row.
    if (row.size() != m_fields.size())
        throw ReportError(QStringLiteral("row has %1 values for %2 fields").arg(row.size()).arg(m_fields.size()));
    m_rows.append(row);
}

void MemoryDataSource::setRows(const QList<QVariantList> &rows)
{
    m_rows.clear();
    for (const QVariantList &r : rows)
        appendRow(r);
}

void MemoryDataSource::clear()
{
    m_rows.clear();
    m_position = 0;
}

void MemoryDataSource::open()
{
    // Opening an active source changes nothing: the cursor stays where it is and the count does
    // not grow.
    if (!m_active) {
        m_active = true;
        ++m_openCount;
        m_position = 0;
    }
}

void MemoryDataSource::close()
{
    if (m_active) {
        m_active = false;
        ++m_closeCount;
    }
}

void MemoryDataSource::first()
{
    m_position = 0;
}

void MemoryDataSource::next()
{
    // The cursor stops one past the last row, which is where eof() turns true.
    if (m_position < m_rows.size())
        ++m_position;
}

bool MemoryDataSource::eof() const
{
    return !m_active || m_position >= m_rows.size();
}

int MemoryDataSource::fieldIndex(const QString &name) const
{
    // With names that differ only in case, the first one wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant MemoryDataSource::value(int index) const
{
    if (!m_active || m_position >= m_rows.size() || index < 0 || index >= m_fields.size())
        return {};
    return m_rows.at(m_position).at(index);
}

} // namespace nemra::report
