/*
 * Runs an HTTPS server on the loopback address in a background thread and answers two routes.
 * Authentication issues a fresh token, CSRF value and session value. The NF-e query returns the
 * JSON registered for a key only when the caller echoes the token cookie and the CSRF header.
 * Every request is copied into a list before it is answered, including unmatched ones, which get
 * 404. Configuration calls and handlers share one mutex over the failure switches, delay, tokens,
 * NF-e map and recorded list, so tests can change behaviour while the server runs.
 */
#include "PortalStandIn.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <chrono>
#include <stdexcept>

#include <httplib.h>
#include <openssl/ssl.h>

namespace {

// Yields 32 hex characters, since the 36-character UUID text loses its four hyphens.
QByteArray fresh() { return QUuid::createUuid().toByteArray(QUuid::WithoutBraces).replace("-", ""); }

// Client certificates signed by the test CA only, TLS 1.2 or later.
bool setUpTls(SSL_CTX& ctx, const QByteArray& folder) {
    // Returns false as soon as the server chain, its key or the CA fails to load. ca.pem serves
    // both as the trust store and as the CA list offered to clients.
    const QByteArray ca = folder + "/ca.pem";
    if (SSL_CTX_use_certificate_chain_file(&ctx, (folder + "/server.pem").constData()) != 1) return false;
    if (SSL_CTX_use_PrivateKey_file(&ctx, (folder + "/server-key.pem").constData(), SSL_FILETYPE_PEM) != 1) return false;
    if (SSL_CTX_load_verify_locations(&ctx, ca.constData(), nullptr) != 1) return false;
    SSL_CTX_set_client_CA_list(&ctx, SSL_load_client_CA_file(ca.constData()));
    // FAIL_IF_NO_PEER_CERT rejects the handshake of any client that shows no certificate.
    SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
    return true;
}

} // namespace

// Returns an empty array when no header matches.
QByteArray PortalStandIn::Recorded::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// Keeps every matching value in the order received, which matters for headers that repeat, such as
// Cookie.
std::vector<QByteArray> PortalStandIn::Recorded::all(const QByteArray& name) const {
    std::vector<QByteArray> values;
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) values.push_back(value);
    return values;
}

PortalStandIn::PortalStandIn(const QString& certificates, int port) {
    const QByteArray folder = QDir(certificates).absolutePath().toLocal8Bit();
    bool tlsReady = false;
    // httplib runs the setup callback while constructing the SSLServer, so tlsReady is already set
    // when it is checked below. A false return also leaves the server invalid.
    server_ = std::make_unique<httplib::SSLServer>([&](SSL_CTX& ctx) { return tlsReady = setUpTls(ctx, folder); });
    if (!tlsReady || !server_->is_valid())
        throw std::runtime_error("the portal stand-in could not load its certificates from " + folder.toStdString());
    // The exact routes are registered before the ".*" catch-alls because httplib tries handlers in
    // registration order.
    server_->Post("/portal/api/autenticar", [this](const httplib::Request& request, httplib::Response& response) {
        answerAuthentication(&request, &response);
    });
    server_->Get("/due/api/elaboracao/obter-nfe", [this](const httplib::Request& request, httplib::Response& response) {
        answerQuery(&request, &response);
    });
    // Anything else is recorded too, and not found.
    const auto elsewhere = [this](const httplib::Request& request, httplib::Response& response) {
        record(&request);
        response.status = 404;
    };
    server_->Get(".*", elsewhere);
    server_->Post(".*", elsewhere);
    // Port 0 binds any free port. A failed fixed bind becomes -1, and either failure throws.
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) throw std::runtime_error("the portal stand-in could not listen");
    // listen_after_bind blocks, so it runs on its own thread. The loop below waits until the
    // server accepts, so a client can connect as soon as the constructor returns.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PortalStandIn::~PortalStandIn() {
    // stop makes listen_after_bind return, which lets the join finish.
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

QString PortalStandIn::baseUrl() const { return u"https://127.0.0.1:%1"_qs.arg(port_); }

void PortalStandIn::setNFe(const QString& key, const QByteArray& json) {
    std::lock_guard lock(mutex_);
    nfes_[key] = json;
}

void PortalStandIn::loadFixtures(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({u"*.json"_qs}, QDir::Files)) {
        QFile file(dir.filePath(name));
        // chopped(5) drops ".json", so "abc.json" registers the key "abc". Files that cannot be
        // opened are skipped.
        if (file.open(QIODevice::ReadOnly)) setNFe(name.chopped(5), file.readAll());
    }
}

