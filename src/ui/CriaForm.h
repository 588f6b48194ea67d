#pragma once
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <memory>

// Runs a dialog modally: creates it, keeps it in `reference` while it is shown, captions it
// "Quelbra - " + caption, centres it on the screen, and destroys it when it closes (also when
// an error ends it). Gives the dialog's result.
template <class Dialog, class... Args>
int CriaForm(Dialog*& reference, const QString& caption, Args&&... args) {
    auto dialog = std::make_unique<Dialog>(std::forward<Args>(args)...);
    reference = dialog.get();
    struct Clear {
        Dialog*& ref;
        ~Clear() { ref = nullptr; }
    } clear{reference};
    dialog->setWindowTitle(QStringLiteral("Quelbra - ") + caption);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    return dialog->exec();
}
