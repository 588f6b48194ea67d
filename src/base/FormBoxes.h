#pragma once
#include <QString>

#include <functional>

// The window as the widget-free steps of an operation see it: its boxes read and set by their
// names, the status line, the focus and the busy state. The main window hands in its own; tests
// may hand in a plain map.
class FormBoxes {
public:
    virtual ~FormBoxes() = default;

    // The text of a box as the user sees it: an empty date box reads "  /  /    ".
    virtual QString text(const QString& name) const = 0;
    virtual void setText(const QString& name, const QString& text) = 0;
    // The index of the chosen entry of a drop-down list.
    virtual int index(const QString& name) const = 0;
    virtual void setFocus(const QString& name) = 0;
    // The status line at the foot of the window; the empty text clears it.
    virtual void setStatus(const QString& text) = 0;
    // Lets the window paint what is pending during a long step, taking no user input.
    virtual void keepPainting() = 0;
    // The busy cursor over the window while a long step runs here, between its questions; false
    // takes it away again. A window without a cursor has nothing to show.
    virtual void showBusy(bool busy) { (void)busy; }
    // Runs a long wait (a remote call) while the window paints under a busy cursor and takes no
    // user input; its error is raised here.
    virtual void whileBusy(const std::function<void()>& work) = 0;
};
