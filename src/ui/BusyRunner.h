#pragma once
#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <exception>
#include <optional>
#include <thread>

// Runs a long wait (a call to a remote service) off the user-interface thread while the window
// keeps painting under a busy cursor and takes no user input, so that no second action can start
// in the middle of one. Gives the work's result or raises its error here.
template <class F>
auto runWhileBusy(F&& work) -> decltype(work()) {
    using Result = decltype(work());
    std::optional<Result> result;
    std::exception_ptr error;
    QEventLoop loop;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    std::thread worker([&] {
        try {
            result.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    QApplication::restoreOverrideCursor();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}
