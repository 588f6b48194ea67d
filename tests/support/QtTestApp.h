#pragma once
#include <QApplication>

// One QApplication for the widget tests of a test program.
inline void ensureQApplication() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}
