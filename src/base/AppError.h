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

// The message of any error, as the user is shown it.
QString errorMessage(const std::exception& error);
