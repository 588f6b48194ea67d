#pragma once
#include <firebird/Interface.h>

#include <cerrno>

namespace FbClient {

Firebird::IMaster* master();

// The embedded engine retries some of its file calls while errno says "interrupted" without
// looking at whether the call failed. A signal that interrupted an earlier wait of this thread
// (the event loop's poll, when the program is asked to end) leaves errno so, and the engine would
// then spin on that file call for ever, at the last detach above all. Every call into the client
// library starts with errno clear.
inline void clearInterruption() { errno = 0; }

// The status of every call into the client library: clears the interruption left over from
// before the call and throws on a failed call.
class CallStatus final : public Firebird::BaseStatusWrapper<CallStatus> {
public:
    explicit CallStatus(Firebird::IStatus* status) : BaseStatusWrapper(status) {}

    static void clearException(CallStatus* status) {
        clearInterruption();
        BaseStatusWrapper::clearException(status);
    }

    static void checkException(CallStatus* status) {
        if (status->dirty && (status->getState() & Firebird::IStatus::STATE_ERRORS))
            throw Firebird::FbException(status->status);
    }
};

// A status object for one call sequence; every failing call throws.
class Status {
public:
    Status() : status_(master()->getStatus()), wrapper_(status_) {}
    ~Status() { status_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    CallStatus* operator&() { return &wrapper_; }

private:
    Firebird::IStatus* status_;
    CallStatus wrapper_;
};

} // namespace FbClient
