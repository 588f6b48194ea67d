/*
 * Tests ShipmentDueHandler, which reads a RESPONSE element holding a TGTEDUEK header block
 * followed by item elements, and writes them into the open process's DU-E, cover item and item
 * records through the data module. Each test opens a demo process and calls read(). read() wraps
 * the content in KYR/RESPONSE and hands the handler the data module, the scripted prompts, the
 * MapBoxes that record the status line, the shared vDUEID string and a callback standing in for
 * the portal NFe import. The checks then look at the prompts shown, the rows in the test database,
 * the record set states and the status history. The last test checks
 * ShipmentResponses::readDecimal on its own.
 */
#include "base/AppError.h"
#include "data/RecordSet.h"
#include "exchange/ShipmentDueHandler.h"
#include "exchange/ShipmentResponses.h"
#include "support/DataModuleFixture.h"
#include "support/MapBoxes.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// The whole text of the first yes/no question is compared, so any change of wording in the handler
// must be made here too. It appears only when the header block is present and the DU-E already
// holds items.
const QString kQuestion = u"Já existe itens cadastrados no sistema. Deseja apagar e carregar novamente?\r\n"
                          u"Clique \"Não\" para não atualizar os itens e carregar as informações do Follow-Up!"_qs;
// Asked only after a Yes to kQuestion, and only when an item carries a real NFe key. In the first
// test, answering Yes here makes the handler call importNFe with kKey.
const QString kPortalQuestion = u"Deseja consultar a ChaveNFe no Portal?"_qs;
// Used as item 1's CHAVENFE and expected back in both the imported row and item 1's stored row.
const QString kKey = u"35240345678912000133550010000077771000077770"_qs;

// Demo process 1: DU-E 1 (declarant 1, US dollar, cover item "FOB") with items 1 and 2.
// Process 8 has no DU-E; process 9 a DU-E without items.
class ShipmentDue : public ::testing::Test {
protected:
    // The rows go in before the data module is built, and process 1 is opened by default, so tests
    // that need process 8 or 9 call openProcess again.
    void SetUp() override {
        f.db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (8, 'SEM-DUE')"_qs);
        f.db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (9, 'SEM-ITENS')"_qs);
        // Process 9's DU-E has code 1 and no items; ADueWithoutItemsTakesTheHeaderButNoItems
        // relies on that.
        f.db.exec(u"insert into PROCESSO_DUE (COD_PROCESSO, COD_DUE, UNIDADE_DESPACHO) values (9, 1, '0817800')"_qs);
        dm = f.makeDataModule();
        openProcess(1);
    }

    void openProcess(int code) {
        ::openProcess(*dm, code);
    }

