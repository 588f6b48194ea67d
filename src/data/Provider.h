#pragma once
#include "data/TableDef.h"
#include "data/Value.h"

#include <array>
#include <optional>

#include <functional>
#include <memory>
#include <vector>

class FbConnection;
class FbTransaction;
class FbStatement;
class RecordSet;
struct Row;
struct RowList;

// Reads a record set's rows from the database in one packet and writes its change log back.
// For the process tree the packet holds every level: each child table is read with one
// statement per batch of loaded processes instead of one statement per parent row.
class Provider {
public:
    using ConnectionSource = std::function<FbConnection&()>;
    enum class Columns { Declared, FromQuery }; // FromQuery: the set takes the query's columns
    enum class ChildReading { Batched, PerParentRow };

    Provider(ConnectionSource connection, TableDef table, Columns columns = Columns::Declared);

    const TableDef& table() const { return table_; }
    void setQueryText(const QString& sql) { table_.queryText = sql; }
    // Reading child tables one parent row at a time with their own queries: the reference
    // that the batched reading must agree with.
    void setChildReading(ChildReading reading) { childReading_ = reading; }

    // Every statement an apply runs is handed here first, for whoever wants to see them.
    void setStatementLog(std::function<void(const QString& sql)> log) { statementLog_ = std::move(log); }

    std::unique_ptr<RowList> load(RecordSet& set);
    // One transaction for the whole log; the first failure rolls it back and is raised.
    void apply(RowList& rows);

private:
    // The identity of a parent row as its children see it: the values of the linking columns,
    // integers throughout the process tree.
    using LinkKey = std::array<qint64, 4>;
    struct LinkKeyHash;
    struct ParentIndex; // the parents of one level by the identity their children link to
    static ParentIndex indexParents(const std::vector<Row*>& parents, const std::vector<int>& parentColumns);
    static std::optional<LinkKey> linkKey(const std::vector<Value>& values, const std::vector<int>& columns);

    std::vector<std::unique_ptr<Row>> readRows(FbStatement& statement, const RecordSet& set);
    void loadChildren(FbTransaction& transaction, const TableDef& def, const std::vector<Row*>& parents,
                      const RecordSet& set);
    void loadChildBatched(FbTransaction& transaction, const TableDef& child, std::size_t slot,
                          const std::vector<Row*>& parents, const ParentIndex& index,
                          const RecordSet& childSet);
    void loadChildPerRow(FbTransaction& transaction, const TableDef& child, std::size_t slot,
                         const std::vector<Row*>& parents, const TableDef& parentDef, const RecordSet& childSet);
    void applyList(FbTransaction& transaction, const TableDef& def, RowList& rows);
    void insertRow(FbTransaction& transaction, const TableDef& def, const RowList& rows, Row& row);
    void takeNextNumber(FbTransaction& transaction, const TableDef& def, const RowList& rows, Row& row);
    static void relinkChildren(const TableDef& def, Row& row);
    void updateRow(FbTransaction& transaction, const TableDef& def, const Row& row);
    void deleteRow(FbTransaction& transaction, const TableDef& def, const Row& row);
    quint64 run(FbTransaction& transaction, const QString& sql, const std::vector<const Value*>& values);

    ConnectionSource connection_;
    TableDef table_;
    Columns columns_;
    ChildReading childReading_ = ChildReading::Batched;
    std::function<void(const QString&)> statementLog_;
};
