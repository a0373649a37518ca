#pragma once
#include <QByteArrayView>
#include <QString>
#include <QVariant>

namespace nemra::db {

// Numbers the server sends exactly (numeric, smallint, integer, bigint) are kept exactly:
// a numeric(18) invoice id such as 99902024010000016 has no double of its own (its nearest
// double is also the nearest of ...017), and the exact value is what an export or a
// printed field must show. Double-precision columns stay doubles.
//
// How a cell of an exact column is held (compact: most values need nothing but a double):
//  - double     when the server's decimal has at most 15 significant digits, which a double
//               gives back exactly (shortest round trip);
//  - qlonglong  for a longer whole number that fits in 64 bits;
//  - QString    for any other value: the canonical decimal text.
// The canonical text is the server's text without fraction zeros at the end (and without a
// point left alone): "250.00" -> "250", "4752.10" -> "4752.1", "-0.00" -> "0". It changes
// no digit of the value.
class ExactNumber
{
public:
    // The held form of a number the server wrote as text (C locale, no exponent; "NaN",
    // "Infinity" and "-Infinity" read as the doubles they name).
    static QVariant fromServerText(const char *text, int length);
    // The canonical decimal text of a number as the server wrote it (what toExactValue()
    // gives for fromServerText() of the same text), without converting: a view into
    // `serverText` or onto a constant. A null view when the text is not a plain decimal
    // ("-12.50": yes; "NaN", "Infinity": no).
    static QByteArrayView canonicalText(QByteArrayView serverText);
    // The double nearest to a held number (0 for null).
    static double toDouble(const QVariant &held);
    // The exact value: qlonglong for a whole number that fits, else the canonical decimal
    // text (QString); a double that an edit or a double-precision column put there comes
    // back as qlonglong when whole, else as its shortest round-trip decimal text. Null
    // stays null.
    static QVariant toExactValue(const QVariant &held);
    // The canonical decimal text, C locale ('.' as the decimal point); empty for null.
    static QString toText(const QVariant &held);
    // The shortest decimal text (fixed notation, C locale) that reads back as this double.
    static QString shortestText(double value);
};

} // namespace nemra::db
