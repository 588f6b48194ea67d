#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// Every number and date text of the module comes from here, so that one rule holds everywhere.
namespace TextFormats {

// A double with up to 15 significant digits and the given decimal separator ("1234,5").
QString doubleText(double value, QChar decimalSeparator = u',');

// Fixed decimals ("#0.00", "#0.00000"): halves rounded away from zero on the 15-digit writing,
// so 100.005 gives "100.01" although its binary value lies a little below.
QString fixedDecimals(double value, int decimals, QChar decimalSeparator = u'.');

QString dateText(const QDate& date);               // "dd/mm/yyyy"
QString timestampText(const QDateTime& timestamp); // "dd/mm/yyyy hh:mm:ss"; the time left out at midnight
QString recordStamp(const QDateTime& moment);      // "yyyymmddhhmmss"

} // namespace TextFormats
