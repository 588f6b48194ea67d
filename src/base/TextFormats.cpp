#include "base/TextFormats.h"

#include <cmath>
#include <cstdio>

namespace TextFormats {

namespace {
// The decimal writing of a double with 15 significant digits, without exponent.
QString fifteenDigits(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    QString text = QString::fromLatin1(buffer);
    if (text.contains(u'e') || text.contains(u'E')) {
        // Large or tiny values: write them out in full and trim the zeros.
        std::snprintf(buffer, sizeof buffer, "%.15f", value);
        text = QString::fromLatin1(buffer);
        if (text.contains(u'.')) {
            while (text.endsWith(u'0')) text.chop(1);
            if (text.endsWith(u'.')) text.chop(1);
        }
    }
    return text;
}

// Adds one unit at the last digit of a text of digits (with an optional "."), carrying over.
QString addOneUlp(QString digits) {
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
    QString text = fifteenDigits(value);
    if (text == u"-0") text = u"0"_qs;
    return text.replace(u'.', decimalSeparator);
}

QString fixedDecimals(double value, int decimals, QChar decimalSeparator) {
    QString text = fifteenDigits(value);
    bool negative = text.startsWith(u'-');
    if (negative) text.remove(0, 1);
    qsizetype dot = text.indexOf(u'.');
    QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    const bool roundUp = fraction.size() > decimals && fraction[decimals] >= u'5';
    fraction = fraction.left(decimals).leftJustified(decimals, u'0');
    QString result = decimals > 0 ? whole + u'.' + fraction : whole;
    if (roundUp) result = addOneUlp(result);
    bool allZero = true;
    for (QChar c : result)
        if (c != u'0' && c != u'.') allZero = false;
    if (negative && !allZero) result.prepend(u'-');
    return result.replace(u'.', decimalSeparator);
}

QString dateText(const QDate& date) { return date.toString(u"dd/MM/yyyy"); }

QString timestampText(const QDateTime& timestamp) {
    if (timestamp.time() == QTime(0, 0)) return dateText(timestamp.date());
    return timestamp.toString(u"dd/MM/yyyy hh:mm:ss");
}

QString recordStamp(const QDateTime& moment) { return moment.toString(u"yyyyMMddhhmmss"); }

} // namespace TextFormats
