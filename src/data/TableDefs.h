#pragma once
#include "data/TableDef.h"

// The tables of the host system that the module reads, declared as data.
namespace TableDefs {

// PROCESSO with its DUEs and everything under them, in the nesting order of the record sets.
TableDef processTree();

// The nine reference tables, in the order in which start-up opens them.
std::vector<TableDef> references();

// Columns of the NF-e import's working set, which lives in memory only.
std::vector<FieldDef> nfeTempFields();

} // namespace TableDefs
