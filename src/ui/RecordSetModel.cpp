/*
 * Adapts a RecordSet to a Qt table model. Its columns are the declared ones or, when none are
 * declared, every non-nested field, each mapped to a field index on every refresh. A subscription
 * to the set refreshes the columns on row changes and then either repaints all cells or resets the
 * model, and it always reports the set's cursor through cursorMoved. attachTo and attachEditableTo
 * wire a grid so that its current row and the set's cursor follow each other. In the editable
 * grid, edits go through startEditing and setData, and their errors are reported through
 * editFailed instead of thrown.
 */
#include "ui/RecordSetModel.h"

#include "base/AppError.h"
#include "data/RecordSet.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

RecordSetModel::RecordSetModel(RecordSet& set, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), set_(set), declared_(std::move(columns)) {
    refreshColumns();
    // shownRows_ is the row count the views last learned of, used to tell an in-place change from
    // one that needs a reset.
    shownRows_ = rowCount();
    subscription_ = set_.subscribe([this](RecordSet::Change change) {
        if (change == RecordSet::Change::Rows) {
            // Copies taken before refreshColumns, so the old and new layouts can be compared.
            const std::vector<int> shownFields = fieldIndexes_;
            const std::size_t shownColumns = columns_.size();
            refreshColumns();
            const int rows = rowCount();
            // Rows changed in place keep the grid's editors and selection; anything else resets it.
            if (rows == shownRows_ && shownColumns == columns_.size() && shownFields == fieldIndexes_) {
                // dataChanged needs a non-empty range, so with no rows or no columns nothing is
                // sent.
                if (rows > 0 && !columns_.empty())
                    emit dataChanged(index(0, 0), index(rows - 1, static_cast<int>(columns_.size()) - 1));
            } else {
                beginResetModel();
                shownRows_ = rows;
                endResetModel();
            }
        }
        // Sent on every change, not only on row changes, so the grids resync their current row.
        emit cursorMoved(set_.displayRow());
    });
}

RecordSetModel::~RecordSetModel() { set_.unsubscribe(subscription_); }

// Sets whose columns come from their query change columns at each opening.
void RecordSetModel::refreshColumns() {
    columns_ = declared_;
    if (columns_.empty())
        for (const FieldDef& field : set_.fields())
            if (!field.isNested()) columns_.push_back({field.name, field.name});
    fieldIndexes_.clear();
    // A negative index makes its column show nothing and refuse edits, as data, flags and setData
    // check.
    for (const Column& column : columns_) fieldIndexes_.push_back(set_.fieldIndex(column.field));
}

int RecordSetModel::rowCount(const QModelIndex& parent) const {
    // An inactive set shows no rows.
    return parent.isValid() || !set_.active() ? 0 : set_.displayCount();
}

int RecordSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto column = static_cast<std::size_t>(index.column());
    const Column& c = columns_[column];
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(c.alignment);
    // Only the display and edit roles give text; other roles, and columns without a field, give
    // nothing.
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || fieldIndexes_[column] < 0) return {};
    // A row index beyond the set's current count gives nothing rather than reading past its end.
    if (index.row() >= set_.displayCount()) return {};
    const Value value = set_.displayValue(index.row(), fieldIndexes_[column]);
    // The edit role prefers editText and otherwise falls back to the shown text.
    if (role == Qt::EditRole && c.editText) return c.editText(value);
    return c.displayText ? c.displayText(value) : value.toText();
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers are blank, so the row indicator stays a narrow strip.
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const auto column = static_cast<std::size_t>(section);
    if (column >= columns_.size()) return {};
    if (role == Qt::DisplayRole) return columns_[column].title;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(columns_[column].alignment);
    return {};
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Cells are editable only after attachEditableTo, and only when their column maps to a field.
    if (editable_ && index.isValid() && fieldIndexes_[static_cast<std::size_t>(index.column())] >= 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

template <class F>
bool RecordSetModel::reportingErrors(F&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        emit editFailed(errorMessage(error));
        return false;
    }
}

void RecordSetModel::startEditing(int row) {
    reportingErrors([&] {
        // A row already in edit or insert is left alone, so the cursor does not move off the row
        // being changed.
        if (set_.state() != RecordSet::State::Browse) return;
        set_.moveTo(row);
        set_.edit();
    });
}

bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!editable_ || role != Qt::EditRole || !index.isValid()) return false;
    const int field = fieldIndexes_[static_cast<std::size_t>(index.column())];
    if (field < 0) return false;
    const QString text = value.toString();
    // Comparing with the edit text means an editor committed unchanged leaves the row untouched.
    if (text == data(index, Qt::EditRole).toString()) return false; // left as it was: no change
    return reportingErrors([&] {
        startEditing(index.row());
        // startEditing moves the cursor only in browse, so if another row is in edit or insert the
        // cursor stays there and the write is refused rather than stored into that row.
        if (set_.displayRow() != index.row()) throw AppError(u"%1: o registro não está em edição"_qs.arg(set_.name()));
        set_.setValue(field, text);
    });
}

// The row being inserted stands in the grid where it will be stored; an unchanged one is dropped
// when the grid moves on, and the rows below it move up.
void RecordSetModel::followGridRow(int row) {
    reportingErrors([&] {
        switch (set_.state()) {
        case RecordSet::State::Inactive: return;
        case RecordSet::State::Insert: {
            const int inserted = set_.displayRow();
            if (row == inserted) return;
            // Example: inserted row at 2, unchanged, grid moves to 4. The new row is dropped, the
            // old row 4 becomes row 3, and the cursor goes to 3. Moving up to 1 needs no shift.
            set_.moveTo(!set_.modified() && row > inserted ? row - 1 : row);
            return;
        }
        // In browse or edit, the set moves straight to the grid's row.
        default: set_.moveTo(row);
        }
    });
}

void RecordSetModel::setUpGrid(QTableView& grid) {
    grid.setModel(this);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setShowGrid(true);
    grid.verticalHeader()->setDefaultSectionSize(18);
    grid.verticalHeader()->setFixedWidth(12); // the row indicator
}

void RecordSetModel::attachTo(QTableView& grid) {
    setUpGrid(grid);
    // Read-only: no trigger opens a cell editor.
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    QTableView* view = &grid;
    // A click moves the cursor; a row being edited keeps it where it is.
    connect(grid.selectionModel(), &QItemSelectionModel::currentRowChanged, view, [this](const QModelIndex& current) {
        // Only in browse; while a row is in edit or insert, a click does not move the cursor.
        if (current.isValid() && set_.state() == RecordSet::State::Browse) set_.moveTo(current.row());
    });
    connect(this, &RecordSetModel::cursorMoved, view, [view](int row) {
        // Checking the current row first avoids reselecting it and firing currentRowChanged again.
        if (row >= 0 && view->currentIndex().row() != row) view->selectRow(row);
    });
    connect(this, &QAbstractItemModel::modelReset, view, [this, view] {
        if (set_.recNo() >= 0) view->selectRow(set_.recNo());
    });
    // Shows the set's current row as soon as the grid is attached.
    if (set_.recNo() >= 0) view->selectRow(set_.recNo());
}

void RecordSetModel::attachEditableTo(QTableView& grid) {
    editable_ = true;
    setUpGrid(grid);
    grid.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid.setSelectionBehavior(QAbstractItemView::SelectItems);
    QTableView* view = &grid;
    connect(grid.selectionModel(), &QItemSelectionModel::currentRowChanged, view, [this](const QModelIndex& current) {
        // Every change of row, from a click or a key, goes through followGridRow.
        if (current.isValid()) followGridRow(current.row());
    });
    const auto showCursor = [this, view](int row) {
        // Ignores cursors out of range and a current row that is already right, so setCurrentIndex
        // does not call followGridRow again needlessly.
        if (row < 0 || row >= rowCount() || view->currentIndex().row() == row) return;
        // Keeps the current column; the max with 0 covers a view with no current index, whose
        // column is -1.
        view->setCurrentIndex(index(row, std::max(view->currentIndex().column(), 0)));
    };
    connect(this, &RecordSetModel::cursorMoved, view, showCursor);
    connect(this, &QAbstractItemModel::modelReset, view, [this, showCursor] { showCursor(set_.displayRow()); });
    showCursor(set_.displayRow());
}
