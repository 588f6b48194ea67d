/*
 * Writes exchange files. Text is normalised to CR+LF and encoded as Windows-1252, then handed to
 * the byte writer. The byte writer refuses bad names and missing folders before it opens anything.
 * Log names join the prefix, the embarque and the moment's stamp, and the files go under LOG.
 */
#include "base/ExchangeFiles.h"

#include "base/AppError.h"
#include "base/Win1252.h"

#include <QDir>
#include <QFile>

namespace ExchangeFiles {

namespace {
// Characters that Windows refuses in file names, and any control character.
bool isPortableFileName(const QString& name) {
    for (QChar c : name)
        if (c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c)) return false;
    return !name.isEmpty();
}

AppError cannotCreate(const QString& path, const QString& reason) {
    return AppError(u"Não foi possível criar o arquivo \"%1\". %2"_qs.arg(QDir::toNativeSeparators(path), reason));
}
} // namespace

void writeBytes(const QString& folder, const QString& fileName, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(fileName);
    if (!isPortableFileName(fileName)) throw cannotCreate(path, u"O nome do arquivo não é válido."_qs);
    // The folder is never created here, so LOG must already exist beside the program.
    if (!QDir(folder).exists()) throw cannotCreate(path, u"A pasta não existe."_qs);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw cannotCreate(path, file.errorString());
    // A short write raises the creation error with the file's own reason.
    if (file.write(bytes) != bytes.size()) throw cannotCreate(path, file.errorString());
}

void write(const QString& folder, const QString& fileName, const QString& text) {
    QString lines = text;
    // A lone CR is a line break too, as the text box shows it.
    lines.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n').replace(u'\n', u"\r\n"_qs);
    writeBytes(folder, fileName, Win1252::encode(lines));
}

namespace {
QString logName(const QString& prefix, const QString& embarque, const QDateTime& moment, const QString& extension) {
    // With no AP marker in the format, hh is the 24-hour hour. Prefix "REQUEST-" and embarque
    // "123" give "REQUEST-123-" followed by twelve digits and the extension.
    return prefix + embarque + u'-' + moment.toString(u"ddMMyyhhmmss"_qs) + extension;
}
} // namespace

void writeLog(const QString& programFolder, const QString& prefix, const QString& embarque, const QDateTime& moment,
              const QString& text) {
    write(QDir(programFolder).filePath(u"LOG"_qs), logName(prefix, embarque, moment, u".XML"_qs), text);
}

void writeLogBytes(const QString& programFolder, const QString& prefix, const QString& embarque,
                   const QDateTime& moment, const QString& extension, const QByteArray& bytes) {
    writeBytes(QDir(programFolder).filePath(u"LOG"_qs), logName(prefix, embarque, moment, extension), bytes);
}

} // namespace ExchangeFiles
