#pragma once
#include "DbTypes.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

namespace nemra::db {

// The outcome of one statement: its columns and rows already converted to the module's
// types (see Field; numbers of exact columns as ExactNumber holds them, timestamps as
// LocalDateTime holds them but for Connection::execute(QString), which gives QDateTime), or
// the count of rows a command changed.
struct ResultSet
{
    struct Column
    {
        QString name;      // as the module sees it (see Connection::columnName)
        FieldType type = FieldType::Unknown;
        int size = 0;
        // A Float column whose server type is exact (numeric, smallint, integer, bigint,
        // oid): its cells are held as ExactNumber describes, not as plain doubles.
        bool exact = false;
    };
    bool hasRows = false;  // the statement returned a row set (possibly empty)
    QList<Column> columns;
    QList<QVector<QVariant>> rows;
    qint64 rowsAffected = 0;
};

} // namespace nemra::db
