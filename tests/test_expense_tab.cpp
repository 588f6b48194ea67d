/*
 * Drives the main window's expense tab end to end against zul. SetUp points WEBSERVICE in
 * REROVO.INI at zul and opens TfrmPrincipal on a fresh data module. Each exchange picks an
 * operation in cboOperacao and clicks Button1. A query fills cdsPrestacaoContas from the entries
 * zul holds for kShipment, and fills the lookup combo from DESPESAS.XML in the working folder.
 * Edits are replayed as key presses, combo activations, action triggers and grid model writes, and
 * the update's document is read back from zul.requests().
 */
#include "ZulStandIn.h"
#include "data/DataPacket.h"
#include "data/RecordSet.h"
#include "exchange/ExpenseAccounting.h"
#include "ui/TfrmPrincipal.h"
#include "support/DataModuleFixture.h"
#include "support/QtTestApp.h"
#include "support/TestHelpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Used as EMBARQUE in the INI, typed into edtEmbarque and put into each canned entry's ZUONR, so
// the query and the answer refer to the same shipment.
const QString kShipment = u"0080012345"_qs;

// Builds one TPCK element for zul's answer. docnr also fills XBLNR and BKTXT, and an ablfd of
// 00000000 ends as an empty due date box, as the P2 checks show.
QString tpck(const QString& docnr, const QString& tipo, const QString& code, const QString& value,
             const QString& ablfd = u"20240415"_qs) {
    return u"<TPCK><DOCNR>%1</DOCNR><PCTYP>%2</PCTYP><PARID>0000104532</PARID><BLDAT>20240305</BLDAT>"
           u"<XBLNR>NF %1</XBLNR><ZUONR>%3</ZUONR><BKTXT>Texto %1</BKTXT><SGTXT></SGTXT><ZFBDT>20240305</ZFBDT>"
           u"<ABLFD>%4</ABLFD><STATU>A</STATU><TXPNS Type=\"L\"><KSCHL>%5</KSCHL><NETWR>%6</NETWR></TXPNS></TPCK>"_qs
        .arg(docnr, tipo, kShipment, ablfd, code, value);
}

