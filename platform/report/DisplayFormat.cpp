/*
 * Turns numbers, dates and other variants into report text, with or without a mask. A number goes
 * through stages: the mask is cut into sections, the chosen section becomes tokens and counts, the
 * value becomes two strings of decimal digits, and these are merged with the locale's separators.
 * The digits must be rounded to the fraction placeholders of the very section that prints them, so
 * a change of section means rounding again. Date masks are read in one pass straight into text.
 * Nothing is kept between calls.
 */
#include "DisplayFormat.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace nemra::report {

namespace {

struct MaskToken
{
    enum Kind { RequiredDigit, OptionalDigit, Literal };
    Kind kind;
    QString text;
};

// The counts must agree with the tokens: applySection places digits by counting placeholders, so a
// placeholder token added without its count would shift the number.
struct Section
{
    std::vector<MaskToken> integerPart;
    std::vector<MaskToken> fractionPart;
    bool hasPoint = false;
    bool grouping = false;
    int integerPlaceholders = 0;
    int requiredIntegerDigits = 0;  // placeholders from the first "0" on
    int fractionPlaceholders = 0;
    int requiredFractionDigits = 0; // up to the last "0"
};

// Quotes stay in the sections because parseSection needs them to tell literals from placeholders;
// here they just keep a quoted ";" from splitting. Even an empty mask yields one section, so
// texts.at(0) exists.
QStringList splitSections(const QString &mask)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

// "#,##0.00" gives four integer placeholders with one digit required, two fraction placeholders
// with both required, and grouping. Placeholders after the first "0" count as required too, so
// "0##" asks for three integer digits.
Section parseSection(const QString &text)
{
    Section s;
    int firstRequired = -1;
    auto *part = &s.integerPart;
    auto addLiteral = [&](const QString &lit) {
        if (!part->empty() && part->back().kind == MaskToken::Literal)
            part->back().text += lit;
        else
            part->push_back({MaskToken::Literal, lit});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            addLiteral(text.mid(i + 1, stop - i - 1));
            // The loop's ++i then steps over the closing quote. Without a closing quote the rest
            // of the section is literal.
            i = stop;
        } else if (c == u'0' || c == u'#') {
            const bool required = c == u'0';
            part->push_back({required ? MaskToken::RequiredDigit : MaskToken::OptionalDigit, {}});
            if (!s.hasPoint) {
                if (required && firstRequired < 0)
                    firstRequired = s.integerPlaceholders;
                ++s.integerPlaceholders;
            } else {
                ++s.fractionPlaceholders;
                if (required)
                    s.requiredFractionDigits = s.fractionPlaceholders;
            }
        } else if (c == u',') {
            // The comma itself is not printed; after the point it has no effect.
            if (!s.hasPoint)
                s.grouping = true;
        } else if (c == u'.') {
            // Later points are dropped, so the fraction part is entered once.
            if (!s.hasPoint) {
                s.hasPoint = true;
                part = &s.fractionPart;
            }
        } else {
            addLiteral(QString(c));
        }
    }
    s.requiredIntegerDigits = firstRequired < 0 ? 0 : s.integerPlaceholders - firstRequired;
    return s;
}

