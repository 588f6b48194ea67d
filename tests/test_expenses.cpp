/*
 * Tests ExpenseAccounting without the window, on bare record sets. readAnswer turns a RESPONSE's
 * entries into rows listed in reverse order, converts dates and amounts, and stops at the first
 * bad value. writeEntries, run inside RequestDocument::build, writes one PCK block per row in list
 * order. prepareQuery empties both sets and then loads DESPESAS.XML from the working folder only.
 * presetPartnerOnNewEntries reads the INI partner each time a new entry starts.
 */
#include "base/AppError.h"
#include "base/FormBoxes.h"
#include "data/DataPacket.h"
#include "data/RecordSet.h"
#include "exchange/ExpenseAccounting.h"
#include "exchange/RequestDocument.h"

#include "support/MapBoxes.h"
#include "support/TempFolder.h"
#include "support/TestHelpers.h"

#include <QDir>
#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// Both sets are created at once so every test starts from active, empty sets.
struct ExpenseSets {
    RecordSet entries{u"cdsPrestacaoContas"_qs, ExpenseAccounting::entryFields()};
    RecordSet codes{u"cdsDespesas"_qs, ExpenseAccounting::codeFields()};
    ExpenseSets() {
        entries.createDataSet();
        codes.createDataSet();
    }
};

// The returned element lives in document, so callers keep that document alive while readAnswer
// runs; if the XML fails to parse, a null element comes back.
QDomElement response(QDomDocument& document, const QString& content) {
    const bool ok = document.setContent(u"<KYR><RESPONSE Type=\"S\">"_qs + content + u"</RESPONSE></KYR>"_qs);
    EXPECT_TRUE(ok);
    return document.documentElement().firstChildElement(u"RESPONSE"_qs);
}

// BLDAT 20240131 becomes DATA_EMISSAO 31/01/2024 and ABLFD becomes DT_VENCIMENTO 29/02/2024, while
// the zero ZFBDT leaves DT_BASE_CALC_VENCTO null, as the P2 checks show.
QString entry(const QString& docnr, const QString& extra = {}) {
    return u"<TPCK><DOCNR>%1</DOCNR><BLDAT>20240131</BLDAT><ZFBDT>00000000</ZFBDT><ABLFD>20240229</ABLFD>%2</TPCK>"_qs.arg(
        docnr, extra);
}

// The fields of the current entry, "NAME=value" for each one that holds a value.
QStringList filled(const RecordSet& set) {
    // Values are read by index through toText, so a double reads with a comma, e.g. 1234,567.
    QStringList values;
    for (std::size_t i = 0; i < set.fields().size(); ++i) {
        const Value v = set.value(static_cast<int>(i));
        if (!v.isNull()) values << set.fields()[i].name + u'=' + v.toText();
    }
    return values;
}

// The same date string goes into all three date fields, so blank masks and bad dates are stored
// and only fail later in writeEntries; valor may be a null Value.
void addEntry(RecordSet& set, const QString& docnr, const QString& date, const Value& valor) {
    set.append();
    set.setValue(u"NR_LANCAMENTO"_qs, docnr);
    set.setValue(u"TIPO_DOCUMENTO"_qs, u"AD"_qs);
    set.setValue(u"IDENTIF_PARCEIRO"_qs, u"PARC"_qs);
    for (const char16_t* field : {u"DATA_EMISSAO", u"DT_BASE_CALC_VENCTO", u"DT_VENCIMENTO"})
        set.setValue(QString::fromUtf16(field), date);
    set.setValue(u"STATUS_PRESTACAO"_qs, u"A"_qs);
    set.setValue(u"COD_DESPESA"_qs, u"ZARM"_qs);
    set.setValue(u"VALOR_DESPESA"_qs, valor);
    set.post();
}