void PortalStandIn::failAuthentication(std::optional<int> status) {
    std::lock_guard lock(mutex_);
    authenticationFailure_ = status;
}

void PortalStandIn::failQuery(std::optional<int> status) {
    std::lock_guard lock(mutex_);
    queryFailure_ = status;
}

void PortalStandIn::delayQuery(int milliseconds) {
    std::lock_guard lock(mutex_);
    delayMs_ = milliseconds;
}

std::vector<PortalStandIn::Recorded> PortalStandIn::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

QByteArray PortalStandIn::lastToken() const {
    std::lock_guard lock(mutex_);
    return token_;
}

QByteArray PortalStandIn::lastCsrf() const {
    std::lock_guard lock(mutex_);
    return csrf_;
}

QByteArray PortalStandIn::lastSessionCookie() const {
    std::lock_guard lock(mutex_);
    return "SESSIONID=" + session_;
}

// Reads the delay under the lock but sleeps outside it, so a delayed query does not block other
// requests or configuration calls.
void PortalStandIn::record(const void* r, bool delayed) {
    const auto& request = *static_cast<const httplib::Request*>(r);
    Recorded recorded;
    recorded.method = QByteArray::fromStdString(request.method);
    recorded.target = QByteArray::fromStdString(request.target);
    for (const auto& [key, value] : request.headers)
        recorded.headers.emplace_back(QByteArray::fromStdString(key), QByteArray::fromStdString(value));
    recorded.body = QByteArray::fromStdString(request.body);
    int delay = 0;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(recorded));
        delay = delayed ? delayMs_ : 0;
    }
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

void PortalStandIn::answerAuthentication(const void* r, void* a) {
    // Records before taking the lock here, because record locks the same non-recursive mutex.
    record(r);
    const auto& request = *static_cast<const httplib::Request*>(r);
    auto& response = *static_cast<httplib::Response*>(a);
    std::lock_guard lock(mutex_);
    // A configured failure takes precedence over the Role-Type check and issues no tokens.
    if (authenticationFailure_) {
        response.status = *authenticationFailure_;
        response.set_content(R"({"message":"Acesso negado pelo portal de teste"})", "application/json");
        return;
    }
    if (request.get_header_value("Role-Type") != "IMPEXP") {
        response.status = 403;
        response.set_content(R"({"message":"Perfil não informado"})", "application/json");
        return;
    }
    // Each success replaces all three values, so a query that carries tokens from an earlier login
    // gets 401.
    token_ = fresh();
    csrf_ = fresh();
    session_ = fresh();
    response.status = 200;
    response.set_header("Set-Token", token_.toStdString());
    response.set_header("X-CSRF-Token", csrf_.toStdString());
    response.set_header("Set-Cookie", "SESSIONID=" + session_.toStdString() + "; Path=/; Secure; HttpOnly");
}

void PortalStandIn::answerQuery(const void* r, void* a) {
    // Passing true applies the configured delay before any answer, failures included.
    record(r, true);
    const auto& request = *static_cast<const httplib::Request*>(r);
    auto& response = *static_cast<httplib::Response*>(a);
    std::lock_guard lock(mutex_);
    if (queryFailure_) {
        response.status = *queryFailure_;
        return;
    }
    bool tokenCarried = false;
    const QByteArray wanted = "JWTPCMX_USR=" + token_;
    // Every Cookie header is split on ';', and some trimmed part must equal exactly
    // JWTPCMX_USR=<token>. Before any login the token is empty, so nothing matches.
    for (std::size_t i = 0, n = request.get_header_value_count("Cookie"); i < n; ++i)
        for (const QByteArray& cookie : QByteArray::fromStdString(request.get_header_value("Cookie", i)).split(';'))
            if (!token_.isEmpty() && cookie.trimmed() == wanted) tokenCarried = true;
    if (!tokenCarried || csrf_.isEmpty() || request.get_header_value("X-CSRF-Token") != csrf_.toStdString()) {
        response.status = 401;
        return;
    }
    // The key comes from the danfe query parameter and must match a set or loaded key exactly.
    const auto found = nfes_.find(QString::fromStdString(request.get_param_value("danfe")));
    if (found == nfes_.end()) {
        response.status = 404;
        response.set_content(R"({"message":"NF-e não encontrada"})", "application/json");
        return;
    }
    response.status = 200;
    response.set_content(found->second.toStdString(), "application/json;charset=UTF-8");
}
