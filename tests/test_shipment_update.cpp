/*
 * Tests ExchangeDriver::OperacaoWS(2), which builds the ATUALIZA_EMBARQUE_GTE request from the
 * opened process, its DU-E records and the follow-up tab's boxes. It returns the request as text
 * and leaves a log file in the LOG folder. The fixture connects the driver to the data module, the
 * scripted prompts and MapBoxes, which stand in for the form's boxes. It also supplies
 * surroundings whose folders are the test database folder, and the window's record sets and XML
 * document. Tests set box texts and open a process, then either cut single elements out of the
 * returned text with between(), or compare the log file byte for byte with a stored expected file.
 */
#include "base/AppError.h"
#include "data/RecordSet.h"
#include "exchange/ExchangeDriver.h"
#include "exchange/ExpenseAccounting.h"
#include "exchange/ProcessLookup.h"
#include "support/DataModuleFixture.h"
#include "support/MapBoxes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The masked boxes of the follow-up tab: empty, they read "  /  /    ".
const QStringList kMaskedDateBoxes = {
    u"edtFollowUp_ETD"_qs,          u"edtFollowUp_ETA"_qs,           u"edtFollowUp_DataBooking"_qs,
    u"edtFollowUp_InfoRemessa"_qs,  u"edtFollowUp_AlertaRemessa"_qs, u"edtFollowUp_1Entrega"_qs,
    u"edtFollowUp_DtChegArmazem"_qs, u"edtFollowUp_DtPresencaCarga"_qs, u"edtFollowUp_DataAverbacao"_qs,
    u"edtFollowUp_DtAvEmb"_qs};

// Process 5: a registered DU-E with a cover item, a follow-up record and two items, the first
// with two drawbacks and an attribute, the second (key 7) with neither. Process 6: a DU-E not
// registered yet, without cover item or follow-up. Process 7: no DU-E at all.
const char* const kFixture[] = {
    "insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (5, 'EXP-0005/24')",
    "insert into PROCESSO_DUE (COD_PROCESSO, COD_DUE, DECLARANTE, UNIDADE_DESPACHO, UNIDADE_DESPACHO_ALFANDEGADO, "
    "UNIDADE_DESPACHO_RECINTO, UNIDADE_DESPACHO_LATITUDE, UNIDADE_DESPACHO_LONGITUDE, UNIDADE_EMBARQUE, "
    "UNIDADE_EMBARQUE_ALFANDEGADO, UNIDADE_EMBARQUE_RECINTO, MOEDA, REG_DUE, REG_RUC, REG_DATA, REG_CHAVE_ACESSO) "
    "values (5, 1, 3, '0817800', 'Sim', '8931356', '-23.9608', '-46.3336', '0817700', 'Sim', '8931301', 220, "
    "'24BR0009876543', '4BR45678912200000000000000000555', '2024-03-15 14:05:09', 'CHV24BR0009876543')",
    "insert into PROCESSO_DUE_CAPA_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_CAPA_ITEM, CONDICAO_VENDA) "
    "values (5, 1, 1, 'FOB')",
    "insert into PROCESSO_DUE_ACOMPANHAMENTO (PROCESSO, DUE, COD_ACOMPANHAMENTO, CANAL) values (5, 1, 1, 'VERDE')",
    "insert into PROCESSO_DUE_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM, ITEM, VALOR_LE, VALOR_CV, "
    "QUANTIDADE_MC, QUANTIDADE_ME, PESO_LIQUIDO, PAIS_DESTINO, ENQUADRAMENTO_1) "
    "values (5, 1, 1, 1, 1500, 1499.995, 160, 9600, 12.3456789, 'US', '81101')",
    "insert into PROCESSO_DUE_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM, ITEM, VALOR_LE, PAIS_DESTINO) "
    "values (5, 1, 7, 2, 0.5, 'AR')",
    "insert into PROCESSO_DUE_ITEM_DRAWBACK (COD_PROCESSO, COD_PROCESSO_DUE, COD_PROCESSO_DUE_ITEM, COD_DRAWBACK, "
    "TIPO, CNPJ, NCM, ATO_CONCESSORIO, VALOR_RE_COM_COBERTURA, VALOR_RE_SEM_COBERTURA, ITEM_ATO_CONCESSORIO) "
    "values (5, 1, 1, 1, 'SUSP', '45678912000133', 17011400, '20240001234', 1234.5, 0.25, '001')",
    "insert into PROCESSO_DUE_ITEM_DRAWBACK (COD_PROCESSO, COD_PROCESSO_DUE, COD_PROCESSO_DUE_ITEM, COD_DRAWBACK, "
    "ATO_CONCESSORIO, VALOR_RE_COM_COBERTURA) values (5, 1, 1, 2, '20249999999', 99)",
    "insert into PROCESSO_DUE_ITEM_ATRIBUTO (COD_PROCESSO, COD_PROCESSO_DUE, COD_PROCESSO_DUE_ITEM, "
    "COD_ITEM_ATRIBUTO, ATRIBUTO, DESCRICAO) values (5, 1, 1, 1, '01', 'Açúcar VHP (Very High Polarization)')",
    "insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (6, 'EXP-0006/24')",
    "insert into PROCESSO_DUE (COD_PROCESSO, COD_DUE, UNIDADE_DESPACHO, UNIDADE_EMBARQUE, REG_RUC) "
    "values (6, 1, '1017500', '1017600', '4BR000')",
    "insert into PROCESSO_DUE_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM, ITEM) values (6, 1, 1, 1)",
    "insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (7, 'EXP-0007/24')",
};

