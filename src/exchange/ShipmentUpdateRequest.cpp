/*
 * Builds the shipment update body from the follow-up boxes and the loaded DU-E records, using
 * RequestDocument's open, element and close calls. write always emits the shipment block. It adds
 * the DU-E header block only when the DU-E record set has rows, and one item block per item only
 * when the DU-E has both registration numbers. The kShipment table drives the shipment block: each
 * row names where its value comes from and which test decides whether it is written. Item blocks
 * read the item record set at its current row, so write moves that cursor through the items in
 * number order.
 */
#include "exchange/ShipmentUpdateRequest.h"

#include "base/FormBoxes.h"
#include "data/RecordSet.h"
#include "data/TDM.h"
#include "exchange/RequestDocument.h"
#include "exchange/ValueFormats.h"

#include <algorithm>
#include <numeric>

using namespace ValueFormats;

namespace {

// Where a shipment element takes its value from, and when it is written at all.
enum class Source { TextBox, DateBox, Constant, DueField };
// Always writes the element even when its value is empty. Filled skips the empty text and an empty
// date box's mask. NotEmpty skips only the empty text.
enum class When { Always, Filled, NotEmpty };

struct ShipmentElement {
    const char16_t* element;
    Source source;
    const char16_t* from; // box name, constant text or DU-E column
    When when;
};

// The platform expects exactly this order. Each optional element is tested on the box that
// feeds it, and the tests differ from element to element.
constexpr ShipmentElement kShipment[] = {
    {u"SBELN", Source::TextBox, u"edtEmbarque", When::Always},
    {u"ETADT", Source::DateBox, u"edtFollowUp_ETA", When::Filled},
    {u"ETDDT", Source::DateBox, u"edtFollowUp_ETD", When::Filled},
    {u"NMBOOK", Source::TextBox, u"edtFollowUp_NoBooking", When::NotEmpty},
    {u"DTBOOK", Source::DateBox, u"edtFollowUp_DataBooking", When::Filled},
    {u"SHPNAM", Source::TextBox, u"edtFollowUp_NomeNavio", When::NotEmpty},
    {u"SHPTRIP", Source::TextBox, u"edtFollowUp_NoViagem", When::NotEmpty},
    {u"TRANS", Source::TextBox, u"edtFollowUp_Transportadora", When::NotEmpty},
    {u"DTCLTC", Source::DateBox, u"edtFollowUp_DtColegaCarga", When::NotEmpty},
    {u"DTCHGARM", Source::DateBox, u"edtFollowUp_DtChegArmazem", When::Filled},
    {u"DTPRESC", Source::DateBox, u"edtFollowUp_DtPresencaCarga", When::Filled},
    {u"DTAVERB", Source::DateBox, u"edtFollowUp_DataAverbacao", When::Filled},
    {u"ENVDT", Source::DateBox, u"edtFollowUp_EnvDocOrig", When::NotEmpty},
    {u"DTENTREGA", Source::DateBox, u"edtFollowUp_DtEntregaDest", When::NotEmpty},
    {u"INVNR", Source::TextBox, u"edtFollowUp_NoFatura", When::NotEmpty},
    {u"DT_INVNR", Source::DateBox, u"edtFollowUp_DataFatura", When::Filled},
    {u"TPCEMB", Source::TextBox, u"edtFollowUp_TpConEmb", When::NotEmpty},
    {u"BLNMB", Source::TextBox, u"edtFollowUp_BL_AWB_CRT_No", When::NotEmpty},
    {u"BLDTA", Source::DateBox, u"edtFollowUp_Dt_BL_AWB_CRT", When::Filled},
    {u"DTSHIP", Source::DateBox, u"edtFollowUp_DtEmbarque", When::Filled},
    {u"HSAWB", Source::TextBox, u"edtFollowUp_House", When::Filled},
    {u"PREVDT", Source::DateBox, u"edtFollowUp_DtAvEmb", When::Filled},
    {u"SESTAT", Source::Constant, u"95", When::Always},
    {u"URFDESP", Source::DueField, u"UNIDADE_DESPACHO", When::Always},
    {u"URFEMB", Source::DueField, u"UNIDADE_EMBARQUE", When::Always},
    {u"BROKNM", Source::TextBox, u"edtProcesso", When::Always},
    {u"UFEMBARQ", Source::Constant, u"123", When::Always},
    {u"NROCE", Source::TextBox, u"edtNumeroCE", When::NotEmpty},
    {u"DTCE", Source::DateBox, u"edtDataCE", When::Filled},
};

QString s(const char16_t* text) { return QString::fromUtf16(text); }

// The DU-E block's groups of fixed texts; the item blocks carry a different ADDINFO_TAB.
void writeConstants(RequestDocument& d, std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) {
    for (const auto& [name, value] : pairs) d.element(s(name), s(value));
}

} // namespace

