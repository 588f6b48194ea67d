#include "ui/WidgetBoxes.h"

#include "base/AppError.h"
#include "ui/BusyRunner.h"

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

QString WidgetBoxes::text(const QString& name) const {
    QWidget& box = widget(name);
    if (auto* line = qobject_cast<QLineEdit*>(&box)) return boxText(line);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) return memo->toPlainText();
    if (auto* list = qobject_cast<QComboBox*>(&box)) return list->currentText();
    if (auto* status = qobject_cast<QStatusBar*>(&box)) return status->currentMessage();
    throw AppError(u"O campo %1 não tem texto"_qs.arg(name));
}

void WidgetBoxes::setText(const QString& name, const QString& text) {
    QWidget& box = widget(name);
    if (auto* line = qobject_cast<QLineEdit*>(&box)) return line->setText(text);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) return memo->setPlainText(text);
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

void WidgetBoxes::whileBusy(const std::function<void()>& work) {
    runWhileBusy([&] {
        work();
        return true;
    });
}
