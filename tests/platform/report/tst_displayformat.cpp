// Number and date masks as the layouts use them, with Brazilian regional settings.
#include "NemraTest.h"
#include "report/DisplayFormat.h"

#include <QLocale>
#include <QTest>

using nemra::report::DisplayFormat;

// Checks the text DisplayFormat produces for numbers, dates and values without a mask. Each group
// of cases is a pair of slots: the one ending in _data fills a table, and Qt Test calls its
// partner once per row, which fetches the columns by name and compares one result. A column
// renamed in one of the two must be renamed in the other. Calls without a locale rely on the
// process default being pt_BR, hence the decimal commas.
class TestDisplayFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberMasks_data();
    void numberMasks();
    void separatorsFollowTheLocale();
    void dateMasks_data();
    void dateMasks();
    void valuesWithoutMask_data();
    void valuesWithoutMask();
};

void TestDisplayFormat::numberMasks_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    // Sections are separated by semicolons: the first formats positive values and the second
    // negative ones. In the mask "," asks for grouping and "." marks the decimals; the printed
    // characters come from the locale.
    const QString money = QStringLiteral("#,0.00;-#,0.00");
    const QString factor3 = QStringLiteral("#,0.000%;-#,0.000%");
    const QString factor2 = QStringLiteral("#,0.00%;-#,0.00%");

    // The percent sign does not multiply by 100: 12.3456 is rounded to three decimals and the sign
    // is appended.
    QTest::newRow("factor, percent is literal") << 12.3456 << factor3 << "12,346%";
    QTest::newRow("negative amount, grouped") << -1234.5 << money << "-1.234,50";
    QTest::newRow("zero") << 0.0 << money << "0,00";
    QTest::newRow("negative zero") << -0.0 << money << "0,00";
    // The section is chosen by the rounded value: -0.004 becomes 0,00 at two decimals, so the
    // minus of the negative section must not appear.
    QTest::newRow("negative rounding to zero") << -0.004 << money << "0,00";
    QTest::newRow("negative rounding to zero, one section") << -0.004 << "0.00" << "0,00";
    QTest::newRow("large value") << 123456789012.34 << money << "123.456.789.012,34";
    // 1e20 is beyond the range of a 64-bit integer, so the digits cannot be produced by converting
    // to one.
    QTest::newRow("very large value") << 1e20 << money << "100.000.000.000.000.000.000,00";
    QTest::newRow("large negative") << -9876543.21 << money << "-9.876.543,21";
    QTest::newRow("half away from zero on decimals") << 12.345 << money << "12,35";
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2,67. The expected 2,68 needs rounding on the decimal digits.
    QTest::newRow("half away from zero, negative") << -2.675 << money << "-2,68";
    // The carry adds a fourth integer digit, so grouping has to be applied after rounding.
    QTest::newRow("rounding carries into integer") << 999.995 << money << "1.000,00";
    QTest::newRow("small fraction below one") << 0.5 << money << "0,50";
    QTest::newRow("two-decimal factor") << 7.0 << factor2 << "7,00%";
    QTest::newRow("negative factor uses its section") << -3.14159 << factor3 << "-3,142%";
    QTest::newRow("thousand exactly") << 1000.0 << money << "1.000,00";
    QTest::newRow("below thousand, no separator") << 999.0 << money << "999,00";
    QTest::newRow("no grouping without comma") << 1234567.0 << "0.00" << "1234567,00";
    // With a single section the minus is added automatically. With a negative section, as in the
    // next row, its own text is the only sign of a negative value.
    QTest::newRow("one section puts the minus") << -5.5 << "0.0" << "-5,5";
    QTest::newRow("negative section text is literal") << -5.0 << "0;(0)" << "(5)";
    QTest::newRow("zero section") << 0.0 << "0.00;-0.00;\"zero\"" << "zero";
    QTest::newRow("optional decimals trimmed") << 1.5 << "0.##" << "1,5";
    QTest::newRow("optional decimals all gone drop the point") << 2.0 << "0.##" << "2";
    // A 0 prints a digit even when the value has none there, whereas # leaves it out.
    QTest::newRow("required integer digits") << 7.0 << "000" << "007";
    QTest::newRow("optional digit on zero prints nothing") << 0.0 << "#" << "";
    QTest::newRow("quoted literal suffix") << 3.0 << "0\" kg\"" << "3 kg";
    // The mask has four integer placeholders and the value seven digits. The extra digits are
    // printed and still grouped in threes.
    QTest::newRow("classic grouped mask, digits beyond the placeholders") << 1234567.891 << "#,##0.00"
                                                                          << "1.234.567,89";
    QTest::newRow("literal prefix") << 42.0 << "R$ #,0.00" << "R$ 42,00";
}

