/*
 * Reads the DU-E part of a shipment query answer into the process tree. read first fills the DU-E
 * and its cover item through readHeader. If the DU-E already has items and the user agrees, it
 * then deletes them all, offers the NF-e portal import, and loads one item per element from the
 * first TGTEDUEP on through readItem. The Progress and Busy guards restore the status line and the
 * cursor on every way out. vDUEID_ belongs to the window and keeps the last DUEID read for the
 * next update request.
 */
#include "exchange/ShipmentDueHandler.h"

#include "base/AppError.h"
#include "base/FormBoxes.h"
#include "base/UserPrompts.h"
#include "data/RecordSet.h"
#include "data/TDM.h"
#include "exchange/ShipmentResponses.h"

#include <QDomElement>

using ShipmentResponses::child;
using ShipmentResponses::childText;
using ShipmentResponses::emptyLike;

namespace {

const QString kCaption = u"Atenção"_qs;
// The text that emptyLike is given as the empty value of an item field.
const QString kItemZero = u"0.00"_qs;

// The status line tells how far a long answer is, and is cleared however the answer ends.
class Progress {
public:
    explicit Progress(FormBoxes& boxes) : boxes_(boxes) {}
    // The destructor clears the status line even when a reader throws part way through.
    ~Progress() { boxes_.setStatus(QString()); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void show(const QString& what, int done, int total) {
        boxes_.setStatus(u"%1: %2 de %3"_qs.arg(what).arg(done).arg(total));
    }

private:
    FormBoxes& boxes_;
};

// The busy cursor while the items are deleted or loaded; the questions between show the normal one.
class Busy {
public:
    explicit Busy(FormBoxes& boxes) : boxes_(boxes) { boxes_.showBusy(true); }
    ~Busy() { boxes_.showBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    FormBoxes& boxes_;
};

bool editing(const RecordSet& set) {
    return set.state() == RecordSet::State::Edit || set.state() == RecordSet::State::Insert;
}

// Counts the element and all its following sibling elements, whatever their names, as the loading
// loop in read visits them.
int countFrom(QDomElement element) {
    int count = 0;
    for (; !element.isNull(); element = element.nextSiblingElement()) ++count;
    return count;
}

} // namespace

void ShipmentDueHandler::read(const QDomElement& RESPONSE) {
    const QDomElement header = child(RESPONSE, u"TGTEDUEK"_qs);
    // Without a header or a loaded process nothing is read, and the items are not touched either.
    if (header.isNull() || DM_.cdsProcesso().isEmpty()) return;
    readHeader(header);

    const QDomElement firstItem = child(RESPONSE, u"TGTEDUEP"_qs);
    if (firstItem.isNull()) return;
    RecordSet& item = DM_.cdsProcesso_DUE_Item();
    // Only a DU-E that already has items takes the items of the answer.
    if (item.isEmpty()) return;
    // The identifier is taken from the first item even when the user then answers no.
    vDUEID_ = childText(firstItem, u"DUEID"_qs);
    const QString question =
        u"Já existe itens cadastrados no sistema. Deseja apagar e carregar novamente?\r\n"
        u"Clique \"Não\" para não atualizar os itens e carregar as informações do Follow-Up!"_qs;
    // The last argument makes "no" the default answer.
    if (!prompts_.askYesNo(question, kCaption, UserPrompts::Icon::None, false)) return;

    // The status line covers both the deletion and the loading, while Busy is scoped to each phase
    // so that the questions in between show the normal cursor.
    Progress progress(boxes_);
    {
        Busy busy(boxes_);
        const int total = item.recordCount();
        item.first();
        // The loop stops when the set is empty, not when total is reached; with 3 items the status
        // shows 1 de 3, 2 de 3, 3 de 3.
        for (int done = 1; !item.isEmpty(); ++done) {
            progress.show(u"Excluindo itens da DU-E"_qs, done, total);
            item.remove();
        }
    }
    const QString chaveNFe = childText(firstItem, u"CHAVENFE"_qs);
    if (!emptyLike(chaveNFe, kItemZero) &&
        prompts_.askYesNo(u"Deseja consultar a ChaveNFe no Portal?"_qs, kCaption, UserPrompts::Icon::None, false)) {
        // The user has said yes, but no import is set up. By this point the items are already
        // deleted.
        if (!RetornoConsulta_PortalNFe_) throw AppError(u"A importação da NF-e do Portal Único não está disponível."_qs);
        RetornoConsulta_PortalNFe_(chaveNFe);
    }
    // The cursor goes back to the first row before loading.
    item.first();

    Busy busy(boxes_);
    const int total = countFrom(firstItem);
    int done = 0;
    for (QDomElement element = firstItem; !element.isNull(); element = element.nextSiblingElement()) {
        progress.show(u"Carregando itens da DU-E"_qs, ++done, total);
        readItem(element, item);
    }
}

void ShipmentDueHandler::readHeader(const QDomElement& header) {
    RecordSet& due = DM_.cdsProcesso_DUE();
    // Only the Browse state is put into editing; a DU-E that is already being inserted or edited
    // stays as it is.
    if (due.state() == RecordSet::State::Browse) due.edit(); // a process without a DU-E gets one
    // "0000000" is what emptyLike treats as no value for the two place codes.
    const QString place = u"0000000"_qs;
    const QString cdrad = childText(header, u"CDRAD"_qs);
    if (!emptyLike(cdrad, place)) {
        due.setValue(u"UNIDADE_DESPACHO_ALFANDEGADO"_qs, u"Sim"_qs);
        due.setValue(u"UNIDADE_DESPACHO_RECINTO"_qs, cdrad);
    }
    const QString cdrae = childText(header, u"CDRAE"_qs);
    if (!emptyLike(cdrae, place)) {
        due.setValue(u"UNIDADE_EMBARQUE_ALFANDEGADO"_qs, u"Sim"_qs);
        due.setValue(u"UNIDADE_EMBARQUE_RECINTO"_qs, cdrae);
    }
    const QString waers = childText(header, u"WAERS"_qs);
    if (!emptyLike(waers, u"00000"_qs)) due.setValue(u"MOEDA"_qs, waers);
    const QString cnpj = childText(header, u"CNPJ_DESP"_qs);
    if (!cnpj.isEmpty()) {
        RecordSet& exportador = DM_.recordSet(u"cdsExportador"_qs);
        // DECLARANTE changes only when an exporter with this CNPJ is found; otherwise it keeps its
        // value.
        if (exportador.locate(u"CNPJ"_qs, cnpj)) due.setValue(u"DECLARANTE"_qs, exportador.value(u"CODIGO_EXPORTADOR"_qs));
    }

    // A new DU-E is stored first, so that the cover item has its number to take.
    if (due.state() == RecordSet::State::Insert) due.post();
    RecordSet& capa = DM_.cdsProcesso_DUE_Capa_Item();
    if (capa.state() == RecordSet::State::Browse) capa.edit(); // a DU-E without a cover item gets one
    const QString inco1 = childText(header, u"INCO1"_qs);
    if (!emptyLike(inco1, u"000"_qs)) capa.setValue(u"CONDICAO_VENDA"_qs, inco1);
    // Posting the cover item posts the DU-E and the process and stores the whole tree.
    if (editing(capa)) capa.post();
}

void ShipmentDueHandler::readItem(const QDomElement& element, RecordSet& item) {
    // Each element starts a new row. After the previous item is posted the set is in Browse again,
    // so every call inserts.
    if (item.state() == RecordSet::State::Browse) item.insert();
    // After the loop, vDUEID holds the DUEID of the last item read.
    vDUEID_ = childText(element, u"DUEID"_qs);
    const auto text = [&](const char16_t* name) { return childText(element, QString::fromUtf16(name)); };
    const auto setText = [&](const char16_t* name, const char16_t* column) {
        const QString value = text(name);
        if (!emptyLike(value, kItemZero)) item.setValue(QString::fromUtf16(column), value);
    };
    const auto setDecimal = [&](const char16_t* name, const char16_t* column, int decimals) {
        const QString value = text(name);
        const QString columnName = QString::fromUtf16(column);
        if (!emptyLike(value, kItemZero)) item.setValue(columnName, ShipmentResponses::readDecimal(value, decimals, columnName));
    };
    setText(u"CHAVENFE", u"CHAVE_NFE");
    setText(u"DUEITM", u"ITEM"); // the column reads the integer
    // Money and the percentage are read with 2 decimals, weights and quantities with 5.
    setDecimal(u"PRCFOB", u"VALOR_LE", 2);
    setDecimal(u"NETWR", u"VALOR_CV", 2);
    setDecimal(u"NTGEW", u"PESO_LIQUIDO", 5);
    setDecimal(u"MENGE", u"QUANTIDADE_MC", 5);
    setDecimal(u"MENGE_TRIB", u"QUANTIDADE_ME", 5);
    setDecimal(u"PCTCOM", u"COMISSAO_AGENTE_PERCENTUAL", 2);
    setText(u"CDLANDD", u"PAIS_DESTINO");
    setText(u"ENQDM", u"ENQUADRAMENTO_1");
    // The row is posted only if it was put into editing above.
    if (editing(item)) item.post();
}
