/*
 * Implements the size and nesting checks. XML depth is counted by a streaming read, and JSON depth
 * by a byte scan that skips quoted strings. Files are bounded by their reported size and again by
 * what was actually read. Every refusal throws an AppError built from the two message helpers.
 */
#include "base/DocumentGuard.h"

#include "base/AppError.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// Counts element depth with the stream reader, which reads in linear time; stops at the first
// error, since well-formedness is the parser's to report.
void checkXmlDepth(QXmlStreamReader& reader, const QString& what) {
    reader.setNamespaceProcessing(false);
    // Depth rises on each start element and falls on each end element; with kMaxDepth 256, the
    // 257th nested open element throws.
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > DocumentGuard::kMaxDepth) throw AppError(DocumentGuard::tooDeepMessage(what));
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Invalid) {
            return;
        }
    }
}

} // namespace

QString DocumentGuard::tooLargeMessage(const QString& what, qint64 maxBytes) {
    // A bound that is a whole number of MiB is shown in MiB, otherwise in KiB: the default 64 MiB
    // and the INI bound of 1024*1024 bytes both read in MiB, while a bound of 1536*1024 bytes
    // reads "1536 KiB".
    const bool mebibytes = maxBytes % (1024 * 1024) == 0;
    return u"%1 excede o limite de %2. Nada foi alterado."_qs.arg(
        what, mebibytes ? u"%1 MiB"_qs.arg(maxBytes / (1024 * 1024)) : u"%1 KiB"_qs.arg(maxBytes / 1024));
}

QString DocumentGuard::tooDeepMessage(const QString& what) {
    return u"%1 excede o limite de %2 níveis de aninhamento. Nada foi alterado."_qs.arg(what).arg(
        kMaxDepth);
}

void DocumentGuard::checkSize(qint64 bytes, const QString& what, qint64 maxBytes) {
    if (bytes > maxBytes) throw AppError(tooLargeMessage(what, maxBytes));
}

void DocumentGuard::checkXml(const QString& text, const QString& what) {
    // Two bytes per UTF-16 unit would halve the bound for plain text; count characters instead.
    checkSize(text.size(), what);
    QXmlStreamReader reader(text);
    checkXmlDepth(reader, what);
}

void DocumentGuard::checkXml(const QByteArray& bytes, const QString& what) {
    checkSize(bytes.size(), what);
    QXmlStreamReader reader(bytes);
    checkXmlDepth(reader, what);
}

void DocumentGuard::checkJson(const QByteArray& bytes, const QString& what) {
    checkSize(bytes.size(), what);
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            // A backslash skips the byte after it, so an escaped quote inside a string does not
            // end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            // Brackets inside strings are never counted, so a value such as "[[[" adds no depth.
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) throw AppError(tooDeepMessage(what));
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

QByteArray DocumentGuard::readFile(const QString& path, const QString& what, bool* opened, qint64 maxBytes) {
    QFile file(path);
    const bool open = file.open(QIODevice::ReadOnly);
    if (opened) *opened = open;
    if (!open) return {};
    // A file that cannot be opened returns empty without any check; a file that opens but is empty
    // returns empty with opened set to true.
    checkSize(file.size(), what, maxBytes);
    QByteArray content = file.readAll();
    checkSize(content.size(), what, maxBytes); // a file that grew while it was read
    return content;
}
