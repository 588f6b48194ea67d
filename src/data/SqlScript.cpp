/*
 * Splits script text into statements and runs each one on a connection in its own write
 * transaction. split reads the text one character at a time. A line comment becomes a newline and
 * a block comment is dropped. A quoted string is copied whole, so a ";" inside it does not end a
 * statement. Each ";" closes the current statement, which is kept only if it is not blank. run
 * skips the session commands, and runFile reads a file as UTF-8 and passes it to run.
 */
#include "data/SqlScript.h"

#include "base/AppError.h"
#include "base/Win1252.h"
#include "data/FbConnection.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"

#include <QFile>

namespace SqlScript {

QStringList split(const QString& script) {
    QStringList statements;
    QString current;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
            const qsizetype end = script.indexOf(u'\n', i);
            // i stops on the '\n' (or at the end), and the loop's ++i passes it. The appended
            // newline keeps the text before the comment apart from the next line.
            i = end < 0 ? script.size() : end;
            current.append(u'\n');
            continue;
        }
        if (c == u'/' && i + 1 < script.size() && script[i + 1] == u'*') {
            const qsizetype end = script.indexOf(u"*/", i + 2);
            i = end < 0 ? script.size() : end + 1;
            continue;
        }
        // For 'it''s; ok' the doubled quote is skipped, j stops on the last quote, and the whole
        // literal, ";" included, goes into the current statement.
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < script.size()) {
                if (script[j] == c) {
                    if (j + 1 < script.size() && script[j + 1] == c) {
                        j += 2; // a doubled quote stands for itself
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current.append(QStringView(script).mid(i, j - i + 1));
            i = j;
            continue;
        }
        if (c == u';') {
            // Blank pieces such as ";;" are dropped.
            if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
            current.clear();
            continue;
        }
        current.append(c);
    }
    // A last statement without a closing ";" is still kept.
    if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
    return statements;
}

void run(FbConnection& connection, const QString& script) {
    for (const QString& sql : split(script)) {
        if (sql.startsWith(u"CREATE DATABASE", Qt::CaseInsensitive) ||
            sql.startsWith(u"CONNECT", Qt::CaseInsensitive) || sql.startsWith(u"SET ", Qt::CaseInsensitive) ||
            sql.compare(u"COMMIT", Qt::CaseInsensitive) == 0)
            continue;
        // A statement that raises leaves its own transaction uncommitted, while every earlier
        // statement is already committed. The error is raised again with the first 200 characters
        // of the statement.
        FbTransaction transaction(connection, FbTransaction::Mode::Write);
        try {
            FbStatement(transaction, sql).execute();
        } catch (const AppError& error) {
            throw AppError(error.message() + u"\n"_qs + sql.left(200));
        }
        transaction.commit();
    }
}

void runFile(FbConnection& connection, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw AppError(u"Não foi possível abrir '%1'"_qs.arg(path));
    run(connection, QString::fromUtf8(file.readAll())); // scripts of the project are UTF-8
}

} // namespace SqlScript
