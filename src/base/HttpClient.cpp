/*
 * Wraps one libcurl easy handle. The constructor sets the lasting options (TLS files, proxy,
 * cookies) once. Each post or get goes through perform, which sets the per-request options, runs
 * the transfer, and turns libcurl's result into a Response or a thrown error. During a transfer,
 * three callbacks fill state: the body collector bounds the size, the header collector keeps the
 * last answer's status words and headers, and the progress callback enforces the read time-out.
 */
#include "base/HttpClient.h"

#include "base/DocumentGuard.h"
#include "base/Win1252.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>

namespace {

void initialiseOnce() {
    static std::once_flag once;
    // curl_global_init must run once before any handle is made; call_once keeps clients created on
    // several threads from repeating it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The answer is bounded while it arrives, so a hostile server cannot fill the memory first.
struct Received {
    QByteArray body;
    bool tooLarge = false;
};

// libcurl hands over size*count bytes per call, and returning any other count ends the transfer
// with an error that perform reports through the tooLarge flag. For example, with 63 MiB already
// held, a 2 MiB chunk would cross the 64 MiB bound, so none of that chunk is kept.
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

// Keeps the headers of the last answer: a status line starts a new answer (an authentication
// challenge or a redirect comes before the one that counts).
size_t collectHeader(char* data, size_t size, size_t count, void* target) {
    auto* response = static_cast<HttpClient::Response*>(target);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    // Each status line clears the headers gathered so far, so after a 401 followed by a 200 only
    // the 200's headers remain.
    if (line.startsWith("HTTP/")) {
        response->headers.clear();
        // "HTTP/1.1 404 Not Found": the words after the code, when there are any.
        const qsizetype code = line.indexOf(' ');
        // For "HTTP/2 200" there is no second space, so reason stays empty.
        const qsizetype words = code < 0 ? -1 : line.indexOf(' ', code + 1);
        response->reason = words < 0 ? QByteArray() : line.mid(words + 1);
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        response->headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return size * count;
}

struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The read time-out: the longest wait without a byte moving once the connection stands. The
// connect time-out covers the time before.
struct ReadWatch {
    CURL* curl = nullptr;
    long limitMs = 0;
    curl_off_t lastDown = -1, lastUp = -1;
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    bool expired = false;
};

// libcurl calls this while the transfer runs. While the pre-transfer time is still 0, or whenever
// either byte count changes, the clock restarts. Once the counts have stood still longer than
// limitMs, it marks the watch expired and returns nonzero, which makes libcurl abort. With limitMs
// 10000, for example, 10.5 s without movement aborts the transfer.
int watchProgress(void* target, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* watch = static_cast<ReadWatch*>(target);
    const auto now = std::chrono::steady_clock::now();
    curl_off_t ready = 0;
    curl_easy_getinfo(watch->curl, CURLINFO_PRETRANSFER_TIME_T, &ready);
    if (ready == 0 || down != watch->lastDown || up != watch->lastUp) {
        watch->lastDown = down;
        watch->lastUp = up;
        watch->lastMove = now;
        return 0;
    }
    if (std::chrono::duration_cast<std::chrono::milliseconds>(now - watch->lastMove).count() > watch->limitMs) {
        watch->expired = true;
        return 1;
    }
    return 0;
}

// Turns milliseconds into seconds with a comma as the decimal mark, showing one decimal only when
// the value is not whole: 30000 gives "30" and 2500 gives "2,5".
QString seconds(long ms) { return QString::number(ms / 1000.0, 'f', ms % 1000 ? 1 : 0).replace(u'.', u','); }

QString timedOut(CURL* c, const HttpClient::Request& request) {
    curl_off_t connected = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connected);
    // A zero connect time means no connection was made, so the message names the connect time-out;
    // otherwise it names the total one.
    if (connected == 0)
        return u"Não foi possível conectar ao servidor %1 em %2 segundos."_qs.arg(request.url, seconds(request.connectTimeoutMs));
    return u"O servidor %1 não respondeu em %2 segundos."_qs.arg(request.url, seconds(request.totalTimeoutMs));
}

} // namespace

// Owns the easy handle. The error buffer receives libcurl's detailed message once the constructor
// has registered it.
struct HttpClient::Handle {
    CURL* curl = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    // libcurl keeps pointers to these texts for as long as the handle lives.
    QByteArray certificate, roots, proxyHost, proxyUser, proxyPassword;
    Handle() : curl(curl_easy_init()) {}
    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
    }
};

bool HttpClient::Response::namesCharset() const { return contentType.toLower().contains("charset="); }

QString HttpClient::Response::bodyText() const {
    const QByteArray type = contentType.toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        // The offset 8 skips "charset="; the name then ends at ';' and loses its quotes. So
        // "text/xml; charset=\"ISO-8859-1\"; x=y" gives iso-8859-1 and Latin-1 decoding. Any name
        // other than the four listed falls back to UTF-8.
        QByteArray charset = type.mid(at + 8).trimmed();
        charset = charset.left(charset.indexOf(';') < 0 ? charset.size() : charset.indexOf(';')).replace('"', "");
        if (charset == "iso-8859-1" || charset == "latin1") return QString::fromLatin1(body);
        if (charset == "windows-1252" || charset == "cp1252") return Win1252::decode(body);
    }
    return QString::fromUtf8(body);
}

QByteArray HttpClient::Response::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

QString HttpClient::Response::statusText() const {
    QString text = u"HTTP %1"_qs.arg(status);
    if (!reason.isEmpty()) text += u' ' + QString::fromLatin1(reason);
    return text;
}

