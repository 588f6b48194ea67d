/*
 * Records each prompt call as a Shown entry in call order, then answers questions, input boxes and
 * pick lists from their own first-in first-out queues, using each queued answer once. When a queue
 * is empty it adds a non-fatal gtest failure and returns false or nullopt, so the code under test
 * goes down its cancel path. chooseWhere and cancelPick build pick answers that tests queue with
 * answerPick.
 */
#include "support/ScriptedPrompts.h"

#include "data/RecordSet.h"

#include <gtest/gtest.h>

void ScriptedPrompts::showMessage(const QString& text) { shown.push_back({u"message"_qs, text, {}, Icon::None, false}); }

void ScriptedPrompts::messageBox(const QString& text, const QString& caption, Icon icon) {
    shown.push_back({u"box"_qs, text, caption, icon, false});
}

bool ScriptedPrompts::askYesNo(const QString& text, const QString& caption, Icon icon, bool defaultYes) {
    shown.push_back({u"question"_qs, text, caption, icon, defaultYes});
    if (yesNo_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = yesNo_.front();
    yesNo_.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompts::inputBox(const QString& caption, const QString& prompt, const QString&) {
    shown.push_back({u"input"_qs, prompt, caption, Icon::None, false});
    if (inputs_.empty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return std::nullopt;
    }
    // A queued nullopt stands for a cancelled box; the front is read before pop_front, which
    // destroys it.
    const bool cancelled = !inputs_.front().has_value();
    const QString text = cancelled ? QString() : *inputs_.front();
    inputs_.pop_front();
    if (cancelled) return std::nullopt;
    return text;
}

bool ScriptedPrompts::pickRecord(RecordSet& rows, int searchableColumns, const QString& caption) {
    shown.push_back({u"pick"_qs, rows.name(), caption, Icon::None, false});
    // Kept even when no answer is queued, so a test can still check the column count the caller
    // passed.
    lastPickColumns = searchableColumns;
    if (picks_.empty()) {
        ADD_FAILURE() << "unexpected pick list";
        return false;
    }
    auto answer = picks_.front();
    picks_.pop_front();
    return answer(rows);
}

void ScriptedPrompts::showError(const QString& message) { shown.push_back({u"error"_qs, message, {}, Icon::None, false}); }

ScriptedPrompts::PickAnswer ScriptedPrompts::chooseWhere(const QString& column, const QString& value) {
    return [column, value](RecordSet& rows) {
        // The pick succeeds only if locate moves the set onto a matching row; a missing row fails
        // the test and counts as a cancel.
        if (!rows.locate(column, value)) {
            ADD_FAILURE() << "no row with " << column.toStdString() << " = " << value.toStdString();
            return false;
        }
        return true;
    };
}

ScriptedPrompts::PickAnswer ScriptedPrompts::cancelPick() {
    return [](RecordSet&) { return false; };
}

QStringList ScriptedPrompts::texts() const {
    QStringList list;
    for (const Shown& s : shown) list << s.text;
    return list;
}