// Process 5 is registered with two items, process 6 is not registered, and process 7 has no DU-E
// at all.
class ShipmentUpdate : public ::testing::Test {
protected:
    // The fixture rows and the LOG folder exist before the data module is built. The masked boxes
    // start at their empty mask, so each test sets only the boxes it cares about.
    void SetUp() override {
        for (const char* sql : kFixture) f.db.exec(QString::fromUtf8(sql));
        for (const QString& name : kMaskedDateBoxes) boxes.texts[name] = u"  /  /    "_qs;
        // The build writes its log file here, and logs() lists it.
        QDir(f.db.folder().path()).mkdir(u"LOG"_qs);
        dm = f.makeDataModule();
        surroundings.programFolder = f.db.folder().path();
        surroundings.workingFolder = f.db.folder().path();
        // The driver reads the time from the fixture's clock.
        surroundings.clock = &f.clock;
        // cdsTemp is an in-memory set with one 10-character EMBARQUE field.
        cdsTemp.createDataSet();
        lookup = std::make_unique<ProcessLookup>(*dm, f.prompts, boxes);
        driver = std::make_unique<ExchangeDriver>(*dm, f.prompts, surroundings, *lookup,
                                                  ExchangeDriver::Window{boxes, cdsTemp, XMLDocument1, vDUEID,
                                                                         cdsPrestacaoContas, cdsDespesas});
        boxes.texts[u"edtBroker"_qs] = u"12345678000195"_qs;
        boxes.texts[u"edtCliente"_qs] = u"45678912000133"_qs;
        boxes.texts[u"edtPalavraChave"_qs] = u"DEMO2024"_qs;
        // edtEmbarque's value is sent as SBELN, as the six-element test shows.
        boxes.texts[u"edtEmbarque"_qs] = u"0080012345"_qs;
    }

    // Also copies the process REFERENCIA into edtProcesso, which the request carries as BROKNM,
    // for example "EXP-0007/24".
    void openProcess(int code) {
        ::openProcess(*dm, code);
        RecordSet& processo = dm->cdsProcesso();
        boxes.texts[u"edtProcesso"_qs] = processo.text(u"REFERENCIA"_qs);
    }

    // Operation 2 is the shipment update; the KYR attribute checked in the empty-boxes test
    // confirms it.
    QString build() { return driver->OperacaoWS(2); }
    // Returns the text between the first `open` and the next `close`, or "(missing)" when `open`
    // is absent.
    static QString between(const QString& text, const QString& open, const QString& close) {
        const int start = text.indexOf(open);
        if (start < 0) return u"(missing)"_qs;
        const int end = text.indexOf(close, start + open.size());
        return text.mid(start + open.size(), end - start - open.size());
    }
    // Only files are listed, so one build shows up as one entry.
    QStringList logs() { return QDir(f.db.folder().file(u"LOG"_qs)).entryList(QDir::Files); }

    DataModuleFixture f{TestDatabase::Content::DemoData};
    std::unique_ptr<TDM> dm;
    MapBoxes boxes;
    Surroundings surroundings;
    RecordSet cdsTemp{u"cdsTemp"_qs, {FieldDef::text(u"EMBARQUE"_qs, 10)}};
    RecordSet cdsPrestacaoContas{u"cdsPrestacaoContas"_qs, ExpenseAccounting::entryFields()};
    RecordSet cdsDespesas{u"cdsDespesas"_qs, ExpenseAccounting::codeFields()};
    QDomDocument XMLDocument1;
    QString vDUEID;
    std::unique_ptr<ProcessLookup> lookup;
    std::unique_ptr<ExchangeDriver> driver;
};

