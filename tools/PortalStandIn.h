#pragma once
#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class SSLServer;
}

// A loopback stand-in of the Siscomex Portal Único over HTTPS. It takes only clients that show a
// certificate signed by its own test CA, over TLS 1.2 or later. The authentication answers a
// POST with "Role-Type: IMPEXP" with a fresh "Set-Token", "X-CSRF-Token" and a session cookie;
// the NF-e query answers only a session that carries both tokens back, with the JSON set for the
// key, or 404. Every request that reaches it is recorded.
class PortalStandIn {
public:
    struct Recorded {
        QByteArray method;
        QByteArray target; // path and query as sent
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const; // the first of that name, without regard to case
        std::vector<QByteArray> all(const QByteArray& name) const;
    };

    // The certificates folder holds server.pem, server-key.pem and ca.pem (scripts/make-portal-certs).
    explicit PortalStandIn(const QString& certificates, int port = 0);
    ~PortalStandIn();
    PortalStandIn(const PortalStandIn&) = delete;
    PortalStandIn& operator=(const PortalStandIn&) = delete;

    int port() const { return port_; }
    QString baseUrl() const; // "https://127.0.0.1:<port>"

    void setNFe(const QString& key, const QByteArray& json);
    // Every "<key>.json" file of the folder.
    void loadFixtures(const QString& folder);
    // Answers the authentication with this status and no tokens (401, 500, ...).
    void failAuthentication(std::optional<int> status);
    // Answers the NF-e query with this status and no body.
    void failQuery(std::optional<int> status);
    // Waits this long before answering the NF-e query.
    void delayQuery(int milliseconds);

    std::vector<Recorded> requests() const;
    QByteArray lastToken() const;
    QByteArray lastCsrf() const;
    QByteArray lastSessionCookie() const; // "name=value"

private:
    void answerAuthentication(const void* request, void* response);
    void answerQuery(const void* request, void* response);
    void record(const void* request, bool delayed = false);

    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<QString, QByteArray> nfes_;
    std::optional<int> authenticationFailure_, queryFailure_;
    int delayMs_ = 0;
    QByteArray token_, csrf_, session_;
    std::vector<Recorded> requests_;
};