// writeShipment runs before the DU-E record set is checked, so the shipment block is already in d
// when write returns early because there are no DU-E rows.
void ShipmentUpdateRequest::write(RequestDocument& d) {
    RecordSet& due = DM_.cdsProcesso_DUE();
    writeShipment(d, due);
    due.checkActive(); // no process loaded: nothing is sent
    if (due.recordCount() == 0) return;
    writeDue(d, due);

    RecordSet& item = DM_.cdsProcesso_DUE_Item();
    // A DU-E with only one of REG_DUE and REG_RUC gets its header block but no item blocks.
    const bool registered = notEmpty(due.text(u"REG_DUE"_qs)) && notEmpty(due.text(u"REG_RUC"_qs));
    const bool dueHasFollowUp = DM_.recordSet(u"cdsProcesso_DUE_Acompanhamento"_qs).recordCount() > 0;
    if (!registered) return;
    // Moving to each row lets writeItem read that item from cdsProcesso_DUE_Item. When the loop
    // ends, the cursor stays on the highest-numbered item, or on the later row among items with
    // equal numbers.
    for (int row : inNumberOrder(item)) {
        item.moveTo(row);
        writeItem(d, due, dueHasFollowUp);
    }
}

// The items go out in the order of their numbers, as the loaded tree holds them; items loaded
// from an answer were each put before the current one, so the screen's order may differ.
std::vector<int> ShipmentUpdateRequest::inNumberOrder(const RecordSet& item) {
    // Sorts row indices, not rows. iota gives 0..n-1, and stable_sort orders them by COD_DUE_ITEM
    // read as an integer, keeping row order among equal numbers. For example, numbers 3, 1, 2 in
    // rows 0, 1, 2 give 1, 2, 0. requireField looks up the column's index once, so each comparison
    // reads by position.
    const int number = item.requireField(u"COD_DUE_ITEM"_qs);
    std::vector<int> rows(static_cast<std::size_t>(item.recordCount()));
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return item.valueAt(a, number).toInteger() < item.valueAt(b, number).toInteger();
    });
    return rows;
}

// Box values are taken as the screen shows them. A DateBox value that passes its test goes through
// screenDate, from dd/mm/yyyy to yyyyMMdd, which raises an AppError on text that is no date.
void ShipmentUpdateRequest::writeShipment(RequestDocument& d, const RecordSet& due) {
    d.open(u"TGTESHK_N"_qs, u"Type"_qs, u"S"_qs);
    for (const ShipmentElement& e : kShipment) {
        QString value;
        switch (e.source) {
        case Source::Constant: value = s(e.from); break;
        case Source::DueField: value = fieldText(due.value(s(e.from))); break;
        case Source::TextBox:
        case Source::DateBox: value = boxes_.text(s(e.from)); break;
        }
        // Both tests run on the raw text before conversion. For a NotEmpty date box, any non-empty
        // text goes on to screenDate.
        if (e.when == When::Filled && !filled(value)) continue;
        if (e.when == When::NotEmpty && !notEmpty(value)) continue;
        d.element(s(e.element), e.source == Source::DateBox ? screenDate(value) : value);
    }
    d.close(u"TGTESHK_N"_qs);
}

