#pragma once
#include "base/Clock.h"

// A clock that gives known times: each reading one second after the one before.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0))) : next_(start) {}
    QDateTime now() const override {
        const QDateTime current = next_;
        next_ = next_.addSecs(1);
        return current;
    }
    QDateTime peek() const { return next_; }

private:
    mutable QDateTime next_;
};
