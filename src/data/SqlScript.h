#pragma once
#include <QString>
#include <QStringList>

class FbConnection;

// Runs an SQL script of the kind isql reads: statements ended by ";", comments skipped. Each
// statement is committed on its own, so that tables made by one are seen by the next.
// Used by the tools and tests that build databases; the module itself never runs DDL.
namespace SqlScript {
QStringList split(const QString& script);
void run(FbConnection& connection, const QString& script);
void runFile(FbConnection& connection, const QString& path);
}
