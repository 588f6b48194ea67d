#pragma once
#include "base/FormBoxes.h"

#include <QStringList>

#include <map>

// The window's boxes as a plain map, for the steps tested without a window: every status shown
// is kept, and the busy cursor is counted so that a test sees it taken away again.
class MapBoxes final : public FormBoxes {
public:
    QString text(const QString& name) const override {
        const auto found = texts.find(name);
        return found == texts.end() ? QString() : found->second;
    }
    void setText(const QString& name, const QString& text) override { texts[name] = text; }
    int index(const QString& name) const override { return text(name).toInt(); }
    void setFocus(const QString& name) override { focus = name; }
    void setStatus(const QString& text) override {
        status = text;
        statusHistory << text;
    }
    void keepPainting() override { ++paints; }
    void showBusy(bool busy) override { busyDepth += busy ? 1 : -1; }
    void whileBusy(const std::function<void()>& work) override {
        ++busyWaits;
        work();
    }

    std::map<QString, QString> texts;
    QString focus;
    QString status;
    QStringList statusHistory;
    int paints = 0;
    int busyDepth = 0;
    int busyWaits = 0;
};
