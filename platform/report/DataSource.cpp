/*
 * Reads a value by column name through the virtual fieldIndex(); an unknown name gives a null
 * QVariant.
 */
#include "DataSource.h"

namespace nemra::report {

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{
}

DataSource::~DataSource() = default;

QVariant DataSource::value(const QString &name) const
{
    const int index = fieldIndex(name);
    return index < 0 ? QVariant() : value(index);
}

} // namespace nemra::report