    // Runs the handler on <RESPONSE> holding `content`.
    void read(const QString& content) {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(u"<KYR><RESPONSE Type=\"S\">"_qs + content + u"</RESPONSE></KYR>"_qs));
        // A new handler is built for every read. It writes the DUEID of the item elements into
        // vDUEID, which the tests inspect afterwards, and the lambda routes the portal import to
        // importNFe.
        ShipmentDueHandler handler(*dm, f.prompts, boxes, vDUEID, [this](const QString& NFe) { importNFe(NFe); });
        // The handler receives the RESPONSE element, not the KYR root.
        handler.read(document.documentElement().firstChildElement(u"RESPONSE"_qs));
    }

    // What the portal import does to the DU-E: adds its items, stored, and leaves browsing.
    void importNFe(const QString& NFe) {
        // Records each key passed in, so a test can check that the portal import ran once and with
        // which key.
        imported << NFe;
        // Appends and posts an item carrying only CHAVE_NFE and PRODUTO; in items(1) it becomes
        // the row with an empty ITEM that ends in "DA NF-E".
        RecordSet& item = dm->cdsProcesso_DUE_Item();
        item.append();
        item.setValue(u"CHAVE_NFE"_qs, NFe);
        item.setValue(u"PRODUTO"_qs, u"DA NF-E"_qs);
        item.post();
    }

    QString scalar(const QString& sql) const { return f.db.scalar(sql); }
    QStringList items(int process) const {
        // Each row comes back with its columns joined by "|" in this order, sorted by COD_DUE_ITEM
        // so insertion order is kept. For example, "2||||||||||" is ITEM 2 with every other column
        // empty.
        return f.db.rows(u"select ITEM, CHAVE_NFE, VALOR_LE, VALOR_CV, PESO_LIQUIDO, QUANTIDADE_MC, QUANTIDADE_ME, "
                         u"COMISSAO_AGENTE_PERCENTUAL, PAIS_DESTINO, ENQUADRAMENTO_1, PRODUTO from PROCESSO_DUE_ITEM "
                         u"where COD_PROCESSO = %1 order by COD_DUE_ITEM"_qs.arg(process));
    }
    // Keeps only prompts of kind "question", so other messages do not disturb the comparisons.
    QStringList questions() const {
        QStringList texts;
        for (const auto& s : f.prompts.shown)
            if (s.kind == u"question"_qs) texts << s.text;
        return texts;
    }

    DataModuleFixture f{TestDatabase::Content::DemoData};
    std::unique_ptr<TDM> dm;
    MapBoxes boxes;
    // Starts as "ANTERIOR" so a test can tell whether the handler wrote vDUEID at all.
    QString vDUEID = u"ANTERIOR"_qs;
    QStringList imported;
};

// The first test shows how these values are stored: CDRAD "8931356XY" cut to "8931356", CDRAE
// "0000000" left empty, INCO1 "CIFX" stored as "CIF", and the CNPJ resolved to declarant 3.
const QString kHeader = u"<TGTEDUEK><CDRAD>8931356XY</CDRAD><CDRAE>0000000</CDRAE><WAERS>978</WAERS>"
                        u"<CNPJ_DESP>45678912000133</CNPJ_DESP><INCO1>CIFX</INCO1></TGTEDUEK>"_qs;

// The element name is free; the first test's OUTRO element still counts as an item. `extra` is
// appended after DUEITM for further fields.
QString itemElement(const QString& name, const QString& dueId, const QString& chave, const QString& item,
                    const QString& extra = {}) {
    return u"<%1><DUEID>%2</DUEID><CHAVENFE>%3</CHAVENFE><DUEITM>%4</DUEITM>%5</%1>"_qs.arg(name, dueId, chave, item,
                                                                                          extra);
}

