#pragma once
#include <QAbstractTableModel>

#include <vector>

class QTableView;
class RecordSet;

// A grid's view of a record set: one row per row that the set's filter lets through, in its
// order. The grid and the set's cursor follow each other.
class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    // No columns given: every column of the set, titled with its name.
    RecordSetModel(RecordSet& set, std::vector<Column> columns = {}, QObject* parent = nullptr);
    ~RecordSetModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    RecordSet& recordSet() const { return set_; }

    // Shows the model in a read-only grid of whole rows with a row indicator, whose selected row
    // and the set's cursor follow each other.
    void attachTo(QTableView& grid);

signals:
    void cursorMoved(int row);

private:
    void refreshColumns();

    RecordSet& set_;
    std::vector<Column> declared_;
    std::vector<Column> columns_;
    std::vector<int> fieldIndexes_;
    int subscription_ = 0;
};
