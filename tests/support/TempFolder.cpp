/*
 * Creates a uniquely named folder under the system temp path, removed with the object, and writes
 * files into it as Windows-1252 bytes, truncating any earlier content.
 */
#include "support/TempFolder.h"

#include "base/Win1252.h"

#include <QDir>
#include <QFile>

TempFolder::TempFolder() : dir_(QDir::tempPath() + u"/rerovo-test-XXXXXX"_qs) {}

QString TempFolder::file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

QString TempFolder::write(const QString& name, const QString& content) const {
    const QString path = file(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(Win1252::encode(content));
    return path;
}
