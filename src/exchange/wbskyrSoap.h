#pragma once
#include <QDomDocument>
#include <QString>

// The SOAP client of the wbskyrSoap contract: a SOAP 1.2 document-style call of funcsync with the
// request document as the escaped text of pXMLRequest. Made for one send.
class wbskyrSoap {
public:
    explicit wbskyrSoap(QString url) : url_(std::move(url)) {}

    // The text of funcsyncResult (absent: the empty text). A SOAP Fault, an HTTP error or an answer
    // that is not a SOAP message raises an AppError with the fault's reason or the transport's message.
    QString funcsync(const QString& pXMLRequest);

    static QString envelope(const QString& pXMLRequest);
    static QString readAnswer(const QString& answer, long httpStatus);
    // An answer whose HTTP header names no character set: the XML declaration's encoding holds.
    static QString readAnswer(const QByteArray& answer, long httpStatus);

private:
    static QString readParsed(const QDomDocument& document, bool parsed, long httpStatus);

    QString url_;
};
