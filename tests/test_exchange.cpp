/*
 * Drives the main window through its exchanges with a local HTTP server object, zul, which records
 * every request and answers with scripted shipment lists, shipment queries, faults or raw bytes.
 * The Exchange fixture builds the database, the folders and the window for each test, writes the
 * INI file whose MODO chooses the transport (1 for SOAP, 2 for HTTP), and reads results back from
 * the prompts shown, the memo, the temporary list and the LOG files. EndToEnd follows one broker's
 * path through real clicks on both transports, and the last tests cover the HTTP time-out and the
 * busy wait.
 */
#include "ZulStandIn.h"
#include "ui/BusyRunner.h"
#include "ui/TfrmPrincipal.h"
#include "base/DocumentGuard.h"
#include "base/HttpClient.h"
#include "base/Win1252.h"
#include "exchange/XmlText.h"
#include "data/RecordSet.h"
#include "support/DataModuleFixture.h"
#include "support/QtTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

class Exchange : public ::testing::Test {
protected:
    // Widgets need a QApplication and only one may exist, so every test in the suite shares it.
    static void SetUpTestSuite() { ensureQApplication(); }

    // LOG receives the request and response files and work is the working folder. Shipment B's
    // all-zero date and time check the empty case in the list.
    void SetUp() override {
        QDir(f.db.folder().path()).mkdir(u"LOG"_qs);
        QDir(f.db.folder().path()).mkdir(u"work"_qs);
        zul.setShipments({{u"A"_qs, u"20240131"_qs, u"235959"_qs},
                          {u"B"_qs, u"00000000"_qs, u"000000"_qs},
                          {u"C"_qs, u"20240229"_qs, u"101010"_qs}});
        // The window is built after the folders exist and is given the stepping clock, so log file
        // names are predictable.
        dm = f.makeDataModule();
        Surroundings s;
        s.programFolder = f.db.folder().path();
        s.workingFolder = f.db.folder().file(u"work"_qs);
        s.clock = &f.clock;
        w = std::make_unique<TfrmPrincipal>(*dm, f.prompts, s);
    }

