/*
 * Keeps the rows of a record set in memory, with a cursor over a filtered view, an edit buffer and
 * a pending-change count that the provider's apply writes back. Nested sets own no rows: each is
 * bound to the children list of its parent's current row, and rebindNested re-points them whenever
 * the cursor, an insert or a post changes that row. Editing goes Browse → Edit or Insert → post or
 * cancel, and moving the cursor first finishes the edit in progress. Posts within one tree share a
 * depth counter and a waiting list on the root, so after-post steps run only once the outermost
 * post has stored its row. Listeners hear every change through notify.
 */
#include "data/RecordSet.h"

#include "base/AppError.h"
#include "data/Provider.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

// Sets the flag for the scope and clears it on every exit, exceptions included. While it is set, a
// post or finishEditing reached again for the same set returns at once.
struct PostingGuard {
    bool& flag;
    explicit PostingGuard(bool& f) : flag(f) { flag = true; }
    ~PostingGuard() { flag = false; }
};

// Counts the posts of one tree that are storing their rows. When the outermost one fails, the
// write-through steps waiting for it are dropped: their changes stay pending.
struct StoringScope {
    int& depth;
    std::vector<RecordSet*>& waiting;
    StoringScope(int& d, std::vector<RecordSet*>& w) : depth(d), waiting(w) { ++depth; }
    ~StoringScope() {
        // Only the outermost scope that ends by an exception drops the waiting steps; inner scopes
        // leave the list for the outer post.
        if (--depth == 0 && std::uncaught_exceptions() > 0) waiting.clear();
    }
};

AppError notEditing(const QString& set) {
    return AppError(u"%1: o registro não está em edição ou inclusão"_qs.arg(set));
}

double parseDecimal(const QString& text, bool* ok) {
    QString normalized = text.trimmed();
    // A comma counts as the decimal point: "1,5" becomes 1.5.
    normalized.replace(u',', u'.');
    const double number = normalized.toDouble(ok);
    if (!std::isfinite(number)) *ok = false; // "inf" and "nan" are no amounts
    return number;
}

} // namespace

// Converts an incoming value to the field's type or raises AppError with the offending text. A
// null passes through as null for every type, including Nested.
Value RecordSet::convertForField(const FieldDef& field, const Value& value) {
    if (value.isNull()) return {};
    const auto invalid = [&](const QString& what) {
        return AppError(u"'%1' não é %2 para o campo '%3'"_qs.arg(value.toText(), what, field.name));
    };
    switch (field.type) {
    case FieldType::Integer: {
        if (value.kind() == Value::Kind::Integer) return value;
        if (value.kind() == Value::Kind::Float) return Value(value.toInteger());
        bool ok = false;
        const qint64 number = value.toText().trimmed().toLongLong(&ok);
        if (!ok) throw invalid(u"um valor inteiro válido"_qs);
        return Value(number);
    }
    case FieldType::Float: {
        if (value.kind() == Value::Kind::Float) return value;
        if (value.kind() == Value::Kind::Integer) return Value(value.toDouble());
        bool ok = false;
        const double number = parseDecimal(value.toText(), &ok);
        if (!ok) throw invalid(u"um valor numérico válido"_qs);
        return Value(number);
    }
    case FieldType::Text:
    case FieldType::FixedText: {
        QString text = value.toText();
        // A size of 0 sets no limit; with size 3, "abcd" is stored as "abc".
        if (field.size > 0 && text.size() > field.size) text.truncate(field.size);
        // Empty text is stored as null, so clearing a text column makes it null.
        if (text.isEmpty()) return {};
        return Value(text);
    }
    case FieldType::Date: {
        if (value.kind() == Value::Kind::Date) return value;
        if (value.kind() == Value::Kind::Timestamp) return Value(value.toDate());
        const QDate date = QDate::fromString(value.toText().trimmed(), u"dd/MM/yyyy");
        if (!date.isValid()) throw invalid(u"uma data válida"_qs);
        return Value(date);
    }
    case FieldType::Timestamp: {
        if (value.kind() == Value::Kind::Timestamp) return value;
        if (value.kind() == Value::Kind::Date) return Value(value.toDateTime());
        const QString text = value.toText().trimmed();
        QDateTime moment = QDateTime::fromString(text, u"dd/MM/yyyy hh:mm:ss");
        // Text holding only the date gives that date at midnight.
        if (!moment.isValid()) moment = QDateTime(QDate::fromString(text, u"dd/MM/yyyy"), QTime(0, 0));
        if (!moment.isValid()) throw invalid(u"uma data e hora válida"_qs);
        return Value(moment);
    }
    // Nested fields leave the switch and reach the throw below.
    case FieldType::Nested: break;
    }
    throw AppError(u"O campo '%1' não recebe valores"_qs.arg(field.name));
}

