#include "base/HttpClient.h"

#include "base/AppError.h"
#include "base/DocumentGuard.h"
#include "base/Win1252.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The answer is bounded while it arrives, so a hostile server cannot fill the memory first.
struct Received {
    QByteArray body;
    bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* received = static_cast<Received*>(target);
    const qint64 bytes = static_cast<qint64>(size * count);
    if (received->body.size() + bytes > DocumentGuard::kMaxBytes) {
        received->tooLarge = true;
        return 0; // stops the transfer
    }
    received->body.append(data, static_cast<qsizetype>(bytes));
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

QString seconds(long ms) { return QString::number(ms / 1000.0, 'f', ms % 1000 ? 1 : 0).replace(u'.', u','); }

QString timedOut(CURL* c, const HttpClient::Request& request) {
    curl_off_t connected = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connected);
    if (connected == 0)
        return u"Não foi possível conectar ao servidor %1 em %2 segundos."_qs.arg(request.url, seconds(request.connectTimeoutMs));
    return u"O servidor %1 não respondeu em %2 segundos."_qs.arg(request.url, seconds(request.totalTimeoutMs));
}

} // namespace

bool HttpClient::Response::namesCharset() const { return contentType.toLower().contains("charset="); }

QString HttpClient::Response::bodyText() const {
    const QByteArray type = contentType.toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = type.mid(at + 8).trimmed();
        charset = charset.left(charset.indexOf(';') < 0 ? charset.size() : charset.indexOf(';')).replace('"', "");
        if (charset == "iso-8859-1" || charset == "latin1") return QString::fromLatin1(body);
        if (charset == "windows-1252" || charset == "cp1252") return Win1252::decode(body);
    }
    return QString::fromUtf8(body);
}

HttpClient::Response HttpClient::post(const Request& request) {
    initialiseOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw AppError(u"Não foi possível iniciar o cliente HTTP"_qs);
    char error[CURL_ERROR_SIZE] = {};
    Response response;
    const QByteArray url = request.url.toUtf8();
    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const QByteArray& header : request.headers)
        headers.reset(curl_slist_append(headers.release(), header.constData()));
    // libcurl would otherwise add "Expect: 100-continue" to larger bodies.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    Received received;
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(DocumentGuard::kMaxBytes));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    if (request.withCredentials) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    const CURLcode result = curl_easy_perform(c);
    if (received.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw AppError(DocumentGuard::tooLargeMessage(u"A resposta do servidor"_qs));
    if (result == CURLE_OPERATION_TIMEDOUT) throw AppError(timedOut(c, request));
    if (result != CURLE_OK)
        throw AppError(QString::fromLocal8Bit(error[0] ? error : curl_easy_strerror(result)));
    response.body = std::move(received.body);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) response.contentType = type;
    return response;
}
