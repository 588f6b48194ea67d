#pragma once
#include "data/Value.h"

#include <cstdint>
#include <memory>
#include <vector>

struct Row;

// The rows of one record set (or of one nested set under one parent row), with the rows deleted
// since the last apply kept for it. `pending` counts the changes waiting for an apply in this list
// and below it, so that the change count is read at once and an apply skips what did not change.
struct RowList {
    std::vector<std::unique_ptr<Row>> rows;
    std::vector<std::unique_ptr<Row>> deleted;
    Row* owner = nullptr; // the parent row of a nested list
    int pending = 0;
};

enum class RowStatus : std::uint8_t { Unchanged, Inserted, Modified };

// One row: its values (one per column; nested columns hold nothing here), the values as read when
// it has been changed since, its place in the change log, and the rows of its nested sets.
struct Row {
    std::vector<Value> values;
    std::unique_ptr<std::vector<Value>> original;
    RowStatus status = RowStatus::Unchanged;
    RowList* list = nullptr; // the list that holds the row, once it is stored
    std::vector<RowList> children;

    const std::vector<Value>& valuesAsRead() const { return original ? *original : values; }

    // A row with its value slots and one empty list per nested set.
    static std::unique_ptr<Row> make(std::size_t columns, std::size_t nestedSets) {
        auto row = std::make_unique<Row>();
        row->values.resize(columns);
        row->children.resize(nestedSets);
        for (RowList& children : row->children) children.owner = row.get();
        return row;
    }

    int pendingBelow() const {
        int sum = 0;
        for (const RowList& children : this->children) sum += children.pending;
        return sum;
    }
};

// Adds to the pending count of a list and of every list above it.
inline void addPending(RowList* list, int delta) {
    while (list) {
        list->pending += delta;
        list = list->owner ? list->owner->list : nullptr;
    }
}
