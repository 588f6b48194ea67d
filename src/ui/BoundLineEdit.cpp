/*
 * Binds a QLineEdit to one field of the current row. Each keystroke marks the text as pending and
 * either writes it at once or only puts the row into edit. Leaving the box, or calling commit,
 * writes text that is still pending. Changes of the record set refresh the box, except while that
 * would overwrite pending text of an edited row, and the focus decides which format is shown.
 */
#include "ui/BoundLineEdit.h"

#include "base/AppError.h"
#include "data/RecordSet.h"
#include "ui/WidgetBoxes.h"

#include <QEvent>
#include <QLineEdit>

BoundLineEdit::BoundLineEdit(RecordSet& set, const QString& field, QLineEdit& box, Formats formats)
    : QObject(&box), set_(set), field_(set.requireField(field)), box_(box), formats_(std::move(formats)) {
    const FieldDef& def = set_.fields()[static_cast<std::size_t>(field_)];
    // The length limit comes from the size of a text field, unless an input mask sets its own.
    if (def.isText() && def.size > 0 && box_.inputMask().isEmpty()) box_.setMaxLength(def.size);
    connect(&box_, &QLineEdit::textEdited, this, &BoundLineEdit::typed);
    connect(&box_, &QLineEdit::editingFinished, this, &BoundLineEdit::commit);
    box_.installEventFilter(this);
    subscription_ = set_.subscribe([this](RecordSet::Change) { refresh(); });
    refresh();
}

BoundLineEdit::~BoundLineEdit() { set_.unsubscribe(subscription_); }

void BoundLineEdit::typed() {
    pending_ = true;
    if (formats_.writeWhileTyping) {
        // Writes every keystroke when writeWhileTyping is set.
        commit();
        return;
    }
    try {
        if (set_.state() == RecordSet::State::Browse) set_.edit();
    } catch (const std::exception& error) {
        emit failed(errorMessage(error));
    }
}

void BoundLineEdit::commit() {
    // Nothing is done when nothing is pending or the set is closed.
    if (!pending_ || !set_.active()) return;
    try {
        if (set_.state() == RecordSet::State::Browse) set_.edit();
        set_.setValue(field_, WidgetBoxes::boxText(&box_));
        // Pending is cleared only on success, so text that failed is written again at the next
        // commit.
        pending_ = false;
    } catch (const std::exception& error) {
        emit failed(errorMessage(error)); // the text stays in the box to be put right
    }
}

// Text typed and not yet stored stays while the row is being edited; anything else shows the field.
void BoundLineEdit::refresh() {
    box_.setReadOnly(!set_.active());
    const bool editing = set_.state() == RecordSet::State::Edit || set_.state() == RecordSet::State::Insert;
    // Pending text is kept only in edit or insert state; after a post or a cancel the set is
    // browsing, the text is dropped and the field is shown.
    if (pending_ && editing) return;
    pending_ = false;
    const bool hasRow = set_.active() && set_.displayRow() >= 0;
    const Value value = hasRow ? set_.value(field_) : Value();
    const RecordSetModel::Format& format =
        box_.hasFocus() && formats_.edit ? formats_.edit : formats_.display;
    const QString text = format ? format(value) : value.toText();
    // The text is set only when it differs, so the cursor is not reset while typing.
    if (WidgetBoxes::boxText(&box_) != text && box_.text() != text) box_.setText(text);
}

bool BoundLineEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &box_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Leaving the box writes pending text; then, if nothing is pending, refresh switches
        // between the edit and display formats.
        if (event->type() == QEvent::FocusOut) commit();
        if (!pending_) refresh();
    }
    return QObject::eventFilter(watched, event);
}
