#pragma once
#include <QString>

#include <optional>

enum class FieldType { Integer, Float, Text, FixedText, Date, Timestamp, Nested };

// A derived column: the value of `sourceResult` in the row of the reference set `sourceSet`
// whose `sourceKey` equals this row's `keyField`. Computed when a row is read or posted; never written.
struct FieldLookup {
    QString keyField;
    QString sourceSet;
    QString sourceKey;
    QString sourceResult;
};

// One column of a record set, declared as data.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // characters, for text columns
    bool required = false;
    std::optional<FieldLookup> lookup;

    bool isNested() const { return type == FieldType::Nested; }
    bool isDerived() const { return lookup.has_value(); }
    bool isStored() const { return !isNested() && !isDerived(); }
    bool isText() const { return type == FieldType::Text || type == FieldType::FixedText; }

    static FieldDef integer(const QString& name, bool required = false) {
        return {name, FieldType::Integer, 0, required, {}};
    }
    static FieldDef floating(const QString& name) { return {name, FieldType::Float, 0, false, {}}; }
    static FieldDef text(const QString& name, int size, bool required = false) {
        return {name, FieldType::Text, size, required, {}};
    }
    static FieldDef fixedText(const QString& name, int size) { return {name, FieldType::FixedText, size, false, {}}; }
    static FieldDef date(const QString& name) { return {name, FieldType::Date, 0, false, {}}; }
    static FieldDef timestamp(const QString& name) { return {name, FieldType::Timestamp, 0, false, {}}; }
    static FieldDef nested(const QString& name) { return {name, FieldType::Nested, 0, false, {}}; }
    static FieldDef derivedText(const QString& name, int size, FieldLookup lookup) {
        return {name, FieldType::Text, size, false, std::move(lookup)};
    }
};
