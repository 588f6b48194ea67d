#pragma once
#include "ui/RecordSetModel.h"

#include <QObject>

class QLineEdit;
class RecordSet;

// A text box that shows one field of the current row of a record set and edits it: typing
// starts editing the row. Text fields take the text at each keystroke; a field that converts
// (a number) takes it when the box is left, or when `commit` is called before a post, and shows
// its edit format while the box has the focus and its display format otherwise.
class BoundLineEdit : public QObject {
    Q_OBJECT
public:
    struct Formats {
        RecordSetModel::Format display; // none: Value::toText
        RecordSetModel::Format edit;    // none: as displayed
        bool writeWhileTyping = true;
    };
    BoundLineEdit(RecordSet& set, const QString& field, QLineEdit& box, Formats formats);
    ~BoundLineEdit() override;

    // Stores text typed into the box and not yet in the field.
    void commit();

signals:
    void failed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typed();
    void refresh();

    RecordSet& set_;
    int field_;
    QLineEdit& box_;
    Formats formats_;
    bool pending_ = false;
    int subscription_ = 0;
};
