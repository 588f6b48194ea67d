#pragma once
#include <QStyledItemDelegate>

#include <vector>

class RecordSetModel;

// The cell editors of a grid edited in place: per column an input mask, a longest text and the
// characters it takes, as the boxes of the same fields have them. Opening an editor starts
// editing its row.
class FieldEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Editor {
        QString inputMask;      // Qt's mask syntax; empty: none
        int maxLength = 0;      // 0: no limit
        QString allowedPattern; // a regular expression the whole text must match; empty: any text
    };
    FieldEditorDelegate(RecordSetModel& model, std::vector<Editor> editors, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    RecordSetModel& model_;
    std::vector<Editor> editors_;
};