// section keeps what follows the first </STR> and chopped drops the closing tags, so only the
// entry blocks remain and an empty list gives an empty string.
QString body(RecordSet& entries) {
    const QString text = RequestDocument::build(4, {u"B"_qs, u"C"_qs, u"K"_qs, u"0080012345"_qs}, [&](RequestDocument& d) {
        ExpenseAccounting::writeEntries(d, entries, u"0080012345"_qs);
    });
    return text.section(u"</STR>"_qs, 1).chopped(int(u"</REQUEST></KYR>"_qs.size()));
}

TEST(ExpenseAnswer, EntriesAreListedInReverseOrderWithTheirFieldsConverted) {
    ExpenseSets s;
    QDomDocument document;
    // P1 has two TXPNS, P2 has none, and P3 sits in a non-TPCK element with zero dates and an
    // empty NETWR.
    ExpenseAccounting::readAnswer(
        response(document,
                 entry(u"P1"_qs, u"<PCTYP>AD</PCTYP><PARID>123456789012</PARID><XBLNR>NF 4471</XBLNR>"
                                 u"<ZUONR>0080012345</ZUONR><BKTXT>Armazenagem</BKTXT><SGTXT>Terminal Santos</SGTXT>"
                                 u"<STATU>A</STATU><TXPNS Type=\"L\"><KSCHL>ZARM</KSCHL><NETWR>1234.567</NETWR></TXPNS>"
                                 u"<TXPNS><KSCHL>ZOUT</KSCHL><NETWR>1</NETWR></TXPNS>"_qs) +
                     entry(u"P2"_qs) + // no TXPNS
                     u"<OUTRO><DOCNR>P3</DOCNR><BLDAT>00000000</BLDAT><ZFBDT>00000000</ZFBDT><ABLFD>00000000</ABLFD>"
                     u"<TXPNS><KSCHL>ZCAP</KSCHL><NETWR></NETWR></TXPNS></OUTRO>"_qs),
        s.entries);
    EXPECT_EQ(columnValues(s.entries, u"NR_LANCAMENTO"_qs), (QStringList{u"P3"_qs, u"P2"_qs, u"P1"_qs}));
    s.entries.last();
    // PARID is cut to its first 10 characters, so 123456789012 becomes 1234567890. The second
    // TXPNS, ZOUT, is not read, and NETWR 1234.567 shows as 1234,567.
    EXPECT_EQ(filled(s.entries),
              (QStringList{u"NR_LANCAMENTO=P1"_qs, u"TIPO_DOCUMENTO=AD"_qs, u"IDENTIF_PARCEIRO=1234567890"_qs,
                           u"DATA_EMISSAO=31/01/2024"_qs, u"REF_DOCUMENTO=NF 4471"_qs, u"ATRIBUICAO=0080012345"_qs,
                           u"TEXTO_CABECALHO=Armazenagem"_qs, u"TEXTO_CABECALHO_ADD=Terminal Santos"_qs,
                           u"DT_VENCIMENTO=29/02/2024"_qs, u"STATUS_PRESTACAO=A"_qs, u"COD_DESPESA=ZARM"_qs,
                           u"VALOR_DESPESA=1234,567"_qs}));
    EXPECT_EQ(s.entries.value(u"VALOR_DESPESA"_qs), Value(1234.567)); // not rounded
    s.entries.prior();
    EXPECT_EQ(filled(s.entries), (QStringList{u"NR_LANCAMENTO=P2"_qs, u"DATA_EMISSAO=31/01/2024"_qs,
                                              u"DT_VENCIMENTO=29/02/2024"_qs}));
    s.entries.first(); // any sibling after the first TPCK is an entry; an empty value leaves the field empty
    EXPECT_EQ(filled(s.entries), (QStringList{u"NR_LANCAMENTO=P3"_qs, u"COD_DESPESA=ZCAP"_qs}));
    EXPECT_EQ(s.entries.changeCount(), 3);

    ExpenseSets empty;
    // With no TPCK at all, the MSG child is not taken as an entry.
    ExpenseAccounting::readAnswer(response(document, u"<MSG>sem lançamentos</MSG>"_qs), empty.entries);
    EXPECT_TRUE(empty.entries.isEmpty());
}

