#pragma once
#include "data/FbClient.h"
#include "data/Value.h"

#include <QString>
#include <QStringList>

#include <vector>

class FbTransaction;

// What the database says about one result column.
struct ColumnInfo {
    QString name;   // the alias as the database returns it (upper case when unquoted)
    unsigned sqlType = 0;
    unsigned length = 0; // bytes (characters for the single-byte text of this database)
    int scale = 0;
    bool nullable = true;
};

// A prepared statement with named parameters (":NAME") and typed values. The statement belongs
// to the transaction it was prepared in.
class FbStatement {
public:
    FbStatement(FbTransaction& transaction, const QString& sql);
    ~FbStatement();
    FbStatement(const FbStatement&) = delete;
    FbStatement& operator=(const FbStatement&) = delete;

    const QStringList& parameterNames() const { return parameterNames_; }
    bool hasParameter(const QString& name) const;
    void setParameter(int index, const Value& value);
    void setParameter(const QString& name, const Value& value); // every place the name stands

    // Runs a statement without a result set; gives the rows an UPDATE or DELETE touched.
    quint64 execute();

    // Runs a SELECT; fetch() moves to the next row and tells whether there was one.
    void open();
    bool fetch();
    void close();

    const std::vector<ColumnInfo>& columns() const { return columns_; }
    int columnIndex(const QString& name) const; // without regard to case; -1 when absent
    Value column(int index) const;

private:
    void describeColumns();
    FbClient::Ref<Firebird::IMessageMetadata> inputMetadata(FbClient::Status& status,
                                                            std::vector<unsigned char>& buffer);

    FbTransaction& transaction_;
    FbClient::Ref<Firebird::IStatement> statement_;
    FbClient::Ref<Firebird::IMessageMetadata> outputMetadata_;
    FbClient::Ref<Firebird::IResultSet> cursor_;
    QStringList parameterNames_;
    std::vector<Value> parameters_;
    std::vector<ColumnInfo> columns_;
    std::vector<unsigned> offsets_, nullOffsets_;
    std::vector<unsigned char> row_;
};
