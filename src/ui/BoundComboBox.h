#pragma once
#include <QObject>
#include <QString>

class QComboBox;
class RecordSet;

// A drop-down list bound to one field of the current row of a record set. Either a fixed list of
// texts, stored as chosen, or the rows of another record set: it lists their `listField` and
// stores the `keyField` of the row chosen. A value that is not in the list shows nothing.
// Choosing an entry starts editing the row.
class BoundComboBox : public QObject {
    Q_OBJECT
public:
    BoundComboBox(RecordSet& set, const QString& field, QComboBox& box, const QStringList& items);
    BoundComboBox(RecordSet& set, const QString& field, QComboBox& box, RecordSet& list, const QString& keyField,
                  const QString& listField);
    ~BoundComboBox() override;

signals:
    void failed(const QString& message);

private:
    void chosen(int index);
    void refresh();
    void refillFromList();

    RecordSet& set_;
    int field_;
    QComboBox& box_;
    RecordSet* list_ = nullptr;
    QString keyField_, listField_;
    int subscription_ = 0, listSubscription_ = 0;
};
