/*
 * Rewrites SQL that names its parameters as ":NAME" into SQL with "?" placeholders, and lists one
 * upper-cased name per placeholder; quoted runs and comments are copied through untouched.
 */
#include "data/NamedParameters.h"

namespace {
bool startsName(QChar c) { return c.isLetter() || c == u'_'; }
bool continuesName(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Index just after a quoted run that starts at i with the quote character q ('' or "" escape it).
qsizetype skipQuoted(const QString& sql, qsizetype i, QChar q) {
    // A doubled quote inside the run is an escaped quote, not its end: in 'it''s' the scan steps
    // over the pair and stops after the final quote.
    for (++i; i < sql.size(); ++i) {
        if (sql[i] != q) continue;
        if (i + 1 < sql.size() && sql[i + 1] == q) {
            ++i;
            continue;
        }
        return i + 1;
    }
    // An unterminated quote runs to the end of the text.
    return sql.size();
}
} // namespace

NamedParameters NamedParameters::parse(const QString& sql) {
    NamedParameters result;
    QString& out = result.positionalSql;
    out.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"') {
            end = skipQuoted(sql, i, c);
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            // The line comment ends before the newline, so the newline is copied on the next pass
            // as an ordinary character.
            end = sql.indexOf(u'\n', i);
            end = end < 0 ? sql.size() : end;
        } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            end = sql.indexOf(u"*/", i + 2);
            end = end < 0 ? sql.size() : end + 2;
        } else if (c == u'?') {
            // The '?' itself is copied below like any other character.
            result.names.append(QString()); // a placeholder without a name, set by position
        } else if (c == u':' && i + 1 < sql.size() && startsName(sql[i + 1])) {
            // A ':' not followed by a letter or '_' (as in "::" or ":1") is copied as text; '$'
            // may continue a name but not start it.
            end = i + 2;
            while (end < sql.size() && continuesName(sql[end])) ++end;
            // ":cod_processo" gives the name "COD_PROCESSO" and one '?' in the output.
            result.names.append(sql.mid(i + 1, end - i - 1).toUpper());
            out.append(u'?');
            i = end;
            continue;
        }
        out.append(QStringView(sql).mid(i, end - i));
        i = end;
    }
    return result;
}
