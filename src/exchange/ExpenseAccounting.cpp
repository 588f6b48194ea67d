/*
 * Moves expense entries between the cdsPrestacaoContas record set and the platform's XML.
 * writeEntries walks the set from its first row to eof and writes one PCK block per row through
 * writeEntry. readAnswer inserts one row per answer element through readEntry. prepareQuery
 * empties both sets and loads the code list before a query. presetPartnerOnNewEntries installs a
 * new-record callback that fills the partner identification. The field lists fix the shape both
 * sets are created with.
 */
#include "exchange/ExpenseAccounting.h"

#include "base/AppError.h"
#include "base/FormBoxes.h"
#include "base/IniFile.h"
#include "base/TextHelpers.h"
#include "data/DataPacket.h"
#include "data/RecordSet.h"
#include "exchange/RequestDocument.h"
#include "exchange/ShipmentResponses.h"
#include "exchange/ValueFormats.h"

#include <QDir>
#include <QDomElement>
#include <QFileInfo>

namespace ExpenseAccounting {

namespace {

using ShipmentResponses::childText;

// The text of a date field that was emptied through its mask.
const QString kEmptyDate = u"  /  /    "_qs;

// A date of an entry as the platform reads it; a date that cannot be read names the entry and
// the field, as the list of entries may be long.
void writeDate(RequestDocument& d, const RecordSet& set, const QString& element, const QString& field) {
    // A date emptied through its mask leaves the element out of the entry. A null value gives an
    // empty text, not the mask, so it still goes on to the conversion.
    const Value value = set.value(field);
    if (value.toText() == kEmptyDate) return;
    QString date;
    try {
        date = ValueFormats::fieldTextAsDate(value);
    } catch (const AppError& error) {
        // recNo counts from 0, so the third row is reported as "linha 3".
        throw AppError(u"Prestação de contas, lançamento %1 (linha %2), campo %3: %4"_qs.arg(
            set.text(u"NR_LANCAMENTO"_qs), QString::number(set.recNo() + 1), field, error.message()));
    }
    d.element(element, date);
}

void writeEntry(RequestDocument& d, const RecordSet& set, const QString& embarque) {
    const auto text = [&](const QString& field) { return ValueFormats::fieldText(set.value(field)); };
    // The element order inside PCK and the nested TXPNS block is fixed here, and writeDate may
    // leave out any of the three date elements.
    d.open(u"PCK"_qs, u"Type"_qs, u"S"_qs);
    d.element(u"SBELN"_qs, embarque);
    d.element(u"DOCNR"_qs, text(u"NR_LANCAMENTO"_qs));
    d.element(u"PCTYP"_qs, text(u"TIPO_DOCUMENTO"_qs));
    d.element(u"PARID"_qs, text(u"IDENTIF_PARCEIRO"_qs));
    writeDate(d, set, u"BLDAT"_qs, u"DATA_EMISSAO"_qs);
    d.element(u"XBLNR"_qs, text(u"REF_DOCUMENTO"_qs));
    d.element(u"ZUONR"_qs, text(u"ATRIBUICAO"_qs));
    d.element(u"BKTXT"_qs, text(u"TEXTO_CABECALHO"_qs));
    d.element(u"SGTXT"_qs, text(u"TEXTO_CABECALHO_ADD"_qs));
    writeDate(d, set, u"ZFBDT"_qs, u"DT_BASE_CALC_VENCTO"_qs);
    writeDate(d, set, u"ABLFD"_qs, u"DT_VENCIMENTO"_qs);
    d.open(u"TXPNS"_qs, u"Type"_qs, u"L"_qs);
    d.element(u"KSCHL"_qs, text(u"COD_DESPESA"_qs));
    // The amount goes through fieldNumber and not fieldText, as VALOR_DESPESA is the one floating
    // field.
    d.element(u"NETWR"_qs, ValueFormats::fieldNumber(set.value(u"VALOR_DESPESA"_qs)));
    d.close(u"TXPNS"_qs);
    d.close(u"PCK"_qs);
}

void readEntry(const QDomElement& entry, RecordSet& set) {
    set.setValue(u"NR_LANCAMENTO"_qs, childText(entry, u"DOCNR"_qs));
    set.setValue(u"TIPO_DOCUMENTO"_qs, childText(entry, u"PCTYP"_qs));
    set.setValue(u"IDENTIF_PARCEIRO"_qs, childText(entry, u"PARID"_qs));
    // The three dates go through FormataData before they are stored in their 10-character text
    // columns.
    set.setValue(u"DATA_EMISSAO"_qs, FormataData(childText(entry, u"BLDAT"_qs)));
    set.setValue(u"REF_DOCUMENTO"_qs, childText(entry, u"XBLNR"_qs));
    set.setValue(u"ATRIBUICAO"_qs, childText(entry, u"ZUONR"_qs));
    set.setValue(u"TEXTO_CABECALHO"_qs, childText(entry, u"BKTXT"_qs));
    set.setValue(u"TEXTO_CABECALHO_ADD"_qs, childText(entry, u"SGTXT"_qs));
    set.setValue(u"DT_BASE_CALC_VENCTO"_qs, FormataData(childText(entry, u"ZFBDT"_qs)));
    set.setValue(u"DT_VENCIMENTO"_qs, FormataData(childText(entry, u"ABLFD"_qs)));
    // STATUS_PRESTACAO is only read from answers; writeEntry never sends it.
    set.setValue(u"STATUS_PRESTACAO"_qs, childText(entry, u"STATU"_qs));
    // An entry carries one expense: only its first TXPNS counts.
    const QDomElement expense = ShipmentResponses::child(entry, u"TXPNS"_qs);
    if (expense.isNull()) return;
    set.setValue(u"COD_DESPESA"_qs, childText(expense, u"KSCHL"_qs));
    // The amount text passes through TrocaCaracter with "." and ","; an empty NETWR leaves
    // VALOR_DESPESA as the new row has it.
    const QString value = TrocaCaracter(childText(expense, u"NETWR"_qs), u"."_qs, u","_qs);
    if (!value.isEmpty()) set.setValue(u"VALOR_DESPESA"_qs, value);
}

} // namespace

std::vector<FieldDef> entryFields() {
    // Every column is text except VALOR_DESPESA; the width of 10 for the dates fits the dd/MM/yyyy
    // layout.
    return {FieldDef::text(u"NR_LANCAMENTO"_qs, 10),       FieldDef::text(u"TIPO_DOCUMENTO"_qs, 4),
            FieldDef::text(u"IDENTIF_PARCEIRO"_qs, 10),    FieldDef::text(u"DATA_EMISSAO"_qs, 10),
            FieldDef::text(u"REF_DOCUMENTO"_qs, 16),       FieldDef::text(u"ATRIBUICAO"_qs, 18),
            FieldDef::text(u"TEXTO_CABECALHO"_qs, 25),     FieldDef::text(u"TEXTO_CABECALHO_ADD"_qs, 50),
            FieldDef::text(u"DT_BASE_CALC_VENCTO"_qs, 10), FieldDef::text(u"DT_VENCIMENTO"_qs, 10),
            FieldDef::text(u"STATUS_PRESTACAO"_qs, 1),     FieldDef::text(u"COD_DESPESA"_qs, 5),
            FieldDef::floating(u"VALOR_DESPESA"_qs)};
}

std::vector<FieldDef> codeFields() { return {FieldDef::text(u"CODIGO"_qs, 5), FieldDef::text(u"DESCRICAO"_qs, 100)}; }

void prepareQuery(RecordSet& cdsPrestacaoContas, RecordSet& cdsDespesas, const QString& workingFolder) {
    // Both sets are emptied before the file is read, so codes from an earlier shipment never stay.
    cdsDespesas.close();
    cdsDespesas.createDataSet();
    cdsPrestacaoContas.close();
    cdsPrestacaoContas.createDataSet();
    // A missing file is not an error: the code list just stays empty.
    const QString path = QDir(workingFolder).filePath(kCodeFile);
    if (QFileInfo::exists(path)) DataPacket::load(cdsDespesas, path);
}

void readAnswer(const QDomElement& RESPONSE, RecordSet& cdsPrestacaoContas) {
    // From the first TPCK on, every following sibling counts, whatever its name.
    for (QDomElement entry = ShipmentResponses::child(RESPONSE, u"TPCK"_qs); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        // Each insert places the new row before the current one, which gives the list its reverse
        // order.
        cdsPrestacaoContas.insert();
        readEntry(entry, cdsPrestacaoContas);
        cdsPrestacaoContas.post();
    }
}

void writeEntries(RequestDocument& document, RecordSet& cdsPrestacaoContas, const QString& embarque) {
    // Afterwards the cursor of the set stands at eof, not on the row it was on before.
    for (cdsPrestacaoContas.first(); !cdsPrestacaoContas.eof(); cdsPrestacaoContas.next())
        writeEntry(document, cdsPrestacaoContas, embarque);
}

void presetPartnerOnNewEntries(RecordSet& cdsPrestacaoContas, const QString& rerovoIni) {
    // The lambda keeps the INI path, not the value, so each new entry reads IDENT-PARCEIRO again
    // at the time it is added.
    cdsPrestacaoContas.onNewRecord = [rerovoIni](RecordSet& set) {
        set.setValue(u"IDENTIF_PARCEIRO"_qs, LeIniFile(u"CONFIG"_qs, u"IDENT-PARCEIRO"_qs, rerovoIni));
    };
}

void dsPrestContas_InserirExecute(RecordSet& cdsPrestacaoContas, FormBoxes& boxes) {
    // The focus moves before the insert, so the new entry is edited starting from its number box.
    boxes.setFocus(u"dbPrestContas_NroLancamento"_qs);
    cdsPrestacaoContas.insert();
}

} // namespace ExpenseAccounting