void TestDisplayFormat::numberMasks()
{
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatNumber(value, mask), expected);
}

void TestDisplayFormat::separatorsFollowTheLocale()
{
    // Passed explicitly, so this holds whatever the default locale is; the same mask gives
    // "-1.234,50" under pt_BR.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(DisplayFormat::formatNumber(-1234.5, QStringLiteral("#,0.00;-#,0.00"), us), QStringLiteral("-1,234.50"));
    QCOMPARE(DisplayFormat::formatDefault(QVariant(2.5), us), QStringLiteral("2.5"));
    // The default locale of the tests is pt_BR, which is what the no-locale overloads use.
    QCOMPARE(DisplayFormat::formatDefault(QVariant(2.5)), QStringLiteral("2,5"));
}

void TestDisplayFormat::dateMasks_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    // Day, month, hour and minute all have one digit, so a missing or unwanted leading zero shows
    // in the result.
    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 7, 3));
    const QDateTime evening(QDate(2024, 12, 31), QTime(23, 59));
    QTest::newRow("date") << morning << "dd/mm/yyyy" << "05/03/2024";
    // nn stands for minutes wherever it appears, while mm is the month unless it follows an hour.
    QTest::newRow("hour without leading zero") << morning << "dd/mm/yyyy h:nn" << "05/03/2024 9:07";
    QTest::newRow("two-digit hour") << evening << "dd/mm/yyyy h:nn" << "31/12/2024 23:59";
    // Read as a month this would print 09:03, as the date is in March; 07 are the minutes.
    QTest::newRow("mm after hour is minutes") << morning << "hh:mm" << "09:07";
    QTest::newRow("short forms") << morning << "d/m/yy" << "5/3/24";
    QTest::newRow("quoted text") << morning << "'dia' d" << "dia 5";
}

void TestDisplayFormat::dateMasks()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatDateTime(value, mask), expected);
}

void TestDisplayFormat::valuesWithoutMask_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integral double") << QVariant(12345.0) << "12345";
    QTest::newRow("fraction, no grouping") << QVariant(1234.25) << "1234,25";
    QTest::newRow("negative zero") << QVariant(-0.0) << "0";
    // Without a mask a huge number is written with an exponent, unlike 1e20 under the money mask
    // in numberMasks_data(), which prints all its digits.
    QTest::newRow("huge uses exponent") << QVariant(1.5e20) << "1,5E20";
    QTest::newRow("text") << QVariant(QStringLiteral("NF-e")) << "NF-e";
    QTest::newRow("null") << QVariant() << "";
    // A time of exactly midnight counts as no time and is left out; otherwise the time is printed
    // with seconds.
    QTest::newRow("date at midnight") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0))) << "02/01/2024";
    QTest::newRow("date with time") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(8, 30, 5)))
                                    << "02/01/2024 08:30:05";
}

void TestDisplayFormat::valuesWithoutMask()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    // A null mask selects the default format for the type held by the variant.
    QCOMPARE(DisplayFormat::format(value, QString()), expected);
}

NEMRA_TEST_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
