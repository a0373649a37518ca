#pragma once
#include "DbTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace nemra::db {

class Query;

// A column of an open Query, read (and, while the query is in edit state, written) at the
// query's current row. Fields exist while the query is open; the query owns them.
//
// Values: Float as double, String as QString, DateTime as QDateTime (local, no time zone),
// Blob as QByteArray, Boolean as bool. With no current row every field is null. Reading a
// null gives 0, an empty text or an invalid QDateTime. Conversions between the types follow
// the module's regional settings (QLocale()), e.g. a Float read as text gives "2,5" in pt_BR.
//
// Exact numbers: a Float field of an exact server type (numeric, integers; isExact()) keeps
// the server's value exactly, even where no double can hold it (a numeric(18) id such as
// 99902024010000016). value() and asFloat() still give the nearest double for arithmetic;
// exactValue() and asExactText() give the exact value; asString() shows a whole number
// with all its digits, and a fraction as it shows any double.
class Field
{
public:
    Field(Query *query, int index, const QString &name, FieldType type, int size, bool exact = false);

    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    // Declared length of a character column (varchar(n)), else 0.
    int size() const { return m_size; }
    int index() const { return m_index; }
    // A Float field whose values are exact (see above).
    bool isExact() const { return m_exact; }

    bool isNull() const;
    QVariant value() const;
    double asFloat() const;
    // Float rounded to the nearest integer (ties to even).
    int asInteger() const;
    QString asString() const;
    // The exact value: for an exact number a qlonglong when it is whole and fits in 64 bits,
    // else its decimal text (QString, C locale, no fraction zeros at the end); for a
    // double-precision number the double; for other types value().
    QVariant exactValue() const;
    // The exact value as text in the C locale ('.' decimal point, no grouping): the exact
    // decimal of an exact number ("99902024010000016", "4752.02"), the shortest decimal that
    // reads back as the double of any other number, asString() for other types; empty for null.
    QString asExactText() const;
    // The server's text of this field in the current row, as it came (no conversion, no
    // copy): a null view for null. Only for a forward-only query outside an edit, whose
    // batch keeps that text; false otherwise, leaving `text` as it was. The view is valid
    // until the query moves to another batch or closes.
    bool serverText(QByteArrayView *text) const;
    QDateTime asDateTime() const;
    // Days since 30/12/1899 with the time of day as the fraction; 0 when null.
    double asDays() const;
    QByteArray asBytes() const;
    bool asBoolean() const;

    // Writing requires the query to be in edit state (Query::edit()); the value is
    // converted to the field's type. Edits stay in the query's cached rows.
    void setValue(const QVariant &value);
    void setAsFloat(double value) { setValue(value); }
    void setAsInteger(int value) { setValue(double(value)); }
    void setAsString(const QString &value) { setValue(value); }
    void setAsDateTime(const QDateTime &value) { setValue(value); }
    void clear() { setValue(QVariant()); }

    // The conversions that Field and Query use, exposed for the grid model.
    static QString toText(const QVariant &value);
    static QVariant convert(const QVariant &value, FieldType type, const QString &fieldName);
    static double toDays(const QDateTime &value);
    static QDateTime fromDays(double days);

private:
    Query *m_query;
    int m_index;
    QString m_name;
    FieldType m_type;
    int m_size;
    bool m_exact;
};

} // namespace nemra::db
