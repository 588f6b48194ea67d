/*
 * Writes doubles and dates as the module's texts. fifteen rounds a double to 15 significant digits
 * with snprintf and splits it into sign, digits and exponent. Every number writing builds on that
 * decimal text, so rounding to fixed decimals works on those 15 digits, not on the binary value.
 */
#include "base/TextFormats.h"

#include <cmath>
#include <cstdio>

namespace TextFormats {

namespace {
// A double rounded to 15 significant digits: its sign, its digits without trailing zeros and
// the power of ten of the first digit (1234.5 gives "12345" and 3).
struct FifteenDigits {
    bool negative = false;
    QString digits;
    int exponent = 0;
};

QString nonFinite(double value) {
    return std::isnan(value) ? u"NAN"_qs : value > 0 ? u"INF"_qs : u"-INF"_qs;
}

FifteenDigits fifteen(double value) {
    char buffer[40];
    // %.14e gives 15 significant digits in all; the exponent's length varies, so it is parsed from
    // after the "e".
    std::snprintf(buffer, sizeof buffer, "%.14e", value); // "-d.dddddddddddddde-ddd"
    const QString text = QString::fromLatin1(buffer);
    FifteenDigits result;
    result.negative = text.startsWith(u'-');
    const qsizetype e = text.indexOf(u'e');
    result.digits = text.left(e).remove(u'-').remove(u'.');
    result.exponent = text.mid(e + 1).toInt();
    while (result.digits.size() > 1 && result.digits.endsWith(u'0')) result.digits.chop(1);
    // Zero, -0.0 included, becomes "0" with no sign and exponent 0, so every later writing of it
    // is a plain zero.
    if (result.digits == u"0") {
        result.negative = false;
        result.exponent = 0;
    }
    return result;
}

// The decimal writing of a double with 15 significant digits, without exponent, however large
// or small the value.
QString fifteenDigits(double value) {
    if (!std::isfinite(value)) return nonFinite(value);
    const FifteenDigits f = fifteen(value);
    // Example: 0.00123 gives digits "123" and exponent -3, so integerDigits is -2 and the text is
    // "0.00123"; 1e20 gives "1" followed by 20 zeros.
    const int integerDigits = f.exponent + 1;
    QString text;
    if (integerDigits <= 0)
        text = u"0."_qs + QString(-integerDigits, u'0') + f.digits;
    else if (integerDigits >= f.digits.size())
        text = f.digits + QString(integerDigits - f.digits.size(), u'0');
    else
        text = f.digits.left(integerDigits) + u'.' + f.digits.mid(integerDigits);
    return f.negative ? u'-' + text : text;
}

// Adds one unit at the last digit of a text of digits (with an optional "."), carrying over.
QString addOneUlp(QString digits) {
    // Goes from the right, turning each 9 into 0 and skipping the point; when every digit was 9, a
    // leading 1 is added, so "9.99" becomes "10.00".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == u'.') continue;
        if (digits[i] == u'9') {
            digits[i] = u'0';
            continue;
        }
        digits[i] = QChar(digits[i].unicode() + 1);
        return digits;
    }
    return u'1' + digits;
}
} // namespace

QString doubleText(double value, QChar decimalSeparator) {
    return fifteenDigits(value).replace(u'.', decimalSeparator);
}

QString generalText(double value, QChar decimalSeparator) {
    if (!std::isfinite(value)) return nonFinite(value);
    const FifteenDigits f = fifteen(value);
    // f.exponent is the place of the first digit, so 0.00001 (exponent -5) still goes through
    // doubleText, while 0.000001 gives "1E-6".
    if (f.exponent >= -5 && f.exponent < 15) return doubleText(value, decimalSeparator);
    QString mantissa = f.digits.left(1);
    if (f.digits.size() > 1) mantissa += decimalSeparator + f.digits.mid(1);
    return (f.negative ? u"-"_qs : QString()) + mantissa + u'E' + QString::number(f.exponent);
}

QString fixedDecimals(double value, int decimals, QChar decimalSeparator) {
    QString text = fifteenDigits(value);
    bool negative = text.startsWith(u'-');
    if (negative) text.remove(0, 1);
    qsizetype dot = text.indexOf(u'.');
    QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // The digit right after the kept ones decides: 100.005 is written "100.005", its third decimal
    // is 5, so "100.00" becomes "100.01"; with 0 decimals the first fractional digit decides.
    const bool roundUp = fraction.size() > decimals && fraction[decimals] >= u'5';
    fraction = fraction.left(decimals).leftJustified(decimals, u'0');
    QString result = decimals > 0 ? whole + u'.' + fraction : whole;
    if (roundUp) result = addOneUlp(result);
    bool allZero = true;
    for (QChar c : result)
        if (c != u'0' && c != u'.') allZero = false;
    // A value that rounds to zero loses its sign, so -0.001 with two decimals gives "0.00".
    if (negative && !allZero) result.prepend(u'-');
    return result.replace(u'.', decimalSeparator);
}

QString groupedDecimals(double value, int decimals) {
    QString text = fixedDecimals(value, decimals, u',');
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    qsizetype end = text.indexOf(u',');
    if (end < 0) end = text.size();
    // A dot goes in every three digits to the left of the comma, never right after the sign:
    // "1234567,89" becomes "1.234.567,89", while "-123,00" gets none.
    for (qsizetype at = end - 3; at > start; at -= 3) text.insert(at, u'.');
    return text;
}

QString dateText(const QDate& date) { return date.toString(u"dd/MM/yyyy"); }

QString timestampText(const QDateTime& timestamp) {
    if (timestamp.time() == QTime(0, 0)) return dateText(timestamp.date());
    return timestamp.toString(u"dd/MM/yyyy hh:mm:ss");
}

QString recordStamp(const QDateTime& moment) { return moment.toString(u"yyyyMMddhhmmss"); }

} // namespace TextFormats
