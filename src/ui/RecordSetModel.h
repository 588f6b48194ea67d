#pragma once
#include "data/Value.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class QTableView;
class RecordSet;

// A grid's view of a record set: one row per row that the set's filter lets through, in its
// order, and the row being inserted in its place. The grid and the set's cursor follow each other.
class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Format = std::function<QString(const Value&)>;
    struct Column {
        Column(QString field, QString title, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
               Format displayText = {}, Format editText = {})
            : field(std::move(field)), title(std::move(title)), alignment(alignment),
              displayText(std::move(displayText)), editText(std::move(editText)) {}
        QString field;
        QString title;
        Qt::Alignment alignment;
        Format displayText; // how the grid shows a value; none: Value::toText
        Format editText;    // how a cell editor starts; none: as shown
    };

    // No columns given: every column of the set, titled with its name.
    RecordSetModel(RecordSet& set, std::vector<Column> columns = {}, QObject* parent = nullptr);
    ~RecordSetModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A changed cell puts its row into edit (or keeps it in insert) and stores the text in the
    // field; a text the field cannot take is refused through editFailed.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    RecordSet& recordSet() const { return set_; }
    const Column& column(int section) const { return columns_.at(static_cast<std::size_t>(section)); }

    // Shows the model in a read-only grid of whole rows with a row indicator, whose selected row
    // and the set's cursor follow each other.
    void attachTo(QTableView& grid);
    // Shows the model in a grid edited in place, cell by cell: typing into a cell starts editing
    // its row; moving to another row posts the row being edited (or drops it when unchanged).
    void attachEditableTo(QTableView& grid);
    // Moves the set to a row of the grid, as a click on it does.
    void followGridRow(int row);
    // Puts the row of a cell about to be edited into edit; errors go to editFailed.
    void startEditing(int row);

signals:
    void cursorMoved(int row);
    void editFailed(const QString& message);

private:
    void refreshColumns();
    void setUpGrid(QTableView& grid);
    template <class F>
    bool reportingErrors(F&& step);

    RecordSet& set_;
    std::vector<Column> declared_;
    std::vector<Column> columns_;
    std::vector<int> fieldIndexes_;
    int shownRows_ = 0;
    bool editable_ = false;
    int subscription_ = 0;
};
