#pragma once
#include "data/Value.h"

#include <cstdint>
#include <memory>
#include <vector>

struct Row;

// The rows of one record set (or of one nested set under one parent row), with the rows deleted
// since the last apply kept for it.
struct RowList {
    std::vector<std::unique_ptr<Row>> rows;
    std::vector<std::unique_ptr<Row>> deleted;
};

enum class RowStatus : std::uint8_t { Unchanged, Inserted, Modified };

// One row: its values (one per column; nested columns hold nothing here), the values as read when
// it has been changed since, its place in the change log, and the rows of its nested sets.
struct Row {
    std::vector<Value> values;
    std::unique_ptr<std::vector<Value>> original;
    RowStatus status = RowStatus::Unchanged;
    std::vector<RowList> children;

    const std::vector<Value>& valuesAsRead() const { return original ? *original : values; }
};
