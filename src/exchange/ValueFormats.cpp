#include "exchange/ValueFormats.h"

#include "base/AppError.h"
#include "base/TextFormats.h"
#include "base/TextHelpers.h"

#include <cmath>

namespace ValueFormats {

namespace {
// Reads a day/month/year text as FormataData reads its rebuilt text.
QString dayMonthYearToCompact(const QString& text) {
    const QStringList parts = text.trimmed().split(u'/');
    bool okDay = false, okMonth = false, okYear = false;
    const int day = parts.value(0).toInt(&okDay), month = parts.value(1).toInt(&okMonth);
    int year = parts.value(2).toInt(&okYear);
    if (parts.size() == 3 && parts[2].size() <= 2 && okYear) year += 2000;
    const QDate date(year, month, day);
    if (parts.size() != 3 || !okDay || !okMonth || !okYear || !date.isValid())
        throw AppError(u"'%1' não é uma data válida"_qs.arg(text));
    return date.toString(u"yyyyMMdd"_qs);
}
} // namespace

QString fieldText(const Value& v) { return v.toText(); }

QString fieldInteger(const Value& v) { return v.isNull() ? QString() : QString::number(v.toInteger()); }

QString fieldNumber(const Value& v) {
    if (v.isNull()) return {};
    const double d = v.toDouble();
    const double magnitude = std::fabs(d);
    if (magnitude != 0 && (magnitude < 0.00001 || magnitude >= 1e15))
        return QString::number(d, 'E', 14).replace(u'.', u',');
    return TextFormats::doubleText(d, u',');
}

QString decimal2(const Value& v) {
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

bool filled(const QString& boxText) { return !boxText.isEmpty() && boxText != u"  /  /    "_qs; }

} // namespace ValueFormats
