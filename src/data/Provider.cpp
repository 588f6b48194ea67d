#include "data/Provider.h"

#include "app/AppError.h"
#include "data/FbConnection.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/RecordSet.h"
#include "data/Row.h"

#include <ibase.h>

#include <unordered_map>

namespace {

// Firebird takes at most 1500 values in an IN list; stay well below.
constexpr std::size_t kBatchSize = 1000;

QString quoted(const QString& name) {
    QString escaped = name;
    escaped.replace(u"\""_qs, u"\"\""_qs);
    return u'"' + escaped + u'"';
}

FieldDef fieldFromColumn(const ColumnInfo& column) {
    switch (column.sqlType) {
    case SQL_VARYING: return FieldDef::text(column.name, static_cast<int>(column.length));
    case SQL_TEXT: return FieldDef::fixedText(column.name, static_cast<int>(column.length));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_BOOLEAN:
        return column.scale == 0 ? FieldDef::integer(column.name) : FieldDef::floating(column.name);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldDef::floating(column.name);
    case SQL_TYPE_DATE: return FieldDef::date(column.name);
    case SQL_TIMESTAMP: return FieldDef::timestamp(column.name);
    default: return FieldDef::text(column.name, 0);
    }
}

// The identity of a parent row as its children see it: the values of the linking columns.
QString linkKey(const std::vector<Value>& values, const std::vector<int>& columns) {
    QString key;
    for (int c : columns) {
        key += values[static_cast<std::size_t>(c)].toText();
        key += u'\x1f';
    }
    return key;
}

std::vector<int> indexesOf(const RecordSet& set, const QStringList& names) {
    std::vector<int> indexes;
    for (const QString& name : names) indexes.push_back(set.requireField(name));
    return indexes;
}

std::vector<int> indexesIn(const TableDef& def, const QStringList& names) {
    std::vector<int> indexes;
    for (const QString& name : names) {
        int found = -1;
        for (std::size_t i = 0; i < def.fields.size(); ++i)
            if (def.fields[i].name.compare(name, Qt::CaseInsensitive) == 0) found = static_cast<int>(i);
        if (found < 0) throw AppError(u"%1: campo '%2' não encontrado"_qs.arg(def.recordSetName, name));
        indexes.push_back(found);
    }
    return indexes;
}

AppError rowNotFound(const TableDef& def) {
    return AppError(u"O registro de %1 não foi encontrado: foi alterado ou excluído por outro usuário"_qs.arg(def.table));
}

} // namespace

Provider::Provider(ConnectionSource connection, TableDef table, Columns columns)
    : connection_(std::move(connection)), table_(std::move(table)), columns_(columns) {}

// ---- reading ----

std::unique_ptr<RowList> Provider::load(RecordSet& set) {
    FbTransaction transaction(connection_(), FbTransaction::Mode::Read);
    FbStatement statement(transaction, table_.queryText);
    for (const auto& [name, value] : set.params())
        if (statement.hasParameter(name)) statement.setParameter(name, value);
    if (columns_ == Columns::FromQuery) {
        std::vector<FieldDef> fields;
        for (const ColumnInfo& column : statement.columns()) fields.push_back(fieldFromColumn(column));
        set.defineFields(std::move(fields));
    }
    statement.open();
    auto list = std::make_unique<RowList>();
    list->rows = readRows(statement, set);
    std::vector<Row*> parents;
    parents.reserve(list->rows.size());
    for (auto& row : list->rows) parents.push_back(row.get());
    loadChildren(transaction, table_, parents, set);
    transaction.commit();
    return list;
}

std::vector<std::unique_ptr<Row>> Provider::readRows(FbStatement& statement, const RecordSet& set) {
    const auto& fields = set.fields();
    std::vector<std::pair<std::size_t, int>> sources; // field index, result column
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].isStored()) continue;
        const int column = statement.columnIndex(fields[i].name);
        if (column < 0) throw AppError(u"%1: campo '%2' não encontrado"_qs.arg(set.name(), fields[i].name));
        sources.emplace_back(i, column);
    }
    std::vector<std::unique_ptr<Row>> rows;
    while (statement.fetch()) {
        auto row = std::make_unique<Row>();
        row->values.resize(fields.size());
        row->children.resize(set.nestedSets().size());
        for (const auto& [field, column] : sources) row->values[field] = statement.column(column);
        rows.push_back(std::move(row));
    }
    return rows;
}

void Provider::loadChildren(FbTransaction& transaction, const TableDef& def, const std::vector<Row*>& parents,
                            const RecordSet& set) {
    if (parents.empty()) return;
    for (std::size_t slot = 0; slot < def.children.size(); ++slot) {
        const TableDef& child = def.children[slot];
        const RecordSet& childSet = *set.nestedSets().at(slot);
        if (childReading_ == ChildReading::Batched)
            loadChildBatched(transaction, child, slot, parents, def, childSet);
        else
            loadChildPerRow(transaction, child, slot, parents, def, childSet);
        std::vector<Row*> childRows;
        for (Row* parent : parents)
            for (auto& row : parent->children[slot].rows) childRows.push_back(row.get());
        loadChildren(transaction, child, childRows, childSet);
    }
}

