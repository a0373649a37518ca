#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

namespace nemra::report {

// What a report reads its rows from (the platform's data pipeline). A report reads it
// once per run, front to back: open(), first(), then value()/next() until eof().
// Values: numbers as double, texts as QString, dates as QDateTime, null as a null QVariant.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    ~DataSource() override;

    // Makes the rows available; reopens a source that was closed.
    virtual void open() = 0;
    virtual bool isActive() const = 0;
    virtual void close() = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Column position by name (case-insensitive), -1 when there is no such column.
    virtual int fieldIndex(const QString &name) const = 0;
    virtual QVariant value(int index) const = 0;
    QVariant value(const QString &name) const;

    // When set, the report closes the source at the end of each run.
    bool closeWhenDone() const { return m_closeWhenDone; }
    void setCloseWhenDone(bool on) { m_closeWhenDone = on; }

private:
    bool m_closeWhenDone = false;
};

} // namespace nemra::report