    void configure(const QString& modo, const QString& extra = {}) {
        // The INI is written as Windows-1252 with CRLF line ends; extra goes after the WEBSERVICE
        // line, so it must end with its own CRLF.
        f.db.folder().write(u"REROVO.INI"_qs, u"[CONFIG]\r\nMODO="_qs + modo + u"\r\nWEBSERVICE="_qs + zul.url() +
                                                  u"\r\n"_qs + extra);
    }
    QLineEdit* box(const QString& name) { return w->findChild<QLineEdit*>(name); }
    void send(int operation) {
        w->findChild<QComboBox*>(u"cboOperacao"_qs)->setCurrentIndex(operation);
        w->handle([&] { w->Button1Click(); });
    }
    QString memo() { return w->findChild<QPlainTextEdit*>(u"Memo2"_qs)->toPlainText(); }
    // Sorted by name, so a shipment's REQUEST file comes before its RESPONSE file.
    QStringList logs() { return QDir(f.db.folder().file(u"LOG"_qs)).entryList(QDir::Files, QDir::Name); }
    QByteArray fileBytes(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Flattens the window's temporary list to shipment|date|time per row, in the order the list
    // holds them.
    QStringList shipmentList() {
        QStringList rows;
        RecordSet& list = w->cdsTemp();
        for (list.first(); !list.eof(); list.next())
            rows << list.text(u"EMBARQUE"_qs) + u'|' + list.text(u"DATA"_qs) + u'|' + list.text(u"HORA"_qs);
        return rows;
    }

    ZulStandIn zul;
    DataModuleFixture f;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmPrincipal> w;
};

// The server returns A, B, C and the list shows C, B, A. The request log takes the first clock
// reading and the response log the second, named as ddMMyyhhmmss: 14:30:00 on 5 March 2024 gives
// 050324143000. The request is logged as UTF-8 with a CRLF added, and the response as Windows-1252
// with each newline turned into CRLF.
TEST_F(Exchange, ShipmentListOverSoapFillsTheListInReverseOrderAndLogsBothDocuments) {
    configure(u"1"_qs);
    box(u"edtBroker"_qs)->setText(u"12345678000195"_qs);
    box(u"edtEmbarque"_qs)->setText(u"0080012345"_qs);
    send(0);
    EXPECT_EQ(f.prompts.texts(), QStringList{u"Procedimento realizado!"_qs});
    EXPECT_EQ(shipmentList(), (QStringList{u"C|29/02/2024|10:10:10"_qs, u"B||"_qs, u"A|31/01/2024|23:59:59"_qs}));
    ASSERT_EQ(zul.requests().size(), 1u);
    const auto request = zul.requests()[0];
    // SOAP mode posts with a soap+xml content type that carries the action, and the document
    // starts with the list query.
    EXPECT_TRUE(request.contentType.startsWith("application/soap+xml"));
    EXPECT_TRUE(request.contentType.contains("action=\"http://zul.kyrhan.com.br/wiki/Tempuri/funcsync\""));
    EXPECT_TRUE(request.requestDocument.startsWith(u"<KYR KYR=\"CONSULTA_LISTA_GTE\">"_qs));
    EXPECT_TRUE(request.requestDocument.contains(u"<IDBR>12345678000195</IDBR>"_qs));
    // The declaration names its encoding in SOAP mode for the list.
    EXPECT_TRUE(memo().startsWith(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><KYR"_qs)) << memo().toStdString();
    EXPECT_EQ(logs(), (QStringList{u"REQUEST-0080012345-050324143000.XML"_qs, u"RESPONSE-0080012345-050324143001.XML"_qs}));
    EXPECT_EQ(fileBytes(f.db.folder().file(u"LOG/REQUEST-0080012345-050324143000.XML"_qs)),
              request.requestDocument.toUtf8() + "\r\n");
    EXPECT_EQ(fileBytes(f.db.folder().file(u"LOG/RESPONSE-0080012345-050324143001.XML"_qs)),
              Win1252::encode(memo()).replace("\n", "\r\n"));
}

// The server first refuses the unauthenticated post; the client must retry with Basic
// authorization built from the INI login and password, so two requests arrive.
TEST_F(Exchange, ShipmentListOverHttpSendsTheEnvelopeByteForByteAndAnswersTheChallenge) {
    configure(u"2"_qs, u"WEBSERVICE-LOGIN=despachante\r\nWEBSERVICE-SENHA=s3nh@\r\n"_qs);
    zul.requireBasicAuth(u"despachante"_qs, u"s3nh@"_qs);
    box(u"edtPalavraChave"_qs)->setText(u"Chave\r\nCom Quebra"_qs);
    send(0);
    EXPECT_EQ(f.prompts.texts(), QStringList{u"Procedimento realizado!"_qs});
    EXPECT_EQ(shipmentList().size(), 3);
    const auto requests = zul.requests();
    ASSERT_EQ(requests.size(), 2u); // challenged, then sent with the credentials
    EXPECT_TRUE(requests[0].authorization.isEmpty());
    const auto& sent = requests[1];
    EXPECT_EQ(sent.contentType, QByteArray("text/xml"));
    EXPECT_TRUE(sent.soapAction.isEmpty());
    EXPECT_EQ(sent.authorization, "Basic " + QByteArray("despachante:s3nh@").toBase64());
    // The document is cut out of the body so the envelope around it can be compared byte for byte.
    const QString document = QString::fromUtf8(sent.body).section(u"<pXMLRequest>"_qs, 1).section(u"</pXMLRequest>"_qs, 0, 0);
    EXPECT_EQ(QString::fromUtf8(sent.body),
              u"<?xml version=\"1.0\"?><SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              u"xmlns:kyr=\"http://sap.zul.com.br/KYR\"><SOAP:Body><kyr:MT_KYR_request><pXMLRequest>"_qs +
                  document + u"</pXMLRequest></kyr:MT_KYR_request></SOAP:Body></SOAP:Envelope>"_qs);
    // CR and LF typed in the keyword box are dropped before the value goes into SHKEY.
    EXPECT_TRUE(document.contains(u"<SHKEY>ChaveCom Quebra</SHKEY>"_qs)) << document.toStdString();
    // No declaration fix in HTTP mode for the list.
    EXPECT_TRUE(memo().startsWith(u"<?xml version=\"1.0\"?><KYR"_qs)) << memo().toStdString();
}

TEST_F(Exchange, HttpAnswersAreCutAndAnyTextIsShownForTheUpdates) {
    configure(u"2"_qs);
    // The memo must end up holding only "não é XML". So for an update in HTTP mode the answer
    // loses its first 164 and last 67 characters, and is shown even though it is not XML and came
    // back with status 500.
    zul.setRawAnswer(QByteArray(164, 'h') + "não é XML" + QByteArray(67, 't'), 500);
    send(2); // the update needs a loaded process: nothing is sent or logged without one
    EXPECT_EQ(f.prompts.texts(), QStringList{u"cdsProcesso_DUE não está aberto"_qs});
    EXPECT_TRUE(zul.requests().empty());
    EXPECT_TRUE(logs().isEmpty());

    f.prompts.shown.clear();
    box(u"edtProcesso"_qs)->setText(u"EXP-0001/24"_qs);
    // Loading the process first lets the update go out; this time it succeeds and both documents
    // are logged.
    w->PesquisarProcesso();
    send(2);
    EXPECT_EQ(memo(), u"não é XML"_qs);
    EXPECT_EQ(f.prompts.texts(), QStringList{u"Procedimento realizado!"_qs});
    EXPECT_EQ(logs().size(), 2);
}

TEST_F(Exchange, TheShipmentQueryNeedsAProcess) {
    configure(u"1"_qs);
    send(1); // no process loaded, empty edtProcesso
    EXPECT_EQ(f.prompts.texts(), QStringList{u"Nenhum processo foi informado (Quelbra)!"_qs});
    EXPECT_TRUE(zul.requests().empty());
    EXPECT_TRUE(logs().isEmpty());

    f.prompts.shown.clear();
    box(u"edtProcesso"_qs)->setText(u"NAO-EXISTE"_qs);
    send(1);
    // An unknown process gives two messages, one from the search and one from the query, and still
    // nothing is sent.
    EXPECT_EQ(f.prompts.texts(), (QStringList{u"Processo não encontrado"_qs, u"Processo não encontrado no Quelbra!"_qs}));
    EXPECT_TRUE(zul.requests().empty());
}

TEST_F(Exchange, TheShipmentQueryFillsTheFollowUpBoxes) {
    configure(u"1"_qs);
    // The answer mixes real dates, all-zero values and an empty date, to show which boxes change
    // and which keep their text.
    zul.setShipmentResponse(u"0080012345"_qs,
                            u"<TGTESHK_N><ETDDT>20240310</ETDDT><NMBOOK>MSKU1234567</NMBOOK><DTBOOK>00000000</DTBOOK>"
                            u"<SHPNAM>0000000</SHPNAM><DTCOLETA>20240306</DTCOLETA><NROCE>152405000123456</NROCE>"
                            u"<PREVDT></PREVDT></TGTESHK_N>"_qs);
    box(u"edtProcesso"_qs)->setText(u"EXP-0001/24"_qs);
    box(u"edtEmbarque"_qs)->setText(u"0080012345"_qs);
    box(u"edtFollowUp_NomeNavio"_qs)->setText(u"NAVIO ANTERIOR"_qs);
    box(u"edtFollowUp_DataBooking"_qs)->setText(u"01022024"_qs);
    box(u"edtFollowUp_House"_qs)->setText(u"H-1"_qs);
    send(1);
    EXPECT_EQ(f.prompts.texts(), QStringList{u"Procedimento realizado!"_qs});
    EXPECT_EQ(TfrmPrincipal::boxText(box(u"edtFollowUp_ETD"_qs)), u"10/03/2024"_qs);
    EXPECT_EQ(box(u"edtFollowUp_NoBooking"_qs)->text(), u"MSKU1234567"_qs);
    EXPECT_EQ(TfrmPrincipal::boxText(box(u"edtFollowUp_DataBooking"_qs)), u"  /  /    "_qs); // "00000000" empties
    EXPECT_EQ(box(u"edtFollowUp_NomeNavio"_qs)->text(), u"NAVIO ANTERIOR"_qs);             // "0000000" keeps
    EXPECT_EQ(box(u"edtFollowUp_DtColegaCarga"_qs)->text(), u"06/03/2024"_qs);
    EXPECT_EQ(box(u"edtNumeroCE"_qs)->text(), u"152405000123456"_qs);
    EXPECT_EQ(TfrmPrincipal::boxText(box(u"edtFollowUp_DtAvEmb"_qs)), u"  /  /    "_qs);
    EXPECT_EQ(box(u"edtFollowUp_House"_qs)->text(), u"H-1"_qs); // not in the answer
    EXPECT_TRUE(memo().startsWith(u"<?xml version=\"1.0\"?>"_qs)); // the shipment query keeps its declaration
}

// Without REROVO.INI the address is empty and the post fails with one error. The old memo text and
// list rows are cleared first, and only the request has been logged.
TEST_F(Exchange, WithoutIniFileTheSoapClientFailsOnTheEmptyAddress) {
    w->cdsTemp().append();
    w->cdsTemp().setValue(u"EMBARQUE"_qs, u"velho"_qs);
    w->cdsTemp().post();
    w->findChild<QPlainTextEdit*>(u"Memo2"_qs)->setPlainText(u"resposta anterior"_qs);
    send(0);
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_EQ(f.prompts.shown[0].kind, u"error"_qs);
    EXPECT_TRUE(memo().isEmpty());
    EXPECT_EQ(w->cdsTemp().recordCount(), 0);
    EXPECT_EQ(logs().size(), 1); // the request log only
}

TEST_F(Exchange, FaultsBadAnswersAndDateErrorsEndTheSendWithTheirMessage) {
    configure(u"1"_qs);
    zul.setFault(u"Palavra-chave inválida"_qs);
    send(0);
    EXPECT_EQ(f.prompts.texts(), QStringList{u"Palavra-chave inválida"_qs});
    zul.setFault(std::nullopt);

    f.prompts.shown.clear();
    // Shipment B's date 20241331 has month 13, so filling the list stops at row B with the date
    // error.
    zul.setShipments({{u"A"_qs, u"20240131"_qs, u"1"_qs}, {u"B"_qs, u"20241331"_qs, u"2"_qs}, {u"C"_qs, u"20240101"_qs, u"3"_qs}});
    send(0);
    EXPECT_EQ(f.prompts.texts(), QStringList{u"'31/13/2024' não é uma data válida"_qs});
    // The row posted before stays; the row being filled stays in the list with its shipment number.
    EXPECT_EQ(w->cdsTemp().recordCount(), 1);
    EXPECT_EQ(w->cdsTemp().state(), RecordSet::State::Insert);
    EXPECT_EQ(w->cdsTemp().text(u"EMBARQUE"_qs), u"B"_qs);
    // displayCount also counts the row being inserted, giving 2 against a recordCount of 1.
    EXPECT_EQ(w->cdsTemp().displayCount(), 2);
    EXPECT_FALSE(memo().isEmpty());
    // The answer still shows in the memo, but no RESPONSE file is written when filling the list
    // fails.
    EXPECT_EQ(logs().filter(u"RESPONSE-"_qs).size(), 0);

    f.prompts.shown.clear();
    // A well-formed envelope whose inner document has no RESPONSE element gets its own message,
    // and the list ends up empty.
    zul.setRawAnswer(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/"
                     u"05/soap-envelope\"><soap:Body><funcsyncResponse xmlns=\"x\"><funcsyncResult>&lt;KYR&gt;&lt;OUTRO/"
                     u"&gt;&lt;/KYR&gt;</funcsyncResult></funcsyncResponse></soap:Body></soap:Envelope>"_qs.toUtf8());
    send(0);
    EXPECT_EQ(f.prompts.texts(), QStringList{u"A resposta do serviço não contém o elemento RESPONSE."_qs});
    EXPECT_EQ(w->cdsTemp().recordCount(), 0);
    EXPECT_EQ(logs().filter(u"RESPONSE-"_qs).size(), 0);
}

// Wraps an inner document in a SOAP 1.2 envelope, escaped as element text the way the service
// returns it; bodyExtra goes inside Body, before the response element.
QByteArray soapAnswer(const QString& funcsyncResult, const QString& bodyExtra = {}) {
    return (u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/"
            u"soap-envelope\"><soap:Body>"_qs + bodyExtra + u"<funcsyncResponse xmlns=\"x\"><funcsyncResult>"_qs +
            XmlText::escapeContent(funcsyncResult) + u"</funcsyncResult></funcsyncResponse></soap:Body></soap:Envelope>"_qs)
        .toUtf8();
}

TEST_F(Exchange, HostileAnswersAreRefusedBeforeAnythingIsTouched) {
    const QString deep = u"<X>"_qs.repeated(300) + u"</X>"_qs.repeated(300);
    // A list the handler could read, with a needlessly deep block beside it.
    const QString list = u"<?xml version=\"1.0\"?><KYR><RESPONSE><TSHKS><TSHK><SBELN>A</SBELN><LASTUP>20240131"
                         u"</LASTUP><LASTHR>101010</LASTHR>"_qs + deep + u"</TSHK></TSHKS></RESPONSE></KYR>"_qs;
    const QString tooDeep = u"A resposta do serviço excede o limite de 256 níveis de aninhamento. Nada foi alterado."_qs;
    struct Case {
        const char* name;
        QString modo;
        QByteArray answer;
        QString expected;
    };
    // Each hostile answer must be refused with one message before the memo, the list or the
    // response log change. The cases put more than 256 levels inside the escaped document, inside
    // the envelope itself, or inside the HTTP wrapping, or send more than 64 MiB; only the size
    // message names the server rather than the service.
    const std::vector<Case> cases = {
        {"soap: deep answer document", u"1"_qs, soapAnswer(list), tooDeep},
        {"soap: deep envelope", u"1"_qs, soapAnswer(list.left(list.indexOf(u"<X>"_qs)) + u"</TSHK></TSHKS></RESPONSE></KYR>"_qs, deep), tooDeep},
        {"http: deep answer document", u"2"_qs, ZulStandIn::wrapForHttpTransport(list).toUtf8(), tooDeep},
        {"answer larger than the bound", u"1"_qs, QByteArray(DocumentGuard::kMaxBytes + 1024, 'x'),
         u"A resposta do servidor excede o limite de 64 MiB. Nada foi alterado."_qs},
    };
    for (const Case& c : cases) {
        configure(c.modo);
        zul.setRawAnswer(c.answer);
        f.prompts.shown.clear();
        send(0);
        EXPECT_EQ(f.prompts.texts(), QStringList{c.expected}) << c.name;
        EXPECT_TRUE(memo().isEmpty()) << c.name;
        EXPECT_EQ(w->cdsTemp().recordCount(), 0) << c.name;
        EXPECT_TRUE(logs().filter(u"RESPONSE-"_qs).isEmpty()) << c.name;
    }
    zul.setRawAnswer(std::nullopt);
}

TEST_F(Exchange, TheAnswerIsParsedAndLoggedAsReceivedNotAsTheTextBoxShowsIt) {
    // Shipment numbers containing a no-break space and a line separator check that the list and
    // the log use the received text, not what the memo shows.
    zul.setShipments({{u"A\u00A0B"_qs, u"20240131"_qs, u"101010"_qs}, {u"C\u2028D"_qs, u"20240201"_qs, u"111111"_qs}});
    for (const QString& modo : {u"1"_qs, u"2"_qs}) {
        configure(modo);
        box(u"edtEmbarque"_qs)->setText(u"E"_qs + modo);
        send(0);
        EXPECT_EQ(f.prompts.texts().value(0), u"Procedimento realizado!"_qs) << modo.toStdString();
        EXPECT_EQ(shipmentList(), (QStringList{u"C\u2028D|01/02/2024|11:11:11"_qs, u"A\u00A0B|31/01/2024|10:10:10"_qs}))
            << modo.toStdString();
        const QStringList response = logs().filter(u"RESPONSE-E"_qs + modo);
        ASSERT_EQ(response.size(), 1);
        const QByteArray logged = fileBytes(f.db.folder().file(u"LOG/"_qs + response[0]));
        // The log is Windows-1252: the no-break space is kept as byte A0, while the line
        // separator, which that encoding lacks, becomes '?'.
        EXPECT_TRUE(logged.contains("<SBELN>A\xa0" "B</SBELN>")) << logged.toStdString();
        EXPECT_TRUE(logged.contains("<SBELN>C?D</SBELN>")) << logged.toStdString();
        // The double-click takes the shipment as it came.
        w->cdsTemp().last();
        w->DBGrid1DblClick();
        EXPECT_EQ(box(u"edtEmbarque"_qs)->text(), u"A\u00A0B"_qs);
        f.prompts.shown.clear();
    }
}

TEST_F(Exchange, ASoapAnswerWithoutCharsetIsReadInTheEncodingItsDeclarationNames) {
    configure(u"1"_qs);
    const QString list = u"<?xml version=\"1.0\"?><KYR><RESPONSE><TSHKS><TSHK><SBELN>SÃO</SBELN><LASTUP>20240101"
                         u"</LASTUP><LASTHR>000000</LASTHR></TSHK></TSHKS></RESPONSE></KYR>"_qs;
    const auto envelope = [&](const QString& encoding) {
        return u"<?xml version=\"1.0\" encoding=\"%1\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/"
               u"soap-envelope\"><soap:Body><funcsyncResponse xmlns=\"x\"><funcsyncResult>%2</funcsyncResult>"
               u"</funcsyncResponse></soap:Body></soap:Envelope>"_qs.arg(encoding, XmlText::escapeContent(list));
    };
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray contentType;
    };
    // With no charset in the Content-Type, the envelope is decoded in the encoding its declaration
    // names. A charset in the header wins, so Latin-1 bytes under a utf-8 declaration still read
    // as SÃO. The all-zero time shows as empty.
    const std::vector<Case> cases = {
        {"latin-1 declared, no charset", envelope(u"ISO-8859-1"_qs).toLatin1(), "application/soap+xml"},
        {"windows-1252 declared, no charset", Win1252::encode(envelope(u"windows-1252"_qs)), "application/soap+xml"},
        {"utf-8 declared, no charset", envelope(u"utf-8"_qs).toUtf8(), "application/soap+xml"},
        {"the header's charset holds", envelope(u"utf-8"_qs).toLatin1(), "application/soap+xml; charset=ISO-8859-1"},
    };
    for (const Case& c : cases) {
        zul.setRawAnswer(c.body, 200, c.contentType);
        f.prompts.shown.clear();
        send(0);
        EXPECT_EQ(f.prompts.texts(), QStringList{u"Procedimento realizado!"_qs}) << c.name;
        EXPECT_EQ(shipmentList(), QStringList{u"SÃO|01/01/2024|"_qs}) << c.name;
    }
}

// A shipment number with ../ cannot name a log file in LOG, so the send stops with the file error
// before any request goes out.
TEST_F(Exchange, AShipmentNumberThatCannotNameAFileStopsTheSendBeforeItLeaves) {
    configure(u"1"_qs);
    box(u"edtEmbarque"_qs)->setText(u"../../fora"_qs);
    send(0);
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_TRUE(f.prompts.shown[0].text.startsWith(u"Não foi possível criar o arquivo"_qs));
    EXPECT_TRUE(zul.requests().empty());
    EXPECT_TRUE(logs().isEmpty());
}

TEST_F(Exchange, TheTextBoxMenuSavesRequestAndAnswerInTheWorkingDirectory) {
    box(u"edtBroker"_qs)->setText(u"B"_qs);
    w->SalvarXML1Click(); // empty shipment box
    const QString work = f.db.folder().file(u"work"_qs);
    // The saved request is named REQUESST- plus the shipment number, is written to the working
    // folder and ends with CRLF.
    const QByteArray request = fileBytes(work + u"/REQUESST-.XML"_qs);
    EXPECT_TRUE(request.startsWith("<KYR KYR=\"CONSULTA_LISTA_GTE\">"));
    EXPECT_TRUE(request.endsWith("</KYR>\r\n"));
    box(u"edtEmbarque"_qs)->setText(u"77"_qs);
    w->RESPOSTASalvarXML1Click(); // right after: the request under the answer's name
    EXPECT_EQ(fileBytes(work + u"/RESPONSE-77.XML"_qs), request);

    // With LOG removed, saving fails on creating a file and shows one error; the memo stays empty
    // and no request file reaches the working folder.
    QDir(f.db.folder().file(u"LOG"_qs)).removeRecursively();
    w->handle([&] { w->SalvarXML1Click(); });
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_TRUE(f.prompts.shown[0].text.startsWith(u"Não foi possível criar o arquivo"_qs));
    EXPECT_TRUE(memo().isEmpty());
    EXPECT_FALSE(QFile::exists(work + u"/REQUESST-77.XML"_qs));
}

TEST_F(Exchange, TwoBuildsInTheSameSecondKeepTheLaterAndAnEmptyDocumentGivesAnEmptyLog) {
    // Setting the clock back to the same moment gives the second build the same log name, so only
    // one file remains and it holds the later broker. A minute later, operation 9 returns an empty
    // document and still writes an empty log.
    const QDateTime moment = f.clock.peek();
    box(u"edtEmbarque"_qs)->setText(u"9"_qs);
    w->OperacaoWS(0);
    f.clock = SteppingClock(moment); // the same second again
    box(u"edtBroker"_qs)->setText(u"depois"_qs);
    w->OperacaoWS(0);
    ASSERT_EQ(logs().size(), 1);
    EXPECT_TRUE(fileBytes(f.db.folder().file(u"LOG/"_qs + logs()[0])).contains("<IDBR>depois</IDBR>"));
    f.clock = SteppingClock(moment.addSecs(60));
    EXPECT_EQ(w->OperacaoWS(9), QString());
    EXPECT_EQ(logs().size(), 2);
    EXPECT_TRUE(fileBytes(f.db.folder().file(u"LOG/"_qs + logs()[1])).isEmpty());
}

// The server waits 1.5 s against a 300 ms total time-out, so the post must fail with a message
// giving the seconds with a decimal comma: 300 ms shows as 0,3.
TEST(HttpClient, AServerThatNeverAnswersEndsTheCallAfterTheTimeOut) {
    ZulStandIn zul;
    zul.setAnswerDelay(1500);
    HttpClient::Request request;
    request.url = zul.url();
    request.body = "x";
    request.totalTimeoutMs = 300;
    try {
        HttpClient().post(request);
        ADD_FAILURE() << "no time-out";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), u"O servidor %1 não respondeu em 0,3 segundos."_qs.arg(zul.url()));
    }
    // The transports' own bounds: generous, but there.
    EXPECT_EQ(HttpClient::Request().totalTimeoutMs, 300'000);
    EXPECT_EQ(HttpClient::Request().connectTimeoutMs, 30'000);
}


// The path a broker takes, driven through the real window by the controls' names: the shipment
// list, a double-click on the shipment, its query with both questions answered Yes, and the
// update that sends the loaded items back. The database rows are checked, not only the sets.
class EndToEnd : public Exchange, public ::testing::WithParamInterface<const char16_t*> {
protected:
    // Clicking the real button tests the window's own signal wiring, not just the handler.
    void click(const QString& button) { w->findChild<QPushButton*>(button)->click(); }
    void choose(int operation) { w->findChild<QComboBox*>(u"cboOperacao"_qs)->setCurrentIndex(operation); }
    // Sends press, release, double-click and release to the centre of the row in the viewport, the
    // sequence a real double-click produces.
    void doubleClickRow(int row) {
        auto* grid = w->findChild<QTableView*>(u"DBGrid1"_qs);
        const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &event);
        }
    }
};

