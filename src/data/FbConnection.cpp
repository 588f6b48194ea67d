#include "data/FbConnection.h"

#include "base/Win1252.h"
#include "data/FbXpb.h"

#include <ibase.h>

using namespace Firebird;

namespace {

// A database location is a file name (after "host:", one on the server's machine), not text of the
// database: it goes to the client as UTF-8, said so in the parameter block, and the client turns it
// into the file system's encoding. Windows-1252 is only the database's own text encoding.
QByteArray location(const QString& database) { return database.toUtf8(); }

} // namespace

FbConnection::FbConnection(const Params& params) : database_(params.database) {
    FbClient::guarded([&] {
        FbClient::Status status;
        FbClient::Xpb dpb(IXpbBuilder::DPB, status);
        dpb.text(isc_dpb_user_name, Win1252::encode(params.user).constData());
        dpb.text(isc_dpb_password, Win1252::encode(params.password).constData());
        if (!params.role.isEmpty()) dpb.text(isc_dpb_sql_role_name, Win1252::encode(params.role).constData());
        dpb.integer(isc_dpb_sql_dialect, 3);
        dpb.tag(isc_dpb_utf8_filename);
        FbClient::Ref<IProvider> dispatcher(FbClient::master()->getDispatcher());
        attachment_ = FbClient::Ref<IAttachment>(dispatcher->attachDatabase(
            &status, location(params.database).constData(), dpb.length(), dpb.buffer()));
    });
}

FbConnection::~FbConnection() {
    if (!attachment_) return;
    try {
        // The client library of this Firebird line keeps the interface after a detach: Ref
        // releases it, unless the connection turned out to be gone.
        guarded([&] {
            FbClient::Status status;
            attachment_->detach(&status);
        });
    } catch (...) {
    }
    if (lost_) attachment_.abandon();
}

DatabaseError FbConnection::lostError(const QString& serverText, std::vector<std::intptr_t> codes) {
    return DatabaseError(u"A conexão com o banco de dados foi perdida: "_qs + serverText, std::move(codes));
}

void FbConnection::createDatabase(const QString& path) {
    FbClient::guarded([&] {
        FbClient::Status status;
        FbClient::Xpb dpb(IXpbBuilder::DPB, status);
        dpb.text(isc_dpb_user_name, "SYSDBA");
        dpb.text(isc_dpb_set_db_charset, "WIN1252");
        dpb.integer(isc_dpb_page_size, 16384);
        dpb.integer(isc_dpb_sql_dialect, 3);
        // Databases made here are scratch copies for tests, benchmarks and the demo: no fsync per commit.
        dpb.integer(isc_dpb_force_write, 0);
        dpb.tag(isc_dpb_utf8_filename);
        FbClient::Ref<IProvider> dispatcher(FbClient::master()->getDispatcher());
        FbClient::Ref<IAttachment> created(dispatcher->createDatabase(&status, location(path).constData(),
                                                                      dpb.length(), dpb.buffer()));
        created->detach(&status);
    });
}
