/*
 * Turns a batch command's word list into checked report parameters, or throws at the first fault.
 * One pass over the list sorts the words into flags and option/value pairs. The checks after it
 * run in a fixed order on the collected values, so with several bad values the message names the
 * first in that order, not the first one typed. The rules for misplaced and missing words come
 * from CommandLine.
 */
#include "ReportArguments.h"

#include "common/CommandLine.h"

#include <QMap>

namespace {

// Tests against ASCII '0' to '9' because QChar::isDigit() also accepts the digits of other
// scripts. A sign, a space or an empty string gives false.
bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

void reportUsageError(const QString &message)
{
    throw ReportUsageError(message.toStdString());
}

ReportArguments parseReportArguments(const QStringList &arguments, const QStringList &flags)
{
    QMap<QString, QString> values;
    static const QStringList known{"--type", "--detail", "--company", "--year", "--month", "--output"};
    ReportArguments r;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (flags.contains(a)) {
            if (r.flags.contains(a))
                reportUsageError(QStringLiteral("%1 given twice").arg(a));
            r.flags << a;
            continue;
        }
        if (!known.contains(a)) {
            const QString misplaced = misplacedGlobalOption(a);
            reportUsageError(misplaced.isEmpty() ? QStringLiteral("unknown argument %1").arg(a) : misplaced);
        }
        if (values.contains(a))
            reportUsageError(QStringLiteral("%1 given twice").arg(a));
        if (isMissingValue(arguments, i + 1))
            reportUsageError(QStringLiteral("%1 needs a value").arg(a));
        // Steps over the value so that the loop does not read it as an option: with "--year 2024"
        // at 0 and 1, it goes on at 2.
        values.insert(a, arguments.at(++i));
    }
    for (const char *required : {"--type", "--detail", "--company", "--year", "--month"})
        if (!values.contains(QLatin1String(required)))
            reportUsageError(QStringLiteral("%1 is missing").arg(QLatin1String(required)));

    const QString type = values.value("--type");
    if (type != QLatin1String("consumo") && type != QLatin1String("credito"))
        reportUsageError(QStringLiteral("--type must be consumo or credito, not \"%1\"").arg(type));
    // Only valid after the check above: any other word would also become 1.
    r.parameters.tipo = type == QLatin1String("consumo") ? 0 : 1;

    const QString detail = values.value("--detail");
    if (detail != QLatin1String("analitico") && detail != QLatin1String("sintetico"))
        reportUsageError(QStringLiteral("--detail must be analitico or sintetico, not \"%1\"").arg(detail));
    r.parameters.detalhe = detail == QLatin1String("analitico") ? 0 : 1;

    const QString company = values.value("--company");
    // Nine digits at most keep toInt() within an int (999999999 is below 2147483647). "0" and
    // "000" are refused by the last test.
    if (!allDigits(company) || company.size() > 9 || company.toInt() == 0)
        reportUsageError(
            QStringLiteral("--company must be a company code (a positive whole number), not \"%1\"").arg(company));
    r.parameters.codigoEmpresa = company.toInt();

    const QString year = values.value("--year");
    if (year.size() != 4 || !allDigits(year) || year.toInt() == 0)
        reportUsageError(QStringLiteral("--year must be a year of four digits, not \"%1\"").arg(year));
    r.parameters.ano = year.toInt();

    const QString month = values.value("--month");
    if (month.size() != 2 || !allDigits(month) || month.toInt() > 12)
        reportUsageError(QStringLiteral("--month must be 01 to 12, or 00 for the whole year, not \"%1\"").arg(month));
    r.parameters.mes = month;

    r.outputGiven = values.contains("--output");
    r.output = values.value("--output");
    // isMissingValue() lets an empty word through, so --output "" gets as far as this test.
    if (r.outputGiven && r.output.isEmpty())
        reportUsageError(QStringLiteral("--output needs a file name"));
    return r;
}
