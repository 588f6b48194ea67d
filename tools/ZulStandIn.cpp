/*
 * Serves a plain-HTTP SOAP endpoint on the loopback address that sends every POST to handle.
 * handle records the request, extracts the KYR document from the envelope and answers by its KYR
 * operation attribute. SOAP 1.2 requests, recognised by Content-Type, carry the document as
 * escaped text and get a SOAP 1.2 envelope or fault. Other requests carry raw XML and get the
 * fixed-width wrapper from wrapForHttpTransport. One mutex guards all configured and recorded
 * state, and handle holds it while answering, so answerFor and storeExpenseUpdate take no lock of
 * their own.
 */
#include "ZulStandIn.h"

#include "exchange/ServiceContract.h"
#include "exchange/XmlText.h"

#include <QDomDocument>
#include <QTextStream>

#include <chrono>

#include <httplib.h>

using namespace ServiceContract;

namespace {

// Searches depth-first, parents before children, and accepts either the local name or the full tag
// name. Returns a null element when nothing matches.
QDomElement firstByLocalName(const QDomNode& parent, const QString& name) {
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.localName() == name || e.tagName() == name) return e;
        const QDomElement below = firstByLocalName(e, name);
        if (!below.isNull()) return below;
    }
    return {};
}

QString serialise(const QDomElement& element) {
    QString text;
    QTextStream stream(&text);
    // An indent of -1 adds no whitespace, so the text is exactly the element's markup.
    element.save(stream, -1);
    return text;
}

} // namespace

ZulStandIn::ZulStandIn() { start(0); }
ZulStandIn::ZulStandIn(int port) { start(port); }

void ZulStandIn::start(int port) {
    server_ = std::make_unique<httplib::Server>();
    server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        handle(&request, &response);
    });
    // Port 0 binds any free port. A failed fixed bind yields -1, and either failure throws before
    // the listener thread starts.
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) throw std::runtime_error("the Z-UL stand-in could not listen");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ZulStandIn::~ZulStandIn() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

// Only the port varies. handle accepts POSTs to any path, so the server never checks this path.
QString ZulStandIn::url() const { return u"http://127.0.0.1:%1/kyrhan/wbskyr.asmx"_qs.arg(port_); }

void ZulStandIn::setShipments(std::vector<Shipment> shipments) {
    std::lock_guard lock(mutex_);
    shipments_ = std::move(shipments);
}

void ZulStandIn::setShipmentResponse(const QString& sbeln, const QString& responseContent) {
    std::lock_guard lock(mutex_);
    shipmentResponses_[sbeln] = responseContent;
}

void ZulStandIn::setExpenses(const QString& sbeln, const QString& tpckElements) {
    std::lock_guard lock(mutex_);
    expenses_[sbeln] = tpckElements;
}

QString ZulStandIn::expenses(const QString& sbeln) const {
    std::lock_guard lock(mutex_);
    const auto found = expenses_.find(sbeln);
    return found == expenses_.end() ? QString() : found->second;
}

