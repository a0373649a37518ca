#pragma once
// The module-wide short date format: the pattern by which every date of the module is
// written as text and read back. Set to "dd/mm/yyyy" when the library loads.
//
// The pattern uses the module's notation: d day, m month, y year (dd, mm, yyyy with
// leading zeros), "/" the date separator.
#include <QDate>
#include <QString>

QString ShortDateFormat();
// An empty pattern goes back to the default.
void SetShortDateFormat(const QString &pattern);

// Date <-> text with the short date format (before one is set: "dd/mm/yyyy").
QString DateToStr(const QDate &date);
// Days since 30/12/1899 (the time part is ignored) as text.
QString DaysToDateStr(double days);
// Invalid QDate when the text does not match the format.
QDate StrToDate(const QString &text);
