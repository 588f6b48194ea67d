#pragma once
#include <QCursor>

#include <vector>

// The wait cursor over the whole application while a user action runs on the user-interface
// thread, so the window is never unresponsive without saying so. Nested actions nest.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Lifts every busy cursor while a dialog waits for the user, and puts them back after it.
    class Lifted {
    public:
        Lifted();
        ~Lifted();
        Lifted(const Lifted&) = delete;
        Lifted& operator=(const Lifted&) = delete;

    private:
        std::vector<QCursor> lifted_; // top of the stack first
    };
};
