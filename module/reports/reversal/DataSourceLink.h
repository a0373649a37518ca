#pragma once
// A window's data source component (DS_...): the link through which a lookup box or a
// report pipeline reads a query. The report window's links are read-only (AutoEdit off):
// nothing reaches the rows through them but reading.
#include "db/Query.h"

#include <QObject>
#include <QPointer>

namespace estornos::reversal {

class DataSourceLink : public QObject
{
    Q_OBJECT
public:
    DataSourceLink(const QString &name, nemra::db::Query *dataSet, QObject *owner)
        : QObject(owner), m_dataSet(dataSet)
    {
        setObjectName(name);
    }

    nemra::db::Query *dataSet() const { return m_dataSet; }

private:
    QPointer<nemra::db::Query> m_dataSet;
};

} // namespace estornos::reversal
