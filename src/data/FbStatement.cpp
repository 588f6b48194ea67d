/*
 * Prepares one SQL text with named parameters in a transaction, runs it or opens a cursor on it,
 * and reads the current row's columns as Values. The constructor turns the named parameters into
 * positional ones, prepares the Windows-1252 bytes in dialect 3 and describes the output columns
 * once, into offsets and a row buffer that each fetch overwrites. Each execute or open builds a
 * fresh input message from the stored parameter values. Every client call goes through the
 * connection's guarded wrapper, so once the connection is lost later calls stop and the destructor
 * abandons the statement instead of releasing it.
 */
#include "data/FbStatement.h"

#include "base/Win1252.h"
#include "data/FbConnection.h"
#include "data/FbTransaction.h"
#include "data/NamedParameters.h"

#include <ibase.h>

#include <cmath>
#include <cstring>

using namespace Firebird;

namespace {

constexpr unsigned kFractionsPerSecond = 10000; // ISC_TIME counts 1/10000 s

ISC_DATE encodeDate(const QDate& d) {
    return FbClient::util()->encodeDate(static_cast<unsigned>(d.year()), static_cast<unsigned>(d.month()),
                                        static_cast<unsigned>(d.day()));
}

// Example: 12:00:00.123 with tenThousandth 4 becomes the fraction 123 × 10 + 4 = 1234.
ISC_TIME encodeTime(const QTime& t, int tenThousandth = 0) {
    return FbClient::util()->encodeTime(static_cast<unsigned>(t.hour()), static_cast<unsigned>(t.minute()),
                                        static_cast<unsigned>(t.second()),
                                        static_cast<unsigned>(t.msec()) * (kFractionsPerSecond / 1000) +
                                            static_cast<unsigned>(tenThousandth));
}

QDate decodeDate(ISC_DATE value) {
    unsigned y = 0, m = 0, d = 0;
    FbClient::util()->decodeDate(value, &y, &m, &d);
    return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

// The time of day to the millisecond, and the ten-thousandths beyond it.
QTime decodeTime(ISC_TIME value, int* tenThousandth = nullptr) {
    unsigned h = 0, mi = 0, s = 0, f = 0;
    FbClient::util()->decodeTime(value, &h, &mi, &s, &f);
    // The reverse split: a fraction of 1234 gives tenThousandth 1234 % 10 = 4 and a millisecond of
    // 1234 / 10 = 123.
    if (tenThousandth) *tenThousandth = static_cast<int>(f % (kFractionsPerSecond / 1000));
    return QTime(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s),
                 static_cast<int>(f / (kFractionsPerSecond / 1000)));
}

// Copying bytes reads a value at any offset in the message without relying on the pointer's
// alignment or type.
template <class T>
T readAt(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <class T>
void writeAt(unsigned char* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

// Example: raw 12345 at scale -2 gives 123.45.
double scaled(qint64 raw, int scale) { return static_cast<double>(raw) * std::pow(10.0, scale); }

} // namespace

FbStatement::FbStatement(FbTransaction& transaction, const QString& sql) : transaction_(transaction) {
    const NamedParameters parsed = NamedParameters::parse(sql);
    parameterNames_ = parsed.names;
    // One value slot per entry of parameterNames_; setParameter by index and by name fill these
    // slots.
    parameters_.resize(static_cast<std::size_t>(parameterNames_.size()));
    const QByteArray text = Win1252::encode(parsed.positionalSql);
    transaction_.connection().guarded([&] {
        FbClient::Status status;
        statement_ = FbClient::Ref<IStatement>(transaction.connection().attachment()->prepare(
            &status, transaction.handle(), static_cast<unsigned>(text.size()), text.constData(), 3,
            IStatement::PREPARE_PREFETCH_METADATA));
        outputMetadata_ = FbClient::Ref<IMessageMetadata>(statement_->getOutputMetadata(&status));
    });
    // Runs after prepare, because it reads outputMetadata_.
    describeColumns();
}

FbStatement::~FbStatement() {
    try {
        close();
        transaction_.connection().guarded([&] {
            FbClient::Status status;
            if (statement_) statement_->free(&status);
        });
    } catch (...) {
    }
    // On a lost connection the guarded calls above throw before touching the statement, and it is
    // let go of rather than released.
    if (transaction_.connection().lost()) statement_.abandon();
}

void FbStatement::describeColumns() {
    transaction_.connection().guarded([&] {
        FbClient::Status status;
        const unsigned count = outputMetadata_->getCount(&status);
        columns_.resize(count);
        offsets_.resize(count);
        nullOffsets_.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            ColumnInfo& c = columns_[i];
            c.name = Win1252::decode(QByteArray(outputMetadata_->getAlias(&status, i)));
            // The lowest bit of the type marks a nullable column; clearing it lets column() switch
            // on the base type, so SQL_VARYING + 1 is read as SQL_VARYING.
            c.sqlType = outputMetadata_->getType(&status, i) & ~1u;
            c.length = outputMetadata_->getLength(&status, i);
            c.scale = outputMetadata_->getScale(&status, i);
            c.nullable = outputMetadata_->isNullable(&status, i);
            offsets_[i] = outputMetadata_->getOffset(&status, i);
            nullOffsets_[i] = outputMetadata_->getNullOffset(&status, i);
        }
        // row_ spans the whole output message, so every offset and null offset above falls inside
        // it.
        row_.assign(outputMetadata_->getMessageLength(&status), 0);
    });
}

bool FbStatement::hasParameter(const QString& name) const {
    // The given name is upper-cased before the lookup, so "id" finds a stored "ID".
    return parameterNames_.contains(name.toUpper());
}

void FbStatement::setParameter(int index, const Value& value) {
    // at() throws std::out_of_range for an index outside the parameter list.
    parameters_.at(static_cast<std::size_t>(index)) = value;
}

void FbStatement::setParameter(const QString& name, const Value& value) {
    const QString upper = name.toUpper();
    bool found = false;
    for (qsizetype i = 0; i < parameterNames_.size(); ++i) {
        if (parameterNames_[i] != upper) continue;
        parameters_[static_cast<std::size_t>(i)] = value;
        found = true;
    }
    // Throws only when no place matched; when the name stands in several places, every one of them
    // was set.
    if (!found) throw AppError(u"Parâmetro '%1' não encontrado"_qs.arg(name));
}

// Lays the parameter values out in a message of our own types; the engine converts each to the
// type the statement expects.
FbClient::Ref<IMessageMetadata> FbStatement::inputMetadata(FbClient::Status& status,
                                                           std::vector<unsigned char>& buffer) {
    FbClient::Ref<IMessageMetadata> described(statement_->getInputMetadata(&status));
    // The builder starts from the statement's own input description, so the parameter count stays;
    // each slot's type is then replaced by one chosen from the value's kind.
    FbClient::Ref<IMetadataBuilder> builder(described->getBuilder(&status));
    std::vector<QByteArray> texts(parameters_.size());
    for (unsigned i = 0; i < parameters_.size(); ++i) {
        const Value& v = parameters_[i];
        switch (v.kind()) {
        case Value::Kind::Integer:
            // The added 1 marks the slot nullable, so the null indicator written below is
            // honoured.
            builder->setType(&status, i, SQL_INT64 + 1);
            builder->setLength(&status, i, sizeof(ISC_INT64));
            builder->setScale(&status, i, 0);
            break;
        case Value::Kind::Float:
            builder->setType(&status, i, SQL_DOUBLE + 1);
            builder->setLength(&status, i, sizeof(double));
            builder->setScale(&status, i, 0);
            break;
        case Value::Kind::Date:
            builder->setType(&status, i, SQL_TYPE_DATE + 1);
            builder->setLength(&status, i, sizeof(ISC_DATE));
            break;
        case Value::Kind::Timestamp:
            builder->setType(&status, i, SQL_TIMESTAMP + 1);
            builder->setLength(&status, i, sizeof(ISC_TIMESTAMP));
            break;
        case Value::Kind::Text:
        case Value::Kind::Null:
            texts[i] = Win1252::encode(v.toText());
            builder->setType(&status, i, SQL_VARYING + 1);
            // The declared length is never zero: an empty text, and the Null case, which also
            // passes here as text, both declare 1.
            builder->setLength(&status, i, static_cast<unsigned>(std::max<qsizetype>(texts[i].size(), 1)));
            // Character set 0 is NONE, so the bytes go as they are and the engine converts them to
            // the column.
            builder->setCharSet(&status, i, 0);
            break;
        }
    }
    FbClient::Ref<IMessageMetadata> metadata(builder->getMetadata(&status));
    // The buffer is sized from the finished metadata and zeroed before any value is written into
    // it.
    buffer.assign(metadata->getMessageLength(&status), 0);
    for (unsigned i = 0; i < parameters_.size(); ++i) {
        const Value& v = parameters_[i];
        unsigned char* p = buffer.data() + metadata->getOffset(&status, i);
        // Every slot gets its null indicator: -1 for a null value, 0 otherwise.
        writeAt<ISC_SHORT>(buffer.data() + metadata->getNullOffset(&status, i), v.isNull() ? -1 : 0);
        switch (v.kind()) {
        case Value::Kind::Null: break;
        case Value::Kind::Integer: writeAt<ISC_INT64>(p, v.toInteger()); break;
        case Value::Kind::Float: writeAt<double>(p, v.toDouble()); break;
        case Value::Kind::Date: writeAt<ISC_DATE>(p, encodeDate(v.toDate())); break;
        case Value::Kind::Timestamp: {
            const QDateTime dt = v.toDateTime();
            writeAt<ISC_TIMESTAMP>(p, ISC_TIMESTAMP{encodeDate(dt.date()), encodeTime(dt.time(), v.tenThousandth())});
            break;
        }
        case Value::Kind::Text:
            // A VARCHAR is laid out as a two-byte length followed by the bytes: "abc" is written
            // as 3, then a, b, c.
            writeAt<ISC_USHORT>(p, static_cast<ISC_USHORT>(texts[i].size()));
            std::memcpy(p + sizeof(ISC_USHORT), texts[i].constData(), static_cast<std::size_t>(texts[i].size()));
            break;
        }
    }
    // The caller keeps this metadata alive while the call reads the buffer it describes.
    return metadata;
}

quint64 FbStatement::execute() {
    return transaction_.connection().guarded([&] {
        FbClient::Status status;
        std::vector<unsigned char> buffer;
        auto metadata = inputMetadata(status, buffer);
        statement_->execute(&status, transaction_.handle(), metadata.get(), buffer.data(), nullptr, nullptr);
        return static_cast<quint64>(statement_->getAffectedRecords(&status));
    });
}

void FbStatement::open() {
    // Any earlier cursor is closed first, so reopening starts again with the current parameter
    // values.
    close();
    transaction_.connection().guarded([&] {
        FbClient::Status status;
        std::vector<unsigned char> buffer;
        auto metadata = inputMetadata(status, buffer);
        // outputMetadata_ is given as the output format, so each fetch fills row_ at the offsets
        // read in describeColumns.
        cursor_ = FbClient::Ref<IResultSet>(statement_->openCursor(
            &status, transaction_.handle(), metadata.get(), buffer.data(), outputMetadata_.get(), 0));
    });
}

bool FbStatement::fetch() {
    if (!cursor_) return false;
    return transaction_.connection().guarded([&] {
        FbClient::Status status;
        // RESULT_OK means a row was read into row_; anything else gives false.
        return cursor_->fetchNext(&status, row_.data()) == IStatus::RESULT_OK;
    });
}

void FbStatement::close() {
    if (!cursor_) return;
    try {
        transaction_.connection().guarded([&] {
            FbClient::Status status;
            cursor_->close(&status);
        });
    } catch (...) {
        // On a lost connection the cursor is abandoned so that nothing releases it later; any
        // other failure keeps the cursor and is rethrown.
        if (transaction_.connection().lost()) cursor_.abandon();
        throw;
    }
    cursor_.reset();
}

int FbStatement::columnIndex(const QString& name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

Value FbStatement::column(int index) const {
    const auto i = static_cast<std::size_t>(index);
    const unsigned char* p = row_.data() + offsets_.at(i);
    // A non-zero null indicator gives a default Value.
    if (readAt<ISC_SHORT>(row_.data() + nullOffsets_[i]) != 0) return {};
    const ColumnInfo& c = columns_[i];
    switch (c.sqlType) {
    case SQL_VARYING:
        return Win1252::decode(reinterpret_cast<const char*>(p + sizeof(ISC_USHORT)), readAt<ISC_USHORT>(p));
    case SQL_TEXT:
        // A CHAR column is read at its full declared length, trailing pad spaces included.
        return Win1252::decode(reinterpret_cast<const char*>(p), c.length);
    case SQL_SHORT:
        // A scaled column becomes a double: a LONG holding 12345 at scale -2 gives 123.45.
        return c.scale == 0 ? Value(qint64(readAt<ISC_SHORT>(p))) : Value(scaled(readAt<ISC_SHORT>(p), c.scale));
    case SQL_LONG:
        return c.scale == 0 ? Value(qint64(readAt<ISC_LONG>(p))) : Value(scaled(readAt<ISC_LONG>(p), c.scale));
    case SQL_INT64:
        return c.scale == 0 ? Value(qint64(readAt<ISC_INT64>(p))) : Value(scaled(readAt<ISC_INT64>(p), c.scale));
    case SQL_FLOAT: return Value(static_cast<double>(readAt<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Value(readAt<double>(p));
    case SQL_TYPE_DATE: return Value(decodeDate(readAt<ISC_DATE>(p)));
    // A time of day is given as text, without fractions of a second.
    case SQL_TYPE_TIME: return Value(decodeTime(readAt<ISC_TIME>(p)).toString(u"hh:mm:ss"));
    case SQL_TIMESTAMP: {
        const auto ts = readAt<ISC_TIMESTAMP>(p);
        int tenThousandth = 0;
        const QTime time = decodeTime(ts.timestamp_time, &tenThousandth);
        // QTime holds only milliseconds, so the ten-thousandths travel beside it in the Value.
        return Value(QDateTime(decodeDate(ts.timestamp_date), time), tenThousandth);
    }
    // A boolean is given as the integer 1 or 0.
    case SQL_BOOLEAN: return Value(qint64(readAt<FB_BOOLEAN>(p) ? 1 : 0));
    default:
        throw AppError(u"Tipo de coluna não suportado em '%1'"_qs.arg(c.name));
    }
}
