#pragma once
#include "data/FieldDef.h"
#include "data/FilterExpression.h"
#include "data/Row.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Provider;

// A cached record set: fields, rows in memory, a cursor, the browse/edit/insert states, a filter,
// locate, events, nested sets and a change log that an apply writes to the database.
//
// A nested set belongs to a column of its parent's rows: it always shows the children of the
// parent's current row, and its changes live in the change log of the top set of its tree.
class RecordSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Event = std::function<void(RecordSet&)>;
    using LookupResolver = std::function<const RecordSet*(const QString& name)>;
    enum class Change { Rows, Cursor }; // what a listener is told: the rows changed, or only the cursor moved
    using Listener = std::function<void(Change)>;

    RecordSet(QString name, std::vector<FieldDef> fields);
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    // Structure.
    const QString& name() const { return name_; }
    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // without regard to case; -1 when absent
    int requireField(const QString& name) const; // raises an error naming the column
    void defineFields(std::vector<FieldDef> fields); // sets whose columns come from their query
    RecordSet& addNested(const QString& column, std::unique_ptr<RecordSet> child);
    RecordSet* nested(const QString& column) const;
    const std::vector<RecordSet*>& nestedSets() const { return nestedSets_; }
    RecordSet* parent() const { return parent_; }
    RecordSet& root();
    void setProvider(Provider* provider) { provider_ = provider; }
    void setLookupResolver(LookupResolver resolver) { lookupResolver_ = std::move(resolver); }

    // Opening and closing.
    void setParam(const QString& name, const Value& value) { params_[name.toUpper()] = value; }
    void clearParams() { params_.clear(); }
    const std::map<QString, Value>& params() const { return params_; }
    void open();          // loads the rows through the provider
    void createDataSet(); // an empty set in memory
    // Opens the set on rows read elsewhere (a data packet); they hold a value slot per column and
    // count as unchanged.
    void openWith(std::unique_ptr<RowList> rows);
    void close();
    bool active() const { return state_ != State::Inactive; }
    void checkActive() const; // raises the closed-set error
    State state() const { return state_; }

    // Cursor over the rows the filter lets through.
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int index);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return view_.empty(); }
    int recordCount() const { return static_cast<int>(view_.size()); }
    int recNo() const { return cursor_; } // 0-based; -1 without rows
    bool locate(const QString& column, const Value& value, bool caseInsensitive = false);

    // Filter.
    void setFilter(const QString& expression);
    const QString& filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }
    void setFilterCaseInsensitive(bool on) { filterCaseInsensitive_ = on; }

    // Values of the current row (the edit buffer while editing).
    Value value(const QString& column) const { return value(requireField(column)); }
    Value value(int column) const;
    QString text(const QString& column) const { return value(column).toText(); }
    bool isNull(const QString& column) const { return value(column).isNull(); }
    void setValue(const QString& column, const Value& value) { setValue(requireField(column), value); }
    void setValue(int column, const Value& value);
    Value valueAt(int row, int column) const; // a row of the view, for grids
    // What a grid shows: the rows of the view and, while a row is being inserted, that row in the
    // place where it will stand.
    int displayCount() const { return recordCount() + (state_ == State::Insert ? 1 : 0); }
    // The place of the current row among the rows a grid shows; -1 without rows.
    int displayRow() const { return state_ == State::Insert ? insertViewIndex_ : cursor_; }
    Value displayValue(int row, int column) const;
    // Every stored row of the set in its order, whatever the filter; null while closed.
    const RowList* rows() const { return rowList(); }
    // A value as a field of this type holds it; texts are cut to the field's size. Raises an
    // error naming the field when the value cannot be read as its type.
    static Value convertForField(const FieldDef& field, const Value& value);
    // A row of the whole set whose column `key` equals `keyValue`, without moving the cursor.
    std::optional<Value> lookup(const QString& key, const Value& keyValue, const QString& result) const;

    // Editing.
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void remove(); // deletes the current row
    void finishEditing(); // posts a changed row, cancels an unchanged one
    bool modified() const { return modified_; }
    int changeCount() const;  // pending changes of the whole tree
    void applyUpdates();      // writes the change log of the whole tree

    Event onNewRecord, beforePost, afterPost, afterDelete;

    // Grids follow the set through listeners.
    int subscribe(Listener listener);
    void unsubscribe(int id);

private:
    RowList* rowList() const;
    Row* currentRow() const; // the row nested sets hang from
    void checkCanModify() const;
    void ensureParentEditing();
    void rebuildView(const Row* keepOn = nullptr);
    bool viewIsWholeList() const;
    void setCursor(int index);
    void rebindNested();
    void notify(Change change = Change::Rows);
    void completeNestedEdits();
    void cancelNestedEdits();
    void storeEditBuffer();
    void checkRequired() const;
    void computeDerived(Row& row) const;
    void computeDerivedTree(RowList& list);
    void clearChangeLog(RowList& list);
    std::unique_ptr<Row> newRow() const;
    bool passesFilter(const Row& row) const;
    void startInsert(bool atEnd);
    const LookupResolver& resolver() const;

    QString name_;
    std::vector<FieldDef> fields_;
    std::vector<int> nestedColumns_; // field index of each nested set, in order
    std::vector<std::unique_ptr<RecordSet>> ownedNested_;
    std::vector<RecordSet*> nestedSets_;
    RecordSet* parent_ = nullptr;
    int nestedSlot_ = -1; // index into the parent row's children
    Provider* provider_ = nullptr;
    LookupResolver lookupResolver_;
    std::map<QString, Value> params_;

    std::unique_ptr<RowList> ownRows_;
    RowList* boundRows_ = nullptr; // nested sets: the children list they show
    std::vector<Row*> view_;
    int cursor_ = -1;
    bool eof_ = true, bof_ = true;
    State state_ = State::Inactive;

    std::unique_ptr<Row> insertRow_;
    std::size_t insertPosition_ = 0;
    int insertViewIndex_ = 0;
    std::vector<Value> editValues_;
    bool modified_ = false;
    bool posting_ = false;
    // Top set of a tree only: posts storing their rows, and the after-post steps waiting for them.
    int storingDepth_ = 0;
    std::vector<RecordSet*> waitingAfterPost_;

    QString filterText_;
    std::optional<FilterExpression> filterExpression_;
    int filterColumn_ = -1;
    bool filtered_ = false;
    bool filterCaseInsensitive_ = true;

    std::map<int, Listener> listeners_;
    int nextListenerId_ = 1;
};
