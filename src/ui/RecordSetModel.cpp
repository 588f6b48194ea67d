#include "ui/RecordSetModel.h"

#include "data/RecordSet.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

RecordSetModel::RecordSetModel(RecordSet& set, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), set_(set), declared_(std::move(columns)) {
    refreshColumns();
    subscription_ = set_.subscribe([this](RecordSet::Change change) {
        if (change == RecordSet::Change::Rows) {
            beginResetModel();
            refreshColumns();
            endResetModel();
        }
        emit cursorMoved(set_.recNo());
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
    for (const Column& column : columns_) fieldIndexes_.push_back(set_.fieldIndex(column.field));
}

int RecordSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !set_.active() ? 0 : set_.displayCount();
}

int RecordSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto column = static_cast<std::size_t>(index.column());
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(columns_[column].alignment);
    if (role != Qt::DisplayRole || fieldIndexes_[column] < 0) return {};
    return set_.displayValue(index.row(), fieldIndexes_[column]).toText();
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const auto column = static_cast<std::size_t>(section);
    if (column >= columns_.size()) return {};
    if (role == Qt::DisplayRole) return columns_[column].title;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(columns_[column].alignment);
    return {};
}

void RecordSetModel::attachTo(QTableView& grid) {
    grid.setModel(this);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setShowGrid(true);
    grid.verticalHeader()->setDefaultSectionSize(18);
    grid.verticalHeader()->setFixedWidth(12); // the row indicator
    QTableView* view = &grid;
    // A click moves the cursor; a row being edited keeps it where it is.
    connect(grid.selectionModel(), &QItemSelectionModel::currentRowChanged, view, [this](const QModelIndex& current) {
        if (current.isValid() && set_.state() == RecordSet::State::Browse) set_.moveTo(current.row());
    });
    connect(this, &RecordSetModel::cursorMoved, view, [view](int row) {
        if (row >= 0 && view->currentIndex().row() != row) view->selectRow(row);
    });
    connect(this, &QAbstractItemModel::modelReset, view, [this, view] {
        if (set_.recNo() >= 0) view->selectRow(set_.recNo());
    });
    if (set_.recNo() >= 0) view->selectRow(set_.recNo());
}
