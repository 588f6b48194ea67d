#pragma once
#include <QDateTime>
#include <QString>

// The files of an exchange: the request and answer copies under LOG beside the program, and the
// save files of the text box in the working directory. Windows-1252, line breaks as CR+LF.
namespace ExchangeFiles {

// Creates (or replaces) the file with the text. A name the file system of any platform would
// refuse, a missing folder or no permission raise the file-creation error; nothing is ever
// written outside the folder asked for.
void write(const QString& folder, const QString& fileName, const QString& text);
// The same for bytes written as they are.
void writeBytes(const QString& folder, const QString& fileName, const QByteArray& bytes);

// The log copy of an exchanged document: <programFolder>/LOG/<prefix><embarque>-<ddMMyyhhmmss>.XML
// with the prefix "REQUEST-" or "RESPONSE-".
void writeLog(const QString& programFolder, const QString& prefix, const QString& embarque, const QDateTime& moment,
              const QString& text);
// A log copy kept byte for byte as received: <programFolder>/LOG/<prefix><embarque>-<ddMMyyhhmmss><extension>.
void writeLogBytes(const QString& programFolder, const QString& prefix, const QString& embarque,
                   const QDateTime& moment, const QString& extension, const QByteArray& bytes);

} // namespace ExchangeFiles