// The log must match the stored file byte for byte, so any change to element order, escaping (such
// as the "&" in "FAT & CIA") or date format fails here.
TEST_F(ShipmentUpdate, TheWholeDocumentOfASmallProcessIsExactlyTheKeptOne) {
    openProcess(5);
    vDUEID = u"DUE-77"_qs;
    boxes.texts[u"edtFollowUp_ETD"_qs] = u"10/03/2024"_qs;
    boxes.texts[u"edtFollowUp_NoBooking"_qs] = u"MSKU1234567"_qs;
    boxes.texts[u"edtFollowUp_DtColegaCarga"_qs] = u"06/03/2024"_qs;
    boxes.texts[u"edtFollowUp_NoFatura"_qs] = u"FAT & CIA"_qs;
    boxes.texts[u"edtFollowUp_DataFatura"_qs] = u"  /  /    "_qs;
    boxes.texts[u"edtFollowUp_House"_qs] = u"HAWB-9"_qs;
    boxes.texts[u"edtDataCE"_qs] = u"11/03/2024"_qs;
    boxes.texts[u"edtFollowUp_InfoRemessa"_qs] = u"01/01/2024"_qs; // never sent
    build();
    // Exactly one log file per build.
    ASSERT_EQ(logs().size(), 1);
    QFile log(f.db.folder().file(u"LOG/"_qs + logs()[0]));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QFile kept(QStringLiteral(REROVO_TESTS_DIR "/golden/shipment-update.xml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Raw bytes are compared, so encoding and line endings count too.
    EXPECT_EQ(log.readAll(), kept.readAll());
    // The walk leaves the last item current.
    EXPECT_EQ(dm->cdsProcesso_DUE_Item().value(u"COD_DUE_ITEM"_qs).toInteger(), 7);
}

TEST_F(ShipmentUpdate, EmptyBoxesGiveOnlyTheSixAlwaysWrittenShipmentElements) {
    // Process 7 has no DU-E: SBELN, SESTAT, the empty URFDESP and URFEMB, BROKNM and UFEMBARQ are
    // the only elements, and the request ends right after the shipment block.
    openProcess(7); // no DU-E: the place codes are written empty, and no DU-E block
    const QString text = build();
    EXPECT_EQ(between(text, u"<TGTESHK_N Type=\"S\">"_qs, u"</TGTESHK_N>"_qs),
              u"<SBELN>0080012345</SBELN><SESTAT>95</SESTAT><URFDESP></URFDESP><URFEMB></URFEMB>"
              u"<BROKNM>EXP-0007/24</BROKNM><UFEMBARQ>123</UFEMBARQ>"_qs);
    EXPECT_TRUE(text.endsWith(u"</TGTESHK_N></REQUEST></KYR>"_qs)) << text.toStdString();
    EXPECT_TRUE(text.startsWith(u"<KYR KYR=\"ATUALIZA_EMBARQUE_GTE\"><REQUEST Type=\"S\"><ACAO>ATUALIZA_EMBAR_GTE</ACAO>"_qs));
}

// Each case changes one box, builds, checks one element and restores the boxes. A date d/m/yyyy
// becomes yyyymmdd, so "1/2/2024" gives 20240201. Text is sent with its spaces kept and "<" and
// ">" escaped.
TEST_F(ShipmentUpdate, EachOptionalElementIsTestedOnItsOwnBox) {
    openProcess(7);
    struct Case {
        QString box, value, element;
        QString expected; // "(missing)" when left out
    };
    const std::vector<Case> cases = {
        {u"edtFollowUp_ETA"_qs, u"15/03/2024"_qs, u"ETADT"_qs, u"20240315"_qs},
        {u"edtFollowUp_House"_qs, u"  /  /    "_qs, u"HSAWB"_qs, u"(missing)"_qs}, // "filled", on a text box
        {u"edtFollowUp_House"_qs, u" "_qs, u"HSAWB"_qs, u" "_qs},
        {u"edtFollowUp_DataFatura"_qs, u"  /  /    "_qs, u"DT_INVNR"_qs, u"(missing)"_qs},
        {u"edtFollowUp_DataFatura"_qs, u"1/2/2024"_qs, u"DT_INVNR"_qs, u"20240201"_qs},
        {u"edtDataCE"_qs, u""_qs, u"DTCE"_qs, u"(missing)"_qs},
        {u"edtDataCE"_qs, u"29/02/2024"_qs, u"DTCE"_qs, u"20240229"_qs},
        {u"edtFollowUp_EnvDocOrig"_qs, u"05/03/2024"_qs, u"ENVDT"_qs, u"20240305"_qs},
        {u"edtFollowUp_Transportadora"_qs, u"  Rápido <SP>  "_qs, u"TRANS"_qs, u"  Rápido &lt;SP&gt;  "_qs},
        {u"edtNumeroCE"_qs, u"152405000123456"_qs, u"NROCE"_qs, u"152405000123456"_qs},
    };
    for (const Case& c : cases) {
        // A copy of all box texts, restored after the case so no value leaks into the next one.
        MapBoxes saved = boxes;
        boxes.texts[c.box] = c.value;
        const QString text = build();
        EXPECT_EQ(between(text, u"<"_qs + c.element + u">"_qs, u"</"_qs + c.element + u">"_qs), c.expected)
            << c.box.toStdString() << " = '" << c.value.toStdString() << "'";
        boxes = saved;
    }
}

// Process 6's places fill URFDESP and URFEMB and its TGTEDUEK block is sent. The block has no
// INCO1 because there is no cover item, DUEID is empty because vDUEID is empty, and its stored
// item is not sent.
TEST_F(ShipmentUpdate, AnUnregisteredDueSendsItsBlockButNoItems) {
    openProcess(6);
    const QString text = build();
    EXPECT_EQ(between(text, u"<TGTESHK_N Type=\"S\">"_qs, u"</TGTESHK_N>"_qs).contains(u"<URFDESP>1017500</URFDESP><URFEMB>1017600</URFEMB>"_qs), true);
    // No cover item: no INCO1; vDUEID empty everywhere.
    EXPECT_EQ(between(text, u"<TGTEDUEK>"_qs, u"<ADDRESS_TAB>"_qs),
              u"<DUEID></DUEID><XLOCEMBARQ>1017600</XLOCEMBARQ><XLOCDESPACHO>1017500</XLOCDESPACHO><CDRAD></CDRAD>"
              u"<EMRAD></EMRAD><LATITUDE></LATITUDE><LONGITUDE></LONGITUDE><CDRAE></CDRAE><EMRAE></EMRAE>"
              u"<CNPJ_DESP></CNPJ_DESP><WAERS></WAERS>"_qs);
    EXPECT_FALSE(text.contains(u"TGTEDUEP"_qs));
    EXPECT_TRUE(text.endsWith(u"</TGTEDUEK></REQUEST></KYR>"_qs));
}

// Without a follow-up record and without REG_DATA, both items of process 5 are still sent. DUESIT
// is left out, and the null date is written as 18991230 with time 000000.
TEST_F(ShipmentUpdate, WithoutFollowUpOrRegistrationDateTheItemsSayNoSituationAndTheZeroDate) {
    f.db.exec(u"delete from PROCESSO_DUE_ACOMPANHAMENTO where PROCESSO = 5"_qs);
    f.db.exec(u"update PROCESSO_DUE set REG_DATA = null where COD_PROCESSO = 5"_qs);
    openProcess(5);
    const QString text = build();
    EXPECT_EQ(text.count(u"<TGTEDUEP Type=\"L\">"_qs), 2);
    EXPECT_FALSE(text.contains(u"DUESIT"_qs));
    EXPECT_EQ(text.count(u"<DUEKEY>CHV24BR0009876543</DUEKEY><DTREG>18991230</DTREG><TIMEREG>000000</TIMEREG>"_qs), 2);
}

// The inner catch checks the message and rethrows, so EXPECT_THROW still sees the AppError. With
// no process open, the message names cdsProcesso_DUE.
TEST_F(ShipmentUpdate, NoProcessOrABadDateStopsTheBuildWithoutALog) {
    EXPECT_THROW(
        try { build(); } catch (const AppError& e) {
            EXPECT_EQ(e.message(), u"cdsProcesso_DUE não está aberto"_qs);
            throw;
        },
        AppError);
    openProcess(5);
    // A date that does not exist on a masked box stops the build.
    boxes.texts[u"edtFollowUp_DtChegArmazem"_qs] = u"31/02/2024"_qs;
    EXPECT_THROW(build(), AppError);
    // The box is reset so that the next failure can only come from DtColegaCarga.
    boxes.texts[u"edtFollowUp_DtChegArmazem"_qs] = u"  /  /    "_qs;
    boxes.texts[u"edtFollowUp_DtColegaCarga"_qs] = u"amanhã"_qs; // a text box that must hold a date
    EXPECT_THROW(build(), AppError);
    // None of the three failed builds left a log, so every check runs before the log file is
    // written.
    EXPECT_TRUE(logs().isEmpty());
}

} // namespace
