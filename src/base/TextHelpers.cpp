/*
 * Small text and date conversions: removing or replacing one character, zero padding, and turning
 * stored "yyyymmdd" and "hhmmss" texts into display form. FormataData rebuilds a "d/m/y" text from
 * fixed positions and lets readDayMonthYear check it, so a short or non-numeric input fails the
 * same way as an impossible date.
 */
#include "base/TextHelpers.h"

#include "base/AppError.h"

#include <QDate>

namespace {

// Characters p..p+n-1 (1-based), cut short at the end; empty beyond the end.
QString piece(const QString& text, int position, int length) {
    // Positions outside the text give the empty text, and mid cuts the length short, so a short
    // input yields short or empty pieces instead of failing.
    if (position < 1 || position > text.size()) return {};
    return text.mid(position - 1, length);
}

bool isDigits(const QString& text, int minLength, int maxLength) {
    if (text.size() < minLength || text.size() > maxLength) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

QString TiraCaractere(const QString& Valor, const QString& Caractere) {
    if (Caractere.size() != 1) return Valor;
    QString result = Valor;
    result.remove(Caractere.at(0), Qt::CaseSensitive);
    return result;
}

QString TrocaCaracter(const QString& Valor, const QString& CharAntigo, const QString& CharNovo) {
    if (CharAntigo.size() != 1 || CharNovo.size() != 1) return Valor;
    QString result = Valor;
    result.replace(CharAntigo.at(0), CharNovo.at(0), Qt::CaseSensitive);
    return result;
}

QString ColocaZero(const QString& Texto, int Qtde) {
    if (Texto.size() >= Qtde) return Texto;
    return QString(Qtde - Texto.size(), u'0') + Texto;
}

// Reads "d/m/y" with one or two digits for day and month, day/month/year order.
QDate readDayMonthYear(const QString& text) {
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3 || !isDigits(parts[0], 1, 2) || !isDigits(parts[1], 1, 2) ||
        !isDigits(parts[2], 1, 4))
        return {};
    int year = parts[2].toInt();
    // Years written with one or two digits become 2000 plus that number; QDate rejects a day or
    // month out of range, which gives a null date.
    if (parts[2].size() <= 2) year += 2000; // two-digit years belong to this century
    return QDate(year, parts[1].toInt(), parts[0].toInt());
}

QString FormataData(const QString& data) {
    if (data == u"00000000") return {};
    const QString rebuilt = piece(data, 7, 2) + u'/' + piece(data, 5, 2) + u'/' + piece(data, 1, 4);
    const QDate date = readDayMonthYear(rebuilt);
    if (!date.isValid()) throw AppError(u"'%1' não é uma data válida"_qs.arg(rebuilt));
    return date.toString(u"dd/MM/yyyy");
}

QString FormataHora(const QString& hora) {
    if (hora == u"000000") return {};
    return piece(hora, 1, 2) + u':' + piece(hora, 3, 2) + u':' + piece(hora, 5, 2);
}
