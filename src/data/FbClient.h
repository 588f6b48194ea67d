#pragma once
#include "app/AppError.h"

#include <firebird/Interface.h>

#include <utility>

// Access to the Firebird client library's object API and the turning of its errors into AppError
// with the server's own message.
namespace FbClient {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status object for one call sequence; every failing call throws.
class Status {
public:
    Status() : status_(master()->getStatus()), wrapper_(status_) {}
    ~Status() { status_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &wrapper_; }

private:
    Firebird::IStatus* status_;
    Firebird::ThrowStatusWrapper wrapper_;
};

// Lets the in-process engine close its files cleanly; for the end of the program, after every
// attachment is gone.
void shutdown();

// The server's text for a failed call, as the client library formats it.
QString messageOf(const Firebird::FbException& error);

// Runs f and gives any Firebird failure as an AppError with the server's message.
template <class F>
auto guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const Firebird::FbException& error) {
        throw AppError(messageOf(error));
    }
}

// Releases an interface of the object API when it goes out of scope.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    ~Ref() { reset(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() {
        if (p_) p_->release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

} // namespace FbClient