TEST(ExpenseAnswer, AConversionErrorKeepsTheEarlierEntriesAndTheOneBeingFilled) {
    struct Case {
        QString second;
        QString error;
        QStringList fieldsSet;
    };
    // Case 1: BLDAT 20241331 becomes 31/13/2024 and is refused after PARID was stored, so fields
    // fill in element order up to the bad one. Case 2: a missing BLDAT gives '//'. Case 3: the
    // point turns into a comma before parsing, so 1,234.50 is refused. Case 4: nan is refused.
    const Case cases[] = {
        {u"<TPCK><DOCNR>P2</DOCNR><PARID>X</PARID><BLDAT>20241331</BLDAT></TPCK>"_qs,
         u"'31/13/2024' não é uma data válida"_qs, {u"NR_LANCAMENTO=P2"_qs, u"IDENTIF_PARCEIRO=X"_qs}},
        {u"<TPCK><DOCNR>P2</DOCNR></TPCK>"_qs, u"'//' não é uma data válida"_qs, {u"NR_LANCAMENTO=P2"_qs}},
        {entry(u"P2"_qs, u"<TXPNS><KSCHL>ZARM</KSCHL><NETWR>1,234.50</NETWR></TXPNS>"_qs),
         u"'1,234,50' não é um valor numérico válido para o campo 'VALOR_DESPESA'"_qs,
         {u"NR_LANCAMENTO=P2"_qs, u"DATA_EMISSAO=31/01/2024"_qs, u"DT_VENCIMENTO=29/02/2024"_qs, u"COD_DESPESA=ZARM"_qs}},
        {entry(u"P2"_qs, u"<TXPNS><NETWR>nan</NETWR></TXPNS>"_qs),
         u"'nan' não é um valor numérico válido para o campo 'VALOR_DESPESA'"_qs,
         {u"NR_LANCAMENTO=P2"_qs, u"DATA_EMISSAO=31/01/2024"_qs, u"DT_VENCIMENTO=29/02/2024"_qs}},
    };
    for (const Case& c : cases) {
        ExpenseSets s;
        QDomDocument document;
        try {
            ExpenseAccounting::readAnswer(response(document, entry(u"P1"_qs) + c.second + entry(u"P3"_qs)), s.entries);
            ADD_FAILURE() << "no error";
        } catch (const AppError& error) {
            EXPECT_EQ(error.message(), c.error);
        }
        // P3 is never reached. P2 stays open in Insert with what it got so far, so one row is
        // stored and two are displayed.
        EXPECT_EQ(s.entries.state(), RecordSet::State::Insert);
        EXPECT_EQ(filled(s.entries), c.fieldsSet);
        EXPECT_EQ(s.entries.recordCount(), 1);
        EXPECT_EQ(s.entries.displayCount(), 2);
    }
}