TEST_F(ShipmentDue, TheAnswerReplacesHeaderAndItemsAfterTheImport) {
    // Two Yes answers are queued: the first for replacing the items, the second for the portal
    // question.
    f.prompts.answerYes(true);
    f.prompts.answerYes(true);
    read(kHeader +
         itemElement(u"TGTEDUEP"_qs, u"D-1"_qs, kKey, u"1"_qs,
                     u"<PRCFOB>1234.567</PRCFOB><NETWR>1234.565</NETWR><NTGEW>0.1234567</NTGEW><MENGE>1,5</MENGE>"
                     u"<MENGE_TRIB>0.00</MENGE_TRIB><PCTCOM>2.5</PCTCOM><CDLANDD>USA</CDLANDD><ENQDM>80000</ENQDM>"_qs) +
         itemElement(u"TGTEDUEP"_qs, u"D-2"_qs, u"0.00"_qs, u"2"_qs) +
         itemElement(u"OUTRO"_qs, u"D-3"_qs, QString(), u"3"_qs)); // every following sibling is an item

    // Exactly two prompts, and in this order.
    ASSERT_EQ(f.prompts.shown.size(), 2u);
    EXPECT_EQ(f.prompts.shown[0].text, kQuestion);
    EXPECT_EQ(f.prompts.shown[1].text, kPortalQuestion);
    for (const auto& shown : f.prompts.shown) {
        EXPECT_EQ(shown.caption, u"Atenção"_qs);
        EXPECT_EQ(shown.icon, UserPrompts::Icon::None);
        EXPECT_FALSE(shown.defaultYes);
    }
    // Item 2's key "0.00" is treated as no key, so only item 1 triggers the import.
    EXPECT_EQ(imported, QStringList{kKey});
    // vDUEID ends with D-3, the DUEID of the last item element.
    EXPECT_EQ(vDUEID, u"D-3"_qs); // the last item element's

    // The header, as stored: the place code cut to its 7 characters, "0000000" skipped.
    EXPECT_EQ(f.db.rows(u"select UNIDADE_DESPACHO_ALFANDEGADO, UNIDADE_DESPACHO_RECINTO, UNIDADE_EMBARQUE_ALFANDEGADO, "
                        u"UNIDADE_EMBARQUE_RECINTO, MOEDA, DECLARANTE from PROCESSO_DUE where COD_PROCESSO = 1"_qs),
              QStringList{u"Sim|8931356||8931356|978|3"_qs});
    EXPECT_EQ(dm->cdsProcesso_DUE().text(u"DECLARANTE_CNPJ"_qs), u"45678912000133"_qs);
    // In the item rows checked next, item 1 shows the conversions: PRCFOB 1234.567 and NETWR
    // 1234.565 both become 1234,57, NTGEW 0.1234567 becomes 0,12346, MENGE "1,5" is read with a
    // comma, MENGE_TRIB "0.00" stays empty and CDLANDD "USA" becomes "US".
    EXPECT_EQ(scalar(u"select CONDICAO_VENDA from PROCESSO_DUE_CAPA_ITEM where COD_PROCESSO = 1"_qs), u"CIF"_qs);

    // The old items are gone; the imported one and the three of the answer are stored.
    EXPECT_EQ(items(1), (QStringList{
                            u"|"_qs + kKey + u"|||||||||DA NF-E"_qs,
                            u"1|"_qs + kKey + u"|1234,57|1234,57|0,12346|1,5||2,5|US|80000|"_qs,
                            u"2||||||||||"_qs,
                            u"3||||||||||"_qs,
                        }));
    // The NF reference rows of process 1 are removed together with the old items.
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM_NF_REF"_qs, u"COD_PROCESSO = 1"_qs), 0); // went with their items
    // Nothing is left pending on the process record set.
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);

    // The status line counted the deletions and the loads, and was cleared at the end.
    EXPECT_TRUE(boxes.statusHistory.contains(u"Excluindo itens da DU-E: 2 de 2"_qs)) << boxes.statusHistory.join(u';').toStdString();
    EXPECT_TRUE(boxes.statusHistory.contains(u"Carregando itens da DU-E: 3 de 3"_qs));
    EXPECT_EQ(boxes.statusHistory.last(), QString());
    // Zero means every busy marker the handler set was released.
    EXPECT_EQ(boxes.busyDepth, 0);
}

// Without the header block nothing happens: no prompt, vDUEID untouched, both items kept and
// ALTERACAO unchanged, so the DU-E was not saved again.
TEST_F(ShipmentDue, WithoutTheHeaderBlockNothingIsTouched) {
    read(itemElement(u"TGTEDUEP"_qs, u"D-1"_qs, kKey, u"1"_qs));
    EXPECT_TRUE(f.prompts.shown.empty());
    EXPECT_EQ(vDUEID, u"ANTERIOR"_qs);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs, u"COD_PROCESSO = 1"_qs), 2);
    EXPECT_EQ(scalar(u"select ALTERACAO from PROCESSO_DUE where COD_PROCESSO = 1"_qs), u"20240301103000"_qs);
}

