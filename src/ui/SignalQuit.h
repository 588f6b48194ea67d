#pragma once
#include <QObject>

class QSocketNotifier;

// Ends the program the normal way (the event loop quits, the window and the database close) when
// the system asks it to stop with SIGTERM, SIGINT or SIGHUP, as at a logout or a shutdown. Must
// be made before the first database call: the Firebird client takes these signals for itself
// when it finds them unhandled, and then the process neither ends nor lets the loop go on.
class SignalQuit : public QObject {
    Q_OBJECT
public:
    explicit SignalQuit(QObject* parent = nullptr);
    ~SignalQuit() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};
