#pragma once
#include <QString>
#include <stdexcept>

// The one exception type of the module: it carries the message the user sees.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};
