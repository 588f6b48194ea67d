#include "data/Provider.h"

#include "base/AppError.h"
#include "data/DatabaseError.h"
#include "data/FbConnection.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/RecordSet.h"
#include "data/Row.h"

#include <ibase.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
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

// The order of "order by" on the identifying columns: nulls first, then ascending.
void sortByColumns(std::vector<std::unique_ptr<Row>>& rows, const std::vector<int>& columns) {
    if (rows.size() < 2) return;
    std::stable_sort(rows.begin(), rows.end(), [&](const std::unique_ptr<Row>& a, const std::unique_ptr<Row>& b) {
        for (int c : columns) {
            const Value& x = a->values[static_cast<std::size_t>(c)];
            const Value& y = b->values[static_cast<std::size_t>(c)];
            if (x.isNull() != y.isNull()) return x.isNull();
            if (x.isNull()) continue;
            const qint64 xv = x.toInteger(), yv = y.toInteger();
            if (xv != yv) return xv < yv;
        }
        return false;
    });
}

// Tries of a new row's insert when other workstations keep taking its number.
constexpr int kNumberTries = 5;

// A key violation that names the column numbered by "largest stored plus one".
bool numberTaken(const TableDef& def, const DatabaseError& error) {
    return !def.numberField.isEmpty() && (error.has(isc_unique_key_violation) || error.has(isc_no_dup)) &&
           error.message().contains(u'"' + def.numberField + u'"');
}

AppError rowNotFound(const TableDef& def) {
    return AppError(u"O registro de %1 não foi encontrado: foi alterado ou excluído por outro usuário"_qs.arg(def.table));
}

} // namespace

struct Provider::LinkKeyHash {
    std::size_t operator()(const LinkKey& key) const {
        std::size_t h = 0;
        for (qint64 v : key) h = h * 1000003u ^ std::hash<qint64>()(v);
        return h;
    }
};

struct Provider::ParentIndex {
    std::unordered_map<LinkKey, Row*, LinkKeyHash> byKey;
    std::vector<qint64> firstValues; // distinct values of the first link column, ascending
};

// A null never links.
std::optional<Provider::LinkKey> Provider::linkKey(const std::vector<Value>& values, const std::vector<int>& columns) {
    LinkKey key{};
    for (std::size_t i = 0; i < columns.size() && i < key.size(); ++i) {
        const Value& v = values[static_cast<std::size_t>(columns[i])];
        if (v.kind() != Value::Kind::Integer) return std::nullopt;
        key[i] = v.toInteger();
    }
    return key;
}

Provider::ParentIndex Provider::indexParents(const std::vector<Row*>& parents, const std::vector<int>& parentColumns) {
    ParentIndex index;
    index.byKey.reserve(parents.size());
    for (Row* parent : parents) {
        if (const auto key = linkKey(parent->values, parentColumns)) index.byKey.emplace(*key, parent);
        const Value& first = parent->values[static_cast<std::size_t>(parentColumns.front())];
        if (!first.isNull()) index.firstValues.push_back(first.toInteger());
    }
    std::sort(index.firstValues.begin(), index.firstValues.end());
    index.firstValues.erase(std::unique(index.firstValues.begin(), index.firstValues.end()), index.firstValues.end());
    return index;
}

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
    for (auto& row : list->rows) row->list = list.get();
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
        auto row = Row::make(fields.size(), set.nestedSets().size());
        for (const auto& [field, column] : sources) row->values[field] = statement.column(column);
        rows.push_back(std::move(row));
    }
    return rows;
}