// |value| rounded half away from zero to `decimals` places, on its shortest decimal form.
void roundDecimal(double absValue, int decimals, QString &integerDigits, QString &fractionDigits)
{
    // The shortest form that reads back as the same double has at most 17 significant digits, so
    // the buffer has ample room.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, absValue, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string mantissa;
    for (size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.')
            mantissa += sci[i];
    // For 12.345 the text is "1.2345e+01": the mantissa becomes "12345" and pointPos 2, meaning
    // "12" stands before the point.
    int pointPos = std::stoi(sci.substr(ePos + 1)) + 1; // digits before the decimal point
    if (absValue == 0.0) {
        mantissa.assign(1, '0');
        pointPos = 1;
    }

    // Count of mantissa digits that survive. With two decimals 12.345 keeps 4, "1234"; the next
    // digit is 5, so it rounds up to "1235", giving "12" and "35".
    const int keep = pointPos + decimals;
    std::string kept;
    // A negative count means the first significant digit lies beyond the place that decides the
    // rounding, as with 0.0004 to two decimals (pointPos -3, keep -1), so the result is zero. With
    // a count of 0 the first digit still decides: 0.006 becomes 0.01.
    if (keep >= 0) {
        kept = mantissa.substr(0, std::min<size_t>(keep, mantissa.size()));
        kept.resize(keep, '0');
        const char next = size_t(keep) < mantissa.size() ? mantissa[keep] : '0';
        if (next >= '5') {
            int i = int(kept.size()) - 1;
            // The carry runs left through the nines.
            while (i >= 0 && kept[i] == '9')
                kept[i--] = '0';
            if (i >= 0) {
                ++kept[i];
            } else {
                // The carry left the number, so it gains a digit in front: 9.996 to two decimals
                // goes from "999" to "1000" with pointPos 2, that is "10" and "00".
                kept.insert(kept.begin(), '1');
                ++pointPos;
            }
        }
    }

    integerDigits.clear();
    fractionDigits.clear();
    if (pointPos > 0) {
        integerDigits = QString::fromLatin1(kept.substr(0, std::min<size_t>(pointPos, kept.size())));
        fractionDigits = QString::fromLatin1(kept.size() > size_t(pointPos) ? kept.substr(pointPos) : "");
    } else {
        // Zeros between the point and the first kept digit: 0.05 has pointPos -1 and so gets one.
        fractionDigits = QString(-pointPos, u'0') + QString::fromLatin1(kept);
    }
    // The fraction leaves with exactly `decimals` digits, cut or padded, because applySection
    // indexes it by placeholder.
    fractionDigits = fractionDigits.left(decimals);
    if (fractionDigits.size() < decimals)
        fractionDigits += QString(decimals - fractionDigits.size(), u'0');
    // A value below one leaves an empty integer part. isZero relies on this, and it lets "#.00"
    // print 0.5 without a leading zero; a "0" in the mask brings the zero back.
    while (integerDigits.startsWith(u'0'))
        integerDigits.remove(0, 1);
}

// Leading zeros are already stripped, so a non-empty integer part means a non-zero number.
bool isZero(const QString &integerDigits, const QString &fractionDigits)
{
    if (!integerDigits.isEmpty())
        return false;
    for (QChar c : fractionDigits)
        if (c != u'0')
            return false;
    return true;
}

// Expects fracDigits to hold at least s.fractionPlaceholders digits, as roundDecimal delivers them
// for the same section.
QString applySection(const Section &s, const QString &intDigitsIn, const QString &fracDigits,
                     const QLocale &locale)
{
    const QString groupSep = locale.groupSeparator();
    const QString decimalSep = locale.decimalPoint();
    QString digits = intDigitsIn;
    if (digits.size() < s.requiredIntegerDigits)
        digits.prepend(QString(s.requiredIntegerDigits - digits.size(), u'0'));
    const int len = int(digits.size());

    QString out;
    // The separator follows a digit when a multiple of three digits remains to its right, so it is
    // placed by the number's length and not by where the comma stood in the mask.
    auto emitDigit = [&](int p) {
        out += digits.at(p);
        if (s.grouping && p < len - 1 && (len - 1 - p) % 3 == 0)
            out += groupSep;
    };

    // Digits are lined up with placeholders from the right, so surplus digits fall to the first
    // placeholder and missing ones leave the leading placeholders empty.
    const int k = s.integerPlaceholders;
    int placeholder = 0;
    for (const MaskToken &t : s.integerPart) {
        if (t.kind == MaskToken::Literal) {
            out += t.text;
            continue;
        }
        if (placeholder == 0) {
            // "#,##0" with 1234567 has k 4 and len 7: the first placeholder prints positions 0 to
            // 3 as "1,234,", and the other three print "567".
            for (int p = 0; p <= len - k; ++p)
                emitDigit(p);
        } else {
            const int p = len - k + placeholder;
            // With 12 in "#,##0" the second placeholder gets position -1 and prints nothing; the
            // last two print "1" and "2".
            if (p >= 0)
                emitDigit(p);
        }
        ++placeholder;
    }
    if (k == 0) // a mask without integer placeholders still shows the integer digits
        for (int p = 0; p < len; ++p)
            emitDigit(p);

    // Optional decimals show up to the last non-zero one. "0.0##" with 1.25 has the digits "250",
    // so two are shown; with 1.2 just the required one remains.
    int shown = s.requiredFractionDigits;
    for (int i = s.fractionPlaceholders - 1; i >= s.requiredFractionDigits; --i) {
        if (fracDigits.at(i) != u'0') {
            shown = i + 1;
            break;
        }
    }
    // When no decimals are shown the point goes too: "0.##" prints 3 as "3".
    if (s.hasPoint && shown > 0)
        out += decimalSep;
    int j = 0;
    for (const MaskToken &t : s.fractionPart) {
        if (t.kind == MaskToken::Literal) {
            out += t.text;
            continue;
        }
        if (j < shown)
            out += fracDigits.at(j);
        ++j;
    }
    return out;
}

// The exponent is rewritten without plus sign or leading zeros: 1e+20 becomes "1E20" and 1e-07
// becomes "1E-7". It is split off first so that the mantissa can be handled alone.
QString formatGeneral(double value, const QLocale &locale)
{
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    QString exponent;
    if (e >= 0) {
        int exp = s.mid(e + 1).toInt();
        exponent = QStringLiteral("E") + QString::number(exp);
        s.truncate(e);
    }
    s.replace(u'.', locale.decimalPoint());
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    return s + exponent;
}

} // namespace