namespace {

// A null matches only a null. Values of the same non-text kind compare directly; any other pair
// compares by text, so an Integer 5 matches the text "5". The case flag applies only to that text
// compare.
bool sameValue(const Value& stored, const Value& wanted, bool caseInsensitive) {
    if (stored.isNull() || wanted.isNull()) return stored.isNull() && wanted.isNull();
    if (stored.kind() == wanted.kind() && stored.kind() != Value::Kind::Text) return stored == wanted;
    return stored.toText().compare(wanted.toText(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

} // namespace

RecordSet::RecordSet(QString name, std::vector<FieldDef> fields) : name_(std::move(name)), fields_(std::move(fields)) {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].isNested()) nestedColumns_.push_back(static_cast<int>(i));
}

RecordSet::~RecordSet() = default;

int RecordSet::fieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

int RecordSet::requireField(const QString& name) const {
    const int index = fieldIndex(name);
    if (index < 0) throw AppError(u"%1: campo '%2' não encontrado"_qs.arg(name_, name));
    return index;
}

// Field indexes may shift, so the filter column is looked up again; a filter on a column that is
// now missing raises here.
void RecordSet::defineFields(std::vector<FieldDef> fields) {
    if (active() || !nestedSets_.empty()) throw AppError(u"%1: os campos só mudam com o conjunto fechado"_qs.arg(name_));
    fields_ = std::move(fields);
    filterColumn_ = -1;
    if (filterExpression_) filterColumn_ = requireField(filterExpression_->column());
}

// The nested set's slot is its position in nestedSets_ and also the index into each row's
// children, so slots must stay in the order they are added.
RecordSet& RecordSet::addNested(const QString& column, std::unique_ptr<RecordSet> child) {
    fields_.push_back(FieldDef::nested(column));
    nestedColumns_.push_back(static_cast<int>(fields_.size() - 1));
    child->parent_ = this;
    child->nestedSlot_ = static_cast<int>(nestedSets_.size());
    nestedSets_.push_back(child.get());
    ownedNested_.push_back(std::move(child));
    return *nestedSets_.back();
}

RecordSet* RecordSet::nested(const QString& column) const {
    for (std::size_t i = 0; i < nestedSets_.size(); ++i)
        if (fields_[static_cast<std::size_t>(nestedColumns_[i])].name.compare(column, Qt::CaseInsensitive) == 0)
            return nestedSets_[i];
    return nullptr;
}

RecordSet& RecordSet::root() { return parent_ ? parent_->root() : *this; }

const RecordSet::LookupResolver& RecordSet::resolver() const {
    return parent_ ? parent_->resolver() : lookupResolver_;
}

// A nested set sees the children list of its parent's current row; only a top set owns its rows.
RowList* RecordSet::rowList() const { return parent_ ? boundRows_ : ownRows_.get(); }

// During an insert the current row is the new row, which is not yet in the view.
Row* RecordSet::currentRow() const {
    if (state_ == State::Insert) return insertRow_.get();
    if (cursor_ < 0 || cursor_ >= recordCount()) return nullptr;
    return view_[static_cast<std::size_t>(cursor_)];
}

// ---- opening and closing ----

void RecordSet::open() {
    if (parent_) throw AppError(u"%1 é aberto junto com o conjunto a que pertence"_qs.arg(name_));
    if (!provider_) throw AppError(u"%1 não tem de onde ler os registros"_qs.arg(name_));
    close();
    openWith(provider_->load(*this));
}

// Derived fields of the whole tree are computed before the view is built and the nested sets are
// bound.
void RecordSet::openWith(std::unique_ptr<RowList> rows) {
    if (parent_) throw AppError(u"%1 é aberto junto com o conjunto a que pertence"_qs.arg(name_));
    close();
    ownRows_ = std::move(rows);
    for (auto& row : ownRows_->rows) row->list = ownRows_.get();
    computeDerivedTree(*ownRows_);
    state_ = State::Browse;
    rebuildView();
    rebindNested();
    notify();
}

void RecordSet::createDataSet() {
    if (parent_) throw AppError(u"%1 é aberto junto com o conjunto a que pertence"_qs.arg(name_));
    close();
    ownRows_ = std::make_unique<RowList>();
    state_ = State::Browse;
    rebuildView();
    rebindNested();
    notify();
}

void RecordSet::close() {
    // Closing is a no-op on a closed set; otherwise it closes every nested set too.
    if (state_ == State::Inactive) return;
    state_ = State::Inactive;
    insertRow_.reset();
    editValues_.clear();
    modified_ = false;
    ownRows_.reset();
    boundRows_ = nullptr;
    view_.clear();
    cursor_ = -1;
    eof_ = bof_ = true;
    for (RecordSet* child : nestedSets_) child->close();
    notify();
}

// ---- cursor ----

void RecordSet::setCursor(int index) {
    // The index is clamped into the view: 7 on a three-row view gives 2; an empty view gives -1
    // with eof and bof both set.
    cursor_ = view_.empty() ? -1 : std::clamp(index, 0, recordCount() - 1);
    eof_ = bof_ = view_.empty();
}

void RecordSet::rebuildView(const Row* keepOn) {
    const int previous = cursor_;
    view_.clear();
    if (RowList* list = rowList()) {
        view_.reserve(list->rows.size());
        for (const auto& row : list->rows)
            if (passesFilter(*row)) view_.push_back(row.get());
    }
    // A cursor of -1 restarts at 0; a keepOn row still in the view wins over the old index.
    int index = previous < 0 ? 0 : previous;
    if (keepOn) {
        const auto found = std::find(view_.begin(), view_.end(), keepOn);
        if (found != view_.end()) index = static_cast<int>(found - view_.begin());
    }
    setCursor(index);
}

// Points the nested sets at the children of the current row. A nested set that still shows the
// same children keeps its cursor and its editing; one that shows other children starts afresh.
void RecordSet::rebindNested() {
    Row* current = currentRow();
    for (RecordSet* child : nestedSets_) {
        RowList* list = current ? &current->children[static_cast<std::size_t>(child->nestedSlot_)] : nullptr;
        // The same list is kept only if the child set is still active, so a closed child is always
        // set up afresh.
        const bool sameChildren = list && list == child->boundRows_ && child->state_ != State::Inactive;
        if (sameChildren) {
            const Row* keep = child->cursor_ >= 0 && child->cursor_ < child->recordCount()
                                  ? child->view_[static_cast<std::size_t>(child->cursor_)]
                                  : nullptr;
            child->rebuildView(keep);
        } else {
            // Children of a closed set stay closed.
            child->state_ = state_ == State::Inactive ? State::Inactive : State::Browse;
            child->insertRow_.reset();
            child->editValues_.clear();
            child->modified_ = false;
            child->boundRows_ = list;
            child->cursor_ = -1;
            child->rebuildView();
        }
        // Rebinding recurses so grandchildren follow the new current child rows.
        child->rebindNested();
        child->notify();
    }
}

void RecordSet::first() {
    finishEditing();
    setCursor(0);
    rebindNested();
    notify(Change::Cursor);
}

void RecordSet::last() {
    finishEditing();
    setCursor(recordCount() - 1);
    rebindNested();
    notify(Change::Cursor);
}

void RecordSet::next() {
    finishEditing();
    if (cursor_ + 1 < recordCount()) {
        ++cursor_;
        bof_ = false;
        rebindNested();
        notify(Change::Cursor);
    } else {
        // At the last row only eof is set: the cursor does not move and no one is notified.
        eof_ = true;
    }
}

void RecordSet::prior() {
    finishEditing();
    if (cursor_ > 0) {
        --cursor_;
        eof_ = false;
        rebindNested();
        notify(Change::Cursor);
    } else {
        bof_ = true;
    }
}

void RecordSet::moveTo(int index) {
    // Moving to the current index in Browse does nothing; in Edit or Insert it still finishes the
    // edit.
    if (index == cursor_ && state_ == State::Browse) return;
    finishEditing();
    setCursor(index);
    rebindNested();
    notify(Change::Cursor);
}

bool RecordSet::locate(const QString& column, const Value& value, bool caseInsensitive) {
    const int index = requireField(column);
    // Finishing the edit first may post it, and that can change the view being searched.
    finishEditing();
    // Only rows that pass the filter are searched, and the first match wins.
    for (std::size_t i = 0; i < view_.size(); ++i) {
        if (!sameValue(view_[i]->values[static_cast<std::size_t>(index)], value, caseInsensitive)) continue;
        setCursor(static_cast<int>(i));
        rebindNested();
        notify(Change::Cursor);
        return true;
    }
    return false;
}

// Searches the whole row list, ignoring the filter and cursor, with a case-sensitive text compare.
// nullopt means the set is closed or no row matches; a matching row with a null result gives a
// null Value instead.
std::optional<Value> RecordSet::lookup(const QString& key, const Value& keyValue, const QString& result) const {
    const RowList* list = rowList();
    if (!list) return std::nullopt;
    const auto keyIndex = static_cast<std::size_t>(requireField(key));
    const auto resultIndex = static_cast<std::size_t>(requireField(result));
    for (const auto& row : list->rows)
        if (sameValue(row->values[keyIndex], keyValue, false)) return row->values[resultIndex];
    return std::nullopt;
}

// ---- filter ----

void RecordSet::setFilter(const QString& expression) {
    if (expression.trimmed().isEmpty()) {
        filterExpression_.reset();
        filterColumn_ = -1;
    } else {
        // Parsing and column lookup come before any state changes, so a bad expression raises and
        // leaves the old filter in place.
        FilterExpression parsed = FilterExpression::parse(expression);
        filterColumn_ = requireField(parsed.column());
        filterExpression_ = std::move(parsed);
    }
    filterText_ = expression;
    // The text is kept even while filtering is off; the view is rebuilt only when the filter is in
    // effect.
    if (filtered_ && active()) {
        finishEditing();
        cursor_ = 0;
        rebuildView();
        rebindNested();
        notify();
    }
}

void RecordSet::setFiltered(bool on) {
    if (filtered_ == on) return;
    filtered_ = on;
    if (!active()) return;
    finishEditing();
    cursor_ = 0;
    rebuildView();
    rebindNested();
    notify();
}

bool RecordSet::passesFilter(const Row& row) const {
    if (!filtered_ || !filterExpression_) return true;
    const Value& v = row.values[static_cast<std::size_t>(filterColumn_)];
    const Qt::CaseSensitivity cs = filterCaseInsensitive_ ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Non-text values are matched against their text form.
    if (const QString* text = v.textIfText()) return filterExpression_->matches(*text, cs);
    return filterExpression_->matches(v.toText(), cs);
}

// ---- values ----

Value RecordSet::value(int column) const {
    const auto i = static_cast<std::size_t>(column);
    // In Insert the value comes from the new row through currentRow.
    if (state_ == State::Edit) return editValues_.at(i);
    const Row* row = currentRow();
    return row ? row->values.at(i) : Value();
}

Value RecordSet::valueAt(int row, int column) const {
    if (row == cursor_ && state_ == State::Edit) return editValues_.at(static_cast<std::size_t>(column));
    return view_.at(static_cast<std::size_t>(row))->values.at(static_cast<std::size_t>(column));
}

// The row being inserted is shown at insertViewIndex_ and rows after it move down one: with
// insertViewIndex_ 2, display row 3 reads view row 2.
Value RecordSet::displayValue(int row, int column) const {
    if (state_ == State::Insert) {
        if (row == insertViewIndex_) return insertRow_->values.at(static_cast<std::size_t>(column));
        if (row > insertViewIndex_) --row;
    }
    return valueAt(row, column);
}

void RecordSet::setValue(int column, const Value& value) {
    if (state_ != State::Edit && state_ != State::Insert) throw notEditing(name_);
    const FieldDef& field = fields_.at(static_cast<std::size_t>(column));
    // Conversion raises before anything is stored, leaving the buffer unchanged.
    Value converted = convertForField(field, value);
    auto& values = state_ == State::Edit ? editValues_ : insertRow_->values;
    values[static_cast<std::size_t>(column)] = std::move(converted);
    modified_ = true;
    if (!listeners_.empty()) notify();
}

// A derived field takes its key column's value, finds the source set by name through the root's
// resolver and looks the key up there. A null key, no resolver, no source set or no match all give
// null.
void RecordSet::computeDerived(Row& row) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& field = fields_[i];
        if (!field.isDerived()) continue;
        const Value& key = row.values[static_cast<std::size_t>(requireField(field.lookup->keyField))];
        const RecordSet* source = resolver() ? resolver()(field.lookup->sourceSet) : nullptr;
        std::optional<Value> found;
        if (!key.isNull() && source) found = source->lookup(field.lookup->sourceKey, key, field.lookup->sourceResult);
        row.values[i] = found ? *found : Value();
    }
}