// Columns are read at the DU-E's current record, and a null column gives the empty text through
// fieldText. INCO1 is written only when the cover-item record set has a row, and it is read at
// that set's current record. Apart from vDUEID, ADDRESS_TAB and ADDINFO_TAB carry only fixed
// texts.
void ShipmentUpdateRequest::writeDue(RequestDocument& d, const RecordSet& due) {
    const auto field = [&](const char16_t* column) { return fieldText(due.value(s(column))); };
    d.open(u"TGTEDUEK"_qs);
    d.element(u"DUEID"_qs, vDUEID_);
    d.element(u"XLOCEMBARQ"_qs, field(u"UNIDADE_EMBARQUE"));
    d.element(u"XLOCDESPACHO"_qs, field(u"UNIDADE_DESPACHO"));
    d.element(u"CDRAD"_qs, field(u"UNIDADE_DESPACHO_RECINTO"));
    d.element(u"EMRAD"_qs, field(u"UNIDADE_DESPACHO_ALFANDEGADO"));
    d.element(u"LATITUDE"_qs, field(u"UNIDADE_DESPACHO_LATITUDE"));
    d.element(u"LONGITUDE"_qs, field(u"UNIDADE_DESPACHO_LONGITUDE"));
    d.element(u"CDRAE"_qs, field(u"UNIDADE_EMBARQUE_RECINTO"));
    d.element(u"EMRAE"_qs, field(u"UNIDADE_EMBARQUE_ALFANDEGADO"));
    d.element(u"CNPJ_DESP"_qs, field(u"DECLARANTE_CNPJ"));
    d.element(u"WAERS"_qs, field(u"MOEDA_DESC"));
    const RecordSet& capa = DM_.cdsProcesso_DUE_Capa_Item();
    if (capa.recordCount() > 0) d.element(u"INCO1"_qs, fieldText(capa.value(u"CONDICAO_VENDA"_qs)));
    d.open(u"ADDRESS_TAB"_qs);
    d.element(u"DUEID"_qs, vDUEID_);
    writeConstants(d, {{u"ADRNR", u"ADRNR"}, {u"LINESEQ", u"11"}, {u"CONTENT", u"CONTENT"}});
    d.close(u"ADDRESS_TAB"_qs);
    d.open(u"ADDINFO_TAB"_qs);
    d.element(u"DUEID"_qs, vDUEID_);
    writeConstants(d, {{u"DUEPOSNR", u"123456"},
                       {u"STMTPCODE", u"333"},
                       {u"STMCODE", u"4444"},
                       {u"LMTDTTIME", u"333"},
                       {u"DTTMSTR", u"11111111111111"},
                       {u"DESCRIPTION", u"DESCRIPTION"}});
    d.close(u"ADDINFO_TAB"_qs);
    d.close(u"TGTEDUEK"_qs);
}

