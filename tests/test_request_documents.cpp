/*
 * Checks the pieces of one exchange with the remote service. RequestDocument builds the request
 * XML from a query kind and a frame of identifiers. ValueFormats turns values into the text forms
 * the exchange uses, and ExchangeFiles writes the request and response logs. Two transports wrap a
 * request in a SOAP envelope and take the answer back out. The expected strings are written in
 * full, so any change of bytes, order or escaping fails a test.
 */
#include "base/AppError.h"
#include "base/ExchangeFiles.h"
#include "exchange/RequestDocument.h"
#include "exchange/ValueFormats.h"
#include "exchange/XmlHttpTransport.h"
#include "exchange/wbskyrSoap.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Four texts; the tests show the first three filling IDBR, IDCL and SHKEY and the fourth written
// as SBELN.
const RequestDocument::Frame kFrame{u"B"_qs, u"C"_qs, u"K"_qs, u"0080012345"_qs};
// The part every request shares; %1 is the action name, which is not the same as the KYR attribute
// of the kind.
const QString kFrameText = u"<ACAO>%1</ACAO><IDBR>B</IDBR><IDCL>C</IDCL><SHKEY>K</SHKEY><STR Type=\"S\"><XMLVR>1.00"
                           u"</XMLVR><ENVRM>PRD</ENVRM><INTNR>5115</INTNR></STR>"_qs;

TEST(RequestDocument, TheListQueryIsTheFrameAlone) {
    // Kind 0, the list query, has no shipment element even though the frame holds one.
    EXPECT_EQ(RequestDocument::build(0, kFrame),
              u"<KYR KYR=\"CONSULTA_LISTA_GTE\"><REQUEST Type=\"S\">"_qs + kFrameText.arg(u"CONSULTA-LISTA"_qs) +
                  u"</REQUEST></KYR>"_qs);
}

TEST(RequestDocument, ShipmentAndExpenseQueriesEndWithTheShipment) {
    EXPECT_EQ(RequestDocument::build(1, kFrame),
              u"<KYR KYR=\"CONSULTA_EMBARQUE_GTE\"><REQUEST Type=\"S\">"_qs + kFrameText.arg(u"CONSULTA_EMBAR_GTE"_qs) +
                  u"<SBELN>0080012345</SBELN></REQUEST></KYR>"_qs);
    // Kind 3 has its own names for both the KYR attribute and the action.
    EXPECT_EQ(RequestDocument::build(3, kFrame),
              u"<KYR KYR=\"CONSULTA_PC_GTE\"><REQUEST Type=\"S\">"_qs + kFrameText.arg(u"CONSULTA_PC_GTE"_qs) +
                  u"<SBELN>0080012345</SBELN></REQUEST></KYR>"_qs);
    // A kind without a document, such as 5 or -1, gives an empty string rather than an error.
    EXPECT_EQ(RequestDocument::build(5, kFrame), QString());
    EXPECT_EQ(RequestDocument::build(-1, kFrame), QString());
}

TEST(RequestDocument, EmptyBoxesGiveEmptyElementsAndValuesCannotChangeTheStructure) {
    // A null client id still gives an element, just an empty one, and &, < and > in the key are
    // escaped so a value cannot open or close elements.
    const QString text = RequestDocument::build(0, {u"B"_qs, QString(), u"P&D <x>"_qs, {}});
    EXPECT_TRUE(text.contains(u"<IDCL></IDCL>"_qs));
    EXPECT_TRUE(text.contains(u"<SHKEY>P&amp;D &lt;x&gt;</SHKEY>"_qs)) << text.toStdString();
}