// Members are built in declaration order, so zul exists before SetUp reads its url. They are
// destroyed in reverse, so w goes before the data module it was given.
class ExpenseTabTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureQApplication(); }

    void SetUp() override {
        // LOG receives the exchange logs counted in the second test; work is the working folder
        // where DESPESAS.XML is looked up.
        QDir(f.db.folder().path()).mkdir(u"LOG"_qs);
        QDir(f.db.folder().path()).mkdir(u"work"_qs);
        // IDENT-PARCEIRO is the partner preset on every new entry, checked as DESPACHOS below.
        f.db.folder().write(u"REROVO.INI"_qs, u"[CONFIG]\r\nMODO=1\r\nWEBSERVICE="_qs + zul.url() +
                                                  u"\r\nEMBARQUE=0080012345\r\nIDENT-PARCEIRO=DESPACHOS\r\n"_qs);
        dm = f.makeDataModule();
        Surroundings s;
        s.programFolder = f.db.folder().path();
        s.workingFolder = f.db.folder().file(u"work"_qs);
        s.clock = &f.clock;
        w = std::make_unique<TfrmPrincipal>(*dm, f.prompts, s);
        // zul holds its entries under kShipment, so the box carries the same number.
        w->findChild<QLineEdit*>(u"edtEmbarque"_qs)->setText(kShipment);
    }

    // The codes are written in this order, which is also the lookup combo's order, so activated(2)
    // picks ZDES.
    void writeCodes(const QString& folder) {
        RecordSet codes(u"cdsDespesas"_qs, ExpenseAccounting::codeFields());
        codes.createDataSet();
        for (const auto& [code, name] : {std::pair{u"ZARM", u"Armazenagem"}, {u"ZCAP", u"Capatazia"}, {u"ZDES", u"Honorários"}}) {
            codes.append();
            codes.setValue(u"CODIGO"_qs, QString::fromUtf16(code));
            codes.setValue(u"DESCRICAO"_qs, QString::fromUtf16(name));
            codes.post();
        }
        DataPacket::save(codes, folder + u"/DESPESAS.XML"_qs);
    }
    // In these tests index 3 queries and index 4 sends the list back.
    void send(int operation) {
        w->findChild<QComboBox*>(u"cboOperacao"_qs)->setCurrentIndex(operation);
        w->handle([&] { w->Button1Click(); });
    }
    QAction* action(const QString& name) { return w->findChild<QAction*>(name); }
    // One flag per action, in the order insert, edit, post, cancel, delete: 11001 means insert,
    // edit and delete are enabled while post and cancel are not.
    QString enabledActions() {
        QString flags;
        for (const char16_t* name : {u"dsPrestContas_Inserir", u"dsPrestContas_Editar", u"dsPrestContas_Salvar",
                                     u"dsPrestContas_Cancelar", u"dsPrestContas_Deletar"})
            flags += action(QString::fromUtf16(name))->isEnabled() ? u'1' : u'0';
        return flags;
    }
    QLineEdit* box(const QString& name) { return w->findChild<QLineEdit*>(name); }
    QComboBox* combo(const QString& name) { return w->findChild<QComboBox*>(name); }
    QTableView* grid() { return w->findChild<QTableView*>(u"DBGrid2"_qs); }
    void key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
    }
    // Masked boxes get the cursor at 0 so digits fill the mask from its first slot. Each character
    // is one key press carrying it as text: '9' gives Key_9, anything else Key_A.
    void type(QLineEdit* target, const QString& text) {
        target->setFocus();
        if (!target->inputMask().isEmpty()) target->setCursorPosition(0);
        for (QChar c : text) key(target, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, Qt::NoModifier, c);
    }
    QStringList gridColumn(int column) {
        QStringList values;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            values << grid()->model()->index(row, column).data().toString();
        return values;
    }

    ZulStandIn zul;
    DataModuleFixture f;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmPrincipal> w;
};