void Provider::loadChildren(FbTransaction& transaction, const TableDef& def, const std::vector<Row*>& parents,
                            const RecordSet& set) {
    if (parents.empty()) return;
    std::map<QStringList, ParentIndex> indexes; // the eight item details share the item's identity
    for (std::size_t slot = 0; slot < def.children.size(); ++slot) {
        const TableDef& child = def.children[slot];
        const RecordSet& childSet = *set.nestedSets().at(slot);
        if (childReading_ == ChildReading::Batched) {
            auto found = indexes.find(child.parentFields);
            if (found == indexes.end())
                found = indexes.emplace(child.parentFields, indexParents(parents, indexesIn(def, child.parentFields))).first;
            loadChildBatched(transaction, child, slot, parents, found->second, childSet);
        } else {
            loadChildPerRow(transaction, child, slot, parents, def, childSet);
        }
        std::vector<Row*> childRows;
        for (Row* parent : parents)
            for (auto& row : parent->children[slot].rows) childRows.push_back(row.get());
        loadChildren(transaction, child, childRows, childSet);
    }
}

// One statement per batch of parents, "where <first link column> in (...)", then each row goes to
// the parent whose identity its link columns hold and each parent's rows are put in the order of
// their identifying columns. Each parent receives exactly the rows, in the order, that its own
// query would give. The order is made here rather than by the database: an ORDER BY over the
// primary key would walk the whole index instead of the foreign key's few entries.
void Provider::loadChildBatched(FbTransaction& transaction, const TableDef& child, std::size_t slot,
                                const std::vector<Row*>& parents, const ParentIndex& index,
                                const RecordSet& childSet) {
    const std::vector<int> linkColumns = indexesOf(childSet, child.linkFields);
    const std::vector<int> keyColumns = indexesOf(childSet, child.keyFields);
    for (std::size_t start = 0; start < index.firstValues.size(); start += kBatchSize) {
        QStringList values;
        for (std::size_t i = start; i < std::min(index.firstValues.size(), start + kBatchSize); ++i)
            values << QString::number(index.firstValues[i]);
        FbStatement statement(transaction, u"select * from %1 where %2 in (%3)"_qs.arg(
                                               child.table, child.linkFields.front(), values.join(u',')));
        statement.open();
        for (auto& row : readRows(statement, childSet)) {
            const auto key = linkKey(row->values, linkColumns);
            const auto parent = key ? index.byKey.find(*key) : index.byKey.end();
            if (parent == index.byKey.end()) continue;
            RowList& children = parent->second->children[slot];
            row->list = &children;
            children.rows.push_back(std::move(row));
        }
    }
    for (Row* parent : parents) sortByColumns(parent->children[slot].rows, keyColumns);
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
        RowList& children = parent->children[slot];
        children.rows = readRows(statement, childSet);
        for (auto& row : children.rows) row->list = &children;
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
    if (rows.pending == 0) return;
    for (const auto& row : rows.deleted) deleteRow(transaction, def, *row);
    for (const auto& row : rows.rows) {
        if (row->status == RowStatus::Inserted) insertRow(transaction, def, rows, *row);
        if (row->status == RowStatus::Modified) updateRow(transaction, def, *row);
        for (std::size_t slot = 0; slot < def.children.size(); ++slot)
            applyList(transaction, def.children[slot], row->children[slot]);
    }
}

// A new row whose number was the largest stored one plus one can meet a row that another
// workstation stored with the same number in the meantime. It then takes the next free number
// (its new children follow it) and is inserted again, a few times at most: one clash must not
// block every later save of the tree.
void Provider::insertRow(FbTransaction& transaction, const TableDef& def, const RowList& rows, Row& row) {
    QStringList tried;
    for (;;) {
        QStringList columns, marks;
        std::vector<const Value*> values;
        for (std::size_t i = 0; i < def.fields.size(); ++i) {
            if (!def.fields[i].isStored() || row.values[i].isNull()) continue;
            columns << quoted(def.fields[i].name);
            marks << u"?"_qs;
            values.push_back(&row.values[i]);
        }
        try {
            run(transaction,
                u"INSERT INTO %1 (%2) VALUES (%3)"_qs.arg(quoted(def.table), columns.join(u", "), marks.join(u", ")),
                values);
            return;
        } catch (const DatabaseError& error) {
            if (!numberTaken(def, error)) throw;
            tried << row.values[static_cast<std::size_t>(indexesIn(def, {def.numberField}).front())].toText();
            if (tried.size() >= kNumberTries)
                throw AppError(u"Não foi possível gravar o novo registro de %1: os números %2 foram tomados por "
                               u"outras estações enquanto esta gravava. As alterações continuam pendentes; grave "
                               u"de novo."_qs.arg(def.table, tried.join(u", "_qs)));
        }
        takeNextNumber(transaction, def, rows, row);
    }
}

