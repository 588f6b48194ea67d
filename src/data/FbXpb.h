/*
 * Wraps one parameter-block builder: items are appended in call order, and the finished buffer and
 * its length go to an attach, create or transaction start; every call reports through the given
 * Status, so a failure throws.
 */
#pragma once
#include "data/FbStatus.h"

namespace FbClient {

Firebird::IUtil* util();

// A parameter block (DPB for attachments, TPB for transactions), disposed with its owner.
class Xpb {
public:
    Xpb(unsigned kind, Status& status) : status_(status), builder_(util()->getXpbBuilder(&status, kind, nullptr, 0)) {}
    ~Xpb() { builder_->dispose(); }
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;

    void tag(unsigned char tag) { builder_->insertTag(&status_, tag); }
    void integer(unsigned char tag, int value) { builder_->insertInt(&status_, tag, value); }
    void text(unsigned char tag, const char* value) { builder_->insertString(&status_, tag, value); }
    unsigned length() { return builder_->getBufferLength(&status_); }
    const unsigned char* buffer() { return builder_->getBuffer(&status_); }

private:
    // Held by reference: the Status must outlive this block.
    Status& status_;
    Firebird::IXpbBuilder* builder_;
};

} // namespace FbClient