TEST(ValueFormats, Table) {
    using namespace ValueFormats;
    // decimal2 and decimal5 write a point and a fixed number of decimals, with 100.005 coming out
    // as 100.01 and an empty Value as zero. fieldNumber writes a comma, drops trailing zeros and
    // switches to an E exponent for very large values and for 1E-6 and smaller, while 0,00001 is
    // still written in full; an empty Value gives an empty string. An empty date gives 18991230
    // and an empty time 000000. paddedKey pads to six digits and leaves longer numbers alone.
    const std::vector<std::pair<QString, QString>> cases = {
        {decimal2(100.005), u"100.01"_qs},
        {decimal2(Value()), u"0.00"_qs},
        {decimal2(-2.5), u"-2.50"_qs},
        {decimal2(1234567.891), u"1234567.89"_qs},
        {decimal5(0.123456), u"0.12346"_qs},
        {decimal5(Value()), u"0.00000"_qs},
        {fieldNumber(1234.5), u"1234,5"_qs},
        {fieldNumber(Value()), QString()},
        {fieldNumber(0.000001), u"1E-6"_qs},
        {fieldNumber(1.5e20), u"1,5E20"_qs},
        {fieldNumber(-3.0517579125891542e-05), u"-0,0000305175791258915"_qs},
        {fieldNumber(-3.0517579125891542e-06), u"-3,05175791258915E-6"_qs},
        {fieldNumber(0.00001), u"0,00001"_qs},
        {fieldInteger(-17), u"-17"_qs},
        {fieldInteger(Value()), QString()},
        {fieldText(u"Café"_qs), u"Café"_qs},
        {fieldDate(QDate(2024, 2, 29)), u"20240229"_qs},
        {fieldDate(Value()), u"18991230"_qs},
        {fieldTime(QDateTime(QDate(2024, 1, 1), QTime(23, 5, 9))), u"230509"_qs},
        {fieldTime(Value()), u"000000"_qs},
        {fieldTextAsDate(u"29/02/2024"_qs), u"20240229"_qs},
        {screenDate(u"1/2/2024"_qs), u"20240201"_qs},
        {paddedKey(17), u"000017"_qs},
        {paddedKey(1234567), u"1234567"_qs},
    };
    // The index in the message points at the failing row of the table.
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
    // A date box holding only its separators holds no date and is refused.
    EXPECT_THROW(screenDate(u"  /  /    "_qs), AppError);
    // Digits only, as FormataData reads: no signs, no blanks, no other separators.
    for (const QString& text : {u"+1/+2/2024"_qs, u" 1/ 2/2024"_qs, u"01/02/2024 "_qs, u" 01/02/2024"_qs,
                                u"1 /2 /2024"_qs, u"01/02/-024"_qs, u"01/02/20241"_qs, u"001/02/2024"_qs,
                                u"01-02-2024"_qs, u"31/02/2024"_qs, u"01/02/"_qs}) {
        // Each text must fail with the same message, which quotes the text exactly as typed.
        try {
            screenDate(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), u"'%1' não é uma data válida"_qs.arg(text));
        }
    }
    // A two-digit year is accepted: 01/02/24 gives 20240201.
    EXPECT_EQ(screenDate(u"01/02/24"_qs), u"20240201"_qs);
    // fieldTextAsDate refuses impossible dates just as screenDate does.
    EXPECT_THROW(fieldTextAsDate(u"31/02/2024"_qs), AppError);
    // Only what a date box can hold: one or two digits for day and month, up to four for the year.
    for (const char16_t* text : {u"31/12/9991231", u"31/12/-5", u"+1/12/2024", u"001/12/2024"})
        EXPECT_THROW(fieldTextAsDate(QString::fromUtf16(text)), AppError) << QString::fromUtf16(text).toStdString();
    // filled asks whether the box holds a value, so a bare mask is not filled, while notEmpty only
    // checks the string, so the same mask counts as not empty.
    EXPECT_TRUE(filled(u"01/02/2024"_qs));
    EXPECT_FALSE(filled(u"  /  /    "_qs));
    EXPECT_TRUE(notEmpty(u"  /  /    "_qs));
    EXPECT_FALSE(notEmpty(QString()));
}