// One statement per batch of parents: "where <first link column> in (...)" ordered by the
// identifying columns, then each row goes to the parent whose identity its link columns hold.
// Each parent receives exactly the rows, in the order, that its own query would give.
void Provider::loadChildBatched(FbTransaction& transaction, const TableDef& child, std::size_t slot,
                                const std::vector<Row*>& parents, const TableDef& parentDef,
                                const RecordSet& childSet) {
    const std::vector<int> parentColumns = indexesIn(parentDef, child.parentFields);
    const std::vector<int> linkColumns = indexesOf(childSet, child.linkFields);
    std::unordered_map<QString, Row*> parentByKey;
    std::vector<qint64> firstLinkValues;
    for (Row* parent : parents) {
        parentByKey.emplace(linkKey(parent->values, parentColumns), parent);
        const Value& first = parent->values[static_cast<std::size_t>(parentColumns.front())];
        if (!first.isNull()) firstLinkValues.push_back(first.toInteger());
    }
    std::sort(firstLinkValues.begin(), firstLinkValues.end());
    firstLinkValues.erase(std::unique(firstLinkValues.begin(), firstLinkValues.end()), firstLinkValues.end());

    QStringList order;
    for (const QString& key : child.keyFields) order << key;
    for (std::size_t start = 0; start < firstLinkValues.size(); start += kBatchSize) {
        QStringList values;
        for (std::size_t i = start; i < std::min(firstLinkValues.size(), start + kBatchSize); ++i)
            values << QString::number(firstLinkValues[i]);
        const QString sql = u"select * from %1 where %2 in (%3) order by %4"_qs.arg(
            child.table, child.linkFields.front(), values.join(u','), order.join(u", "));
        FbStatement statement(transaction, sql);
        statement.open();
        for (auto& row : readRows(statement, childSet)) {
            const auto parent = parentByKey.find(linkKey(row->values, linkColumns));
            if (parent != parentByKey.end()) parent->second->children[slot].rows.push_back(std::move(row));
        }
    }
}

// The child's own query once per parent row, its parameters taken from the parent's columns.
void Provider::loadChildPerRow(FbTransaction& transaction, const TableDef& child, std::size_t slot,
                               const std::vector<Row*>& parents, const TableDef& parentDef,
                               const RecordSet& childSet) {
    FbStatement statement(transaction, child.queryText);
    for (Row* parent : parents) {
        for (const QString& name : statement.parameterNames()) {
            const std::vector<int> column = indexesIn(parentDef, {name});
            statement.setParameter(name, parent->values[static_cast<std::size_t>(column.front())]);
        }
        statement.open();
        parent->children[slot].rows = readRows(statement, childSet);
    }
}

// ---- writing ----

void Provider::apply(RowList& rows) {
    FbTransaction transaction(connection_(), FbTransaction::Mode::Write);
    try {
        applyList(transaction, table_, rows);
        transaction.commit();
    } catch (...) {
        try {
            transaction.rollback();
        } catch (...) {
        }
        throw;
    }
}

void Provider::applyList(FbTransaction& transaction, const TableDef& def, RowList& rows) {
    for (const auto& row : rows.deleted) deleteRow(transaction, def, *row);
    for (const auto& row : rows.rows) {
        if (row->status == RowStatus::Inserted) insertRow(transaction, def, *row);
        if (row->status == RowStatus::Modified) updateRow(transaction, def, *row);
        for (std::size_t slot = 0; slot < def.children.size(); ++slot)
            applyList(transaction, def.children[slot], row->children[slot]);
    }
}

void Provider::insertRow(FbTransaction& transaction, const TableDef& def, const Row& row) {
    QStringList columns, marks;
    std::vector<const Value*> values;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        if (!def.fields[i].isStored() || row.values[i].isNull()) continue;
        columns << quoted(def.fields[i].name);
        marks << u"?"_qs;
        values.push_back(&row.values[i]);
    }
    FbStatement statement(transaction, u"INSERT INTO %1 (%2) VALUES (%3)"_qs.arg(
                                           quoted(def.table), columns.join(u", "), marks.join(u", ")));
    for (std::size_t i = 0; i < values.size(); ++i) statement.setParameter(static_cast<int>(i), *values[i]);
    statement.execute();
}

// Only the changed columns are written; the row is found by every column as it was read, so a
// row that someone else changed in the meantime is not found and the apply fails.
void Provider::updateRow(FbTransaction& transaction, const TableDef& def, const Row& row) {
    const std::vector<Value>& read = row.valuesAsRead();
    QStringList sets, conditions;
    std::vector<const Value*> values;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        if (!def.fields[i].isStored() || row.values[i] == read[i]) continue;
        sets << quoted(def.fields[i].name) + u" = ?"_qs;
        values.push_back(&row.values[i]);
    }
    if (sets.isEmpty()) return;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        if (!def.fields[i].isStored()) continue;
        conditions << quoted(def.fields[i].name) + u" IS NOT DISTINCT FROM ?"_qs;
        values.push_back(&read[i]);
    }
    FbStatement statement(transaction, u"UPDATE %1 SET %2 WHERE %3"_qs.arg(quoted(def.table), sets.join(u", "),
                                                                         conditions.join(u" AND ")));
    for (std::size_t i = 0; i < values.size(); ++i) statement.setParameter(static_cast<int>(i), *values[i]);
    if (statement.execute() == 0) throw rowNotFound(def);
}

void Provider::deleteRow(FbTransaction& transaction, const TableDef& def, const Row& row) {
    const std::vector<Value>& read = row.valuesAsRead();
    QStringList conditions;
    std::vector<const Value*> values;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        if (!def.fields[i].isStored()) continue;
        conditions << quoted(def.fields[i].name) + u" IS NOT DISTINCT FROM ?"_qs;
        values.push_back(&read[i]);
    }
    FbStatement statement(transaction,
                          u"DELETE FROM %1 WHERE %2"_qs.arg(quoted(def.table), conditions.join(u" AND ")));
    for (std::size_t i = 0; i < values.size(); ++i) statement.setParameter(static_cast<int>(i), *values[i]);
    if (statement.execute() == 0) throw rowNotFound(def);
}
