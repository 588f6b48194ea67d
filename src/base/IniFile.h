#pragma once
#include <QString>

// Reading of the host system's INI files, the way the Windows profile functions read them:
// section and key names without regard to case, the value after the first "=" with the blanks
// at its ends removed (and one pair of quotes around it), Windows-1252 text. Every read opens
// the file anew; nothing is cached. A file beyond 1 MiB, far more than any INI file holds, is
// refused with an AppError.
QString LeIniFile(const QString& secao, const QString& item, const QString& path);

// An integer key; a missing key or a text that is not an integer gives the default.
int LeIniInteger(const QString& secao, const QString& item, const QString& path, int padrao);

// A boolean key: a number (non-zero is true) or "true"/"false" in any case; anything else is false.
bool LeIniBoolean(const QString& secao, const QString& item, const QString& path);

// Text to integer as the INI readings accept it (decimal, optional sign, or hex with "$" or "0x").
bool parseIniInteger(const QString& text, int& value);
