/*
 * Keeps Qt's override-cursor stack balanced: each BusyCursor pushes one wait cursor and pops it on
 * destruction, while Lifted pops every cursor and later pushes them back in reverse, restoring
 * their order.
 */
#include "ui/BusyCursor.h"

#include <QGuiApplication>

BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

BusyCursor::Lifted::Lifted() {
    while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
        lifted_.push_back(*cursor);
        QGuiApplication::restoreOverrideCursor();
    }
}

BusyCursor::Lifted::~Lifted() {
    for (auto cursor = lifted_.rbegin(); cursor != lifted_.rend(); ++cursor)
        QGuiApplication::setOverrideCursor(*cursor);
}
