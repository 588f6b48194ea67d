#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// Every number and date text of the module comes from here, so that one rule holds everywhere.
namespace TextFormats {

// A double with up to 15 significant digits and the given decimal separator ("1234,5").
QString doubleText(double value, QChar decimalSeparator = u',');

// The general form: as doubleText, but with an exponent for magnitudes below 0.00001 or of more
// than 15 integer digits, the mantissa without trailing zeros and the exponent without a plus
// sign or leading zeros ("1E-6", "1,5E20").
QString generalText(double value, QChar decimalSeparator = u',');

// Fixed decimals ("#0.00", "#0.00000"): halves rounded away from zero on the 15-digit writing,
// so 100.005 gives "100.01" although its binary value lies a little below.
QString fixedDecimals(double value, int decimals, QChar decimalSeparator = u'.');

// Fixed decimals with the regional notation: digits grouped by thousands with "." and the decimal
// comma ("###,###,###0.00" with two decimals: 1234.567 gives "1.234,57").
QString groupedDecimals(double value, int decimals);

QString dateText(const QDate& date);               // "dd/mm/yyyy"
QString timestampText(const QDateTime& timestamp); // "dd/mm/yyyy hh:mm:ss"; the time left out at midnight
QString recordStamp(const QDateTime& moment);      // "yyyymmddhhmmss"

} // namespace TextFormats
