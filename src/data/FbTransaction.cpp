#include "data/FbTransaction.h"

#include "base/AppError.h"
#include "data/FbConnection.h"
#include "data/FbXpb.h"

#include <ibase.h>

using namespace Firebird;

FbTransaction::FbTransaction(FbConnection& connection, Mode mode) : connection_(connection) {
    FbClient::guarded([&] {
        FbClient::Status status;
        FbClient::Xpb tpb(IXpbBuilder::TPB, status);
        tpb.tag(mode == Mode::Write ? isc_tpb_write : isc_tpb_read);
        tpb.tag(isc_tpb_read_committed);
        tpb.tag(isc_tpb_rec_version);
        tpb.tag(mode == Mode::Write ? isc_tpb_wait : isc_tpb_nowait);
        transaction_ = FbClient::Ref<ITransaction>(
            connection.attachment()->startTransaction(&status, tpb.length(), tpb.buffer()));
    });
}

FbTransaction::~FbTransaction() {
    if (!transaction_) return;
    try {
        FbClient::Status status;
        transaction_->rollback(&status);
    } catch (...) {
    }
}

void FbTransaction::commit() {
    if (!transaction_) throw AppError(u"A transação não está ativa"_qs);
    FbClient::guarded([&] {
        FbClient::Status status;
        transaction_->commit(&status);
    });
    transaction_.reset();
}

void FbTransaction::rollback() {
    if (!transaction_) return;
    FbClient::guarded([&] {
        FbClient::Status status;
        transaction_->rollback(&status);
    });
    transaction_.reset();
}
