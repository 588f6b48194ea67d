/*
 * Turns the answers to the shipment queries into record-set rows and box texts. child and
 * childText reach elements by name and take the first match. emptyLike and readDecimal judge and
 * convert single values. readShipmentList adds one row per shipment to a record set the caller
 * gives, and readFollowUp passes each follow-up value to a box setter the caller gives, so neither
 * reaches the screen or the database on its own.
 */
#include "exchange/ShipmentResponses.h"

#include "base/AppError.h"
#include "base/TextFormats.h"
#include "base/TextHelpers.h"
#include "data/RecordSet.h"

#include <QDomElement>

#include <cmath>

namespace ShipmentResponses {

QDomElement child(const QDomElement& parent, const QString& name) { return parent.firstChildElement(name); }

QString childText(const QDomElement& parent, const QString& name) { return child(parent, name).text(); }

bool emptyLike(const QString& text, const QString& zeroText) { return text.isEmpty() || text == zeroText; }

// Every point becomes a comma first, so at most one separator of either kind is allowed: "1.234,5"
// has two and raises the error, which quotes the comma form and names the column. A single
// separator is read as the decimal point, so "12,345" and "12.345" both give 12.345, which is then
// rounded through the fixed-decimals text.
double readDecimal(const QString& text, int decimals, const QString& column) {
    const QString withComma = TrocaCaracter(text, u"."_qs, u","_qs);
    QString plain = withComma.trimmed();
    bool ok = plain.count(u',') <= 1;
    double value = 0;
    if (ok) value = plain.replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw AppError(u"'%1' não é um valor numérico válido para o campo '%2'"_qs.arg(withComma, column));
    return TextFormats::fixedDecimals(value, decimals, u'.').toDouble();
}

void readShipmentList(const QDomElement& RESPONSE, RecordSet& cdsTemp) {
    // From the first TSHK on, every following sibling counts, whatever its name.
    for (QDomElement shipment = child(child(RESPONSE, u"TSHKS"_qs), u"TSHK"_qs); !shipment.isNull();
         shipment = shipment.nextSiblingElement()) {
        cdsTemp.insert();
        cdsTemp.setValue(u"EMBARQUE"_qs, childText(shipment, u"SBELN"_qs));
        cdsTemp.setValue(u"DATA"_qs, FormataData(childText(shipment, u"LASTUP"_qs)));
        cdsTemp.setValue(u"HORA"_qs, FormataHora(childText(shipment, u"LASTHR"_qs)));
        cdsTemp.post();
    }
}

void readFollowUp(const QDomElement& RESPONSE, const SetBox& setBox) {
    const QDomElement block = child(RESPONSE, u"TGTESHK_N"_qs);
    // Without a follow-up block setBox is never called, so every box keeps its value.
    if (block.isNull()) return;
    struct Entry {
        const char16_t* element;
        const char16_t* box;
        bool date;
    };
    static const Entry kEntries[] = {
        {u"ETDDT", u"edtFollowUp_ETD", true},
        {u"ETADT", u"edtFollowUp_ETA", true},
        {u"NMBOOK", u"edtFollowUp_NoBooking", false},
        {u"DTBOOK", u"edtFollowUp_DataBooking", true},
        {u"SHPNAM", u"edtFollowUp_NomeNavio", false},
        {u"SHPTRIP", u"edtFollowUp_NoViagem", false},
        {u"DTCOLETA", u"edtFollowUp_DtColegaCarga", true},
        {u"DTCHGARM", u"edtFollowUp_DtChegArmazem", true},
        {u"DTPRESC", u"edtFollowUp_DtPresencaCarga", true},
        {u"DTAVERB", u"edtFollowUp_DataAverbacao", true},
        {u"ENVDT", u"edtFollowUp_DtEntregaDest", true},
        {u"TPCEMB", u"edtFollowUp_TpConEmb", false},
        {u"BLNMB", u"edtFollowUp_BL_AWB_CRT_No", false},
        {u"BLDTA", u"edtFollowUp_Dt_BL_AWB_CRT", true},
        {u"HSAWB", u"edtFollowUp_House", false},
        {u"NROCE", u"edtNumeroCE", false},
        {u"DTCE", u"edtDataCE", true},
        {u"PREVDT", u"edtFollowUp_DtAvEmb", true},
    };
    // Entries are read in table order. A date entry's text goes through FormataData before it
    // reaches its box; any other text goes unchanged.
    for (const Entry& e : kEntries) {
        const QString text = childText(block, QString::fromUtf16(e.element));
        if (emptyLike(text, u"0000000"_qs)) continue;
        setBox(QString::fromUtf16(e.box), e.date ? FormataData(text) : text);
    }
}

} // namespace ShipmentResponses