// The platform keeps the entries of an expense update as the shipment's expense list, each one
// as an entry of the query's answer, marked as changed by the broker. A date left out comes back
// as the platform writes no date: "00000000".
void ZulStandIn::storeExpenseUpdate(const QString& requestDocument) {
    // Runs from handle with mutex_ already held. A document that fails to parse changes nothing.
    QDomDocument request;
    if (!request.setContent(requestDocument)) return;
    std::map<QString, QString> entries;
    for (QDomElement block = request.documentElement().firstChildElement(u"REQUEST"_qs).firstChildElement(u"PCK"_qs);
         !block.isNull(); block = block.nextSiblingElement(u"PCK"_qs)) {
        // A block with SBELN and only BLDAT becomes
        // <TPCK><BLDAT>…</BLDAT><ZFBDT>00000000</ZFBDT><ABLFD>00000000</ABLFD><STATU>E</STATU></TPCK>,
        // without the SBELN element.
        QString entry = u"<TPCK>"_qs;
        for (QDomElement item = block.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
            if (item.tagName() != u"SBELN"_qs) entry += serialise(item);
        for (const QString& date : {u"BLDAT"_qs, u"ZFBDT"_qs, u"ABLFD"_qs})
            if (block.firstChildElement(date).isNull()) entry += u"<%1>00000000</%1>"_qs.arg(date);
        entries[block.firstChildElement(u"SBELN"_qs).text()] += entry + u"<STATU>E</STATU></TPCK>"_qs;
    }
    // Only the shipments named in the update are replaced, and blocks sharing an SBELN are
    // concatenated in request order. Other shipments keep their stored expenses.
    for (auto& [sbeln, tpck] : entries) expenses_[sbeln] = tpck;
}

void ZulStandIn::setRawAnswer(std::optional<QByteArray> body, int status, QByteArray contentType) {
    std::lock_guard lock(mutex_);
    rawAnswer_ = std::move(body);
    rawStatus_ = status;
    rawContentType_ = std::move(contentType);
}

void ZulStandIn::setAnswerDelay(int ms) {
    std::lock_guard lock(mutex_);
    answerDelayMs_ = ms;
}

void ZulStandIn::setFault(std::optional<QString> reason) {
    std::lock_guard lock(mutex_);
    fault_ = std::move(reason);
}

void ZulStandIn::requireBasicAuth(const QString& user, const QString& password) {
    std::lock_guard lock(mutex_);
    // The expected value is Base64 of user:password, so user "a" with password "b" gives "Basic
    // YTpi".
    expectedAuthorization_ = "Basic " + (user + u':' + password).toUtf8().toBase64();
}

std::vector<ZulStandIn::Recorded> ZulStandIn::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Expects mutex_ held, as handle does, because it reads the configured shipments and maps. A
// document that fails to parse yields an empty operation and falls through to the generic OK
// answer.
QString ZulStandIn::answerFor(const QString& requestDocument) const {
    QDomDocument request;
    request.setContent(requestDocument);
    const QDomElement root = request.documentElement();
    const QString operation = root.attribute(u"KYR"_qs);
    const QString sbeln = root.firstChildElement(u"REQUEST"_qs).firstChildElement(u"SBELN"_qs).text();
    QString response;
    if (operation == u"CONSULTA_LISTA_GTE"_qs) {
        response = u"<TSHKS>"_qs;
        for (const Shipment& s : shipments_)
            response += u"<TSHK><SBELN>%1</SBELN><LASTUP>%2</LASTUP><LASTHR>%3</LASTHR></TSHK>"_qs.arg(
                XmlText::escapeContent(s.sbeln), s.lastup, s.lasthr);
        response += u"</TSHKS>"_qs;
    } else if (operation == u"CONSULTA_EMBARQUE_GTE"_qs) {
        // An SBELN with nothing configured gives an empty RESPONSE element, not an error.
        const auto found = shipmentResponses_.find(sbeln);
        response = found == shipmentResponses_.end() ? QString() : found->second;
    } else if (operation == u"CONSULTA_PC_GTE"_qs) {
        const auto found = expenses_.find(sbeln);
        response = found == expenses_.end() ? QString() : found->second;
    } else {
        response = u"<MSG>OK</MSG>"_qs;
    }
    // Echoes the operation in the KYR attribute and inserts the response unescaped, as markup.
    return u"<?xml version=\"1.0\"?><KYR KYR=\"%1\"><RESPONSE Type=\"S\">%2</RESPONSE></KYR>"_qs.arg(operation,
                                                                                                      response);
}

std::vector<ZulStandIn::Shipment> ZulStandIn::demoShipments() {
    return {{u"0080012345"_qs, u"20240305"_qs, u"101500"_qs},
            {u"0080012346"_qs, u"20240306"_qs, u"093000"_qs},
            {u"0080012399"_qs, u"20240311"_qs, u"170245"_qs}};
}

// The second item repeats the first, but with extra decimal places in PRCFOB and NTGEW and a
// non-zero PCTCOM.
QString ZulStandIn::demoShipmentResponse() {
    return u"<TGTESHK_N><ETDDT>20240310</ETDDT><ETADT>20240402</ETADT><NMBOOK>MSKU1234567</NMBOOK>"
           u"<DTBOOK>20240301</DTBOOK><SHPNAM>MAERSK SANTOS</SHPNAM><SHPTRIP>412S</SHPTRIP>"
           u"<DTCOLETA>20240306</DTCOLETA><DTCHGARM>20240307</DTCHGARM><DTPRESC>0000000</DTPRESC>"
           u"<TPCEMB>FCL</TPCEMB><BLNMB>MAEU240001</BLNMB><BLDTA>20240310</BLDTA><NROCE>152405000123456</NROCE>"
           u"<DTCE>20240311</DTCE></TGTESHK_N>"
           // The first item carries the NF-e key that the portal stand-in knows.
           u"<TGTEDUEK><CDRAD>8931356</CDRAD><CDRAE>8931301</CDRAE><WAERS>220</WAERS>"
           u"<CNPJ_DESP>12345678000195</CNPJ_DESP><INCO1>FOB</INCO1></TGTEDUEK>"
           u"<TGTEDUEP><DUEID>24BR0001234567</DUEID><CHAVENFE>31240312345678000195550010000012341000012345</CHAVENFE>"
           u"<DUEITM>1</DUEITM><PRCFOB>43725.00</PRCFOB><NETWR>43725.00</NETWR><NTGEW>9600.00000</NTGEW>"
           u"<MENGE>160.00000</MENGE><MENGE_TRIB>9600.00000</MENGE_TRIB><PCTCOM>0.00</PCTCOM><CDLANDD>DE</CDLANDD>"
           u"<ENQDM>80000</ENQDM></TGTEDUEP>"
           u"<TGTEDUEP><DUEID>24BR0001234567</DUEID><CHAVENFE>31240312345678000195550010000012341000012345</CHAVENFE>"
           u"<DUEITM>2</DUEITM><PRCFOB>43725.004</PRCFOB><NETWR>43725.00</NETWR><NTGEW>9600.000004</NTGEW>"
           u"<MENGE>160.00000</MENGE><MENGE_TRIB>9600.00000</MENGE_TRIB><PCTCOM>1.5</PCTCOM><CDLANDD>DE</CDLANDD>"
           u"<ENQDM>80000</ENQDM></TGTEDUEP>"_qs;
}

QString ZulStandIn::wrapForHttpTransport(const QString& document) {
    QString head = u"<?xml version=\"1.0\"?><SOAP:Envelope xmlns:SOAP=\""_qs + kSoap11Namespace + u"\"><SOAP:Body>"_qs;
    const QString open = u"<kyr:MT_KYR_response xmlns:kyr=\""_qs + kKyrNamespace + u"\">"_qs;
    // Spaces before the response element pad the head to exactly 164 characters. If the fixed
    // parts already exceed that, the count is not positive, nothing is added and the check below
    // throws.
    head += QString(164 - head.size() - open.size(), u' ') + open;
    if (head.size() != 164) throw std::logic_error("the stand-in's envelope head must be 164 characters");
    QString tail = u"</kyr:MT_KYR_response></SOAP:Body></SOAP:Envelope>"_qs;
    // The closing tags are 50 characters, so 17 leading spaces always make the tail 67.
    tail.prepend(QString(67 - tail.size(), u' '));
    QString escaped = document;
    // Angle brackets become numeric character references, so the KYR document travels as text
    // inside the response element.
    escaped.replace(u"<"_qs, u"&#60;"_qs).replace(u">"_qs, u"&#62;"_qs);
    return head + escaped + tail;
}

void ZulStandIn::handle(const void* requestPtr, void* responsePtr) {
    const auto& request = *static_cast<const httplib::Request*>(requestPtr);
    auto& response = *static_cast<httplib::Response*>(responsePtr);
    int delay = 0;
    {
        std::lock_guard lock(mutex_);
        delay = answerDelayMs_;
    }
    // Sleeping outside the lock keeps configuration calls and other requests unblocked during the
    // delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    std::lock_guard lock(mutex_);
    Recorded recorded;
    recorded.contentType = QByteArray::fromStdString(request.get_header_value("Content-Type"));
    recorded.authorization = QByteArray::fromStdString(request.get_header_value("Authorization"));
    recorded.soapAction = QByteArray::fromStdString(request.get_header_value("SOAPAction"));
    recorded.body = QByteArray::fromStdString(request.body);

    // An empty expected value means no authorization is required. A mismatch is recorded without
    // an extracted document and gets 401 with a Basic challenge.
    if (!expectedAuthorization_.isEmpty() && recorded.authorization != expectedAuthorization_) {
        requests_.push_back(recorded);
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"Z-UL\"");
        response.set_content("acesso negado", "text/plain");
        return;
    }

    // Content-Type decides the SOAP version for both parsing and answering: application/soap+xml
    // is SOAP 1.2, and anything else is SOAP 1.1.
    const bool soap12 = recorded.contentType.startsWith("application/soap+xml");
    QDomDocument envelope;
    // Namespace processing fills localName for firstByLocalName. A body that fails to parse leaves
    // the parameter null and the request document empty.
    envelope.setContent(QString::fromUtf8(recorded.body), true);
    const QDomElement parameter = firstByLocalName(envelope, kFuncsyncParameter);
    if (soap12)
        recorded.requestDocument = parameter.text(); // carried as escaped text
    else
        recorded.requestDocument = serialise(parameter.firstChildElement()); // carried as raw XML
    requests_.push_back(recorded);
    // Only a document starting with exactly this text, attribute quoting included, updates the
    // stored expenses. It is then answered like any other operation.
    if (recorded.requestDocument.startsWith(u"<KYR KYR=\"ATUALIZA_PC_GTE\""_qs))
        storeExpenseUpdate(recorded.requestDocument);

    // A raw answer overrides everything below, fault included. Its content type follows the SOAP
    // version unless one was set.
    if (rawAnswer_) {
        response.status = rawStatus_;
        const char* type = soap12 ? "application/soap+xml; charset=utf-8" : "text/xml; charset=utf-8";
        response.set_content(rawAnswer_->toStdString(),
                             rawContentType_.isEmpty() ? type : rawContentType_.toStdString().c_str());
        return;
    }
    if (soap12) {
        QString body;
        // fault_ affects only SOAP 1.2 answers; a SOAP 1.1 request still gets the normal wrapped
        // answer.
        if (fault_) {
            response.status = 500;
            body = u"<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
                   u"<soap:Text xml:lang=\"pt-BR\">%1</soap:Text></soap:Reason></soap:Fault>"_qs.arg(
                       XmlText::escapeContent(*fault_));
        } else {
            body = u"<funcsyncResponse xmlns=\"%1\"><funcsyncResult>%2</funcsyncResult></funcsyncResponse>"_qs.arg(
                kTempuriNamespace, XmlText::escapeContent(answerFor(recorded.requestDocument)));
        }
        const QString text = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"%1\">"
                             u"<soap:Body>%2</soap:Body></soap:Envelope>"_qs.arg(kSoap12Namespace, body);
        response.set_content(text.toUtf8().toStdString(), "application/soap+xml; charset=utf-8");
        return;
    }
    response.set_content(wrapForHttpTransport(answerFor(recorded.requestDocument)).toUtf8().toStdString(),
                         "text/xml; charset=utf-8");
}
