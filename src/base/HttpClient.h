#pragma once
#include "base/AppError.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// HTTP over libcurl. One client is one connection with its settings and, when asked for, its
// cookies: the requests made on it share both, and everything goes with the client. Transport
// failures raise a TransportError with libcurl's message; the status of an answer is given back,
// not judged. An answer is bounded in size while it arrives.
class HttpClient {
public:
    struct Tls {
        QString clientCertificate; // PEM file holding the client certificate and its unencrypted key
        QString trustedRoots;      // PEM file of the roots the server's certificate must chain to; empty: the system's
    };
    struct Proxy {
        QString host; // empty: a direct connection, whatever the environment says
        int port = 0;
        QString user;
        QString password;
        bool basicFirst = false; // Basic credentials on the first request instead of after the proxy asks
    };
    struct Settings {
        std::optional<Tls> tls;   // TLS 1.2 or later, the server's certificate verified
        std::optional<Proxy> proxy;
        bool keepCookies = false; // cookies the server sets go back on the following requests
    };
    struct Request {
        QString url;
        QByteArray body;
        std::vector<QByteArray> headers; // "Name: value"
        bool withCredentials = false;    // answer an authentication challenge with these
        QString user;
        QString password;
        // A server that takes the connection and never answers must not hold the send forever.
        long connectTimeoutMs = kConnectTimeoutMs;
        long totalTimeoutMs = kTotalTimeoutMs;
        long readTimeoutMs = 0; // the longest wait without a byte moving once connected; 0: none
    };
    static constexpr long kConnectTimeoutMs = 30'000;
    static constexpr long kTotalTimeoutMs = 5 * 60'000;
    struct Response {
        long status = 0;
        QByteArray reason; // the status line's own words ("Not Found")
        QByteArray body;
        QByteArray contentType;
        std::vector<std::pair<QByteArray, QByteArray>> headers; // of the last answer, in order
        QString bodyText() const; // decoded as the declared character set says (UTF-8 when none)
        bool namesCharset() const; // the Content-Type header names a character set
        // The value of the first header of that name, without regard to case; empty when absent.
        QByteArray header(const QByteArray& name) const;
        QString statusText() const; // "HTTP 404 Not Found"
    };

    class TransportError : public AppError {
    public:
        enum class Kind { Other, ClientCertificate, Timeout };
        TransportError(Kind kind, const QString& message) : AppError(message), kind_(kind) {}
        Kind kind() const { return kind_; }

    private:
        Kind kind_;
    };

    HttpClient();
    explicit HttpClient(const Settings& settings);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Response post(const Request& request);
    Response get(const Request& request);

private:
    struct Handle;
    Response perform(const Request& request, bool post);

    Settings settings_;
    std::unique_ptr<Handle> handle_;
};
