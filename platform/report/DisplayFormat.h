#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace nemra::report {

// How report fields turn values into text.
//
// Number masks: up to three sections "positive;negative;zero". In a section "0" is a
// required digit, "#" an optional one, a "," anywhere in the integer part turns on
// thousands grouping, the first "." is the decimal point; text in quotes and every other
// character print as they are ("%" too: the value is never scaled). Without a negative
// section a negative value gets a leading minus. Values are rounded half away from zero on
// their shortest decimal form (12.345 with two decimals gives 12,35), and a value that
// rounds to zero prints without a sign. Separators come from the given locale.
//
// Date masks: d dd, m mm (minutes right after an hour), mmm mmmm (month names), yy yyyy,
// h hh, n nn, s ss, zzz; text in quotes is literal ("dd/mm/yyyy h:nn").
//
// Without a mask, numbers print in general format (up to 15 significant digits, the
// locale's decimal point, no grouping), dates as dd/mm/yyyy and, when the time is not
// midnight, followed by hh:mm:ss; texts as they are; a null value as nothing.
class DisplayFormat
{
public:
    static QString formatNumber(double value, const QString &mask, const QLocale &locale = QLocale());
    static QString formatDateTime(const QDateTime &value, const QString &mask,
                                  const QLocale &locale = QLocale());
    static QString formatDefault(const QVariant &value, const QLocale &locale = QLocale());
    // Chooses by the value's type; a mask that does not apply to the type is ignored.
    static QString format(const QVariant &value, const QString &mask, const QLocale &locale = QLocale());
};

} // namespace nemra::report
