#pragma once
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>

namespace nemra::db {

// How a cell of a timestamp column is held until it is read. The server sends local
// wall-clock times; the module reads them as QDateTime in local time. Building such a
// QDateTime asks the C library for the local offset (mktime, which with TZ unset checks
// /etc/localtime again each time): about a microsecond a value, most of the cost of
// opening a result with a timestamp column. So a cell keeps the date and time it was sent
// and becomes a QDateTime only when it is read (Query::publicValue), built by the same
// constructor as always: the values are the same, DST gaps included.
//
// Text (toText) needs no QDateTime on a day without a change of the local offset, which is
// learnt once per day from the system time zone (QTimeZone::systemTimeZone(), taken once)
// and checked against a QDateTime of that day: on other days the QDateTime gives the text,
// so a time in a DST gap reads as it always did.
struct HeldDateTime
{
    qint64 julianDay = 0;
    int msecsOfDay = 0;
};

class LocalDateTime
{
public:
    // The held form of a valid date and time (an invalid date gives an invalid QDateTime).
    static QVariant hold(const QDate &date, const QTime &time);
    static bool isHeld(const QVariant &value) { return value.metaType() == QMetaType::fromType<HeldDateTime>(); }
    // A held cell as the module reads it: QDateTime in local time; anything else as it is.
    static QVariant toPublic(const QVariant &value);
    // "dd/mm/yyyy", followed by " hh:mm:ss" unless the time is midnight: Field::toText of
    // the public value.
    static QString toText(const QVariant &held);
    // True when local time runs without a jump on `date`: every wall-clock time of the day
    // exists once and a QDateTime keeps it as given.
    static bool steadyDay(const QDate &date);
};

} // namespace nemra::db