TEST_F(ExpenseTabTest, TheQueryFillsTheTabThePersonEditsAndAddsAndTheUpdateSendsTheListBack) {
    EXPECT_FALSE(w->cdsPrestacaoContas().active());
    EXPECT_EQ(enabledActions(), u"00000"_qs); // nothing to act on before the first query
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_EQ(action(u"dsPrestContas_Salvar"_qs)->toolTip(), u"Post"_qs);
    EXPECT_NE(w->findChild<QToolButton*>(u"BtnCapaInserir"_qs), nullptr);

    // The working folder is the only place the query reads codes from.
    writeCodes(f.db.folder().file(u"work"_qs));
    // P1 has three decimals, P2 a code missing from DESPESAS.XML and a zero due date, and P3 a
    // type the type combo does not list.
    zul.setExpenses(kShipment, tpck(u"P1"_qs, u"AD"_qs, u"ZARM"_qs, u"1234.567"_qs) +
                                   tpck(u"P2"_qs, u"PC"_qs, u"ZXXX"_qs, u"80"_qs, u"00000000"_qs) +
                                   tpck(u"P3"_qs, u"XY"_qs, u"ZCAP"_qs, u"15.5"_qs));
    send(3);
    EXPECT_EQ(f.prompts.texts(), QStringList{u"Procedimento realizado!"_qs});
    // The grid lists the answer reversed.
    EXPECT_EQ(gridColumn(0), (QStringList{u"P3"_qs, u"P2"_qs, u"P1"_qs}));
    // Column 12 shows two decimals with Brazilian separators: 1234.567 shows as 1.234,57, while
    // the stored value keeps all three decimals.
    EXPECT_EQ(gridColumn(12), (QStringList{u"15,50"_qs, u"80,00"_qs, u"1.234,57"_qs}));
    EXPECT_EQ(grid()->model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), u"DATA_EMISSAO"_qs);
    EXPECT_EQ(grid()->columnWidth(12), 60);
    EXPECT_EQ(enabledActions(), u"11001"_qs);

    // The boxes show the current entry: P3, whose type is not one of the list's.
    EXPECT_EQ(box(u"dbPrestContas_NroLancamento"_qs)->text(), u"P3"_qs);
    // XY is not among the combo's items, so nothing is selected.
    EXPECT_EQ(combo(u"dbcPrestContas_Tipo"_qs)->currentIndex(), -1);
    EXPECT_EQ(combo(u"dblkpcbPrestContas_Despesa"_qs)->currentText(), u"Capatazia"_qs);
    EXPECT_EQ(combo(u"dblkpcbPrestContas_Despesa"_qs)->count(), 3);
    EXPECT_EQ(box(u"dbPrestContas_DataEmissao"_qs)->text(), u"05/03/2024"_qs);
    w->cdsPrestacaoContas().next(); // P2: a code the list does not know, a due date left empty
    EXPECT_EQ(box(u"dbPrestContas_CodDespesas"_qs)->text(), u"ZXXX"_qs);
    EXPECT_EQ(combo(u"dblkpcbPrestContas_Despesa"_qs)->currentIndex(), -1);
    // boxText returns the masked text, so an empty date reads as the bare mask.
    EXPECT_EQ(TfrmPrincipal::boxText(box(u"dbPrestContas_DataVencto"_qs)), u"  /  /    "_qs);
    w->cdsPrestacaoContas().next();
    EXPECT_EQ(box(u"dbPrestContas_ValorDespesa"_qs)->text(), u"1.234,57"_qs);
    EXPECT_EQ(w->cdsPrestacaoContas().value(u"VALOR_DESPESA"_qs), Value(1234.567));

    // P2 gets its due date and a known code: typing starts editing.
    w->cdsPrestacaoContas().prior();
    // The eight digits fill the mask as 30/04/2024, and typing alone is enough to put the set into
    // Edit.
    type(box(u"dbPrestContas_DataVencto"_qs), u"30042024"_qs);
    EXPECT_EQ(w->cdsPrestacaoContas().state(), RecordSet::State::Edit);
    EXPECT_EQ(enabledActions(), u"10111"_qs);
    // Choosing an item writes its code into the code box.
    emit combo(u"dblkpcbPrestContas_Despesa"_qs)->activated(2);
    EXPECT_EQ(box(u"dbPrestContas_CodDespesas"_qs)->text(), u"ZDES"_qs);
    action(u"dsPrestContas_Salvar"_qs)->trigger();
    EXPECT_EQ(w->cdsPrestacaoContas().text(u"DT_VENCIMENTO"_qs), u"30/04/2024"_qs);

    // A new entry before P2, with the partner of REROVO.INI.
    w->dsPrestContas_InserirExecute();
    EXPECT_EQ(w->cdsPrestacaoContas().state(), RecordSet::State::Insert);
    EXPECT_EQ(box(u"dbPrestContas_IdentParceiro"_qs)->text(), u"DESPACHOS"_qs);
    type(box(u"dbPrestContas_NroLancamento"_qs), u"9"_qs);
    emit combo(u"dbcPrestContas_Tipo"_qs)->activated(1);
    for (const char16_t* date : {u"dbPrestContas_DataEmissao", u"dbPrestContas_DataCalcBaseVencto", u"dbPrestContas_DataVencto"})
        type(box(QString::fromUtf16(date)), u"01052024"_qs);
    type(box(u"dbPrestContas_ValorDespesa"_qs), u"99,5"_qs);
    action(u"dsPrestContas_Salvar"_qs)->trigger(); // the amount still in its box is stored first
    // Posting added no prompt: the only text is still the query's.
    EXPECT_EQ(f.prompts.texts(), QStringList{u"Procedimento realizado!"_qs});
    EXPECT_EQ(gridColumn(0), (QStringList{u"P3"_qs, u"9"_qs, u"P2"_qs, u"P1"_qs}));
    EXPECT_EQ(w->cdsPrestacaoContas().value(u"VALOR_DESPESA"_qs), Value(99.5));
    EXPECT_EQ(w->cdsPrestacaoContas().text(u"TIPO_DOCUMENTO"_qs), u"PC"_qs);

    // An edit in the grid: the first entry's header text.
    QAbstractItemModel* model = grid()->model();
    // Column 6 of row 0, which is P3, takes the text and opens an edit that is left unposted.
    EXPECT_TRUE(model->setData(model->index(0, 6), u"Corrigido na grade"_qs));
    EXPECT_EQ(w->cdsPrestacaoContas().state(), RecordSet::State::Edit);
    EXPECT_FALSE(model->setData(model->index(0, 12), u"abc"_qs)); // refused with the field's message
    EXPECT_EQ(f.prompts.texts().last(), u"'abc' não é um valor numérico válido para o campo 'VALOR_DESPESA'"_qs);

    f.prompts.shown.clear();
    send(4);
    EXPECT_EQ(f.prompts.texts(), QStringList{u"Procedimento realizado!"_qs});
    const QString sent = zul.requests().back().requestDocument;
    EXPECT_EQ(sent.count(u"<PCK Type=\"S\">"_qs), 4);
    // The blocks follow the list's order, not the order of the first answer.
    EXPECT_LT(sent.indexOf(u"<DOCNR>P3</DOCNR>"_qs), sent.indexOf(u"<DOCNR>9</DOCNR>"_qs));
    EXPECT_LT(sent.indexOf(u"<DOCNR>9</DOCNR>"_qs), sent.indexOf(u"<DOCNR>P2</DOCNR>"_qs));
    EXPECT_TRUE(sent.contains(u"<BKTXT>Corrigido na grade</BKTXT>"_qs)); // the edit still open is sent
    // The new entry carries the INI partner, and its 01/05/2024 goes out as 20240501.
    EXPECT_TRUE(sent.contains(u"<PARID>DESPACHOS</PARID><BLDAT>20240501</BLDAT>"_qs));
    // P2's typed due date and chosen code go out, and its 80 is sent without decimals.
    EXPECT_TRUE(sent.contains(u"<ABLFD>20240430</ABLFD><TXPNS Type=\"L\"><KSCHL>ZDES</KSCHL><NETWR>80</NETWR>"_qs));
    // The value goes with all three decimals and a comma, not in its rounded display form.
    EXPECT_TRUE(sent.contains(u"<NETWR>1234,567</NETWR>"_qs));

    // The platform now holds what was sent: the next query lists it reversed again.
    send(3);
    EXPECT_EQ(gridColumn(0), (QStringList{u"P1"_qs, u"P2"_qs, u"9"_qs, u"P3"_qs}));
    // The update sends no STATU, so the E on every row comes from zul's next answer.
    EXPECT_EQ(gridColumn(10), (QStringList{u"E"_qs, u"E"_qs, u"E"_qs, u"E"_qs}));
}

