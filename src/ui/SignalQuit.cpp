/*
 * Turns SIGTERM, SIGINT and SIGHUP into QCoreApplication::quit on the event loop. The handler only
 * writes one byte into a pipe, and a socket notifier on the pipe's read end runs the quit on the
 * loop's thread.
 */
#include "ui/SignalQuit.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int wakeUp[2] = {-1, -1}; // written by the handler, read by the event loop

extern "C" void onStopSignal(int) {
    const char byte = 1;
    // The write end is non-blocking, so a full pipe makes this write fail instead of stalling the
    // handler.
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
}
} // namespace

SignalQuit::SignalQuit(QObject* parent) : QObject(parent) {
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        // Empties the pipe, so several signals give one quit.
        while (::read(wakeUp[0], &byte, 1) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

SignalQuit::~SignalQuit() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    ::close(wakeUp[0]);
    ::close(wakeUp[1]);
    wakeUp[0] = wakeUp[1] = -1;
}
