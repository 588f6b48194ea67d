#pragma once
#include "data/FbClient.h"

#include <QString>

// One attachment to a Firebird database. A plain file path opens the database in-process
// (embedded); "host:path" goes to a running server. No connection character set is declared,
// so text travels as the raw single-byte text the host system stores.
class FbConnection {
public:
    struct Params {
        QString database;
        QString user;
        QString password;
        QString role;
    };

    explicit FbConnection(const Params& params);
    ~FbConnection();
    FbConnection(const FbConnection&) = delete;
    FbConnection& operator=(const FbConnection&) = delete;

    // Creates an empty database with the host system's default character set (tools and tests).
    static void createDatabase(const QString& path);

    Firebird::IAttachment* attachment() const { return attachment_.get(); }
    const QString& database() const { return database_; }

private:
    FbClient::Ref<Firebird::IAttachment> attachment_;
    QString database_;
};