// posnr is the item number padded with zeros to six digits, so 7 gives "000007", and it keys every
// sub-block of this item. Amounts use a point as the decimal separator: VALOR_LE 1234.5 gives
// "1234.50" and QUANTIDADE_MC 2 gives "2.00000". A null amount gives zeros.
void ShipmentUpdateRequest::writeItem(RequestDocument& d, const RecordSet& due, bool dueHasFollowUp) {
    const RecordSet& item = DM_.cdsProcesso_DUE_Item();
    const auto value = [&](const char16_t* column) { return item.value(s(column)); };
    const QString posnr = paddedKey(value(u"COD_DUE_ITEM"));
    d.open(u"TGTEDUEP"_qs, u"Type"_qs, u"L"_qs);
    d.element(u"DUEID"_qs, vDUEID_);
    d.element(u"DUEPOSNR"_qs, posnr);
    d.element(u"DUENUM"_qs, fieldText(due.value(u"REG_DUE"_qs)));
    d.element(u"DUEITM"_qs, fieldInteger(value(u"ITEM")));
    d.element(u"RUCNUM"_qs, fieldText(due.value(u"REG_RUC"_qs)));
    d.element(u"PRCFOB"_qs, decimal2(value(u"VALOR_LE")));
    d.element(u"CDLANDD"_qs, fieldText(value(u"PAIS_DESTINO")));
    d.element(u"MENGE"_qs, decimal5(value(u"QUANTIDADE_MC")));
    d.element(u"NETWR"_qs, decimal2(value(u"VALOR_CV")));
    d.element(u"MENGE_TRIB"_qs, decimal5(value(u"QUANTIDADE_ME")));
    d.element(u"NTGEW"_qs, decimal5(value(u"PESO_LIQUIDO")));
    d.element(u"ENQDM"_qs, fieldText(value(u"ENQUADRAMENTO_1")));

    d.open(u"ADDINFO_TAB"_qs);
    d.element(u"DUEID"_qs, vDUEID_);
    d.element(u"DUEPOSNR"_qs, posnr);
    writeConstants(d, {{u"STMTPCODE", u"333"},
                       {u"STMCODE", u"4444"},
                       {u"LMTDTTIME", u"11111111111111"},
                       {u"DTTMSTR", u"DTTMSTR"},
                       {u"DESCRIPTION", u"DESCRIPTION"}});
    d.close(u"ADDINFO_TAB"_qs);

    // Only the first drawback and the first attribute of the item are sent; none gives empty values.
    RecordSet& drawback = DM_.recordSet(u"cdsProcesso_DUE_Item_Drawback"_qs);
    // The drawback and attribute sets are moved to their first row and stay there after the item
    // is written.
    const bool hasDrawback = !drawback.isEmpty();
    if (hasDrawback) drawback.first();
    // Without a drawback every column reads as a null Value, so fieldText, fieldNumber and
    // fieldInteger all give the empty text.
    const auto fromDrawback = [&](const char16_t* column) { return hasDrawback ? drawback.value(s(column)) : Value(); };
    d.open(u"ATOCON_TAB"_qs);
    d.element(u"DUEID"_qs, vDUEID_);
    d.element(u"DUEPOSNR"_qs, posnr);
    d.element(u"ATOCON"_qs, fieldText(fromDrawback(u"ATO_CONCESSORIO")));
    d.element(u"ATOCONITM"_qs, fieldText(fromDrawback(u"ITEM_ATO_CONCESSORIO")));
    d.element(u"VLRCOMCOB"_qs, fieldNumber(fromDrawback(u"VALOR_RE_COM_COBERTURA")));
    d.element(u"VLRSEMCOB"_qs, fieldNumber(fromDrawback(u"VALOR_RE_SEM_COBERTURA")));
    d.element(u"STEUC"_qs, fieldInteger(fromDrawback(u"NCM")));
    d.element(u"CNPJ_BENEF"_qs, fieldText(fromDrawback(u"CNPJ")));
    d.close(u"ATOCON_TAB"_qs);

    RecordSet& atributo = DM_.cdsProcesso_DUE_Item_Atributo();
    const bool hasAttribute = !atributo.isEmpty();
    if (hasAttribute) atributo.first();
    const auto fromAttribute = [&](const char16_t* column) { return hasAttribute ? atributo.value(s(column)) : Value(); };
    d.open(u"DUEATRIB_TAB"_qs);
    d.element(u"DUEID"_qs, vDUEID_);
    d.element(u"DUEPOSNR"_qs, posnr);
    d.element(u"DUEATRIB"_qs, fieldText(fromAttribute(u"ATRIBUTO")));
    d.element(u"DESCRIPTION"_qs, fieldText(fromAttribute(u"DESCRICAO")));
    d.close(u"DUEATRIB_TAB"_qs);

    d.element(u"DUEKEY"_qs, fieldText(due.value(u"REG_CHAVE_ACESSO"_qs)));
    // These four fixed elements go into every item block, but only when the DU-E has at least one
    // follow-up row; otherwise DTREG follows DUEKEY directly.
    if (dueHasFollowUp) writeConstants(d, {{u"DUESIT", u"22"}, {u"INDBLOQ", u"1"}, {u"DUESITCARGA", u"1"}, {u"CTRLADM", u"1"}});
    // Date and time both come from REG_DATA. A null gives "18991230" and "000000"; otherwise the
    // stored value's yyyyMMdd and hhmmss are written.
    d.element(u"DTREG"_qs, fieldDate(due.value(u"REG_DATA"_qs)));
    d.element(u"TIMEREG"_qs, fieldTime(due.value(u"REG_DATA"_qs)));
    d.close(u"TGTEDUEP"_qs);
}
