/*
 * Keeps the message both as a QString and, converted, as what().
 */
#include "app/AppError.h"

AppError::AppError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}
