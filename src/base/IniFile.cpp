/*
 * Reads one value from an INI file. The file is read whole as Windows-1252, the lines are scanned
 * for the section header, and the first matching key in that section gives the value, with blanks
 * and one pair of quotes removed. The integer and boolean readers parse that text and fall back
 * when it is not a number.
 */
#include "base/IniFile.h"

#include "base/DocumentGuard.h"
#include "base/Win1252.h"

#include <QFileInfo>

namespace {

// This 1 MiB bound, far below the general one, applies to a file that is reread and scanned on
// every lookup.
constexpr qint64 kMaxIniBytes = 1024 * 1024;

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView trimBlanks(QStringView text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// A value in one pair of double or single quotes is read without them, as the profile functions
// read it; a quote at one end only stays.
QStringView withoutQuotes(QStringView value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString LeIniFile(const QString& secao, const QString& item, const QString& path) {
    // A missing or unreadable file reads as empty; one far beyond any real INI file is refused.
    const QString content = Win1252::decode(
        DocumentGuard::readFile(path, u"O arquivo "_qs + QFileInfo(path).fileName(), nullptr, kMaxIniBytes));
    bool inSection = false;
    for (QStringView line : QStringView(content).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QStringView trimmed = trimBlanks(line);
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            // A header without ']' is skipped and leaves the current section unchanged.
            if (close < 0) continue;
            // Section names compare without regard to case, so "[ Main ]" matches "main".
            inSection = trimBlanks(trimmed.mid(1, close - 1)).compare(secao, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        // The key is everything before the first '=', so a value may itself contain '='. When a
        // key appears twice, the first value is the one returned.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) continue;
        if (trimBlanks(line.left(equals)).compare(item, Qt::CaseInsensitive) == 0)
            return withoutQuotes(trimBlanks(line.mid(equals + 1))).toString();
    }
    return {};
}

bool parseIniInteger(const QString& text, int& value) {
    bool ok = false;
    int parsed = 0;
    // A leading '$' or "0x" marks hexadecimal, so "$1F" and "0x1f" both give 31. Text that cannot
    // be parsed leaves the value untouched.
    if (text.startsWith(u'$'))
        parsed = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(u"0x", Qt::CaseInsensitive))
        parsed = text.mid(2).toInt(&ok, 16);
    else
        parsed = text.toInt(&ok, 10);
    if (ok) value = parsed;
    return ok;
}

int LeIniInteger(const QString& secao, const QString& item, const QString& path, int padrao) {
    int value = padrao;
    return parseIniInteger(LeIniFile(secao, item, path), value) ? value : padrao;
}

bool LeIniBoolean(const QString& secao, const QString& item, const QString& path) {
    const QString text = LeIniFile(secao, item, path);
    int number = 0;
    // A number decides first, where 0 is false and any other number true. Otherwise only "true",
    // in any case, counts as true, so "yes" or an empty value is false.
    if (parseIniInteger(text, number)) return number != 0;
    return text.compare(u"true", Qt::CaseInsensitive) == 0;
}
