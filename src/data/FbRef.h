#pragma once
#include "data/FbStatus.h"

#include <utility>

namespace FbClient {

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
        if (p_) {
            clearInterruption(); // the last release may close the engine's files: see FbStatus.h
            p_->release();
        }
        p_ = nullptr;
    }
    // Lets go of an interface that the client library may already have freed itself (its
    // connection is gone): touching it again could crash the program; the few bytes stay.
    void abandon() { p_ = nullptr; }

private:
    T* p_ = nullptr;
};

} // namespace FbClient
