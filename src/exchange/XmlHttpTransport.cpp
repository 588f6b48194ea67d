/*
 * Wraps a request document in a SOAP 1.1 envelope, posts it with credentials, and cuts the answer
 * document out of the reply by fixed positions instead of parsing it.
 */
#include "exchange/XmlHttpTransport.h"

#include "base/HttpClient.h"
#include "exchange/ServiceContract.h"

namespace XmlHttpTransport {

QString envelope(const QString& requestDocument) {
    using namespace ServiceContract;
    // The request document is inserted without escaping, so its markup becomes part of the
    // envelope's XML.
    QString text = u"<?xml version=\"1.0\"?>"_qs + u"<SOAP:Envelope xmlns:SOAP=\""_qs + kSoap11Namespace +
                   u"\" xmlns:kyr=\""_qs + kKyrNamespace + u"\">"_qs + u"<SOAP:Body><kyr:"_qs + kKyrRequestElement +
                   u"><pXMLRequest>"_qs + requestDocument + u"</pXMLRequest></kyr:"_qs + kKyrRequestElement +
                   u"></SOAP:Body></SOAP:Envelope>"_qs;
    return text.remove(u"\r\n"_qs);
}

QString post(const QString& url, const QString& login, const QString& senha, const QString& envelope) {
    HttpClient::Request request;
    request.url = url;
    request.body = envelope.toUtf8();
    request.headers = {"Content-Type: text/xml"};
    request.withCredentials = true;
    request.user = login;
    request.password = senha;
    return HttpClient().post(request).bodyText();
}

QString cutAnswer(const QString& answer) {
    constexpr qsizetype kHead = 164, kFrame = 231;
    // The answer loses its first 164 units and its last 67. For a 300-unit answer, mid(164, 69)
    // keeps units 164 to 232.
    QString text = answer.size() > kFrame ? answer.mid(kHead, answer.size() - kFrame) : QString();
    text.replace(u"&#60;"_qs, u"<"_qs);
    text.replace(u"&#62;"_qs, u">"_qs);
    return text;
}

} // namespace XmlHttpTransport
