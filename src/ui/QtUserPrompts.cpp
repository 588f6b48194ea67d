/*
 * Turns each UserPrompts call into a modal Qt dialog parented to parent_. Each dialog holds a
 * BusyCursor::Lifted while it runs, so the user answers under a normal cursor and the busy cursors
 * come back when it closes.
 */
#include "ui/QtUserPrompts.h"

#include "ui/BusyCursor.h"
#include "ui/CriaForm.h"
#include "ui/TfrmPesquisa.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QMessageBox::Icon qtIcon(UserPrompts::Icon icon) {
    switch (icon) {
    case UserPrompts::Icon::Information: return QMessageBox::Information;
    case UserPrompts::Icon::Warning: return QMessageBox::Warning;
    case UserPrompts::Icon::Error: return QMessageBox::Critical;
    case UserPrompts::Icon::Question: return QMessageBox::Question;
    // None, and any value outside the switch, falls through to NoIcon.
    case UserPrompts::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void QtUserPrompts::showMessage(const QString& text) {
    // Plain messages carry the application name as caption and no icon.
    messageBox(text, QCoreApplication::applicationName(), Icon::None);
}

void QtUserPrompts::messageBox(const QString& text, const QString& caption, Icon icon) {
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::Ok, parent_);
    BusyCursor::Lifted lifted;
    box.exec();
}

bool QtUserPrompts::askYesNo(const QString& text, const QString& caption, Icon icon, bool defaultYes) {
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parent_);
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    BusyCursor::Lifted lifted;
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtUserPrompts::inputBox(const QString& caption, const QString& prompt, const QString& value) {
    bool ok = false;
    BusyCursor::Lifted lifted;
    const QString text = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, value, &ok);
    // Cancel gives nullopt, so an accepted empty text stays distinct from no answer.
    if (!ok) return std::nullopt;
    return text;
}

bool QtUserPrompts::pickRecord(RecordSet& rows, int searchableColumns, const QString& caption) {
    TfrmPesquisa* frmPesquisa = nullptr;
    BusyCursor::Lifted lifted;
    // The search dialog gets this same object as its prompts, so its own messages use these
    // dialogs too; CriaForm clears frmPesquisa again when the dialog closes.
    return CriaForm(frmPesquisa, caption, rows, searchableColumns, static_cast<UserPrompts&>(*this)) ==
           QDialog::Accepted;
}

void QtUserPrompts::showError(const QString& message) {
    messageBox(message, QCoreApplication::applicationName(), Icon::Error);
}
