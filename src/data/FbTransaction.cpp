#include "data/FbTransaction.h"

#include "app/AppError.h"
#include "data/FbConnection.h"

#include <ibase.h>

using namespace Firebird;

FbTransaction::FbTransaction(FbConnection& connection, Mode mode) : connection_(connection) {
    FbClient::guarded([&] {
        FbClient::Status status;
        IXpbBuilder* tpb = FbClient::util()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        struct Disposer {
            IXpbBuilder* b;
            ~Disposer() { b->dispose(); }
        } disposer{tpb};
        tpb->insertTag(&status, mode == Mode::Write ? isc_tpb_write : isc_tpb_read);
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
        tpb->insertTag(&status, mode == Mode::Write ? isc_tpb_wait : isc_tpb_nowait);
        transaction_ = FbClient::Ref<ITransaction>(connection.attachment()->startTransaction(
            &status, tpb->getBufferLength(&status), tpb->getBuffer(&status)));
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
