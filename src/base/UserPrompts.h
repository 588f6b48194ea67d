#pragma once
#include <QString>

#include <optional>

class RecordSet;

// Every question, message, input box and pick list of the module goes through this interface:
// the window hands in the real dialogs, tests a scripted double.
class UserPrompts {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~UserPrompts() = default;

    // A plain message box with an OK button.
    virtual void showMessage(const QString& text) = 0;
    // A message box with caption, icon and an OK button.
    virtual void messageBox(const QString& text, const QString& caption, Icon icon) = 0;
    // A yes/no question; true for yes.
    virtual bool askYesNo(const QString& text, const QString& caption, Icon icon, bool defaultYes) = 0;
    // An input box; nothing when the user cancels.
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) = 0;
    // The pick list over the rows of a record set, searchable by its first columns; true when the
    // user chose a row, which is then the set's current row.
    virtual bool pickRecord(RecordSet& rows, int searchableColumns, const QString& caption) = 0;
    // The application's default error display.
    virtual void showError(const QString& message) = 0;
};

#include "base/AppError.h"

// The one catch at the top of every user action: the error's message is shown and what was
// done before it stays done. No error crosses the event loop.
template <class F>
void runShowingErrors(UserPrompts& prompts, F&& action) {
    try {
        action();
    } catch (const std::exception& error) {
        prompts.showError(errorMessage(error));
    }
}
