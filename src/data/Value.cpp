/*
 * Converts the variant a Value holds into each target type. Every conversion switches on kind()
 * and falls back to an empty or zero result for kinds it does not handle. Texts are read by
 * parsing, and timestamps are split into their QDateTime and the separate ten-thousandth.
 */
#include "data/Value.h"

#include "base/TextFormats.h"

#include <cmath>

qint64 Value::toInteger() const {
    switch (kind()) {
    case Kind::Integer: return std::get<qint64>(data_);
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    case Kind::Float: return static_cast<qint64>(std::llround(std::get<double>(data_)));
    // Text that does not read as a whole number, such as "12a", gives 0, as toLongLong does on
    // failure.
    case Kind::Text: return std::get<QString>(data_).trimmed().toLongLong();
    default: return 0;
    }
}

double Value::toDouble() const {
    switch (kind()) {
    case Kind::Integer: return static_cast<double>(std::get<qint64>(data_));
    case Kind::Float: return std::get<double>(data_);
    case Kind::Text: {
        QString text = std::get<QString>(data_).trimmed();
        // A decimal comma becomes a dot first, so "1,5" reads as 1.5.
        return text.replace(u',', u'.').toDouble();
    }
    default: return 0;
    }
}

QString Value::toText() const {
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Integer: return QString::number(std::get<qint64>(data_));
    case Kind::Float: return TextFormats::doubleText(std::get<double>(data_));
    case Kind::Text: return std::get<QString>(data_);
    case Kind::Date: return TextFormats::dateText(std::get<QDate>(data_));
    case Kind::Timestamp: return TextFormats::timestampText(std::get<Moment>(data_).at);
    }
    return {};
}

QDate Value::toDate() const {
    switch (kind()) {
    case Kind::Date: return std::get<QDate>(data_);
    case Kind::Timestamp: return std::get<Moment>(data_).at.date();
    // Only the dd/MM/yyyy layout is read; other text gives an invalid QDate.
    case Kind::Text: return QDate::fromString(std::get<QString>(data_), u"dd/MM/yyyy");
    default: return {};
    }
}

QDateTime Value::toDateTime() const {
    switch (kind()) {
    // A plain date becomes a moment at midnight; text is not converted and gives a null QDateTime.
    case Kind::Date: return QDateTime(std::get<QDate>(data_), QTime(0, 0));
    case Kind::Timestamp: return std::get<Moment>(data_).at;
    default: return {};
    }
}

int Value::tenThousandth() const {
    const Moment* moment = std::get_if<Moment>(&data_);
    return moment ? moment->tenThousandth : 0;
}
