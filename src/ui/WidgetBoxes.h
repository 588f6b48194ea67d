#pragma once
#include "base/FormBoxes.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The boxes of a window found by their objectName: line edits (masked ones read as shown), the
// plain text box, drop-down lists and the status bar.
class WidgetBoxes : public FormBoxes {
public:
    explicit WidgetBoxes(QWidget& window) : window_(window) {}

    QString text(const QString& name) const override;
    void setText(const QString& name, const QString& text) override;
    int index(const QString& name) const override;
    void setFocus(const QString& name) override;
    void setStatus(const QString& text) override;
    void keepPainting() override;
    void showBusy(bool busy) override;
    void whileBusy(const std::function<void()>& work) override;

    // The text of a line edit as the user sees it: an empty date box reads "  /  /    ".
    static QString boxText(const QLineEdit* box);

    // The plain text box's text as it was set, while the box still shows it unchanged.
    static void setExactText(QPlainTextEdit& memo, const QString& text);
    static QString exactText(const QPlainTextEdit& memo);

private:
    QWidget& widget(const QString& name) const;

    QWidget& window_;
};
