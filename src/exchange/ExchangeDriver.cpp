/*
 * Runs one exchange from the text boxes of the window to the platform and back. send checks its
 * precondition, resets the record sets of the chosen operation, and builds the request through
 * OperacaoWS, which also writes a log copy. It then sends the request by HTTP or by SOAP, puts the
 * answer into Memo2, and reads operations 0, 1 and 3 back into the window. Memo2 is the shared
 * state: loadAnswer parses the box's text, not the variable that received the answer, so any
 * change made to Memo2 before the parse is part of what gets read.
 */
#include "exchange/ExchangeDriver.h"

#include "base/AppError.h"
#include "base/Clock.h"
#include "base/DocumentGuard.h"
#include "base/ExchangeFiles.h"
#include "base/FormBoxes.h"
#include "base/IniFile.h"
#include "base/Surroundings.h"
#include "base/UserPrompts.h"
#include "data/RecordSet.h"
#include "data/TDM.h"
#include "exchange/ExpenseAccounting.h"
#include "exchange/ProcessLookup.h"
#include "exchange/RequestDocument.h"
#include "exchange/ShipmentDueHandler.h"
#include "exchange/ShipmentResponses.h"
#include "exchange/ShipmentUpdateRequest.h"
#include "exchange/XmlHttpTransport.h"
#include "exchange/wbskyrSoap.h"

ExchangeDriver::ExchangeDriver(TDM& DM, UserPrompts& prompts, const Surroundings& surroundings,
                               ProcessLookup& lookup, Window window)
    : DM_(DM), prompts_(prompts), surroundings_(surroundings), lookup_(lookup), window_(window) {}

QString ExchangeDriver::memo2() const { return window_.boxes.text(u"Memo2"_qs); }

void ExchangeDriver::setMemo2(const QString& text) { window_.boxes.setText(u"Memo2"_qs, text); }

QString ExchangeDriver::OperacaoWS(int Modo) {
    const FormBoxes& boxes = window_.boxes;
    const RequestDocument::Frame frame{boxes.text(u"edtBroker"_qs), boxes.text(u"edtCliente"_qs),
                                       boxes.text(u"edtPalavraChave"_qs), boxes.text(u"edtEmbarque"_qs)};
    std::function<void(RequestDocument&)> body;
    // Operation 2 writes the shipment update from the boxes and the DU-E identifier left by the
    // last shipment query.
    if (Modo == 2) body = [this](RequestDocument& d) { ShipmentUpdateRequest(window_.boxes, DM_, window_.vDUEID).write(d); };
    if (Modo == 4)
        body = [&](RequestDocument& d) { ExpenseAccounting::writeEntries(d, window_.cdsPrestacaoContas, frame.embarque); };
    const QString document = RequestDocument::build(Modo, frame, body);
    // The copy ends with a line break, unless there is no document at all.
    ExchangeFiles::writeLog(surroundings_.programFolder, u"REQUEST-"_qs, frame.embarque, surroundings_.clock->now(),
                            document.isEmpty() ? QString() : document + u"\n"_qs);
    return document;
}

void ExchangeDriver::saveRequest() {
    setMemo2(QString());
    // The combo's index is the operation number, in the order of RequestDocument's operation
    // table. Building the request again also writes a new REQUEST log copy.
    setMemo2(OperacaoWS(window_.boxes.index(u"cboOperacao"_qs)) + u"\n"_qs);
    saveMemo2As(u"REQUESST-"_qs + window_.boxes.text(u"edtEmbarque"_qs) + u".XML"_qs);
}

void ExchangeDriver::saveAnswer() { saveMemo2As(u"RESPONSE-"_qs + window_.boxes.text(u"edtEmbarque"_qs) + u".XML"_qs); }

void ExchangeDriver::saveMemo2As(const QString& fileName) {
    ExchangeFiles::write(surroundings_.workingFolder, fileName, memo2());
}

// The shipment query works on a loaded process: the one already open, or the one typed in
// edtProcesso. Gives false when the send must end here.
bool ExchangeDriver::checkProcessForShipmentQuery() {
    RecordSet& processo = DM_.cdsProcesso();
    // lookedUp marks whether this call did the lookup. An empty process set only ends the send
    // when the set was just opened here; a set that was already open passes even when it is empty.
    bool lookedUp = false;
    if (!processo.active()) {
        lookup_.PesquisarProcesso();
        lookedUp = true;
    }
    // PesquisarProcesso returns without opening anything when edtProcesso is empty, so the set
    // stays inactive and the first message is shown.
    if (!processo.active()) {
        prompts_.showMessage(u"Nenhum processo foi informado (Quelbra)!"_qs);
        return false;
    }
    if (lookedUp && processo.isEmpty()) {
        prompts_.showMessage(u"Processo não encontrado no Quelbra!"_qs);
        return false;
    }
    return true;
}

