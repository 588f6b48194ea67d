#pragma once
#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A loopback stand-in of the Z-UL platform's web service: the SOAP 1.2 funcsync call and the
// platform's own envelope posted as text/xml, answering the shipment list and the shipment query
// from data the test or the demo sets, keeping the expense entries sent back to it, and recording
// every request it receives.
class ZulStandIn {
public:
    struct Shipment {
        QString sbeln;
        QString lastup; // yyyymmdd
        QString lasthr; // hhmmss
    };
    struct Recorded {
        QByteArray contentType;
        QByteArray authorization;
        QByteArray soapAction;
        QByteArray body;
        QString requestDocument; // the KYR document as the service understood it
    };

    ZulStandIn(); // listens on 127.0.0.1 on a free port, until destroyed
    explicit ZulStandIn(int port);
    ~ZulStandIn();
    ZulStandIn(const ZulStandIn&) = delete;
    ZulStandIn& operator=(const ZulStandIn&) = delete;

    int port() const { return port_; }
    QString url() const;

    void setShipments(std::vector<Shipment> shipments);
    // The content of RESPONSE for the shipment query of one shipment (raw XML).
    void setShipmentResponse(const QString& sbeln, const QString& responseContent);
    // The content of RESPONSE for the expense query of one shipment: its TPCK elements (raw XML).
    // An expense update of the shipment replaces them with the entries it sends.
    void setExpenses(const QString& sbeln, const QString& tpckElements);
    QString expenses(const QString& sbeln) const;
    // Answers every request with exactly this body and status instead, with this Content-Type
    // (empty: the transport's own, naming UTF-8).
    void setRawAnswer(std::optional<QByteArray> body, int status = 200, QByteArray contentType = {});
    // Answers SOAP calls with a SOAP Fault carrying this reason.
    void setFault(std::optional<QString> reason);
    // Holds every answer back this long, as a server that has taken the call and hangs.
    void setAnswerDelay(int ms);
    // Requires HTTP Basic credentials, challenging requests without them.
    void requireBasicAuth(const QString& user, const QString& password);

    std::vector<Recorded> requests() const;

    // The demo's data, also driven by the window's end-to-end test: three shipments, and the answer
    // to the query of the first, with its follow-up, its DU-E header and two items.
    static std::vector<Shipment> demoShipments();
    static QString demoShipmentResponse();

    // The answer document to a request document.
    QString answerFor(const QString& requestDocument) const;
    // The HTTP transport's answer: the document inside 164 characters of envelope before it and
    // 67 after it, its markup written as "&#60;" and "&#62;".
    static QString wrapForHttpTransport(const QString& document);

private:
    void start(int port);
    void handle(const void* request, void* response);
    void storeExpenseUpdate(const QString& requestDocument);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Shipment> shipments_;
    std::map<QString, QString> shipmentResponses_;
    std::map<QString, QString> expenses_;
    std::optional<QByteArray> rawAnswer_;
    int rawStatus_ = 200;
    QByteArray rawContentType_;
    int answerDelayMs_ = 0;
    std::optional<QString> fault_;
    QByteArray expectedAuthorization_;
    std::vector<Recorded> requests_;
};
