#pragma once
#include <QString>

class Clock;

// Where the module finds its files and its time. Injected so that tests run in temporary folders.
struct Surroundings {
    QString programFolder; // folder of the executable: REROVO.INI, VADIDI.INI, LOG
    QString workingFolder; // save files of the text box, DESPESAS.XML
    QString hostIniPath;   // the host system's QUELBRA.INI
    const Clock* clock = nullptr;

    QString rerovoIni() const;
    QString vadidiIni() const;

    // The running program's own surroundings. On Windows the host system's file is
    // "C:\WINDOWS\QUELBRA.INI"; elsewhere $QUELBRA_INI, else /etc/quelbra/QUELBRA.INI.
    static Surroundings ofThisProcess(const Clock& clock);
    static QString defaultHostIniPath();
};
