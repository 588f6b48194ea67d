#pragma once
#include <QDateTime>

// The clock is injected so that record stamps and file names can be tested with a known time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