TEST(ExpenseUpdate, OneBlockPerEntryInListOrderDatesOnlyWhenFilledAndTheValueInPlainForm) {
    ExpenseSets s;
    EXPECT_EQ(body(s.entries), QString()); // no entry: the document ends right after STR
    s.entries.close();
    EXPECT_EQ(body(s.entries), QString()); // nor before the first query

    s.entries.createDataSet();
    // P2 has blank date masks and a null value, and P3 has characters XML must escape and a date
    // with a one-digit day and month.
    addEntry(s.entries, u"P1"_qs, u"31/01/2024"_qs, 1234.5);
    addEntry(s.entries, u"P2"_qs, u"  /  /    "_qs, Value());
    addEntry(s.entries, u"P3<&>"_qs, u"1/2/2024"_qs, 0.1);
    s.entries.first();
    s.entries.edit(); // an entry still being edited is sent as it stands
    s.entries.setValue(u"REF_DOCUMENTO"_qs, u"NF 1"_qs);
    const QString text = body(s.entries);
    // SBELN comes from the shipment argument, while ZUONR, BKTXT and SGTXT stay empty because
    // those fields were never set. %2, %4 and %5 are whole date tags that vanish when the date is
    // blank.
    const QString block = u"<PCK Type=\"S\"><SBELN>0080012345</SBELN><DOCNR>%1</DOCNR><PCTYP>AD</PCTYP>"
                          u"<PARID>PARC</PARID>%2<XBLNR>%3</XBLNR><ZUONR></ZUONR><BKTXT></BKTXT><SGTXT></SGTXT>%4%5"
                          u"<TXPNS Type=\"L\"><KSCHL>ZARM</KSCHL><NETWR>%6</NETWR></TXPNS></PCK>"_qs;
    // P1 sends the open edit's NF 1 and 1234,5. P2 sends no date tag and an empty NETWR. P3 is
    // escaped, 1/2/2024 becomes 20240201 and 0.1 becomes 0,1.
    EXPECT_EQ(text, block.arg(u"P1"_qs, u"<BLDAT>20240131</BLDAT>"_qs, u"NF 1"_qs, u"<ZFBDT>20240131</ZFBDT>"_qs,
                              u"<ABLFD>20240131</ABLFD>"_qs, u"1234,5"_qs) +
                        block.arg(u"P2"_qs, QString(), QString(), QString(), QString(), QString()) +
                        block.arg(u"P3&lt;&amp;&gt;"_qs, u"<BLDAT>20240201</BLDAT>"_qs, QString(),
                                  u"<ZFBDT>20240201</ZFBDT>"_qs, u"<ABLFD>20240201</ABLFD>"_qs, u"0,1"_qs));
    // STATUS_PRESTACAO is stored as A but is never sent.
    EXPECT_FALSE(text.contains(u"STATU"_qs));
    EXPECT_EQ(s.entries.text(u"NR_LANCAMENTO"_qs), u"P3<&>"_qs); // the walk ends on the last entry
    EXPECT_TRUE(s.entries.eof());
}

TEST(ExpenseUpdate, ADateThatIsNeitherEmptiedNorValidStopsTheBuildNamingTheEntry) {
    // A null value, an impossible day and a half-typed mask all fail; only the blank mask leaves a
    // date out, as the previous test shows.
    for (const Value& date : {Value(), Value(u"31/02/2024"_qs), Value(u"12/  /    "_qs)}) {
        ExpenseSets s;
        addEntry(s.entries, u"P1"_qs, u"31/01/2024"_qs, 1.0);
        addEntry(s.entries, u"P2"_qs, u"31/01/2024"_qs, 2.0);
        // The cursor is on P2, the last entry added, so P2 is the one given the bad due date.
        s.entries.edit();
        s.entries.setValue(u"DT_VENCIMENTO"_qs, date);
        s.entries.post();
        try {
            body(s.entries);
            ADD_FAILURE() << "no error for " << date.toText().toStdString();
        } catch (const AppError& error) {
            // The message names the entry, its 1-based row and the field, and then gives the
            // conversion error.
            EXPECT_EQ(error.message(), u"Prestação de contas, lançamento P2 (linha 2), campo DT_VENCIMENTO: '%1' não é "
                                       u"uma data válida"_qs.arg(date.toText()));
        }
        EXPECT_EQ(s.entries.text(u"NR_LANCAMENTO"_qs), u"P2"_qs); // stands on the entry being written
    }
}

