#pragma once
#include "DataSource.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace nemra::report {

// Rows held in memory: for reports over data the caller already has, and for tests.
class MemoryDataSource : public DataSource
{
    Q_OBJECT
public:
    explicit MemoryDataSource(const QStringList &fields = {}, QObject *parent = nullptr);

    void setFields(const QStringList &fields);
    QStringList fields() const { return m_fields; }
    void appendRow(const QVariantList &row);
    void setRows(const QList<QVariantList> &rows);
    void clear();
    int rowCount() const { return int(m_rows.size()); }

    void open() override;
    bool isActive() const override { return m_active; }
    void close() override;
    void first() override;
    void next() override;
    bool eof() const override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int index) const override;
    using DataSource::value;

    // How many times the rows were opened and closed (reports must read them once per run).
    int openCount() const { return m_openCount; }
    int closeCount() const { return m_closeCount; }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_position = 0;
    bool m_active = false;
    int m_openCount = 0;
    int m_closeCount = 0;
};

} // namespace nemra::report
