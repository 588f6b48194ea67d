#pragma once
#include <QDate>
#include <QString>

// Small text helpers shared by the exchange, the expense tab and the NF-e import.

// Valor without any occurrence of the one character Caractere; any other Caractere changes nothing.
QString TiraCaractere(const QString& Valor, const QString& Caractere);

// Valor with every CharAntigo replaced by CharNovo (both one character; otherwise Valor unchanged).
QString TrocaCaracter(const QString& Valor, const QString& CharAntigo, const QString& CharNovo);

// Texto left-padded with "0" to Qtde characters; never cut.
QString ColocaZero(const QString& Texto, int Qtde);

// A "d/m/y" text as FormataData reads it: digits only, one or two for day and month, up to four
// for the year (two or fewer are years of this century). No valid date gives a null QDate.
QDate readDayMonthYear(const QString& text);

// "yyyymmdd" to "dd/mm/yyyy"; "00000000" gives the empty text; no valid date raises an AppError.
QString FormataData(const QString& data);

// "hhmmss" to "hh:mm:ss" without any check; "000000" gives the empty text.
QString FormataHora(const QString& hora);
