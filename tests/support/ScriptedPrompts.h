#pragma once
#include "base/UserPrompts.h"

#include <QStringList>

#include <deque>
#include <functional>

// The user-prompts double: records every text it is shown and answers from queues. A question
// or pick list with no answer queued fails the test.
class ScriptedPrompts final : public UserPrompts {
public:
    struct Shown {
        QString kind; // "message", "box", "question", "input", "pick", "error"
        QString text;
        QString caption;
        Icon icon = Icon::None;
        bool defaultYes = false;
    };
    // A pick answer: chooses a row on the given record set (returns false to cancel).
    using PickAnswer = std::function<bool(RecordSet&)>;

    void showMessage(const QString& text) override;
    void messageBox(const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(const QString& text, const QString& caption, Icon icon, bool defaultYes) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) override;
    bool pickRecord(RecordSet& rows, int searchableColumns, const QString& caption) override;
    void showError(const QString& message) override;

    void answerYes(bool yes) { yesNo_.push_back(yes); }
    void answerInput(std::optional<QString> text) { inputs_.push_back(std::move(text)); }
    void answerPick(PickAnswer answer) { picks_.push_back(std::move(answer)); }
    static PickAnswer chooseWhere(const QString& column, const QString& value);
    static PickAnswer cancelPick();

    std::vector<Shown> shown;
    int lastPickColumns = 0;
    QStringList texts() const;

private:
    std::deque<bool> yesNo_;
    std::deque<std::optional<QString>> inputs_;
    std::deque<PickAnswer> picks_;
};
