#include "data/FbTransaction.h"

#include "base/AppError.h"
#include "data/FbConnection.h"
#include "data/FbXpb.h"

#include <ibase.h>

using namespace Firebird;

FbTransaction::FbTransaction(FbConnection& connection, Mode mode) : connection_(connection) {
    connection.guarded([&] {
        FbClient::Status status;
        FbClient::Xpb tpb(IXpbBuilder::TPB, status);
        tpb.tag(mode == Mode::Write ? isc_tpb_write : isc_tpb_read);
        tpb.tag(isc_tpb_read_committed);
        tpb.tag(isc_tpb_rec_version);
        tpb.tag(mode == Mode::Write ? isc_tpb_wait : isc_tpb_nowait);
        if (mode == Mode::Write) tpb.integer(isc_tpb_lock_timeout, kLockTimeoutSeconds);
        transaction_ = FbClient::Ref<ITransaction>(
            connection.attachment()->startTransaction(&status, tpb.length(), tpb.buffer()));
    });
}

FbTransaction::~FbTransaction() {
    try {
        rollback();
    } catch (...) {
    }
}

void FbTransaction::commit() {
    if (!transaction_) throw AppError(u"A transação não está ativa"_qs);
    try {
        connection_.guarded([&] {
            FbClient::Status status;
            transaction_->commit(&status);
        });
    } catch (...) {
        if (connection_.lost()) transaction_.abandon(); // the server ends it
        throw;
    }
    transaction_.reset();
}

// A rollback on a connection that has gone reports success, and the client library then lets go
// of the transaction itself: releasing it once more would free it twice. So a transaction of a
// connection known to be lost is never rolled back nor released, only abandoned; the server rolls
// it back on its own.
void FbTransaction::rollback() {
    if (!transaction_) return;
    if (connection_.lost()) {
        transaction_.abandon();
        return;
    }
    try {
        connection_.guarded([&] {
            FbClient::Status status;
            transaction_->rollback(&status);
        });
    } catch (...) {
        if (connection_.lost()) transaction_.abandon();
        throw;
    }
    transaction_.reset();
}