HttpClient::HttpClient() : HttpClient(Settings{}) {}

HttpClient::HttpClient(const Settings& settings) : settings_(settings) {
    initialiseOnce();
    handle_ = std::make_unique<Handle>();
    CURL* c = handle_->curl;
    // A handle libcurl could not create is reported as a TransportError of kind Other.
    if (!c) throw TransportError(TransportError::Kind::Other, u"Não foi possível iniciar o cliente HTTP"_qs);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, handle_->error);
    // NOSIGNAL keeps libcurl from using signals for its time-outs, which matters when clients run
    // on several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // An empty cookie file name turns on the cookie engine without reading any file.
    if (settings.keepCookies) curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
    if (settings.tls) {
        handle_->certificate = settings.tls->clientCertificate.toLocal8Bit();
        curl_easy_setopt(c, CURLOPT_SSLCERT, handle_->certificate.constData());
        // The same PEM file is given as both certificate and key, since the Tls field holds both.
        curl_easy_setopt(c, CURLOPT_SSLKEY, handle_->certificate.constData());
        curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(c, CURLOPT_SSLKEYTYPE, "PEM");
        if (!settings.tls->trustedRoots.isEmpty()) {
            handle_->roots = settings.tls->trustedRoots.toLocal8Bit();
            curl_easy_setopt(c, CURLOPT_CAINFO, handle_->roots.constData());
        }
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        // VERIFYHOST 2 requires the certificate's name to match the host, and SSLVERSION makes TLS
        // 1.2 the minimum.
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    }
    if (settings.proxy) {
        const Proxy& proxy = *settings.proxy;
        handle_->proxyHost = proxy.host.toUtf8();
        // The empty text turns off any proxy named by the environment as well.
        curl_easy_setopt(c, CURLOPT_PROXY, handle_->proxyHost.constData());
        if (!proxy.host.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXYPORT, long(proxy.port));
            handle_->proxyUser = proxy.user.toUtf8();
            handle_->proxyPassword = proxy.password.toUtf8();
            if (!proxy.user.isEmpty() || !proxy.password.isEmpty()) {
                curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, handle_->proxyUser.constData());
                curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, handle_->proxyPassword.constData());
                // basicFirst sends Basic credentials at once; otherwise libcurl picks a method
                // after the proxy's challenge.
                curl_easy_setopt(c, CURLOPT_PROXYAUTH, proxy.basicFirst ? CURLAUTH_BASIC : CURLAUTH_ANY);
            }
        }
    }
    curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}

HttpClient::~HttpClient() = default;

HttpClient::Response HttpClient::post(const Request& request) { return perform(request, true); }

HttpClient::Response HttpClient::get(const Request& request) { return perform(request, false); }

HttpClient::Response HttpClient::perform(const Request& request, bool post) {
    CURL* c = handle_->curl;
    // The buffer is cleared so that a message left from an earlier request is not taken as this
    // one's.
    handle_->error[0] = '\0';
    Response response;
    const QByteArray url = request.url.toUtf8();
    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    std::unique_ptr<curl_slist, ListDeleter> headers;
    // Each append returns the list's head; release followed by reset keeps the growing list owned
    // by the unique_ptr.
    for (const QByteArray& header : request.headers)
        headers.reset(curl_slist_append(headers.release(), header.constData()));
    // libcurl would otherwise add "Expect: 100-continue" to larger bodies.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    if (post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl reads the body from the request's own buffer during the transfer, so the request
        // must outlive perform.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    Received received;
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    // MAXFILESIZE refuses at the outset an answer whose announced length exceeds the bound;
    // appendBody catches any answer that grows past it while arriving.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(DocumentGuard::kMaxBytes));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &response);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    ReadWatch watch;
    watch.curl = c;
    watch.limitMs = request.readTimeoutMs;
    // Progress callbacks run only when a read time-out is asked for.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, request.readTimeoutMs > 0 ? 0L : 1L);
    if (request.readTimeoutMs > 0) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, watchProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &watch);
    }
    if (request.withCredentials) {
        // With credentials, any method the server offers may be used. Without them, the user and
        // password left by an earlier request on this handle are cleared.
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(c, CURLOPT_PASSWORD, nullptr);
    }
    const CURLcode result = curl_easy_perform(c);
    // The header list is freed when perform returns, so the handle must not keep pointing at it.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    // The size check comes before the result check, because a refused write also makes the result
    // fail.
    if (received.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw AppError(DocumentGuard::tooLargeMessage(u"A resposta do servidor"_qs));
    if (result != CURLE_OK) {
        using Kind = TransportError::Kind;
        // A progress-callback abort is reported as a time-out that states the read limit.
        if (watch.expired)
            throw TransportError(Kind::Timeout, u"Tempo de leitura esgotado (%1 ms sem resposta)"_qs.arg(watch.limitMs));
        if (result == CURLE_OPERATION_TIMEDOUT) throw TransportError(Kind::Timeout, timedOut(c, request));
        // A certificate problem gets its own kind; the detailed buffer text is preferred over
        // libcurl's generic message.
        const Kind kind = result == CURLE_SSL_CERTPROBLEM ? Kind::ClientCertificate : Kind::Other;
        throw TransportError(kind, QString::fromLocal8Bit(handle_->error[0] ? handle_->error
                                                                             : curl_easy_strerror(result)));
    }
    response.body = std::move(received.body);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) response.contentType = type;
    return response;
}
