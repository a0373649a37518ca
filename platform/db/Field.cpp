/*
 * Reads and writes one column at the query's current row, converting between what the query holds
 * and what callers ask for. value() turns the held form into its public form, and asFloat() and
 * asDateTime() pass that through convert(). asString(), exactValue() and asExactText() look at the
 * held form itself, because the public double of a long number has already lost digits. Writing
 * goes the other way: setValue() converts to the column's type and hands the result to the query.
 * toText() and convert() follow the same regional settings, so a number written as text by one is
 * read back by the other.
 */
#include "Field.h"

#include "Error.h"
#include "ExactNumber.h"
#include "LocalDateTime.h"
#include "Query.h"

#include <QLocale>

#include <cmath>

namespace nemra::db {

namespace {

const QDate &dayZero()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

// The regional settings are tried first, with grouping refused, and the C locale second. In pt_BR
// "2,5" gives 2.5 at once; "1.234" is refused there because the point is the grouping sign, and
// the C locale then reads it as 1.234, not 1234.
double parseNumber(const QString &text, const QString &fieldName, bool *ok)
{
    const QString s = text.trimmed();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    double d = locale.toDouble(s, ok);
    if (!*ok)
        d = QLocale::c().toDouble(s, ok);
    Q_UNUSED(fieldName);
    return d;
}

QDateTime parseDateTime(const QString &text, bool *ok)
{
    const QString s = text.trimmed();
    // A format must match the whole trimmed text, so a date with a time never passes as a date
    // alone. The day comes before the month: "03/04/2024" is 3 April.
    for (const char *format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss",
                               "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(format));
        if (dt.isValid()) {
            *ok = true;
            return dt;
        }
    }
    *ok = false;
    return QDateTime();
}

} // namespace

Field::Field(Query *query, int index, const QString &name, FieldType type, int size, bool exact)
    : m_query(query), m_index(index), m_name(name), m_type(type), m_size(size), m_exact(exact)
{
}

QVariant Field::value() const
{
    return m_query->publicValue(m_index, m_query->currentValue(m_index));
}

QVariant Field::exactValue() const
{
    const QVariant held = m_query->currentValue(m_index);
    if (m_type != FieldType::Float || held.isNull())
        return value();
    return m_exact ? ExactNumber::toExactValue(held) : QVariant(ExactNumber::toDouble(held));
}

bool Field::serverText(QByteArrayView *text) const
{
    return m_query->currentServerText(m_index, text);
}

QString Field::asExactText() const
{
    const QVariant held = m_query->currentValue(m_index);
    if (m_type != FieldType::Float)
        return asString();
    return ExactNumber::toText(held);
}

bool Field::isNull() const
{
    return value().isNull();
}

double Field::asFloat() const
{
    return convert(value(), FieldType::Float, m_name).toDouble();
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Text is parsed as an integer and does not go through asFloat(): "12.5" throws instead of
    // being rounded.
    if (m_type == FieldType::String) {
        bool ok = false;
        const int i = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return i;
    }
    // Rounded as the x87 unit rounds: to nearest, ties to even.
    return int(std::nearbyint(asFloat()));
}

QString Field::asString() const
{
    if (m_type == FieldType::DateTime) {
        const QVariant held = m_query->currentValue(m_index);
        if (LocalDateTime::isHeld(held))
            return LocalDateTime::toText(held);  // the same text, mostly without a QDateTime
    }
    // toText() keeps 15 significant digits, so 99902024010000016 would come out in exponent form
    // with its last digits gone. Whole numbers therefore return from this block; fractions and
    // nulls fall through to toText().
    if (m_exact) {
        // A whole number with all its digits (an id of 17 digits); fractions as any double.
        const QVariant exact = ExactNumber::toExactValue(m_query->currentValue(m_index));
        if (exact.typeId() == QMetaType::LongLong)
            return QString::number(exact.toLongLong());
        if (exact.typeId() == QMetaType::QString) {  // beyond 64 bits: whole when all digits
            const QString text = exact.toString();
            bool whole = !text.isEmpty();
            for (qsizetype k = text.startsWith(QLatin1Char('-')) ? 1 : 0; k < text.size(); ++k)
                whole = whole && text.at(k).isDigit();
            if (whole)
                return text;
        }
    }
    return toText(value());
}

QDateTime Field::asDateTime() const
{
    return convert(value(), FieldType::DateTime, m_name).toDateTime();
}

double Field::asDays() const
{
    const QDateTime dt = asDateTime();
    return dt.isValid() ? toDays(dt) : 0.0;
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (v.isNull())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return toText(v).toUtf8();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::Double)
        return v.toDouble() != 0.0;
    // Text is compared without case or outer blanks, and any other word is false. This list is
    // wider than the one in convert(), which takes only "True" and "1" for a Boolean column.
    const QString s = v.toString().trimmed().toUpper();
    return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("1") ||
           s == QLatin1String("S") || s == QLatin1String("Y");
}

