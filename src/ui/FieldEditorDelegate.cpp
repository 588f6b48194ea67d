/*
 * Gives each grid cell a frameless line edit set up from its column's Editor entry. Opening an
 * editor first asks the model to put that row into edit. The text goes back to the model through
 * WidgetBoxes::boxText, and only when the user changed it.
 */
#include "ui/FieldEditorDelegate.h"

#include "ui/RecordSetModel.h"
#include "ui/WidgetBoxes.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

FieldEditorDelegate::FieldEditorDelegate(RecordSetModel& model, std::vector<Editor> editors, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), editors_(std::move(editors)) {}

QWidget* FieldEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    model_.startEditing(index.row());
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    const auto column = static_cast<std::size_t>(index.column());
    // Columns beyond the editor list get a plain editor.
    if (column < editors_.size()) {
        const Editor& e = editors_[column];
        if (!e.inputMask.isEmpty()) editor->setInputMask(e.inputMask);
        // A mask fixes the length itself, so maxLength applies only when there is none.
        if (e.maxLength > 0 && e.inputMask.isEmpty()) editor->setMaxLength(e.maxLength);
        if (!e.allowedPattern.isEmpty())
            editor->setValidator(new QRegularExpressionValidator(QRegularExpression(e.allowedPattern), editor));
    }
    return editor;
}

void FieldEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

void FieldEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    // An untouched editor writes nothing, so merely opening a cell leaves the field as it was.
    if (line->isModified()) model->setData(index, WidgetBoxes::boxText(line), Qt::EditRole);
}
