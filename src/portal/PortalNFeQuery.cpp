/*
 * Queries the portal for one NF-e. A certificate is picked from the certificate table, asking the
 * user only when there are several, and its file is resolved against the program folder. The base
 * address, timeouts, CA file and proxy are read from VADIDI.INI on every call. One HTTP client
 * then authenticates with a POST and runs the query with a GET, carrying the two tokens from the
 * authentication answer into the query. Authentication problems raise errors; a failed query is
 * shown to the user as a warning and gives an empty body, as does a cancelled choice.
 */
#include "portal/PortalNFeQuery.h"

#include "base/AppError.h"
#include "base/FormBoxes.h"
#include "base/HttpClient.h"
#include "base/IniFile.h"
#include "base/Surroundings.h"
#include "base/TextHelpers.h"
#include "base/UserPrompts.h"
#include "data/RecordSet.h"
#include "data/TDM.h"

#include <QDir>
#include <QFileInfo>

const QString PortalNFeQuery::kProductionUrl = u"https://portalunico.siscomex.gov.br"_qs;

namespace {

const QString kCertificates = u"cdsConfiguracoesCertificado"_qs;

// The connection as VADIDI.INI sets it at this moment.
struct Connection {
    QString baseUrl;
    // Three seconds for each timeout, the same default readConnection passes when VADIDI.INI has
    // no value.
    long connectTimeoutMs = 3000;
    long readTimeoutMs = 3000;
    HttpClient::Settings settings;

    HttpClient::Request request(const QString& path) const {
        HttpClient::Request r;
        // The base address has its trailing slashes stripped and every path starts with "/", so
        // exactly one slash joins them: "host/" and "/portal/api/autenticar" give
        // "host/portal/api/autenticar".
        r.url = baseUrl + path;
        r.connectTimeoutMs = connectTimeoutMs;
        r.readTimeoutMs = readTimeoutMs;
        return r;
    }
};

// A file named relative to the program's folder. The host system keeps Windows names, whose
// backslashes separate folders wherever the module runs.
QString resolved(const QString& programFolder, const QString& file) {
    // For example, folder "/app" and file "CERT\a.pfx" give "/app/CERT/a.pfx"; a name that is
    // already absolute is kept as it is by QDir::filePath.
    return QDir::cleanPath(QDir(programFolder).filePath(QString(file).replace(u'\\', u'/')));
}

Connection readConnection(const Surroundings& surroundings, const QString& certificate) {
    const QString ini = surroundings.vadidiIni();
    Connection connection;
    connection.baseUrl = LeIniFile(u"CONEXAO"_qs, u"PORTAL-URL"_qs, ini);
    // An empty or missing PORTAL-URL means the production portal; the loop after it strips every
    // trailing slash for request().
    if (connection.baseUrl.isEmpty()) connection.baseUrl = PortalNFeQuery::kProductionUrl;
    while (connection.baseUrl.endsWith(u'/')) connection.baseUrl.chop(1);

    connection.connectTimeoutMs = LeIniInteger(u"CONEXAO"_qs, u"C-TIMEOUT"_qs, ini, 3000);
    connection.readTimeoutMs = LeIniInteger(u"CONEXAO"_qs, u"R-TIMEOUT"_qs, ini, 3000);
    HttpClient::Settings& settings = connection.settings;
    const QString roots = LeIniFile(u"CONEXAO"_qs, u"CA-FILE"_qs, ini);
    // The certificate path comes already resolved from the caller; the roots file is resolved only
    // when CA-FILE names one, else it is passed empty.
    settings.tls = HttpClient::Tls{certificate, roots.isEmpty() ? QString() : resolved(surroundings.programFolder, roots)};
    HttpClient::Proxy proxy;
    proxy.host = LeIniFile(u"PROXY"_qs, u"SERVER"_qs, ini);
    // A missing PORT reads as 0.
    proxy.port = LeIniInteger(u"PROXY"_qs, u"PORT"_qs, ini, 0);
    proxy.user = LeIniFile(u"PROXY"_qs, u"USERNAME"_qs, ini);
    proxy.password = LeIniFile(u"PROXY"_qs, u"PASSWORD"_qs, ini);
    proxy.basicFirst = LeIniBoolean(u"PROXY"_qs, u"BASIC-AUTH"_qs, ini);
    settings.proxy = proxy;
    // Cookies last as long as the client, which serves both the authentication and the query.
    settings.keepCookies = true;
    return connection;
}

// Only 2xx counts: a 302 or a 401 is a failure.
bool succeeded(const HttpClient::Response& response) { return response.status >= 200 && response.status < 300; }

// What the portal itself says about a refusal, when it says something short.
QString portalWords(const HttpClient::Response& response) {
    const QString text = QString::fromUtf8(response.body).simplified();
    // The body is simplified first; an empty body or one over 300 characters adds nothing to the
    // message.
    if (text.isEmpty() || text.size() > 300) return {};
    // The " - " prefix lets callers append the result straight after the status text.
    return u" - "_qs + text;
}

// A header with an empty value is still sent ("Name;" in libcurl's terms).
QByteArray headerLine(const QByteArray& name, const QByteArray& value) {
    // For example, "X-CSRF-Token" with an empty value gives "X-CSRF-Token;" instead of
    // "X-CSRF-Token: ".
    return value.isEmpty() ? name + ';' : name + ": " + value;
}

struct Answer {
    QByteArray body;
    QString failure; // why the query gave nothing
};

// Authentication errors and refusals throw; query failures come back as failure text with no body,
// for the caller to show.
Answer authenticateAndQuery(const Connection& connection, const QString& certificate, const QString& key) {
    HttpClient client(connection.settings);

    HttpClient::Request authentication = connection.request(u"/portal/api/autenticar"_qs);
    authentication.headers = {"Role-Type: IMPEXP", "Content-Type: application/json"};
    HttpClient::Response authenticated;
    try {
        authenticated = client.post(authentication);
    } catch (const HttpClient::TransportError& error) {
        // A certificate problem gets its own message naming the file, in native separators.
        if (error.kind() == HttpClient::TransportError::Kind::ClientCertificate)
            throw AppError(u"O arquivo do certificado digital \"%1\" não pôde ser usado: %2"_qs.arg(
                QDir::toNativeSeparators(certificate), error.message()));
        throw AppError(u"Não foi possível autenticar no Portal Único (%1): %2"_qs.arg(connection.baseUrl,
                                                                                     error.message()));
    }
    if (!succeeded(authenticated))
        throw AppError(u"O Portal Único recusou a autenticação: %1%2"_qs.arg(authenticated.statusText(),
                                                                            portalWords(authenticated)));
    // Set-Token goes into the JWTPCMX_USR cookie and X-CSRF-Token into its own header, which
    // headerLine sends even when empty.
    const QByteArray SetToken = authenticated.header("Set-Token");
    const QByteArray CSRFToken = authenticated.header("X-CSRF-Token");

    HttpClient::Request query = connection.request(u"/due/api/elaboracao/obter-nfe?danfe="_qs + key);
    query.headers = {"Cookie: PERFIL=IMPEXP; SESSION_TABS=0; JWTPCMX_USR=" + SetToken,
                     headerLine("X-CSRF-Token", CSRFToken), "Content-Type: application/json"};
    try {
        const HttpClient::Response answered = client.get(query);
        // A non-2xx answer gives its status text as the failure and no body.
        if (!succeeded(answered)) return {{}, answered.statusText()};
        return {answered.body, {}};
    } catch (const HttpClient::TransportError& error) {
        // Unlike during authentication, a transport error here is returned as a failure and not
        // thrown.
        return {{}, error.message()};
    }
}

} // namespace

