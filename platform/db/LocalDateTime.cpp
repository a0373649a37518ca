/*
 * Keeps a timestamp as a Julian day and milliseconds of the day, and builds a QDateTime from them
 * only on request. hold() makes the compact form, toPublic() turns it into local time, and
 * toText() writes the digits directly when steadyDay() says the local clock does not jump around
 * that day. Otherwise toText() goes through toPublic(), so both paths must give the same text.
 */
#include "LocalDateTime.h"

#include <QHash>
#include <QTimeZone>

namespace nemra::db {

namespace {

QDate dateOf(const HeldDateTime &held)
{
    return QDate::fromJulianDay(held.julianDay);
}

QTime timeOf(const HeldDateTime &held)
{
    return QTime::fromMSecsSinceStartOfDay(held.msecsOfDay);
}

// Fills from the right with leading zeros and moves `out` past the field: 7 in width 2 gives "07".
// Digits beyond the width are dropped, so callers must pass values that fit.
void putDigits(QChar *&out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = QLatin1Char(char('0' + value % 10));
    out += width;
}

} // namespace

QVariant LocalDateTime::hold(const QDate &date, const QTime &time)
{
    // What cannot be held stays a QDateTime, which sets a valid date with an invalid time to
    // midnight.
    if (!date.isValid() || !time.isValid())
        return QVariant(QDateTime(date, time));
    return QVariant::fromValue(HeldDateTime{date.toJulianDay(), time.msecsSinceStartOfDay()});
}

QVariant LocalDateTime::toPublic(const QVariant &value)
{
    if (!isHeld(value))
        return value;
    const auto held = value.value<HeldDateTime>();
    return QVariant(QDateTime(dateOf(held), timeOf(held)));
}

QString LocalDateTime::toText(const QVariant &value)
{
    if (!isHeld(value)) {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QString();
        return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    const auto held = value.value<HeldDateTime>();
    const QDate date = dateOf(held);
    // The public value is not held, so this second call takes the branch above and cannot recurse
    // again.
    if (date.year() < 1000 || date.year() > 9999 || !steadyDay(date))
        return toText(toPublic(value));
    const bool midnight = held.msecsOfDay == 0;
    // The sizes are those of "dd/MM/yyyy" and "dd/MM/yyyy HH:mm:ss"; the text starts
    // uninitialized, so every position must be written below.
    QString text(midnight ? 10 : 19, Qt::Uninitialized);
    QChar *out = text.data();
    putDigits(out, date.day(), 2);
    *out++ = QLatin1Char('/');
    putDigits(out, date.month(), 2);
    *out++ = QLatin1Char('/');
    putDigits(out, date.year(), 4);
    if (!midnight) {
        // Milliseconds are cut, not rounded: 45296789 gives 45296 seconds, written 12:34:56.
        const int seconds = held.msecsOfDay / 1000;
        *out++ = QLatin1Char(' ');
        putDigits(out, seconds / 3600, 2);
        *out++ = QLatin1Char(':');
        putDigits(out, seconds / 60 % 60, 2);
        *out++ = QLatin1Char(':');
        putDigits(out, seconds % 60, 2);
    }
    return text;
}

bool LocalDateTime::steadyDay(const QDate &date)
{
    // Results cover few distinct days; the answer of each is kept, by each thread that reads
    // results.
    thread_local QHash<qint64, bool> known;
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    const auto it = known.constFind(date.toJulianDay());
    if (it != known.constEnd())
        return *it;

    // Without a usable system zone no day counts as steady, and toText() always takes the
    // QDateTime path.
    bool steady = zone.isValid();
    if (steady) {
        // No change of offset within a day and a half either side of the day, whatever the
        // zone's own offset (at most 14 hours).
        const QDateTime from(date.addDays(-1), QTime(0, 0), Qt::UTC);
        const QDateTime to(date.addDays(2), QTime(0, 0), Qt::UTC);
        steady = zone.transitions(from, to).isEmpty();
    }
    if (steady) {
        // The zone is the one local time follows.
        const QDateTime noon(date, QTime(12, 0));
        steady = noon.time() == QTime(12, 0) && noon.offsetFromUtc() == zone.offsetFromUtc(noon);
    }
    // Bounds the memory of a long-lived thread; a cleared answer is simply worked out again.
    if (known.size() > 100000)
        known.clear();
    known.insert(date.toJulianDay(), steady);
    return steady;
}

} // namespace nemra::db
