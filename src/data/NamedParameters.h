#pragma once
#include <QString>
#include <QStringList>

// The Firebird client knows only "?" placeholders. Queries of the module name their parameters
// (":COD_PROCESSO"); this turns the names into placeholders, skipping quoted text, quoted
// identifiers and comments. A name may repeat; names are kept in upper case for matching.
struct NamedParameters {
    QString positionalSql;
    QStringList names; // one entry per "?", in order; empty for a "?" written as such

    static NamedParameters parse(const QString& sql);
};