PortalNFeQuery::PortalNFeQuery(TDM& DM, UserPrompts& prompts, FormBoxes& boxes, const Surroundings& surroundings)
    : DM_(DM), prompts_(prompts), boxes_(boxes), surroundings_(surroundings) {}

QString PortalNFeQuery::cleanKey(const QString& ChaveNFe) {
    QString key = ChaveNFe;
    // For example, "3519-0.123 45/6" becomes "35190123456".
    for (const QString& separator : {u"-"_qs, u"."_qs, u" "_qs, u"/"_qs, u"\\"_qs}) key = TiraCaractere(key, separator);
    return key;
}

// The code of the certificate to use: the only one without asking, else the user's pick; the
// empty text when the user cancels.
QString PortalNFeQuery::chooseCertificate() {
    RecordSet& certificates = DM_.recordSet(kCertificates);
    // An empty table is an error, not a cancellation.
    if (certificates.isEmpty())
        throw AppError(u"Nenhum certificado digital está cadastrado (CONFIGURACOES_CERTIFICADO): a NF-e não pode ser "
                       u"consultada no Portal Único."_qs);
    if (certificates.recordCount() == 1) return certificates.text(u"COD_CONFIGURACOES_CERT"_qs);
    // The generic search shows the certificate rows; vEscolheuRegistro tells whether a row was
    // picked, so a cancelled search gives the empty text.
    const QString code = DM_.Pesquisar(u"configuracoes_certificado order by cod_configuracoes_cert"_qs,
                                       u"nome, arquivo, cod_configuracoes_cert"_qs, 2, u"cod_configuracoes_cert"_qs);
    return DM_.vEscolheuRegistro ? code : QString();
}

QByteArray PortalNFeQuery::Portal_ConsultaNFe(const QString& ChaveNFe) {
    const QString vCodCertificado = chooseCertificate();
    RecordSet& certificates = DM_.recordSet(kCertificates);
    // locate moves the certificate table to the chosen row so that ARQUIVO is read from it; a code
    // not found returns nothing without a message.
    if (vCodCertificado.isEmpty() || !certificates.locate(u"COD_CONFIGURACOES_CERT"_qs, vCodCertificado)) return {};

    const QString certificate = resolved(surroundings_.programFolder, certificates.text(u"ARQUIVO"_qs));
    // Checked before any connection, so the error names the missing path.
    if (!QFileInfo(certificate).isFile())
        throw AppError(u"O arquivo do certificado digital \"%1\" não foi encontrado."_qs.arg(
            QDir::toNativeSeparators(certificate)));
    // Read at each call, so a changed VADIDI.INI counts from the next query on.
    const Connection connection = readConnection(surroundings_, certificate);
    const QString key = cleanKey(ChaveNFe);

    Answer answer;
    boxes_.whileBusy([&] { answer = authenticateAndQuery(connection, certificate, key); });
    if (!answer.failure.isEmpty()) {
        // The user sees the reason once; the caller only gets an empty body.
        prompts_.messageBox(u"A consulta da NF-e %1 no Portal Único falhou: %2"_qs.arg(key, answer.failure),
                            u"Atenção"_qs, UserPrompts::Icon::Warning);
        return {};
    }
    return answer.body;
}
