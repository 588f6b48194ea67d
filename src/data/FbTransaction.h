#pragma once
#include "data/FbClient.h"

class FbConnection;

// A transaction at read-committed isolation that sees the latest committed version of a row.
// Writes wait on locks, for a bounded time; reads are read-only. One that is neither committed nor rolled back
// is rolled back when it goes out of scope.
class FbTransaction {
public:
    enum class Mode { Read, Write };
    // A write that meets a row locked by another transaction waits at most this long.
    static constexpr int kLockTimeoutSeconds = 30;

    FbTransaction(FbConnection& connection, Mode mode);
    ~FbTransaction();
    FbTransaction(const FbTransaction&) = delete;
    FbTransaction& operator=(const FbTransaction&) = delete;

    void commit();
    void rollback();
    bool active() const { return static_cast<bool>(transaction_); }

    FbConnection& connection() const { return connection_; }
    Firebird::ITransaction* handle() const { return transaction_.get(); }

private:
    FbConnection& connection_;
    FbClient::Ref<Firebird::ITransaction> transaction_;
};