void RecordSet::computeDerivedTree(RowList& list) {
    const bool hasDerived =
        std::any_of(fields_.begin(), fields_.end(), [](const FieldDef& f) { return f.isDerived(); });
    for (auto& row : list.rows) {
        if (hasDerived) computeDerived(*row);
        for (RecordSet* child : nestedSets_)
            child->computeDerivedTree(row->children[static_cast<std::size_t>(child->nestedSlot_)]);
    }
}

// ---- editing ----

std::unique_ptr<Row> RecordSet::newRow() const { return Row::make(fields_.size(), nestedSets_.size()); }

void RecordSet::checkActive() const {
    if (state_ == State::Inactive) throw AppError(u"%1 não está aberto"_qs.arg(name_));
}

// Modification needs nothing beyond the set being open.
void RecordSet::checkCanModify() const { checkActive(); }

// A change to a child row puts the parent row into Edit, so the change is completed with the
// parent's post.
void RecordSet::ensureParentEditing() {
    if (!parent_) return;
    if (!parent_->currentRow())
        throw AppError(u"%1: não há registro em %2 a que o novo registro pertença"_qs.arg(name_, parent_->name_));
    if (parent_->state_ == State::Browse) parent_->edit();
}

void RecordSet::insert() { startInsert(false); }
void RecordSet::append() { startInsert(true); }

