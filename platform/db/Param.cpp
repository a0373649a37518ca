/*
 * Keeps each value beside the type it was set as. Reading goes through Field, which gets the
 * parameter's name for the numeric and date conversions.
 */
#include "Param.h"

#include "Field.h"

namespace nemra::db {

void Param::setAsFloat(double value)
{
    m_type = ParamType::Float;
    m_value = value;
}

void Param::setAsString(const QString &value)
{
    m_type = ParamType::String;
    m_value = value;
}

void Param::setAsDateTime(const QDateTime &value)
{
    m_type = ParamType::Date;
    // An invalid date is stored as null while the type stays Date, so isNull() is true but type()
    // still says Date.
    m_value = value.isValid() ? QVariant(value) : QVariant();
}

void Param::setAsDays(double days)
{
    setAsDateTime(Field::fromDays(days));
}

void Param::setNull(ParamType type)
{
    m_type = type;
    m_value = QVariant();
}

double Param::asFloat() const
{
    return Field::convert(m_value, FieldType::Float, m_name).toDouble();
}

QString Param::asString() const
{
    return Field::toText(m_value);
}

QDateTime Param::asDateTime() const
{
    return Field::convert(m_value, FieldType::DateTime, m_name).toDateTime();
}

void Param::assignValue(const Param &other)
{
    m_type = other.m_type;
    m_value = other.m_value;
}

} // namespace nemra::db