void ExchangeDriver::send() {
    const QString ini = surroundings_.rerovoIni();
    // Only the value "2" selects the HTTP transport; any other value in MODO sends by SOAP.
    const bool httpMode = LeIniFile(u"CONFIG"_qs, u"MODO"_qs, ini) == u"2"_qs;
    const QString webService = LeIniFile(u"CONFIG"_qs, u"WEBSERVICE"_qs, ini);
    QString login, senha;
    // The login and password are read for HTTP only; the SOAP call gets neither.
    if (httpMode) {
        login = LeIniFile(u"CONFIG"_qs, u"WEBSERVICE-LOGIN"_qs, ini);
        senha = LeIniFile(u"CONFIG"_qs, u"WEBSERVICE-SENHA"_qs, ini);
    }

    const int index = window_.boxes.index(u"cboOperacao"_qs);
    // This check runs before Memo2 is cleared, so a refused query leaves the box as it was and
    // ends with no log and no final message.
    if (index == 1 && !checkProcessForShipmentQuery()) return;
    setMemo2(QString());
    if (index == 0) {
        // The list answer fills cdsTemp from scratch, so rows from an earlier list do not stay.
        window_.cdsTemp.close();
        window_.cdsTemp.createDataSet();
    }
    if (index == 3)
        ExpenseAccounting::prepareQuery(window_.cdsPrestacaoContas, window_.cdsDespesas, surroundings_.workingFolder);

    const QString document = OperacaoWS(index);
    // The answers to the updates, operations 2 and 4, are only shown and logged, never parsed.
    const bool parsed = index == 0 || index == 1 || index == 3;
    QString answer;
    if (httpMode) {
        const QString envelope = XmlHttpTransport::envelope(document);
        window_.boxes.whileBusy([&] {
            answer = XmlHttpTransport::cutAnswer(XmlHttpTransport::post(webService, login, senha, envelope));
            // checkXml sees the raw answer inside the busy block, before the answer reaches Memo2.
            if (parsed) DocumentGuard::checkXml(answer, u"A resposta do serviço"_qs);
        });
        setMemo2(answer);
    } else {
        window_.boxes.whileBusy([&] {
            answer = wbskyrSoap(webService).funcsync(document);
            if (parsed) DocumentGuard::checkXml(answer, u"A resposta do serviço"_qs);
        });
        // Only the SOAP answer gets a trailing line break.
        setMemo2(answer + u"\n"_qs);
    }

    // The list and the expense answers name their encoding, whose declaration the platform leaves out.
    if ((index == 0 && !httpMode) || index == 3)
        setMemo2(memo2().replace(u"version=\"1.0\""_qs, u"version=\"1.0\" encoding=\"ISO-8859-1\""_qs));

    // If loadAnswer or a reader throws, the response log and the final message are skipped.
    if (parsed) handleAnswer(index, loadAnswer(index));

    ExchangeFiles::writeLog(surroundings_.programFolder, u"RESPONSE-"_qs, window_.boxes.text(u"edtEmbarque"_qs),
                            surroundings_.clock->now(), memo2());
    prompts_.showMessage(u"Procedimento realizado!"_qs);
}

// The answer document from the text of Memo2, and its RESPONSE element. An answer without it
// ends the send here, before any record set or box is touched and without a response log.
QDomElement ExchangeDriver::loadAnswer(int index) {
    QDomDocument& XMLDocument1 = window_.XMLDocument1;
    // The window's document is cleared first, so after a failed parse it holds no earlier answer.
    XMLDocument1.clear();
    QString message;
    int line = 0, column = 0;
    if (!XMLDocument1.setContent(memo2(), &message, &line, &column))
        throw AppError(u"A resposta do serviço não é um XML válido: %1 (linha %2, coluna %3)"_qs.arg(message)
                           .arg(line)
                           .arg(column));
    // RESPONSE must be a direct child of the root element; it is not searched for deeper.
    const QDomElement Raiz = XMLDocument1.documentElement().firstChildElement(u"RESPONSE"_qs);
    if (Raiz.isNull()) throw AppError(u"A resposta do serviço não contém o elemento RESPONSE."_qs);
    // Only the list answer needs an inner element checked here. The readers of the other answers
    // take what they find.
    if (index == 0 && Raiz.firstChildElement(u"TSHKS"_qs).isNull())
        throw AppError(u"A resposta do serviço não contém a lista de embarques (TSHKS)."_qs);
    return Raiz;
}

void ExchangeDriver::handleAnswer(int index, const QDomElement& Raiz) {
    switch (index) {
    case 0:
        ShipmentResponses::readShipmentList(Raiz, window_.cdsTemp);
        break;
    case 1:
        // The follow-up texts go straight into the boxes. After that, the DU-E part of the same
        // RESPONSE goes into the database and may set vDUEID for a later update.
        ShipmentResponses::readFollowUp(Raiz, [this](const QString& box, const QString& text) {
            window_.boxes.setText(box, text);
        });
        ShipmentDueHandler(DM_, prompts_, window_.boxes, window_.vDUEID, window_.RetornoConsulta_PortalNFe).read(Raiz);
        break;
    case 3:
        ExpenseAccounting::readAnswer(Raiz, window_.cdsPrestacaoContas);
        break;
    default:
        break;
    }
}