TEST(ExchangeFiles, LogsAreWindows1252WithCrLfAndRefuseUnportableNames) {
    TempFolder folder;
    QDir(folder.path()).mkdir(u"LOG"_qs);
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
    // The log goes to LOG under the folder, named prefix + shipment + "-" + day, month, two-digit
    // year, hours, minutes and seconds of the moment, giving 050324140709 here, with the XML
    // extension.
    ExchangeFiles::writeLog(folder.path(), u"REQUEST-"_qs, u"0080012345"_qs, moment, u"<A>Ação\nx</A>\n"_qs);
    QFile log(folder.file(u"LOG/REQUEST-0080012345-050324140709.XML"_qs));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The text is written in Windows-1252 rather than UTF-8, and each newline becomes CR LF.
    EXPECT_EQ(log.readAll(), QByteArray("<A>A\xe7\xe3o\r\nx</A>\r\n"));
    // Every kind of line break inside a value is written as one CR LF.
    ExchangeFiles::writeLog(folder.path(), u"REQUEST-"_qs, u"1"_qs, moment, u"a\rb\nc\r\nd\r\re\n\rf\r"_qs);
    QFile breaks(folder.file(u"LOG/REQUEST-1-050324140709.XML"_qs));
    ASSERT_TRUE(breaks.open(QIODevice::ReadOnly));
    // Lone CR, lone LF and CR LF each give one CR LF, so CR CR and LF CR count as two breaks each.
    EXPECT_EQ(breaks.readAll(), QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\nf\r\n"));
    // Removing this log leaves exactly one file in LOG for the count below.
    breaks.remove();

    // Shipment values with path separators, colons, tabs or question marks must be refused with
    // the file-creation error and leave no file, neither in LOG nor in the folder above it.
    for (const QString& shipment : {u"../../x"_qs, u"a/b"_qs, u"a:b"_qs, u"a\tb"_qs, u"a?"_qs}) {
        try {
            ExchangeFiles::writeLog(folder.path(), u"RESPONSE-"_qs, shipment, moment, u"x"_qs);
            ADD_FAILURE() << shipment.toStdString();
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().startsWith(u"Não foi possível criar o arquivo"_qs)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(QDir(folder.file(u"LOG"_qs)).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 0);
    TempFolder withoutLog;
    // writeLog does not create a missing LOG folder; the write throws instead.
    EXPECT_THROW(ExchangeFiles::writeLog(withoutLog.path(), u"REQUEST-"_qs, u"1"_qs, moment, u"x"_qs), AppError);
}

TEST(XmlHttpTransport, EnvelopeByteForByteWithoutCrLfPairs) {
    // Only CR LF pairs are removed and lone CR or LF stay, so a\r\nb\rc\nd becomes ab\rc\nd; the
    // request goes into pXMLRequest without escaping.
    EXPECT_EQ(XmlHttpTransport::envelope(u"<KYR>a\r\nb\rc\nd</KYR>"_qs),
              u"<?xml version=\"1.0\"?><SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              u"xmlns:kyr=\"http://sap.zul.com.br/KYR\"><SOAP:Body><kyr:MT_KYR_request><pXMLRequest>"
              u"<KYR>ab\rc\nd</KYR></pXMLRequest></kyr:MT_KYR_request></SOAP:Body></SOAP:Envelope>"_qs);
}

TEST(XmlHttpTransport, TheAnswerIsCutByPosition) {
    // cutAnswer drops the first 164 and the last 67 characters; what lies between is the answer.
    const QString head(164, u'h'), tail(67, u't');
    EXPECT_EQ(XmlHttpTransport::cutAnswer(head + u"X"_qs + tail), u"X"_qs);
    // Nothing between the two parts, or a text shorter than them, gives an empty string.
    EXPECT_EQ(XmlHttpTransport::cutAnswer(head + tail), QString());
    EXPECT_EQ(XmlHttpTransport::cutAnswer(u"curto"_qs), QString());
    // Only the numeric entities for < and > are turned back into characters; &lt; and &amp; are
    // left as they are.
    EXPECT_EQ(XmlHttpTransport::cutAnswer(head + u"&#60;A&#62;&lt;&amp;&#60;/A&#62;"_qs + tail),
              u"<A>&lt;&amp;</A>"_qs);
}

TEST(wbskyrSoap, EnvelopeAndAnswers) {
    // Unlike the other transport, this envelope escapes the request as text inside pXMLRequest.
    const QString envelope = wbskyrSoap::envelope(u"<KYR>&</KYR>"_qs);
    EXPECT_TRUE(envelope.contains(u"<funcsync xmlns=\"http://zul.kyrhan.com.br/wiki/Tempuri/\"><pXMLRequest>"
                                  u"&lt;KYR&gt;&amp;&lt;/KYR&gt;</pXMLRequest></funcsync>"_qs))
        << envelope.toStdString();
    const QString soap = u"<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>%1</s:Body></s:Envelope>"_qs;
    // readAnswer unescapes the funcsyncResult text, and a response without that element gives an
    // empty string.
    EXPECT_EQ(wbskyrSoap::readAnswer(soap.arg(u"<funcsyncResponse xmlns=\"x\"><funcsyncResult>&lt;A/&gt;"
                                              u"</funcsyncResult></funcsyncResponse>"_qs), 200),
              u"<A/>"_qs);
    EXPECT_EQ(wbskyrSoap::readAnswer(soap.arg(u"<funcsyncResponse xmlns=\"x\"/>"_qs), 200), QString());
    try {
        // A SOAP fault becomes an AppError whose message is the fault's reason text.
        wbskyrSoap::readAnswer(soap.arg(u"<s:Fault><s:Reason><s:Text>Chave inválida</s:Text></s:Reason></s:Fault>"_qs), 500);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), u"Chave inválida"_qs);
    }
    // A body that is no SOAP envelope fails even with status 200, and so does plain text with an
    // error status.
    EXPECT_THROW(wbskyrSoap::readAnswer(u"<html>erro</html>"_qs, 200), AppError);
    EXPECT_THROW(wbskyrSoap::readAnswer(u"Bad Gateway"_qs, 502), AppError);
}

} // namespace
