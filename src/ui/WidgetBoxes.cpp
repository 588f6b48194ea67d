#include "ui/WidgetBoxes.h"

#include "base/AppError.h"
#include "ui/BusyRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>

QWidget& WidgetBoxes::widget(const QString& name) const {
    auto* found = window_.findChild<QWidget*>(name);
    if (!found) throw AppError(u"A janela não tem o campo %1"_qs.arg(name));
    return *found;
}

QString WidgetBoxes::boxText(const QLineEdit* box) {
    if (box->inputMask().isEmpty()) return box->text();
    QString shown = box->displayText();
    return shown.replace(u'_', u' ');
}

// The text box shows U+00A0 as a blank and U+2028, U+2029 and a lone CR as line feeds. The text
// set is kept beside what the box made of it, and read back exactly while the box still shows
// that, so an answer is parsed, logged and saved as it came; once the user edits the box, the
// box's own text counts.
namespace {
constexpr const char* kExactText = "exactText";
constexpr const char* kShownText = "shownText";
} // namespace

void WidgetBoxes::setExactText(QPlainTextEdit& memo, const QString& text) {
    memo.setPlainText(text);
    memo.setProperty(kExactText, text);
    memo.setProperty(kShownText, memo.toPlainText());
}

QString WidgetBoxes::exactText(const QPlainTextEdit& memo) {
    const QString shown = memo.toPlainText();
    return memo.property(kShownText).toString() == shown ? memo.property(kExactText).toString() : shown;
}

QString WidgetBoxes::text(const QString& name) const {
    QWidget& box = widget(name);
    if (auto* line = qobject_cast<QLineEdit*>(&box)) return boxText(line);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) return exactText(*memo);
    if (auto* list = qobject_cast<QComboBox*>(&box)) return list->currentText();
    if (auto* status = qobject_cast<QStatusBar*>(&box)) return status->currentMessage();
    throw AppError(u"O campo %1 não tem texto"_qs.arg(name));
}

void WidgetBoxes::setText(const QString& name, const QString& text) {
    QWidget& box = widget(name);
    if (auto* line = qobject_cast<QLineEdit*>(&box)) return line->setText(text);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) return setExactText(*memo, text);
    if (auto* list = qobject_cast<QComboBox*>(&box)) return list->setCurrentText(text);
    if (auto* status = qobject_cast<QStatusBar*>(&box)) return status->showMessage(text);
    throw AppError(u"O campo %1 não recebe texto"_qs.arg(name));
}

int WidgetBoxes::index(const QString& name) const {
    auto* list = qobject_cast<QComboBox*>(&widget(name));
    if (!list) throw AppError(u"O campo %1 não é uma lista"_qs.arg(name));
    return list->currentIndex();
}

void WidgetBoxes::setFocus(const QString& name) { widget(name).setFocus(); }

void WidgetBoxes::setStatus(const QString& text) {
    setText(u"StatusBar1"_qs, text);
    keepPainting();
}

void WidgetBoxes::keepPainting() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void WidgetBoxes::showBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void WidgetBoxes::whileBusy(const std::function<void()>& work) {
    runWhileBusy([&] {
        work();
        return true;
    });
}