void RecordSet::startInsert(bool atEnd) {
    checkCanModify();
    finishEditing();
    ensureParentEditing();
    RowList* list = rowList();
    if (!list) throw AppError(u"%1 não está aberto"_qs.arg(name_));
    // By default the new row goes to the end of the list.
    insertPosition_ = list->rows.size();
    insertViewIndex_ = atEnd || cursor_ < 0 ? recordCount() : cursor_;
    // When the view is the whole list, a view index is a list index. Otherwise the current row's
    // list position is searched: a filtered cursor at 1 on list row 4 gives insertPosition_ 4 and
    // insertViewIndex_ 1.
    if (!atEnd && cursor_ >= 0 && viewIsWholeList()) {
        insertPosition_ = static_cast<std::size_t>(cursor_);
    } else if (!atEnd && cursor_ >= 0) {
        const Row* current = view_[static_cast<std::size_t>(cursor_)];
        const auto at = std::find_if(list->rows.begin(), list->rows.end(),
                                     [&](const std::unique_ptr<Row>& r) { return r.get() == current; });
        insertPosition_ = static_cast<std::size_t>(at - list->rows.begin());
    }
    insertRow_ = newRow();
    state_ = State::Insert;
    modified_ = false;
    rebindNested();
    try {
        if (onNewRecord) onNewRecord(*this);
    } catch (...) {
        // A failing new-record step leaves no half-made row behind.
        cancel();
        throw;
    }
    // Values set by onNewRecord do not count as changes, so a new row the user never touches is
    // cancelled, not posted, by finishEditing.
    modified_ = false;
    notify();
}

