#include "ShortDateFormat.h"

#include <cmath>

namespace {

// A plain pointer: nothing is constructed when the library loads.
QString *g_shortDateFormat = nullptr;

QString defaultFormat()
{
    return QStringLiteral("dd/mm/yyyy");
}

// The module's notation in Qt's: m (month) becomes M.
QString qtPattern()
{
    QString pattern = ShortDateFormat();
    pattern.replace(QLatin1Char('m'), QLatin1Char('M'));
    return pattern;
}

} // namespace

QString ShortDateFormat()
{
    return g_shortDateFormat ? *g_shortDateFormat : defaultFormat();
}

void SetShortDateFormat(const QString &pattern)
{
    if (pattern.isEmpty()) {
        delete g_shortDateFormat;
        g_shortDateFormat = nullptr;
        return;
    }
    if (!g_shortDateFormat)
        g_shortDateFormat = new QString;
    *g_shortDateFormat = pattern;
}

QString DateToStr(const QDate &date)
{
    return date.toString(qtPattern());
}

QString DaysToDateStr(double days)
{
    return DateToStr(QDate(1899, 12, 30).addDays(qint64(std::floor(days))));
}

QDate StrToDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), qtPattern());
}
