#pragma once
#include "DbTypes.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

namespace nemra::db {

// The outcome of one statement: its columns and rows already converted to the module's
// types (see Field), or the count of rows a command changed.
struct ResultSet
{
    struct Column
    {
        QString name;      // as the module sees it (see Connection::columnName)
        FieldType type = FieldType::Unknown;
        int size = 0;
    };
    bool hasRows = false;  // the statement returned a row set (possibly empty)
    QList<Column> columns;
    QList<QVector<QVariant>> rows;
    qint64 rowsAffected = 0;
};

} // namespace nemra::db