void Field::setValue(const QVariant &value)
{
    // The conversion runs before the query is called, so a value that cannot be converted throws
    // and leaves the cell as it was.
    m_query->setCurrentValue(m_index, convert(value, m_type, m_name));
}

QString Field::toText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 reads as 0.3 (with the
        // regional decimal sign), not 0.30000000000000004.
        return locale.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // In Qt 6 a QVariant holding an invalid QDateTime is not null, so the test at the top lets
        // it through.
        if (!dt.isValid())
            return QString();
        const QTime t = dt.time();
        return dt.toString(t == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QVariant Field::convert(const QVariant &value, FieldType type, const QString &fieldName)
{
    if (value.isNull())
        return QVariant();
    const int from = value.typeId();
    switch (type) {
    case FieldType::Float: {
        // A 64-bit integer beyond 2^53 may be rounded here, so an edit keeps only the nearest
        // double even in an exact column: 99902024010000017 is stored as 99902024010000016.
        if (from == QMetaType::Double || from == QMetaType::Int || from == QMetaType::LongLong ||
            from == QMetaType::UInt || from == QMetaType::ULongLong || from == QMetaType::Float)
            return QVariant(value.toDouble());
        // Must come before the text path, where a bool would become "True" and fail to parse as a
        // number.
        if (from == QMetaType::Bool)
            return QVariant(value.toBool() ? 1.0 : 0.0);
        if (from == QMetaType::QDateTime)
            return QVariant(toDays(value.toDateTime()));
        const QString s = toText(value);
        // Blank text clears a number instead of being an error; the DateTime case does the same.
        if (s.trimmed().isEmpty())
            return QVariant();
        bool ok = false;
        const double d = parseNumber(s, fieldName, &ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(s));
        return QVariant(d);
    }
    case FieldType::DateTime: {
        if (from == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? value : QVariant();
        if (from == QMetaType::QDate)
            return QVariant(QDateTime(value.toDate(), QTime(0, 0)));
        // Numbers count days from 30/12/1899, so 1.5 becomes 31/12/1899 12:00.
        if (from == QMetaType::Double || from == QMetaType::Int || from == QMetaType::LongLong)
            return QVariant(fromDays(value.toDouble()));
        const QString s = toText(value);
        if (s.trimmed().isEmpty())
            return QVariant();
        bool ok = false;
        const QDateTime dt = parseDateTime(s, &ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid date and time").arg(s));
        return QVariant(dt);
    }
    case FieldType::Boolean:
        if (from == QMetaType::Bool)
            return value;
        if (from == QMetaType::Double || from == QMetaType::Int || from == QMetaType::LongLong)
            return QVariant(value.toDouble() != 0.0);
        return QVariant(toText(value).trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                        toText(value).trimmed() == QLatin1String("1"));
    case FieldType::Blob:
        if (from == QMetaType::QByteArray)
            return value;
        return QVariant(toText(value).toUtf8());
    case FieldType::String:
    case FieldType::Unknown: {
        const QString s = toText(value);
        // An empty text is stored as null, as Oracle treats ''; a text of blanks only is kept.
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    }
    return value;
}

// The inverse of fromDays(). 31/12/1899 06:00 gives 1.25, and 29/12/1899 06:00 gives -1.25: one
// day back, with the quarter day added to the size.
double Field::toDays(const QDateTime &value)
{
    if (!value.isValid())
        return 0.0;
    const qint64 days = dayZero().daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before 30/12/1899 the count is negative and the time still adds its fraction's size.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime Field::fromDays(double days)
{
    // NaN and infinities have no integer value, so they must be turned away before the casts
    // below.
    if (!std::isfinite(days))
        return QDateTime();
    // Truncation toward zero keeps the day's sign apart from the time, which is always counted
    // forward from midnight: -1.25 splits into day -1 and 0.25, giving 29/12/1899 06:00. Flooring
    // would give day -2 and 0.75.
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    qint64 ms = qint64(std::llround(fraction * 86400000.0));
    qint64 dayCount = qint64(whole);
    if (ms >= 86400000) {  // rounding reached the next day
        ms -= 86400000;
        // The carry moves away from zero: -1.999999999999 has day -1 and a fraction that rounds to
        // 86400000 ms, so it becomes day -2 at midnight.
        dayCount += days >= 0 ? 1 : -1;
    }
    return QDateTime(dayZero().addDays(dayCount), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace nemra::db
