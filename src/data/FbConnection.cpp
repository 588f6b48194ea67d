#include "data/FbConnection.h"

#include "app/Win1252.h"

#include <ibase.h>

using namespace Firebird;

FbConnection::FbConnection(const Params& params) : database_(params.database) {
    FbClient::guarded([&] {
        FbClient::Status status;
        IXpbBuilder* dpb = FbClient::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        struct Disposer {
            IXpbBuilder* b;
            ~Disposer() { b->dispose(); }
        } disposer{dpb};
        dpb->insertString(&status, isc_dpb_user_name, Win1252::encode(params.user).constData());
        dpb->insertString(&status, isc_dpb_password, Win1252::encode(params.password).constData());
        if (!params.role.isEmpty())
            dpb->insertString(&status, isc_dpb_sql_role_name, Win1252::encode(params.role).constData());
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        IProvider* provider = FbClient::master()->getDispatcher();
        struct Releaser {
            IProvider* p;
            ~Releaser() { p->release(); }
        } releaser{provider};
        attachment_ = FbClient::Ref<IAttachment>(provider->attachDatabase(
            &status, Win1252::encode(params.database).constData(), dpb->getBufferLength(&status),
            dpb->getBuffer(&status)));
    });
}

FbConnection::~FbConnection() {
    if (!attachment_) return;
    try {
        // The client library of this Firebird line keeps the interface after a detach: Ref
        // releases it in every case.
        FbClient::Status status;
        attachment_->detach(&status);
    } catch (...) {
    }
}

void FbConnection::createDatabase(const QString& path) {
    FbClient::guarded([&] {
        FbClient::Status status;
        IXpbBuilder* dpb = FbClient::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        struct Disposer {
            IXpbBuilder* b;
            ~Disposer() { b->dispose(); }
        } disposer{dpb};
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&status, isc_dpb_set_db_charset, "WIN1252");
        dpb->insertInt(&status, isc_dpb_page_size, 16384);
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        // Databases made here are scratch copies for tests, benchmarks and the demo: no fsync per commit.
        dpb->insertInt(&status, isc_dpb_force_write, 0);
        IProvider* provider = FbClient::master()->getDispatcher();
        struct Releaser {
            IProvider* p;
            ~Releaser() { p->release(); }
        } releaser{provider};
        IAttachment* created = provider->createDatabase(&status, Win1252::encode(path).constData(),
                                                        dpb->getBufferLength(&status), dpb->getBuffer(&status));
        created->detach(&status);
        created->release();
    });
}
