#include "ExactNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace nemra::db {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The end of a decimal's canonical text: no fraction zeros at the end, no point left alone.
const char *canonicalEnd(const char *point, const char *end)
{
    // Without a point the zeros at the end are part of the value: 100 stays 100, while 12.500
    // becomes 12.5 and 12.00 becomes 12.
    if (!point)
        return end;
    while (end > point + 1 && end[-1] == '0')
        --end;
    return end == point + 1 ? point : end;
}

QString specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
}

QVariant wholeOrText(const QString &text)
{
    // Whole text beyond 64 bits, such as the digits of 1e20, fails the conversion and stays text.
    if (!text.contains(QLatin1Char('.'))) {
        bool ok = false;
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return QVariant(whole);
    }
    return QVariant(text);
}

} // namespace

QVariant ExactNumber::fromServerText(const char *text, int length)
{
    const char *begin = text;
    const char *end = text + length;
    const char *p = begin;
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    const char *digits = p;
    const char *point = nullptr;
    for (; p < end; ++p) {
        if (*p == '.' && !point)
            point = p;
        else if (!isDigit(*p))
            break;
    }
    // Besides foreign characters this catches empty text, a sign alone and a point alone.
    if (p != end || digits == end || (point && end - digits == 1)) {
        // Not a plain decimal: NaN, Infinity, or something no numeric column writes.
        const QByteArray s(text, length);
        if (s == "NaN")
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (s == "Infinity")
            return QVariant(std::numeric_limits<double>::infinity());
        if (s == "-Infinity")
            return QVariant(-std::numeric_limits<double>::infinity());
        return QVariant(s.toDouble());
    }

    end = canonicalEnd(point, end);
    // canonicalEnd() returns the point itself when the fraction was all zeros, so 12.00 counts as
    // whole.
    const bool whole = !point || end <= point;

    // Significant digits: from the first non-zero digit to the last one.
    const char *first = nullptr;
    const char *last = nullptr;
    int significant = 0;
    // Zeros are skipped when looking for both ends, so 1200 has two significant digits and 0.0050
    // has one. Zeros in between are counted by the next loop: 1.05 has three.
    for (const char *q = digits; q < end; ++q) {
        if (*q == '.' || *q == '0')
            continue;
        if (!first)
            first = q;
        last = q;
    }
    if (!first)
        return QVariant(0.0);  // zero, whatever its sign or scale
    for (const char *q = first; q <= last; ++q)
        significant += *q != '.';

    // std::from_chars does not accept a leading plus sign.
    const char *number = *begin == '+' ? begin + 1 : begin;
    // A double gives back any decimal of up to 15 significant digits unchanged. The range still
    // has to be checked: a 1 followed by 400 zeros has one significant digit but fails here, and
    // ends up as text.
    if (significant <= 15) {
        double value = 0;
        const auto [stop, ec] = std::from_chars(number, end, value);
        if (ec == std::errc() && stop == end && std::isfinite(value))
            return QVariant(value);
    }
    if (whole) {
        // 9007199254740993 has 16 digits and would be rounded as a double, but is exact here.
        // Whole numbers above 9223372036854775807 fall through to the text.
        long long value = 0;
        const auto [stop, ec] = std::from_chars(number, end, value);
        if (ec == std::errc() && stop == end)
            return QVariant(qlonglong(value));
    }
    return QVariant(QString::fromLatin1(number, end - number));
}

// Stricter than fromServerText(): a plus sign, ".5" and "007" give an empty view, while "0.5"
// passes and "-0.00" gives "0". Except for zero, the view points into serverText and is valid only
// as long as those bytes are.
QByteArrayView ExactNumber::canonicalText(QByteArrayView serverText)
{
    const char *begin = serverText.data();
    const char *end = begin + serverText.size();
    const char *p = begin;
    if (p < end && *p == '-')
        ++p;
    const char *digits = p;
    const char *point = nullptr;
    bool nonZero = false;
    for (; p < end; ++p) {
        if (*p == '.' && !point)
            point = p;
        else if (isDigit(*p))
            nonZero = nonZero || *p != '0';
        else
            break;
    }
    // A digit before the point, no zero leading another digit, and only digits and one point
    // after the sign.
    if (p != end || digits == end || !isDigit(*digits) || (point && end - digits == 1) ||
        (*digits == '0' && digits + 1 < end && isDigit(digits[1])))
        return QByteArrayView();
    if (!nonZero)
        return QByteArrayView("0", 1);  // zero, whatever its sign or scale
    return QByteArrayView(begin, canonicalEnd(point, end) - begin);
}

double ExactNumber::toDouble(const QVariant &held)
{
    if (held.isNull())
        return 0.0;
    switch (held.typeId()) {
    case QMetaType::Double:
        return held.toDouble();
    case QMetaType::LongLong:
        return double(held.toLongLong());
    case QMetaType::QString: {
        const QByteArray s = held.toString().toLatin1();
        double value = 0;
        const auto [end, ec] = std::from_chars(s.constData(), s.constData() + s.size(), value);
        // from_chars leaves value untouched when out of range, so the direction is worked out from
        // the whole part: "-1" with 400 zeros gives minus infinity, and "0." with 400 zeros before
        // a 1 gives zero.
        if (ec == std::errc::result_out_of_range) {
            // Beyond a double's range: infinite when it has whole digits, else zero.
            const bool negative = s.startsWith('-');
            const qsizetype point = s.indexOf('.');
            const QByteArray whole = s.mid(negative ? 1 : 0, point < 0 ? -1 : point - (negative ? 1 : 0));
            const bool large = whole.size() > 1 || (whole.size() == 1 && whole.at(0) != '0');
            if (!large)
                return 0.0;
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        }
        return value;
    }
    default:
        return held.toDouble();
    }
}

QString ExactNumber::shortestText(double value)
{
    if (!std::isfinite(value))
        return specialText(value);
    // Negative zero also compares equal to 0 and would otherwise be written as "-0".
    if (value == 0)
        return QStringLiteral("0");
    char buffer[400];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // and the fixed format avoids an exponent. The largest double has 309 whole digits, which fit
    // the buffer.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buffer, end - buffer);
}

QString ExactNumber::toText(const QVariant &held)
{
    if (held.isNull())
        return QString();
    switch (held.typeId()) {
    case QMetaType::Double:
        return shortestText(held.toDouble());
    case QMetaType::LongLong:
        return QString::number(held.toLongLong());
    case QMetaType::QString:
        return held.toString();
    default:
        return shortestText(held.toDouble());
    }
}

QVariant ExactNumber::toExactValue(const QVariant &held)
{
    if (held.isNull())
        return QVariant();
    switch (held.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::QString:
        return held;
    // A double is turned into its shortest text first, so 100.0 becomes the integer 100 and 2.5
    // the text "2.5"; NaN and the infinities become their names.
    default: {
        const double value = toDouble(held);
        if (!std::isfinite(value))
            return QVariant(specialText(value));
        return wholeOrText(shortestText(value));
    }
    }
}

} // namespace nemra::db
