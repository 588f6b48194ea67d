#pragma once
#include <QByteArray>
#include <QString>

// The database, the INI files and the log files hold single-byte Windows-1252 text.
// This is the one converter at those edges; characters it cannot hold become "?".
namespace Win1252 {
QString decode(const char* data, qsizetype size);
inline QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }
QByteArray encode(const QString& text);
}
