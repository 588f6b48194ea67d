/*
 * Implements UserPrompts with real Qt dialogs. The parent window can be given at construction or
 * set later, so the prompts can exist before the window that owns them.
 */
#pragma once
#include "base/UserPrompts.h"

class QWidget;

// The real dialogs: message boxes, questions, input boxes and the search dialog as pick list.
class QtUserPrompts final : public UserPrompts {
public:
    explicit QtUserPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void showMessage(const QString& text) override;
    void messageBox(const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(const QString& text, const QString& caption, Icon icon, bool defaultYes) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) override;
    bool pickRecord(RecordSet& rows, int searchableColumns, const QString& caption) override;
    void showError(const QString& message) override;

private:
    // May be null; the dialogs then have no parent window.
    QWidget* parent_;
};
