/*
 * Gives the user's message of any exception: an AppError's own text, otherwise what() read in the
 * local 8-bit encoding.
 */
#include "base/AppError.h"

AppError::AppError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString errorMessage(const std::exception& error) {
    if (const auto* own = dynamic_cast<const AppError*>(&error)) return own->message();
    return QString::fromLocal8Bit(error.what());
}
