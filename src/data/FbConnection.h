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

    // Runs a call on this connection; a Firebird failure becomes a DatabaseError with the server's
    // text. A failure that says the connection is gone marks it lost: from then on nothing of it
    // is touched again, not even released, for the client library may already have freed it.
    template <class F>
    auto guarded(F&& f) -> decltype(f()) {
        if (lost_) throw lostError(u"a conexão não foi refeita"_qs, {});
        try {
            return FbClient::guarded(std::forward<F>(f));
        } catch (const DatabaseError& error) {
            if (!error.connectionLost()) throw;
            lost_ = true;
            throw lostError(error.message(), error.codes());
        }
    }
    bool lost() const { return lost_; }

private:
    static DatabaseError lostError(const QString& serverText, std::vector<std::intptr_t> codes);

    FbClient::Ref<Firebird::IAttachment> attachment_;
    QString database_;
    bool lost_ = false;
};