void RecordSet::edit() {
    checkCanModify();
    if (state_ == State::Edit || state_ == State::Insert) return;
    // Editing an empty view starts a new row instead.
    if (view_.empty()) {
        append();
        return;
    }
    ensureParentEditing();
    // The edit works on a copy; the row changes only when the post stores it.
    editValues_ = currentRow()->values;
    state_ = State::Edit;
    modified_ = false;
    notify();
}

void RecordSet::completeNestedEdits() {
    for (RecordSet* child : nestedSets_) child->finishEditing();
}

void RecordSet::cancelNestedEdits() {
    // Only children in Edit or Insert are cancelled; cancel does nothing in Browse.
    for (RecordSet* child : nestedSets_)
        if (child->state_ == State::Edit || child->state_ == State::Insert) child->cancel();
}

void RecordSet::finishEditing() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    if (posting_) return; // its own post is under way and completes it
    completeNestedEdits();
    // An edit or insert with no changed value is dropped, not stored.
    if (modified_)
        post();
    else
        cancel();
}

void RecordSet::checkRequired() const {
    const auto& values = state_ == State::Edit ? editValues_ : insertRow_->values;
    // Derived and nested fields are never required.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].required && fields_[i].isStored() && values[i].isNull())
            throw AppError(u"Campo '%1' deve ter um valor"_qs.arg(fields_[i].name));
}

