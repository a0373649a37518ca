#pragma once
#include "DbTypes.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace nemra::db {

// One named parameter of a Query (`:name` in its SQL). It keeps its type once set: a
// parameter set as Float is sent as numeric, String as text, Date as timestamp. Clearing
// keeps the type, so a cleared parameter is sent as a typed null. Names are compared
// without regard to case.
class Param
{
public:
    Param() = default;
    explicit Param(const QString &name) : m_name(name) {}

    const QString &name() const { return m_name; }
    ParamType type() const { return m_type; }
    // No value: never set, or cleared.
    bool isNull() const { return m_value.isNull(); }
    // Float: double; String: QString; Date: QDateTime; invalid when null.
    const QVariant &value() const { return m_value; }

    void setAsFloat(double value);
    void setAsInteger(int value) { setAsFloat(value); }
    void setAsString(const QString &value);
    void setAsDateTime(const QDateTime &value);
    // Days since 30/12/1899, the time of day as the fraction.
    void setAsDays(double days);
    // Sets the type and a null value.
    void setNull(ParamType type);
    // Null value, type kept.
    void clear() { m_value = QVariant(); }

    double asFloat() const;
    QString asString() const;
    QDateTime asDateTime() const;

    // Copies type and value (not the name).
    void assignValue(const Param &other);

private:
    QString m_name;
    ParamType m_type = ParamType::Unknown;
    QVariant m_value;
};

} // namespace nemra::db