TEST_P(EndToEnd, ListQueryAndUpdateOfAShipmentFromTheWindow) {
    // The INI supplies the login, broker, client, keyword and process, none of which the steps
    // below type in; the transport comes from the test parameter.
    configure(QString::fromUtf16(GetParam()),
              u"WEBSERVICE-LOGIN=demo\r\nWEBSERVICE-SENHA=demo\r\nBROKER=12345678000195\r\nCLIENTE=98765432000110\r\n"
              u"PALAVRA-CHAVE=DEMO2024\r\nEMBARQUE=\r\nPROCESSO=EXP-0001/24\r\n"_qs);
    zul.setShipments(ZulStandIn::demoShipments());
    zul.setShipmentResponse(u"0080012345"_qs, ZulStandIn::demoShipmentResponse());
    w->show();
    QApplication::processEvents();
    QStringList statuses;
    // Every status bar message is collected, since the progress text is gone again by the end.
    QObject::connect(w->findChild<QStatusBar*>(u"StatusBar1"_qs), &QStatusBar::messageChanged,
                     [&](const QString& text) { statuses << text; });

    choose(0);
    click(u"Button1"_qs);
    ASSERT_EQ(f.prompts.texts(), QStringList{u"Procedimento realizado!"_qs});
    ASSERT_EQ(shipmentList().size(), 3);
    doubleClickRow(2); // the list shows the answer reversed
    ASSERT_EQ(box(u"edtEmbarque"_qs)->text(), u"0080012345"_qs);

    f.prompts.shown.clear();
    f.prompts.answerYes(true); // replace the items
    f.prompts.answerYes(false); // no NF-e from the portal
    choose(1);
    click(u"Button1"_qs);
    ASSERT_EQ(f.prompts.texts().last(), u"Procedimento realizado!"_qs) << f.prompts.texts().join(u'\n').toStdString();
    // Three prompts: the two questions and the final success message.
    EXPECT_EQ(f.prompts.texts().size(), 3);
    EXPECT_EQ(box(u"edtFollowUp_NomeNavio"_qs)->text(), u"MAERSK SANTOS"_qs);
    EXPECT_EQ(w->vDUEID, u"24BR0001234567"_qs);
    EXPECT_TRUE(statuses.contains(u"Carregando itens da DU-E: 2 de 2"_qs)) << statuses.join(u';').toStdString();
    EXPECT_EQ(w->findChild<QStatusBar*>(u"StatusBar1"_qs)->currentMessage(), QString());
    // Rows are read through a new connection, so only committed data counts.
    EXPECT_EQ(f.db.rows(u"select UNIDADE_DESPACHO_RECINTO, UNIDADE_EMBARQUE_RECINTO, MOEDA, CONDICAO_VENDA from "
                        u"PROCESSO_DUE d join PROCESSO_DUE_CAPA_ITEM c on c.COD_PROCESSO = d.COD_PROCESSO and "
                        u"c.COD_PROCESSO_DUE = d.COD_DUE where d.COD_PROCESSO = 1"_qs),
              QStringList{u"8931356|8931301|220|FOB"_qs});
    const QStringList stored = f.db.rows(u"select COD_DUE_ITEM, ITEM, VALOR_LE, PESO_LIQUIDO, COMISSAO_AGENTE_PERCENTUAL "
                                         u"from PROCESSO_DUE_ITEM where COD_PROCESSO = 1 order by COD_DUE_ITEM"_qs);
    // Item 1's empty last column is a null; item 2's percentage reads 1,5 because toText writes
    // the decimal with a comma.
    EXPECT_EQ(stored, (QStringList{u"1|1|43725|9600|"_qs, u"2|2|43725|9600|1,5"_qs}));

    f.prompts.shown.clear();
    choose(2);
    click(u"Button1"_qs);
    EXPECT_EQ(f.prompts.texts(), QStringList{u"Procedimento realizado!"_qs});
    const QString sent = zul.requests().back().requestDocument;
    EXPECT_TRUE(sent.startsWith(u"<KYR KYR=\"ATUALIZA_EMBARQUE_GTE\">"_qs)) << sent.toStdString();
    // Two items, each in a TGTEDUEP line of type L carrying the DU-E number.
    EXPECT_EQ(sent.count(u"<TGTEDUEP Type=\"L\"><DUEID>24BR0001234567</DUEID>"_qs), 2) << sent.toStdString();
    EXPECT_TRUE(sent.contains(u"<DUEPOSNR>000002</DUEPOSNR><DUENUM>24BR0001234567</DUENUM><DUEITM>2</DUEITM>"
                              u"<RUCNUM>4BR12345678200000000000000000123</RUCNUM><PRCFOB>43725.00</PRCFOB>"_qs));
    EXPECT_TRUE(sent.contains(u"<SHPNAM>MAERSK SANTOS</SHPNAM>"_qs));
    // The items go back in the order of their numbers, not in the order the answer put them on screen.
    EXPECT_LT(sent.indexOf(u"<DUEPOSNR>000001</DUEPOSNR>"_qs), sent.indexOf(u"<DUEPOSNR>000002</DUEPOSNR>"_qs));
}

