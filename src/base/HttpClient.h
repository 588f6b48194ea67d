#pragma once
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// One HTTP POST over libcurl, made for one send and dropped after it. Transport failures raise
// an AppError with libcurl's message; the status of an answer is given back, not judged.
class HttpClient {
public:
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
    };
    static constexpr long kConnectTimeoutMs = 30'000;
    static constexpr long kTotalTimeoutMs = 5 * 60'000;
    struct Response {
        long status = 0;
        QByteArray body;
        QByteArray contentType;
        QString bodyText() const; // decoded as the declared character set says (UTF-8 when none)
        bool namesCharset() const; // the Content-Type header names a character set
    };

    Response post(const Request& request);
};