// With no existing items the question is skipped and the header is stored, but the item element is
// not loaded and vDUEID keeps its value.
TEST_F(ShipmentDue, ADueWithoutItemsTakesTheHeaderButNoItems) {
    openProcess(9);
    read(kHeader + itemElement(u"TGTEDUEP"_qs, u"D-1"_qs, kKey, u"1"_qs));
    EXPECT_TRUE(f.prompts.shown.empty());
    EXPECT_EQ(vDUEID, u"ANTERIOR"_qs);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs, u"COD_PROCESSO = 9"_qs), 0);
    EXPECT_EQ(scalar(u"select MOEDA from PROCESSO_DUE where COD_PROCESSO = 9"_qs), u"978"_qs);
    EXPECT_EQ(scalar(u"select CONDICAO_VENDA from PROCESSO_DUE_CAPA_ITEM where COD_PROCESSO = 9"_qs), u"CIF"_qs);
}

// Process 8 has no DU-E, so the handler creates DU-E 1 and cover item 1 linked to it, both filled
// from the header.
TEST_F(ShipmentDue, AProcessWithoutDueGetsOneWithItsCoverItem) {
    openProcess(8);
    read(kHeader);
    EXPECT_EQ(scalar(u"select COD_DUE || '|' || UNIDADE_DESPACHO_RECINTO || '|' || DECLARANTE from PROCESSO_DUE "
                     u"where COD_PROCESSO = 8"_qs),
              u"1|8931356|3"_qs);
    EXPECT_EQ(scalar(u"select COD_PROCESSO_DUE || '|' || COD_DUE_CAPA_ITEM || '|' || CONDICAO_VENDA from "
                     u"PROCESSO_DUE_CAPA_ITEM where COD_PROCESSO = 8"_qs),
              u"1|1|CIF"_qs);
}

// Answering No skips only the items. The header is still stored (MOEDA 978) and vDUEID is still
// set to D-1, and the status line stays empty.
TEST_F(ShipmentDue, NoKeepsTheItemsAndTheStoredHeader) {
    f.prompts.answerYes(false);
    read(kHeader + itemElement(u"TGTEDUEP"_qs, u"D-1"_qs, kKey, u"1"_qs));
    EXPECT_EQ(questions(), QStringList{kQuestion});
    EXPECT_EQ(vDUEID, u"D-1"_qs);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs, u"COD_PROCESSO = 1"_qs), 2);
    EXPECT_EQ(scalar(u"select MOEDA from PROCESSO_DUE where COD_PROCESSO = 1"_qs), u"978"_qs);
    EXPECT_TRUE(boxes.statusHistory.isEmpty() || boxes.statusHistory.last().isEmpty());
}

// INCO1 "000" leaves the condition at FOB, and an unknown CNPJ leaves DECLARANTE at 1. The key
// "0.00" means no portal question, and the two old items are replaced by item 4 alone.
TEST_F(ShipmentDue, NoNFeKeyNoPortalQuestionAndAnUnknownDeclarantIsLeftAlone) {
    f.prompts.answerYes(true);
    read(u"<TGTEDUEK><CNPJ_DESP>99999999000199</CNPJ_DESP><INCO1>000</INCO1></TGTEDUEK>"_qs +
         itemElement(u"TGTEDUEP"_qs, u"D-1"_qs, u"0.00"_qs, u"4"_qs));
    EXPECT_EQ(questions(), QStringList{kQuestion});
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_EQ(scalar(u"select DECLARANTE from PROCESSO_DUE where COD_PROCESSO = 1"_qs), u"1"_qs);
    EXPECT_EQ(scalar(u"select CONDICAO_VENDA from PROCESSO_DUE_CAPA_ITEM where COD_PROCESSO = 1"_qs), u"FOB"_qs);
    EXPECT_EQ(items(1), QStringList{u"4||||||||||"_qs});
}