TEST_F(ExpenseTabTest, ButtonsAndGridKeysFollowTheStateOfTheList) {
    send(3); // the platform knows no entries: an empty tab, logged and done
    EXPECT_EQ(f.prompts.texts(), QStringList{u"Procedimento realizado!"_qs});
    // Even an empty answer is logged as one RESPONSE- file.
    EXPECT_EQ(QDir(f.db.folder().file(u"LOG"_qs)).entryList(QDir::Files).filter(u"RESPONSE-"_qs).size(), 1);
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_EQ(combo(u"dblkpcbPrestContas_Despesa"_qs)->count(), 0); // no DESPESAS.XML in the working directory
    RecordSet& set = w->cdsPrestacaoContas();
    EXPECT_EQ(enabledActions(), u"11000"_qs);

    action(u"dsPrestContas_Editar"_qs)->trigger(); // on an empty list: a new entry
    EXPECT_EQ(set.state(), RecordSet::State::Insert);
    EXPECT_EQ(enabledActions(), u"10110"_qs);
    action(u"dsPrestContas_Cancelar"_qs)->trigger();
    EXPECT_EQ(set.displayCount(), 0);

    // The Insert key in the grid starts a new row, just as the insert action does.
    key(grid(), Qt::Key_Insert);
    EXPECT_EQ(set.state(), RecordSet::State::Insert);
    EXPECT_EQ(set.text(u"IDENTIF_PARCEIRO"_qs), u"DESPACHOS"_qs); // rows added in the grid get the partner too
    key(grid(), Qt::Key_Down); // an untouched new row: nothing more
    EXPECT_EQ(set.displayCount(), 1);
    type(box(u"dbPrestContas_NroLancamento"_qs), u"1"_qs);
    grid()->setFocus();
    key(grid(), Qt::Key_Down); // past the last row: the row is stored and another one starts
    // recordCount counts stored rows only; the row begun by this Down is not among them.
    EXPECT_EQ(set.recordCount(), 1);
    EXPECT_EQ(set.state(), RecordSet::State::Insert);
    type(box(u"dbPrestContas_NroLancamento"_qs), u"2"_qs);
    action(u"dsPrestContas_Salvar"_qs)->trigger();
    EXPECT_EQ(gridColumn(0), (QStringList{u"1"_qs, u"2"_qs}));
    EXPECT_EQ(enabledActions(), u"11001"_qs);

    f.prompts.answerYes(false);
    // Ctrl+Delete asks before deleting; answered no, so both rows stay.
    key(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(set.recordCount(), 2);
    ASSERT_EQ(f.prompts.shown.size(), 2u);
    EXPECT_EQ(f.prompts.shown[1].text, u"Excluir registro?"_qs);
    EXPECT_EQ(f.prompts.shown[1].caption, u"Atenção"_qs);
    f.prompts.answerYes(true);
    // Answered yes, so the current row, 2, is deleted.
    key(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(gridColumn(0), QStringList{u"1"_qs});
    action(u"dsPrestContas_Deletar"_qs)->trigger(); // the button asks nothing
    EXPECT_EQ(set.recordCount(), 0);
    EXPECT_EQ(f.prompts.shown.size(), 3u);
    EXPECT_EQ(enabledActions(), u"11000"_qs);
}

TEST_F(ExpenseTabTest, TheCodeFileIsReadFromTheWorkingDirectoryAndABrokenOneEndsTheSendBeforeTheExchange) {
    writeCodes(f.db.folder().path()); // beside the program: not read
    send(3);
    // With no code file in the working folder, the lookup stays empty and no error is raised.
    EXPECT_EQ(combo(u"dblkpcbPrestContas_Despesa"_qs)->count(), 0);

    f.prompts.shown.clear();
    // An unposted row is left in the list to show that the failed query still empties it.
    w->cdsPrestacaoContas().append();
    w->cdsPrestacaoContas().setValue(u"NR_LANCAMENTO"_qs, u"antigo"_qs);
    const std::size_t sentBefore = zul.requests().size();
    f.db.folder().write(u"work/DESPESAS.XML"_qs, u"<DATAPACKET><METADATA/>"_qs);
    send(3);
    // Exactly one prompt, the error, with no success message after it.
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_EQ(f.prompts.shown[0].kind, u"error"_qs);
    EXPECT_TRUE(f.prompts.shown[0].text.startsWith(u"O arquivo "_qs + f.db.folder().file(u"work/DESPESAS.XML"_qs) +
                                                   u" não é um pacote de dados válido: "_qs))
        << f.prompts.shown[0].text.toStdString();
    // No request reached zul, yet both sets were already emptied, because prepareQuery clears them
    // before reading the file.
    EXPECT_EQ(zul.requests().size(), sentBefore);
    EXPECT_EQ(w->cdsPrestacaoContas().displayCount(), 0);
    EXPECT_EQ(w->cdsDespesas().recordCount(), 0);
}

} // namespace
