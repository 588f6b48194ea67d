#pragma once
#include <QString>
#include <QTemporaryDir>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// A temporary folder that goes away with the test.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const;
    // Writes a text file in Windows-1252, as the host system writes its INI files.
    QString write(const QString& name, const QString& content) const;

private:
    QTemporaryDir dir_;
};
