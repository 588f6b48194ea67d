/*
 * Builds a SOAP 1.2 call of funcsync, posts it, and reads the funcsyncResult text out of the
 * answer. funcsync puts the action into the content type, then picks the text or the byte overload
 * of readAnswer depending on whether the HTTP header named a charset. Both overloads check the
 * answer, parse it with namespaces, and pass it to readParsed, which returns the result or raises
 * for a fault, an HTTP error or a non-SOAP answer.
 */
#include "exchange/wbskyrSoap.h"

#include "base/AppError.h"
#include "base/DocumentGuard.h"
#include "base/HttpClient.h"
#include "exchange/ServiceContract.h"
#include "exchange/XmlText.h"

#include <QDomDocument>

using namespace ServiceContract;

QString wbskyrSoap::envelope(const QString& pXMLRequest) {
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"_qs + u"<soap12:Envelope xmlns:soap12=\""_qs +
           kSoap12Namespace + u"\"><soap12:Body><"_qs + kFuncsync + u" xmlns=\""_qs + kTempuriNamespace +
           u"\"><"_qs + kFuncsyncParameter + u'>' + XmlText::escapeContent(pXMLRequest) + u"</"_qs +
           kFuncsyncParameter + u"></"_qs + kFuncsync + u"></soap12:Body></soap12:Envelope>"_qs;
}

namespace {
// Matches on the local name, and on the namespace only when ns is given. The SOAP parts must
// therefore share the envelope's namespace, while the result elements match in any namespace. When
// nothing matches, a null element is returned.
QDomElement child(const QDomElement& parent, const QString& ns, const QString& name) {
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == name && (ns.isEmpty() || e.namespaceURI() == ns)) return e;
    return {};
}
} // namespace

QString wbskyrSoap::readAnswer(const QString& answer, long httpStatus) {
    DocumentGuard::checkXml(answer, u"A resposta do serviço"_qs);
    QDomDocument document;
    const bool parsed = document.setContent(answer, true);
    return readParsed(document, parsed, httpStatus);
}

QString wbskyrSoap::readAnswer(const QByteArray& answer, long httpStatus) {
    DocumentGuard::checkXml(answer, u"A resposta do serviço"_qs);
    QDomDocument document;
    const bool parsed = document.setContent(answer, true);
    return readParsed(document, parsed, httpStatus);
}

QString wbskyrSoap::readParsed(const QDomDocument& document, bool parsed, long httpStatus) {
    const QDomElement envelope = document.documentElement();
    const bool isSoap = parsed && envelope.localName() == u"Envelope"_qs &&
                        (envelope.namespaceURI() == kSoap12Namespace || envelope.namespaceURI() == kSoap11Namespace);
    // A body that is not SOAP is reported as an HTTP error when the status is 400 or more, and
    // otherwise as a non-SOAP answer.
    if (!isSoap) {
        if (httpStatus >= 400) throw AppError(u"O serviço respondeu com o erro HTTP %1"_qs.arg(httpStatus));
        throw AppError(u"A resposta do serviço não é uma mensagem SOAP"_qs);
    }
    const QString ns = envelope.namespaceURI();
    const QDomElement body = child(envelope, ns, u"Body"_qs);
    const QDomElement fault = child(body, ns, u"Fault"_qs);
    // The fault is checked before the status, so a 500 answer that carries a fault raises the
    // fault's reason rather than the HTTP number.
    if (!fault.isNull()) {
        // SOAP 1.2: Reason/Text; SOAP 1.1: faultstring.
        QString reason = child(child(fault, ns, u"Reason"_qs), ns, u"Text"_qs).text();
        if (reason.isEmpty()) reason = child(fault, QString(), u"faultstring"_qs).text();
        throw AppError(reason.isEmpty() ? u"O serviço respondeu com uma falha SOAP"_qs : reason);
    }
    if (httpStatus >= 400) throw AppError(u"O serviço respondeu com o erro HTTP %1"_qs.arg(httpStatus));
    // A missing response or result element gives a null element whose text is empty, so the call
    // then returns the empty text.
    const QDomElement response = child(body, QString(), kFuncsync + u"Response"_qs);
    return child(response, QString(), kFuncsyncResult).text();
}

QString wbskyrSoap::funcsync(const QString& pXMLRequest) {
    HttpClient::Request request;
    request.url = url_;
    request.body = envelope(pXMLRequest).toUtf8();
    request.headers = {"Content-Type: application/soap+xml; charset=utf-8; action=\"" + kFuncsyncAction.toUtf8() + '"'};
    const HttpClient::Response response = HttpClient().post(request);
    if (response.namesCharset()) return readAnswer(response.bodyText(), response.status);
    return readAnswer(response.body, response.status);
}