// The largest number in the row's scope, stored (by anyone, or earlier in this apply) or waiting
// beside it in memory, plus one.
void Provider::takeNextNumber(FbTransaction& transaction, const TableDef& def, const RowList& rows, Row& row) {
    const auto number = static_cast<std::size_t>(indexesIn(def, {def.numberField}).front());
    QStringList conditions;
    std::vector<const Value*> values;
    for (const QString& key : def.keyFields) {
        if (key.compare(def.numberField, Qt::CaseInsensitive) == 0) continue;
        conditions << quoted(key) + u" = ?"_qs;
        values.push_back(&row.values[static_cast<std::size_t>(indexesIn(def, {key}).front())]);
    }
    FbStatement statement(transaction, u"SELECT MAX(%1) FROM %2%3"_qs.arg(
                                           quoted(def.numberField), quoted(def.table),
                                           conditions.isEmpty() ? QString() : u" WHERE "_qs + conditions.join(u" AND "_qs)));
    for (std::size_t i = 0; i < values.size(); ++i) statement.setParameter(static_cast<int>(i), *values[i]);
    statement.open();
    qint64 largest = statement.fetch() ? statement.column(0).toInteger() : 0;
    for (const auto& sibling : rows.rows) largest = std::max(largest, sibling->values[number].toInteger());
    row.values[number] = Value(largest + 1);
    relinkChildren(def, row);
}

// New child rows carry their parent's identity: they follow a parent that took another number.
void Provider::relinkChildren(const TableDef& def, Row& row) {
    for (std::size_t slot = 0; slot < def.children.size(); ++slot) {
        const TableDef& child = def.children[slot];
        const std::vector<int> links = indexesIn(child, child.linkFields);
        const std::vector<int> sources = indexesIn(def, child.parentFields);
        for (auto& childRow : row.children[slot].rows) {
            for (std::size_t i = 0; i < links.size(); ++i)
                childRow->values[static_cast<std::size_t>(links[i])] = row.values[static_cast<std::size_t>(sources[i])];
            relinkChildren(child, *childRow);
        }
    }
}

// A row that another workstation is changing at the same moment refuses the statement: after the
// wait for its lock, or when the wait runs out.
quint64 Provider::run(FbTransaction& transaction, const QString& sql, const std::vector<const Value*>& values) {
    if (statementLog_) statementLog_(sql);
    FbStatement statement(transaction, sql);
    for (std::size_t i = 0; i < values.size(); ++i) statement.setParameter(static_cast<int>(i), *values[i]);
    try {
        return statement.execute();
    } catch (const DatabaseError& error) {
        if (error.connectionLost()) throw;
        const QString table = sql.section(u'"', 1, 1);
        if (error.has(isc_lock_timeout))
            throw DatabaseError(u"O registro de %1 ficou bloqueado por outro usuário por mais de %2 segundos: "_qs.arg(
                                    table).arg(FbTransaction::kLockTimeoutSeconds) + error.message(),
                                error.codes());
        if (error.has(isc_update_conflict) || error.has(isc_deadlock))
            throw DatabaseError(u"O registro de %1 foi alterado por outro usuário ao mesmo tempo: "_qs.arg(table) +
                                    error.message(),
                                error.codes());
        throw DatabaseError(u"Não foi possível gravar o registro de %1: "_qs.arg(table) + error.message(), error.codes());
    }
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
    const QString sql = u"UPDATE %1 SET %2 WHERE %3"_qs.arg(quoted(def.table), sets.join(u", "), conditions.join(u" AND "));
    if (run(transaction, sql, values) == 0) throw rowNotFound(def);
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
    if (run(transaction, u"DELETE FROM %1 WHERE %2"_qs.arg(quoted(def.table), conditions.join(u" AND ")), values) == 0)
        throw rowNotFound(def);
}
