#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

#include <variant>

// One typed database value, possibly null. Texts are Unicode; the Firebird layer converts them
// to and from Windows-1252 at the edge. A timestamp keeps the ten-thousandths of a second that
// Firebird stores, beyond the milliseconds of QDateTime: a row is found again by the exact values
// it was read with.
class Value {
public:
    enum class Kind { Null, Integer, Float, Text, Date, Timestamp };

    Value() = default;
    Value(int v) : data_(qint64(v)) {}
    Value(qint64 v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(const QString& v) : data_(v) {}
    Value(const char16_t* v) : data_(QString::fromUtf16(v)) {}
    Value(const QDate& v) : data_(v) {}
    Value(const QDateTime& v, int tenThousandth = 0) : data_(Moment{v, tenThousandth}) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    qint64 toInteger() const;   // a text or float is converted; null gives 0
    double toDouble() const;
    QString toText() const;     // the text a user sees: integers in digits, decimals with a comma
    QDate toDate() const;
    QDateTime toDateTime() const;
    int tenThousandth() const; // of a timestamp: the fourth decimal of its second, 0 to 9

    // Exact equality of kind and value; two nulls are equal.
    bool operator==(const Value& other) const { return data_ == other.data_; }

    const QString* textIfText() const { return std::get_if<QString>(&data_); }

private:
    struct Moment {
        QDateTime at;
        int tenThousandth = 0;
        bool operator==(const Moment& o) const { return at == o.at && tenThousandth == o.tenThousandth; }
    };
    std::variant<std::monostate, qint64, double, QString, QDate, Moment> data_;
};
