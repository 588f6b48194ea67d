/*
 * Keeps a QComboBox and one field of the current row of a record set in step in both directions.
 * Each entry carries the value it stores as item data. refresh selects the entry whose data equals
 * the field's text, and chosen writes the chosen entry's data back, first putting a browsing row
 * into edit. Subscriptions to the record set, and to the list set when there is one, are removed
 * in the destructor.
 */
#include "ui/BoundComboBox.h"

#include "base/AppError.h"
#include "data/RecordSet.h"

#include <QComboBox>

BoundComboBox::BoundComboBox(RecordSet& set, const QString& field, QComboBox& box, const QStringList& items)
    : QObject(&box), set_(set), field_(set.requireField(field)), box_(box) {
    box_.addItems(items);
    // In a fixed list the data is the text itself, so the stored value is the text shown.
    for (int i = 0; i < box_.count(); ++i) box_.setItemData(i, items[i]);
    connect(&box_, &QComboBox::activated, this, &BoundComboBox::chosen);
    subscription_ = set_.subscribe([this](RecordSet::Change) { refresh(); });
    refresh();
}

BoundComboBox::BoundComboBox(RecordSet& set, const QString& field, QComboBox& box, RecordSet& list,
                             const QString& keyField, const QString& listField)
    : QObject(&box), set_(set), field_(set.requireField(field)), box_(box), list_(&list), keyField_(keyField),
      listField_(listField) {
    connect(&box_, &QComboBox::activated, this, &BoundComboBox::chosen);
    subscription_ = set_.subscribe([this](RecordSet::Change) { refresh(); });
    listSubscription_ = list_->subscribe([this](RecordSet::Change change) {
        // Only row changes rebuild the entries; other changes of the list are ignored.
        if (change == RecordSet::Change::Rows) refillFromList();
    });
    refillFromList();
}

BoundComboBox::~BoundComboBox() {
    set_.unsubscribe(subscription_);
    if (list_) list_->unsubscribe(listSubscription_);
}

void BoundComboBox::refillFromList() {
    box_.clear();
    // When the list gives no rows, the box stays empty.
    if (const RowList* rows = list_->rows()) {
        const auto key = static_cast<std::size_t>(list_->requireField(keyField_));
        const auto shown = static_cast<std::size_t>(list_->requireField(listField_));
        // Each entry shows listField and carries keyField as its data.
        for (const auto& row : rows->rows) box_.addItem(row->values[shown].toText(), row->values[key].toText());
    }
    // Clearing the box dropped the selection, so refresh selects the current value again.
    refresh();
}

void BoundComboBox::refresh() {
    box_.setEnabled(set_.active());
    const bool hasRow = set_.active() && set_.displayRow() >= 0;
    const QString value = hasRow ? set_.value(field_).toText() : QString();
    // An empty field, or a value that is not in the list, gives -1 and the box shows nothing.
    const int index = value.isEmpty() ? -1 : box_.findData(value, Qt::UserRole, Qt::MatchExactly);
    // The index is set only when it differs.
    if (box_.currentIndex() != index) box_.setCurrentIndex(index);
}

void BoundComboBox::chosen(int index) {
    if (index < 0) return;
    try {
        if (set_.state() == RecordSet::State::Browse) set_.edit();
        set_.setValue(field_, box_.itemData(index).toString());
    } catch (const std::exception& error) {
        // When the edit or the write fails, the message goes out through failed and the box goes
        // back to the field's value.
        emit failed(errorMessage(error));
        refresh();
    }
}