QString DisplayFormat::formatNumber(double value, const QString &mask, const QLocale &locale)
{
    // These have no decimal digits to lay out, so they bypass the mask.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (mask.isEmpty())
        return formatGeneral(value, locale);

    const QStringList texts = splitSections(mask);
    // signbit also counts -0.0 as negative; the zero check below then takes its sign away.
    const bool negative = std::signbit(value);
    const double absValue = std::fabs(value);

    Section section = parseSection(texts.at(0));
    bool minus = false;
    if (negative) {
        // A negative section brings its own sign marks: "0.00;(0.00)" prints -1.5 as "(1.50)". An
        // empty one falls back to the first section with a minus.
        if (texts.size() > 1 && !texts.at(1).isEmpty())
            section = parseSection(texts.at(1));
        else
            minus = true;
    }
    QString intDigits, fracDigits;
    roundDecimal(absValue, section.fractionPlaceholders, intDigits, fracDigits);
    // Zero is judged after rounding, with the decimals of the section chosen by sign. Small
    // positive values land here as well: 0.004 under `0.00;;"-"` prints "-".
    if (isZero(intDigits, fracDigits)) {
        // Zero, and negative values that round to zero, print without a sign.
        minus = false;
        section = parseSection(texts.size() > 2 && !texts.at(2).isEmpty() ? texts.at(2) : texts.at(0));
        // The zero section may have a different number of decimals, so the digits are made again
        // to fit it.
        roundDecimal(0.0, section.fractionPlaceholders, intDigits, fracDigits);
    }
    const QString body = applySection(section, intDigits, fracDigits, locale);
    // The minus goes before the whole section, literals included: "$0.00" prints -5 as "-$5.00".
    return minus ? QStringLiteral("-") + body : body;
}

// Takes the mask letter by letter, where the length of a run of equal letters picks the form.
// Letters match in either case, so "MM" and "mm" mean the same here. An invalid date prints as
// nothing.
QString DisplayFormat::formatDateTime(const QDateTime &value, const QString &mask, const QLocale &locale)
{
    if (!value.isValid())
        return {};
    if (mask.isEmpty())
        return formatDefault(value, locale);
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool afterHour = false; // "m" right after an hour means minutes
    auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    qsizetype i = 0;
    const qsizetype n = mask.size();
    // Length of the run of `c` from the current position, in either case; it is at least 1 when
    // called on a matching letter, so the main loop moves forward.
    auto run = [&](QChar c) {
        qsizetype j = i;
        while (j < n && mask.at(j).toLower() == c)
            ++j;
        return int(j - i);
    };
    while (i < n) {
        const QChar c = mask.at(i);
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = mask.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        int count = 0;
        if (lc == u'd') {
            count = run(lc);
            if (count == 1)
                out += QString::number(d.day());
            else if (count == 2)
                out += two(d.day());
            else if (count == 3)
                out += locale.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
            afterHour = false;
        } else if (lc == u'm') {
            count = run(lc);
            // Separators and quoted text leave afterHour set, which is why "h:mm" finds its
            // minutes. The first run of "m" clears it: "h:mm mm" prints minutes, then the month.
            // Three or more letters remain a month name even after an hour.
            if (afterHour && count <= 2) {
                out += count == 1 ? QString::number(t.minute()) : two(t.minute());
            } else if (count == 1) {
                out += QString::number(d.month());
            } else if (count == 2) {
                out += two(d.month());
            } else if (count == 3) {
                out += locale.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += locale.monthName(d.month(), QLocale::LongFormat);
            }
            afterHour = false;
        } else if (lc == u'y') {
            count = run(lc);
            // Up to two letters give the last two digits, 2024 as "24"; three or more give at
            // least four digits.
            out += count <= 2 ? two(d.year() % 100) : QString::number(d.year()).rightJustified(4, u'0');
            afterHour = false;
        } else if (lc == u'h') {
            count = run(lc);
            out += count == 1 ? QString::number(t.hour()) : two(t.hour());
            afterHour = true;
        } else if (lc == u'n') {
            count = run(lc);
            out += count == 1 ? QString::number(t.minute()) : two(t.minute());
            afterHour = false;
        } else if (lc == u's') {
            count = run(lc);
            out += count == 1 ? QString::number(t.second()) : two(t.second());
            afterHour = false;
        } else if (lc == u'z') {
            count = run(lc);
            out += count == 1 ? QString::number(t.msec()) : QString::number(t.msec()).rightJustified(3, u'0');
        } else {
            out += c;
            count = 1;
        }
        i += count;
    }
    return out;
}

// The locale affects floating-point numbers here; the date pattern is fixed.
QString DisplayFormat::formatDefault(const QVariant &value, const QLocale &locale)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatGeneral(value.toDouble(), locale);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integers skip the general format, whose 15 significant digits would round long 64-bit
        // values.
        return value.toString();
    case QMetaType::QDate:
        // This is Qt's own pattern, where case matters: "MM" is the month and "mm" the minutes,
        // unlike in the masks of formatDateTime.
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

QString DisplayFormat::format(const QVariant &value, const QString &mask, const QLocale &locale)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (mask.isEmpty())
        return formatDefault(value, locale);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return formatNumber(value.toDouble(), mask, locale);
    case QMetaType::QDate:
        // A plain date counts as midnight, so hour and minute letters in the mask print zeros.
        return formatDateTime(QDateTime(value.toDate(), QTime(0, 0)), mask, locale);
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), mask, locale);
    default:
        return formatDefault(value, locale);
    }
}

} // namespace nemra::report
