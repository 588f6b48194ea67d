#pragma once
#include "data/FieldDef.h"

#include <QStringList>

#include <vector>

// A table of the database as the module sees it: the record set and query that reach it, the
// columns it carries, the columns that identify a row and, in the process tree, how it hangs
// from its parent and which tables hang from it.
struct TableDef {
    QString table;         // PROCESSO_DUE
    QString recordSetName; // cdsProcesso_DUE
    QString queryName;     // sqlProcesso_DUE; also the parent row's nested column
    QString queryText;
    std::vector<FieldDef> fields; // stored and derived columns, in order
    QStringList keyFields;        // identifying columns, also the reading order
    QString numberField;          // the identifying column numbered "largest stored plus one", if any
    QStringList linkFields;       // this table's columns holding the parent's identity...
    QStringList parentFields;     // ...equal to these columns of the parent row
    std::vector<TableDef> children;
};