// "US$" fails on MOEDA after the place code has already been set in memory. The DU-E stays in Edit
// with 1111111, while the database still holds an empty place and MOEDA 220, because the post
// never happens.
TEST_F(ShipmentDue, ACurrencyThatIsNoIntegerLeavesTheDueInEditWithNothingStored) {
    try {
        read(u"<TGTEDUEK><CDRAD>1111111</CDRAD><WAERS>US$</WAERS><INCO1>CIF</INCO1></TGTEDUEK>"_qs);
        // Reached only if read returns without throwing.
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), u"'US$' não é um valor inteiro válido para o campo 'MOEDA'"_qs);
    }
    RecordSet& due = dm->cdsProcesso_DUE();
    EXPECT_EQ(due.state(), RecordSet::State::Edit);
    EXPECT_EQ(due.text(u"UNIDADE_DESPACHO_RECINTO"_qs), u"1111111"_qs);
    EXPECT_EQ(scalar(u"select coalesce(UNIDADE_DESPACHO_RECINTO, '') || '|' || MOEDA from PROCESSO_DUE "
                     u"where COD_PROCESSO = 1"_qs),
              u"|220"_qs);
}

// The item "dois" is no integer and fails after the old items were deleted and item 1 was posted.
// Item 1 stays stored, vDUEID already holds D-2, and the status line and busy depth are restored
// even on error.
TEST_F(ShipmentDue, ABadItemAfterTheDeletionsKeepsWhatWasStoredAndClearsTheStatus) {
    f.prompts.answerYes(true);
    EXPECT_THROW(read(kHeader + itemElement(u"TGTEDUEP"_qs, u"D-1"_qs, QString(), u"1"_qs) +
                      itemElement(u"TGTEDUEP"_qs, u"D-2"_qs, QString(), u"dois"_qs) +
                      itemElement(u"TGTEDUEP"_qs, u"D-3"_qs, QString(), u"3"_qs)),
                 AppError);
    EXPECT_EQ(items(1), QStringList{u"1||||||||||"_qs});
    EXPECT_EQ(dm->cdsProcesso_DUE_Item().state(), RecordSet::State::Insert); // the item being filled stays unposted
    EXPECT_EQ(vDUEID, u"D-2"_qs);
    EXPECT_EQ(boxes.statusHistory.last(), QString());
    EXPECT_EQ(boxes.busyDepth, 0);

    // The prompts are cleared and the pending insert is cancelled, so the second read starts from
    // a browsing item set.
    f.prompts.shown.clear();
    dm->cdsProcesso_DUE_Item().cancel();
    f.prompts.answerYes(true);
    // "1.234,5" mixes point and comma and is rejected. The zero count shows that the stored item 1
    // had already been deleted before the failure.
    EXPECT_THROW(read(kHeader + itemElement(u"TGTEDUEP"_qs, u"D-1"_qs, QString(), u"1"_qs, u"<PRCFOB>1.234,5</PRCFOB>"_qs)),
                 AppError);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs, u"COD_PROCESSO = 1"_qs), 0);
}

// readDecimal trims spaces, accepts a point or a comma and rounds half away from zero to the given
// number of places: 100.005 at 2 places gives 100.01 and -2.345 gives -2.35.
TEST(ShipmentResponses, DecimalsAreReadWithPointOrCommaAndRoundedHalfAwayFromZero) {
    using ShipmentResponses::readDecimal;
    const struct {
        const char16_t* text;
        int decimals;
        double expected;
    } cases[] = {
        {u"1234.567", 2, 1234.57}, {u"0.1234567", 5, 0.12346}, {u"1,5", 2, 1.5},     {u"100.005", 2, 100.01},
        {u"-2.345", 2, -2.35},     {u"7", 5, 7.0},             {u" 3.1 ", 2, 3.1},
    };
    // EXPECT_EQ compares doubles exactly, so the result must equal the literal exactly, not just
    // come close.
    for (const auto& c : cases)
        EXPECT_EQ(readDecimal(QString::fromUtf16(c.text), c.decimals, u"VALOR_LE"_qs), c.expected)
            << QString::fromUtf16(c.text).toStdString();
    // Both separators together, letters, an empty string, "inf" and a double point each throw
    // AppError.
    for (const char16_t* bad : {u"1.234,5", u"abc", u"", u"inf", u"1..2"})
        EXPECT_THROW(readDecimal(QString::fromUtf16(bad), 2, u"VALOR_LE"_qs), AppError) << QString::fromUtf16(bad).toStdString();
}

} // namespace
