#pragma once
#include "data/Value.h"

#include <QString>

// The value formats of the request documents, all in one place.
namespace ValueFormats {

QString fieldText(const Value& v);          // stored text; null: empty
QString fieldInteger(const Value& v);       // digits; null: empty
QString fieldNumber(const Value& v);        // up to 15 significant digits, decimal comma; null: empty
QString decimal2(const Value& v);           // "#0.00" with "." ; null: "0.00"
QString decimal5(const Value& v);           // "#0.00000" with "."; null: "0.00000"
QString fieldDate(const Value& v);          // "yyyymmdd"; null: "18991230"
QString fieldTime(const Value& v);          // "hhmmss"; null: "000000"
QString fieldTextAsDate(const Value& v);    // "dd/mm/yyyy" text to "yyyymmdd"
QString screenDate(const QString& text);    // a box's "dd/mm/yyyy" to "yyyymmdd"
QString paddedKey(const Value& v);          // digits padded with "0" to six

// Optional elements fed by a screen box.
bool notEmpty(const QString& boxText);
bool filled(const QString& boxText); // neither empty nor an empty date box

} // namespace ValueFormats