void RecordSet::storeEditBuffer() {
    if (state_ == State::Edit) {
        Row* row = view_[static_cast<std::size_t>(cursor_)];
        // Only a row's first modification keeps its original values and adds one pending change;
        // editing an already modified or inserted row adds nothing.
        if (row->status == RowStatus::Unchanged) {
            row->original = std::make_unique<std::vector<Value>>(std::move(row->values));
            row->status = RowStatus::Modified;
            addPending(row->list, 1);
        }
        row->values = std::move(editValues_);
        editValues_.clear();
        computeDerived(*row);
        state_ = State::Browse;
        // An edited row may now fail the filter, so a filtered view is rebuilt, keeping the cursor
        // on the row if it still passes.
        if (viewIsWholeList()) setCursor(cursor_);
        else rebuildView(row);
        return;
    }
    Row* row = insertRow_.get();
    row->status = RowStatus::Inserted;
    computeDerived(*row);
    RowList* list = rowList();
    row->list = list;
    // Rows already posted into the new row's nested sets count from now on as well.
    addPending(list, 1 + row->pendingBelow());
    // This is checked before the insert, because afterwards the list is one row longer than the
    // view.
    const bool wholeList = viewIsWholeList();
    list->rows.insert(list->rows.begin() + static_cast<std::ptrdiff_t>(insertPosition_), std::move(insertRow_));
    state_ = State::Browse;
    if (wholeList) {
        view_.insert(view_.begin() + static_cast<std::ptrdiff_t>(insertPosition_), row);
        setCursor(static_cast<int>(insertPosition_));
    } else {
        rebuildView(row);
    }
}

// Without a filter the view is the row list itself, so a post that stores one row moves the view
// by that row alone: a pass over every row at each post would make filling a set row by row
// quadratic (the search over a million processes, an answer of thousands of shipments).
bool RecordSet::viewIsWholeList() const {
    // The view is the whole list when no filter is in effect and it holds as many rows as the
    // list.
    const RowList* list = rowList();
    return !(filtered_ && filterExpression_) && list && view_.size() == list->rows.size();
}

// A post first completes the edits of its nested sets. The write-through of such a completed
// post (its after-post step) waits until the enclosing post has stored its own row: otherwise the
// chain could apply the tree, or finish the enclosing row, in the middle of that row's post.
void RecordSet::post() {
    checkActive();
    if (state_ == State::Browse) return;
    if (posting_) return; // a post requested while this set's post runs joins it
    // Depth and waiting list live on the root, so every post in the tree shares them.
    RecordSet& top = root();
    {
        PostingGuard guard(posting_);
        StoringScope storing(top.storingDepth_, top.waitingAfterPost_);
        completeNestedEdits();
        // If this step or the required-field check raises, the guards unwind and the set stays in
        // Edit or Insert with its buffer intact.
        if (beforePost) beforePost(*this);
        checkRequired();
        storeEditBuffer();
        modified_ = false;
    }
    rebindNested();
    notify();
    // Deferred when another post is still storing. A parent post is at depth 1, its
    // completeNestedEdits posts a child at depth 2; the child's scope drops back to 1, so the
    // child queues itself. The parent stores, reaches 0, then runs the child's step and its own.
    if (top.storingDepth_ > 0) {
        top.waitingAfterPost_.push_back(this);
        return;
    }
    // The list is emptied before the steps run, so a step that posts again starts a fresh list.
    const std::vector<RecordSet*> waiting = std::exchange(top.waitingAfterPost_, {});
    for (RecordSet* set : waiting)
        if (set->afterPost) set->afterPost(*set);
    if (afterPost) afterPost(*this);
}