// Yes to the portal question runs the NF-e import itself: here it stops at the certificate,
// which this office has not put in place, and says so.
TEST_P(EndToEnd, YesToThePortalQuestionRunsTheNFeImport) {
    // EMBARQUE is set in the INI here, so no list step is needed before the query.
    configure(QString::fromUtf16(GetParam()),
              u"WEBSERVICE-LOGIN=demo\r\nWEBSERVICE-SENHA=demo\r\nBROKER=12345678000195\r\nCLIENTE=98765432000110\r\n"
              u"PALAVRA-CHAVE=DEMO2024\r\nEMBARQUE=0080012345\r\nPROCESSO=EXP-0001/24\r\n"_qs);
    zul.setShipmentResponse(u"0080012345"_qs, ZulStandIn::demoShipmentResponse());
    w->show();
    QApplication::processEvents();
    f.prompts.answerYes(true); // replace the items
    f.prompts.answerYes(true); // the NF-e from the portal
    choose(1);
    // A last prompt about the digital certificate shows the import was started.
    click(u"Button1"_qs);
    const QString last = f.prompts.texts().last();
    EXPECT_TRUE(last.contains(u"certificado digital"_qs)) << last.toStdString();
}

// Each EndToEnd test runs once per transport: "1" for SOAP and "2" for HTTP.
INSTANTIATE_TEST_SUITE_P(BothTransports, EndToEnd, ::testing::Values(u"1", u"2"));

// User input is held while the work runs: the timer still fires and posts a key press, but the key
// reaches the edit only at the next processEvents after runWhileBusy returns. The work's result is
// handed back, and an AppError thrown inside it comes out of runWhileBusy.
TEST(BusyRunner, TheWindowKeepsWorkingButTakesNoInputDuringTheWait) {
    ensureQApplication();
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QApplication::processEvents();
    bool timerRan = false;
    QTimer::singleShot(20, [&] {
        timerRan = true;
        // A key typed by the user during the wait, as the window system delivers it.
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            edit.windowHandle(), QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    });
    const int result = runWhileBusy([] {
        // 200 ms of blocking work leaves the 20 ms timer room to fire during the wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(timerRan); // events other than the user's go on being served
    EXPECT_EQ(edit.text(), QString()); // the key waits until the work is done
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), u"x"_qs);
    EXPECT_THROW(runWhileBusy([]() -> int { throw AppError(u"falhou"_qs); }), AppError);
}

} // namespace
