/*
 * Fills a Surroundings for the running process: the two INI files are taken from programFolder,
 * and the host file's path depends on the platform.
 */
#include "base/Surroundings.h"

#include <QCoreApplication>
#include <QDir>

QString Surroundings::rerovoIni() const { return QDir(programFolder).filePath(u"REROVO.INI"_qs); }
QString Surroundings::vadidiIni() const { return QDir(programFolder).filePath(u"VADIDI.INI"_qs); }

QString Surroundings::defaultHostIniPath() {
#ifdef Q_OS_WIN
    return u"C:\\WINDOWS\\QUELBRA.INI"_qs;
#else
    const QString fromEnvironment = qEnvironmentVariable("QUELBRA_INI");
    return fromEnvironment.isEmpty() ? u"/etc/quelbra/QUELBRA.INI"_qs : fromEnvironment;
#endif
}

// The clock is kept by address, so it must outlive the result; applicationDirPath needs the
// QCoreApplication to exist first.
Surroundings Surroundings::ofThisProcess(const Clock& clock) {
    Surroundings s;
    s.programFolder = QCoreApplication::applicationDirPath();
    s.workingFolder = QDir::currentPath();
    s.hostIniPath = defaultHostIniPath();
    s.clock = &clock;
    return s;
}