TEST(ExpenseQuery, ThePreparationEmptiesBothSetsAndReadsTheCodeFileOfTheWorkingDirectoryOnly) {
    TempFolder folder;
    QDir(folder.path()).mkdir(u"programa"_qs);
    QDir(folder.path()).mkdir(u"trabalho"_qs);
    const QString program = folder.file(u"programa"_qs), work = folder.file(u"trabalho"_qs);
    ExpenseSets source;
    for (const auto& [code, name] : {std::pair{u"ZARM", u"Armazenagem"}, {u"ZCAP", u"Capatazia"}}) {
        source.codes.append();
        source.codes.setValue(u"CODIGO"_qs, QString::fromUtf16(code));
        source.codes.setValue(u"DESCRICAO"_qs, QString::fromUtf16(name));
        source.codes.post();
    }
    DataPacket::save(source.codes, program + u"/DESPESAS.XML"_qs);

    ExpenseSets s;
    addEntry(s.entries, u"P1"_qs, u"31/01/2024"_qs, 1.0);
    ExpenseAccounting::prepareQuery(s.entries, s.codes, work); // the file beside the program is not read
    // A missing code file raises no error: both sets come back active and empty, with P1 dropped.
    EXPECT_TRUE(s.entries.active() && s.entries.isEmpty());
    EXPECT_TRUE(s.codes.active() && s.codes.isEmpty());

    QFile::copy(program + u"/DESPESAS.XML"_qs, work + u"/DESPESAS.XML"_qs);
    ExpenseAccounting::prepareQuery(s.entries, s.codes, work);
    // Once copied into the working folder, the codes load in file order.
    EXPECT_EQ(columnValues(s.codes, u"DESCRICAO"_qs), (QStringList{u"Armazenagem"_qs, u"Capatazia"_qs}));

    addEntry(s.entries, u"P1"_qs, u"31/01/2024"_qs, 1.0);
    folder.write(u"trabalho/DESPESAS.XML"_qs, u"CODIGO;DESCRICAO\r\nZARM;Armazenagem\r\n"_qs);
    try {
        ExpenseAccounting::prepareQuery(s.entries, s.codes, work);
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith(u"O arquivo "_qs + work + u"/DESPESAS.XML não é um pacote de dados válido: "_qs))
            << error.message().toStdString();
    }
    // Both sets were emptied before the read failed, so the P1 added above is gone.
    EXPECT_TRUE(s.entries.active() && s.entries.isEmpty());
    EXPECT_TRUE(s.codes.active() && s.codes.isEmpty());
}

TEST(ExpenseEntries, NewEntriesStartWithThePartnerOfTheIniFileAndAnswersBringTheirOwn) {
    TempFolder folder;
    ExpenseSets s;
    const QString ini = folder.file(u"REROVO.INI"_qs);
    // The INI path is bound once and the file is read as each new entry starts, so writing it
    // later is still enough for the preset.
    ExpenseAccounting::presetPartnerOnNewEntries(s.entries, ini);
    MapBoxes boxes;
    addEntry(s.entries, u"P1"_qs, u"31/01/2024"_qs, 1.0);
    ExpenseAccounting::dsPrestContas_InserirExecute(s.entries, boxes); // no INI file: nothing preset
    EXPECT_EQ(boxes.focus, u"dbPrestContas_NroLancamento"_qs);
    EXPECT_EQ(s.entries.state(), RecordSet::State::Insert);
    EXPECT_TRUE(s.entries.isNull(u"IDENTIF_PARCEIRO"_qs));
    s.entries.cancel();

    // Spaces are trimmed before the 10-character cut, so ' DESPACHOS01X ' gives DESPACHOS0.
    folder.write(u"REROVO.INI"_qs, u"[CONFIG]\r\nIDENT-PARCEIRO= DESPACHOS01X \r\n"_qs);
    ExpenseAccounting::dsPrestContas_InserirExecute(s.entries, boxes);
    EXPECT_EQ(s.entries.text(u"IDENTIF_PARCEIRO"_qs), u"DESPACHOS0"_qs);
    EXPECT_FALSE(s.entries.modified()); // left untouched, the new entry is dropped
    s.entries.last();
    EXPECT_EQ(s.entries.recordCount(), 1);

    QDomDocument document;
    // Answer rows keep their own PARID or none, so the preset is not applied to them. They come
    // reversed and before P1, because readAnswer does not empty the set itself.
    ExpenseAccounting::readAnswer(response(document, entry(u"P9"_qs, u"<PARID>DO-ANSWER</PARID>"_qs) + entry(u"P8"_qs)),
                                  s.entries);
    EXPECT_EQ(columnValues(s.entries, u"IDENTIF_PARCEIRO"_qs), (QStringList{QString(), u"DO-ANSWER"_qs, u"PARC"_qs}));
}

} // namespace
