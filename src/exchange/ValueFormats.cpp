/*
 * Converts stored values and box texts into the fixed text forms the request documents use. The
 * functions keep no state, and the two date readers raise an AppError on text that is no date.
 */
#include "exchange/ValueFormats.h"

#include "base/AppError.h"
#include "base/TextFormats.h"
#include "base/TextHelpers.h"

namespace ValueFormats {

namespace {
// Reads a day/month/year text exactly as FormataData reads its rebuilt text.
QString dayMonthYearToCompact(const QString& text) {
    const QDate date = readDayMonthYear(text);
    // An invalid date stops the whole write, and the error message quotes the text as it was
    // given.
    if (!date.isValid()) throw AppError(u"'%1' não é uma data válida"_qs.arg(text));
    return date.toString(u"yyyyMMdd"_qs);
}
} // namespace

QString fieldText(const Value& v) { return v.toText(); }

QString fieldInteger(const Value& v) { return v.isNull() ? QString() : QString::number(v.toInteger()); }

QString fieldNumber(const Value& v) {
    if (v.isNull()) return {};
    return TextFormats::generalText(v.toDouble(), u',');
}

QString decimal2(const Value& v) {
    // fixedDecimals writes with a comma, which TrocaCaracter then turns into a point: 3.456 gives
    // "3,46" and then "3.46".
    return TrocaCaracter(TextFormats::fixedDecimals(v.isNull() ? 0.0 : v.toDouble(), 2, u','), u","_qs, u"."_qs);
}

QString decimal5(const Value& v) {
    return TrocaCaracter(TextFormats::fixedDecimals(v.isNull() ? 0.0 : v.toDouble(), 5, u','), u","_qs, u"."_qs);
}

QString fieldDate(const Value& v) {
    return v.isNull() ? u"18991230"_qs : v.toDate().toString(u"yyyyMMdd"_qs);
}

QString fieldTime(const Value& v) {
    return v.isNull() ? u"000000"_qs : v.toDateTime().time().toString(u"hhmmss"_qs);
}

QString fieldTextAsDate(const Value& v) { return dayMonthYearToCompact(v.toText()); }

QString screenDate(const QString& text) { return dayMonthYearToCompact(text); }

QString paddedKey(const Value& v) { return ColocaZero(fieldInteger(v), 6); }

bool notEmpty(const QString& boxText) { return !boxText.isEmpty(); }

// The mask is how an empty date box looks; a partly typed date still counts as filled.
bool filled(const QString& boxText) { return !boxText.isEmpty() && boxText != u"  /  /    "_qs; }

} // namespace ValueFormats