void RecordSet::cancel() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    cancelNestedEdits();
    const bool wasInsert = state_ == State::Insert;
    state_ = State::Browse;
    insertRow_.reset();
    editValues_.clear();
    modified_ = false;
    // After an insert the nested sets were bound to the discarded row's children; an edit's row
    // and children remain, so no rebind is needed.
    if (wasInsert) rebindNested();
    notify();
}

void RecordSet::remove() {
    checkCanModify();
    // A row still being inserted is just discarded.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (view_.empty()) throw AppError(u"%1: não há registro para excluir"_qs.arg(name_));
    ensureParentEditing();
    Row* row = view_[static_cast<std::size_t>(cursor_)];
    RowList* list = rowList();
    const auto at = std::find_if(list->rows.begin(), list->rows.end(),
                                 [&](const std::unique_ptr<Row>& r) { return r.get() == row; });
    std::unique_ptr<Row> removed = std::move(*at);
    list->rows.erase(at);
    // A row that never reached the database leaves no trace; any other is deleted at the apply,
    // and the database removes its children: their own changes are dropped.
    if (removed->status == RowStatus::Inserted) {
        // An inserted row with two pending child changes takes 3 off the count.
        addPending(list, -(1 + removed->pendingBelow()));
    } else {
        // An unchanged row adds one change, the delete; a modified row's change already counted
        // becomes the delete. Its children's changes are subtracted and the children dropped.
        addPending(list, (removed->status == RowStatus::Unchanged ? 1 : 0) - removed->pendingBelow());
        removed->children.clear();
        list->deleted.push_back(std::move(removed));
    }
    rebuildView();
    rebindNested();
    notify();
    if (afterDelete) afterDelete(*this);
}

// ---- change log ----

// Changes posted under a row that is itself still being inserted count too, although they reach
// the top set's count only when that row is posted.
int RecordSet::changeCount() const {
    int count = 0;
    const RecordSet* top = this;
    // Rows still in Insert along the parent chain are not yet in any list, so their pending
    // children are added here.
    for (const RecordSet* s = this; s; s = s->parent_) {
        if (s->state_ == State::Insert && s->insertRow_) count += s->insertRow_->pendingBelow();
        top = s;
    }
    return count + (top->ownRows_ ? top->ownRows_->pending : 0);
}

void RecordSet::clearChangeLog(RowList& list) {
    if (list.pending == 0) return;
    list.deleted.clear();
    // Statuses and originals are reset in every level below as well.
    for (auto& row : list.rows) {
        row->status = RowStatus::Unchanged;
        row->original.reset();
        for (RowList& children : row->children) clearChangeLog(children);
    }
    list.pending = 0;
}

void RecordSet::applyUpdates() {
    // The root's own finishEditing may apply the changes itself, so the count is checked again
    // after it.
    finishEditing();
    RecordSet& top = root();
    if (top.changeCount() == 0) return;
    top.finishEditing(); // may itself end in an apply (the process row's own rule)
    if (top.changeCount() == 0) return;
    if (!top.provider_) throw AppError(u"%1 não tem onde gravar as alterações"_qs.arg(top.name_));
    // If the apply raises, the change log below is not cleared and every change stays pending.
    top.provider_->apply(*top.ownRows_);
    top.clearChangeLog(*top.ownRows_);
}

// ---- listeners ----

int RecordSet::subscribe(Listener listener) {
    listeners_[nextListenerId_] = std::move(listener);
    // Ids come from an increasing counter, so an id is not reused within a set.
    return nextListenerId_++;
}

void RecordSet::unsubscribe(int id) { listeners_.erase(id); }

void RecordSet::notify(Change change) {
    for (auto& [id, listener] : listeners_) listener(change);
}
