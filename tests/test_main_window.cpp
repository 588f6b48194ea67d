/*
 * Drives the main window TfrmPrincipal with a data module, scripted prompts and a clock from
 * DataModuleFixture. It checks the layout, what showing the window loads from REROVO.INI, the
 * double-click that copies a shipment from the list, the process lookup, and the cursor during
 * actions and dialogs. makeWindow makes a fresh data module per window and points the window at
 * the fixture database's folder, so INI files written there are read. Actions are called directly
 * or through handle(). Every message lands in f.prompts.shown instead of on screen.
 */
#include "ui/TfrmPrincipal.h"
#include "ui/BusyCursor.h"
#include "ui/QtUserPrompts.h"
#include "data/RecordSet.h"
#include "support/DataModuleFixture.h"
#include "support/QtTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The five top boxes in the order the INI test lists its expected values, which both tests rely
// on.
const QStringList kTopBoxes = {u"edtBroker"_qs, u"edtCliente"_qs, u"edtPalavraChave"_qs, u"edtEmbarque"_qs,
                               u"edtProcesso"_qs};

class MainWindow : public ::testing::Test {
protected:
    // Widgets need a QApplication, so one is made once for the whole suite before any window.
    static void SetUpTestSuite() { ensureQApplication(); }

    // Replaces dm on each call. The window keeps a reference to it, and the fixture member
    // outlives the window, which is local to the test body.
    std::unique_ptr<TfrmPrincipal> makeWindow() {
        dm = f.makeDataModule();
        Surroundings s;
        s.programFolder = f.db.folder().path();
        s.workingFolder = f.db.folder().path();
        s.clock = &f.clock;
        return std::make_unique<TfrmPrincipal>(*dm, f.prompts, s);
    }

    template <class T>
    static T* child(QWidget& w, const QString& name) {
        // Searches all descendants by object name. A missing child is reported as a failure
        // carrying its name, and nullptr is returned.
        T* found = w.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    DataModuleFixture f;
    std::unique_ptr<TDM> dm;
};

TEST_F(MainWindow, ControlsCarryTheirNamesCaptionsAndSizes) {
    auto w = makeWindow();
    EXPECT_EQ(w->windowTitle(), u"Z-UL"_qs);
    // Sizes are in pixels as laid out on construction, before the window is shown.
    EXPECT_EQ(w->size(), QSize(870, 570));
    auto* operations = child<QComboBox>(*w, u"cboOperacao"_qs);
    QStringList items;
    for (int i = 0; i < operations->count(); ++i) items << operations->itemText(i);
    EXPECT_EQ(items, (QStringList{u"CONSULTA LISTA GTE"_qs, u"CONSULTA EMBARQUE GTE"_qs, u"ATUALIZA EMBARQUE GTE"_qs,
                                  u"CONSULTA PRESTAÇÃO DE CONTAS"_qs, u"ATUALIZA PRESTAÇÃO DE CONTAS"_qs}));
    EXPECT_EQ(child<QPushButton>(*w, u"Button1"_qs)->text(), u"Enviar p/ Z-UL"_qs);
    auto* pages = child<QTabWidget>(*w, u"PageControl1"_qs);
    EXPECT_EQ(pages->size(), QSize(854, 291));
    EXPECT_EQ(pages->tabText(0), u"FollowUp"_qs);
    EXPECT_EQ(pages->tabText(1), u"Prestação de Contas"_qs);
    EXPECT_EQ(child<QPlainTextEdit>(*w, u"Memo2"_qs)->size(), QSize(854, 89));
    auto* menu = child<QMenu>(*w, u"PopupMenu1"_qs);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->objectName(), u"SalvarXML1"_qs);
    EXPECT_EQ(menu->actions()[0]->text(), u"REQUEST - Salvar XML"_qs);
    EXPECT_EQ(menu->actions()[1]->objectName(), u"RESPOSTASalvarXML1"_qs);
    EXPECT_EQ(menu->actions()[1]->text(), u"RESPOSTA - Salvar XML"_qs);

    auto* grid = child<QTableView>(*w, u"DBGrid1"_qs);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), u"Embarque"_qs);
    EXPECT_EQ(grid->columnWidth(0), 300);
    EXPECT_EQ(grid->columnWidth(1), 120);
    EXPECT_EQ(grid->columnWidth(2), 90);

    // 32 follow-up boxes, each with its label as buddy; date boxes read "  /  /    " when empty.
    auto* followUp = child<QWidget>(*w, u"tsFollowUp"_qs);
    // Counts line edits across every descendant of the page, so boxes nested in inner containers
    // count too.
    EXPECT_EQ(followUp->findChildren<QLineEdit*>().size(), 32);
    const std::vector<std::pair<QString, QString>> samples = {
        {u"edtFollowUp_ETD"_qs, u"ETD"_qs}, {u"edtFollowUp_1Entrega"_qs, u"1º Entrega"_qs},
        {u"edtFollowUp_DtChegArmazem"_qs, u"Dt Cheg. Armazém"_qs}, {u"edtDataCE"_qs, u"Data CE"_qs}};
    for (const auto& [name, label] : samples) {
        auto* box = child<QLineEdit>(*followUp, name);
        bool found = false;
        // If several labels had this box as buddy, the last one found would decide found.
        for (QLabel* l : followUp->findChildren<QLabel*>())
            if (l->buddy() == box) found = l->text() == label;
        EXPECT_TRUE(found) << name.toStdString();
    }
    int dateBoxes = 0;
    // Counts the boxes whose empty text is the date mask; 10 of the 32 read so.
    for (QLineEdit* box : followUp->findChildren<QLineEdit*>())
        if (TfrmPrincipal::boxText(box) == u"  /  /    "_qs) ++dateBoxes;
    EXPECT_EQ(dateBoxes, 10);
    // This box is named like a date yet reads empty, so it is not one of the 10.
    EXPECT_EQ(TfrmPrincipal::boxText(child<QLineEdit>(*followUp, u"edtFollowUp_DtColegaCarga"_qs)), QString());
}

// Free-text boxes take text of any length: an answer's long value reaches the update whole.
TEST_F(MainWindow, TextBoxesHoldTextOfAnyLength) {
    auto w = makeWindow();
    // 100000 characters, far beyond QLineEdit's default maximum of 32767. Keeping them all shows
    // each box's limit was raised.
    const QString longText(100000, u'N');
    for (const QString& name : {u"edtFollowUp_NomeNavio"_qs, u"edtEmbarque"_qs}) {
        auto* box = child<QLineEdit>(*w, name);
        box->setText(longText);
        EXPECT_EQ(box->text().size(), longText.size()) << name.toStdString();
    }
}

TEST_F(MainWindow, WithoutItsIniFileTheTopBoxesStayEmpty) {
    auto w = makeWindow();
    // Leftover state set before showing; show() resets both the DUE id and the page, as the checks
    // below expect.
    w->vDUEID = u"DUE-ANTERIOR"_qs;
    child<QTabWidget>(*w, u"PageControl1"_qs)->setCurrentIndex(1);
    w->show();
    for (const QString& name : kTopBoxes) EXPECT_EQ(child<QLineEdit>(*w, name)->text(), QString()) << name.toStdString();
    EXPECT_EQ(child<QComboBox>(*w, u"cboOperacao"_qs)->currentIndex(), 0);
    EXPECT_EQ(child<QTabWidget>(*w, u"PageControl1"_qs)->currentWidget()->objectName(), u"tsFollowUp"_qs);
    EXPECT_TRUE(w->vDUEID.isEmpty());
    // A missing INI file is not an error, so nothing is prompted.
    EXPECT_TRUE(f.prompts.shown.empty());
}

TEST_F(MainWindow, ShowingTheWindowFillsTheTopBoxesFromItsIniFile) {
    // Section and keys in mixed case with blanks around a value, so the window must read through
    // the same rules as LeIniFile.
    f.db.folder().write(u"REROVO.INI"_qs, u"[config]\r\nbroker=111\r\nCLIENTE = 222 \r\nPALAVRA-CHAVE=Chave Ç\r\n"
                                          u"EMBARQUE=0080012345\r\nPROCESSO=EXP-0001/24\r\n"_qs);
    auto w = makeWindow();
    w->show();
    // "222" was written as " 222 " and arrives trimmed.
    const QStringList expected = {u"111"_qs, u"222"_qs, u"Chave Ç"_qs, u"0080012345"_qs, u"EXP-0001/24"_qs};
    for (qsizetype i = 0; i < kTopBoxes.size(); ++i)
        EXPECT_EQ(child<QLineEdit>(*w, kTopBoxes[i])->text(), expected[i]);
}

TEST_F(MainWindow, DoubleClickOnTheShipmentListCopiesTheCurrentShipment) {
    auto w = makeWindow();
    auto* shipment = child<QLineEdit>(*w, u"edtEmbarque"_qs);
    shipment->setText(u"digitado"_qs);
    // Called directly, with no mouse event; with no rows, the copy clears what was typed.
    w->DBGrid1DblClick();
    EXPECT_EQ(shipment->text(), QString()); // an empty list copies the empty text

    RecordSet& list = w->cdsTemp();
    // Each row goes through append, setValue and post, so the grid's model sees three finished
    // records.
    for (const char16_t* s : {u"0080000001", u"0080000002", u"0080000003"}) {
        list.append();
        list.setValue(u"EMBARQUE"_qs, QString::fromUtf16(s));
        list.post();
    }
    auto* grid = child<QTableView>(*w, u"DBGrid1"_qs);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // Selecting in the view moves the record set's current row. Rows count from zero, so 1 is the
    // second shipment.
    grid->selectRow(1); // the user clicks the second row
    EXPECT_EQ(list.recNo(), 1);
    shipment->setText(u"digitado"_qs);
    w->DBGrid1DblClick();
    // The copy takes the current record of cdsTemp and overwrites what was typed.
    EXPECT_EQ(shipment->text(), u"0080000002"_qs);
}

} // namespace

namespace {

class ProcessLookup : public MainWindow {
protected:
    // Fetches the process reference box; child records a failure if it is missing.
    QLineEdit* processBox(TfrmPrincipal& w) { return child<QLineEdit>(w, u"edtProcesso"_qs); }
};

TEST_F(ProcessLookup, ChoosingAProcessInTheSearchLoadsItsTree) {
    auto w = makeWindow();
    // Scripts the next pick dialog to answer with the row whose REFERENCIA is EXP-0002/24.
    f.prompts.answerPick(ScriptedPrompts::chooseWhere(u"REFERENCIA"_qs, u"EXP-0002/24"_qs));
    w->spdProcessoPesqClick();
    EXPECT_EQ(f.prompts.shown.at(0).kind, u"pick"_qs);
    EXPECT_EQ(f.prompts.shown.at(0).caption, u"Pesquisar"_qs);
    EXPECT_EQ(f.prompts.lastPickColumns, 2);
    EXPECT_FALSE(dm->vEscolheuRegistro); // cleared after use
    EXPECT_EQ(processBox(*w)->text(), u"EXP-0002/24"_qs);
    RecordSet& processo = dm->cdsProcesso();
    EXPECT_EQ(processo.recordCount(), 1);
    EXPECT_EQ(processo.value(u"COD_PROCESSO"_qs).toInteger(), 2);
    EXPECT_TRUE(processo.filtered());
    // The loaded set is filtered on the chosen reference, written as a quoted SQL literal.
    EXPECT_EQ(processo.filter(), u"REFERENCIA='EXP-0002/24'"_qs);
    // The item details of the chosen process are loaded along with it.
    EXPECT_EQ(dm->cdsProcesso_DUE_Item().text(u"NFE_NCM"_qs), u"87083090"_qs);
    // Only the pick dialog was shown; loading the choice raised no message.
    EXPECT_EQ(f.prompts.shown.size(), 1u);
}

TEST_F(ProcessLookup, AReferenceWithAnApostropheLoads) {
    // The apostrophe is doubled inside the SQL literal, as the literal syntax requires.
    f.db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (3, 'D''ÁVILA-01')"_qs);
    auto w = makeWindow();
    f.prompts.answerPick(ScriptedPrompts::chooseWhere(u"REFERENCIA"_qs, u"D'ÁVILA-01"_qs));
    w->spdProcessoPesqClick();
    EXPECT_EQ(dm->cdsProcesso().recordCount(), 1);
    // The filter doubles it the same way, so the literal still reads back as D'ÁVILA-01.
    EXPECT_EQ(dm->cdsProcesso().filter(), u"REFERENCIA='D''ÁVILA-01'"_qs);
    EXPECT_EQ(dm->cdsProcesso().value(u"COD_PROCESSO"_qs).toInteger(), 3);
}

TEST_F(ProcessLookup, CancellingTheSearchChangesNothing) {
    auto w = makeWindow();
    processBox(*w)->setText(u"EXP-0001/24"_qs);
    // Loads process 1 first, so the check below shows the cancelled search kept it.
    w->PesquisarProcesso();
    // cancelPick answers the dialog as dismissed.
    f.prompts.answerPick(ScriptedPrompts::cancelPick());
    w->spdProcessoPesqClick();
    EXPECT_EQ(processBox(*w)->text(), u"EXP-0001/24"_qs);
    EXPECT_EQ(dm->cdsProcesso().value(u"COD_PROCESSO"_qs).toInteger(), 1);
}

TEST_F(ProcessLookup, AnUnknownReferenceSaysSoAndAnEmptyBoxDoesNothing) {
    auto w = makeWindow();
    w->show();
    processBox(*w)->setText(u"EXP-0001/24"_qs);
    w->PesquisarProcesso();
    processBox(*w)->clear();
    // The earlier search loaded one record without a prompt; the empty box must now leave it
    // untouched.
    w->PesquisarProcesso(); // nothing at all: the loaded process stays
    EXPECT_TRUE(f.prompts.shown.empty());
    EXPECT_EQ(dm->cdsProcesso().recordCount(), 1);

    processBox(*w)->setText(u"exp-0001/24"_qs); // the database compares with case
    // Focus is moved away so that the check below shows the lookup returns focus to the process
    // box.
    child<QComboBox>(*w, u"cboOperacao"_qs)->setFocus();
    w->PesquisarProcesso();
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_EQ(f.prompts.shown[0].text, u"Processo não encontrado"_qs);
    EXPECT_EQ(f.prompts.shown[0].caption, u"Atenção"_qs);
    EXPECT_EQ(f.prompts.shown[0].icon, UserPrompts::Icon::Warning);
    // After a failed lookup the set stays open but empty, not closed.
    EXPECT_TRUE(dm->cdsProcesso().active());
    EXPECT_TRUE(dm->cdsProcesso().isEmpty());
    EXPECT_EQ(w->focusWidget(), processBox(*w));
}

// A reference longer than the column can name no process: the same message as any unknown one,
// not the database's complaint about the parameter, also when its start is a stored reference.
TEST_F(ProcessLookup, AReferenceLongerThanItsColumnIsNotFound) {
    f.db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (3, 'ABCDEFGHIJ0123456789')"_qs);
    auto w = makeWindow();
    // The first text is longer than any stored reference. The second is a stored 20-character
    // reference plus one character, 21 in all, and must not match by being cut to fit.
    for (const char16_t* typed : {u"EXP-0001/24 e mais um texto longo", u"ABCDEFGHIJ0123456789X"}) {
        f.prompts.shown.clear();
        processBox(*w)->setText(QString::fromUtf16(typed));
        // Run through handle, where an exception would become an error prompt; the single prompt
        // must instead be the not-found message.
        w->handle([&] { w->PesquisarProcesso(); });
        ASSERT_EQ(f.prompts.shown.size(), 1u);
        EXPECT_EQ(f.prompts.shown[0].text, u"Processo não encontrado"_qs);
        EXPECT_TRUE(dm->cdsProcesso().active());
        EXPECT_TRUE(dm->cdsProcesso().isEmpty());
    }
}

TEST_F(ProcessLookup, ADatabaseErrorIsShownByTheDefaultErrorDisplay) {
    auto w = makeWindow();
    // The table is dropped after the window and data module exist, so the failure happens during
    // the lookup itself.
    f.db.exec(u"drop table PROCESSO_DUE_EVENTO"_qs);
    processBox(*w)->setText(u"EXP-0001/24"_qs);
    w->handle([&] { w->PesquisarProcesso(); });
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    // handle turned the AppError into an error prompt, and its text carries the server message
    // naming the missing table.
    EXPECT_EQ(f.prompts.shown[0].kind, u"error"_qs);
    EXPECT_TRUE(f.prompts.shown[0].text.contains(u"PROCESSO_DUE_EVENTO"_qs)) << f.prompts.shown[0].text.toStdString();
}

// A double-click as the window system delivers it, at a point of the grid's viewport.
void doubleClick(QWidget* viewport, QPoint at) {
    // Each event carries the point in viewport coordinates and its screen position from
    // mapToGlobal. sendEvent delivers it synchronously.
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // Press, release, double-click, release is the order a real double-click arrives in, so the
    // grid sees its usual event sequence.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

TEST_F(MainWindow, ADoubleClickAnywhereOnTheShipmentListCopiesTheCurrentShipment) {
    auto w = makeWindow();
    w->show();
    auto* shipment = child<QLineEdit>(*w, u"edtEmbarque"_qs);
    auto* grid = child<QTableView>(*w, u"DBGrid1"_qs);
    shipment->setText(u"digitado"_qs);
    // (20, 20) is in an empty viewport, yet the double-click still copies, giving empty text.
    doubleClick(grid->viewport(), {20, 20});
    EXPECT_EQ(shipment->text(), QString()); // the empty list copies the empty text

    RecordSet& list = w->cdsTemp();
    for (const char16_t* s : {u"0080000001", u"0080000002"}) {
        list.append();
        list.setValue(u"EMBARQUE"_qs, QString::fromUtf16(s));
        list.post();
    }
    // The second row's rectangle in viewport coordinates; its centre hits that row.
    const QRect second = grid->visualRect(grid->model()->index(1, 0));
    doubleClick(grid->viewport(), second.center());
    EXPECT_EQ(shipment->text(), u"0080000002"_qs);
    shipment->setText(u"digitado"_qs);
    // Below the last row no row is hit, yet the current record is copied. That record is still the
    // second one after the previous click.
    doubleClick(grid->viewport(), {second.center().x(), second.bottom() + 5}); // below the last row
    EXPECT_EQ(shipment->text(), u"0080000002"_qs);
}

TEST_F(MainWindow, ActionsRunUnderTheWaitCursorAndDialogsShowTheNormalOne) {
    auto w = makeWindow();
    const auto cursorShape = [] {
        // overrideCursor is null when no override is set; -1 stands for that case.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor ? int(cursor->shape()) : -1;
    };
    int during = -1;
    // handle sets the wait cursor for the action and removes it afterwards, leaving no override.
    w->handle([&] { during = cursorShape(); });
    EXPECT_EQ(during, int(Qt::WaitCursor));
    EXPECT_EQ(cursorShape(), -1);

    QtUserPrompts prompts;
    // Starts at -2, so a timer that never fired can be told apart from a dialog showing no
    // override.
    int inDialog = -2;
    {
        BusyCursor busy;
        // showMessage does not return while its dialog is open, so this zero-delay timer fires
        // inside the dialog's event loop. It records the cursor there and closes the dialog.
        QTimer::singleShot(0, [&] {
            inDialog = cursorShape();
            if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
        });
        prompts.showMessage(u"Procedimento realizado!"_qs);
        EXPECT_EQ(cursorShape(), int(Qt::WaitCursor)); // back for the rest of the action
    }
    // Inside the dialog no override was set, so the dialog showed the normal cursor.
    EXPECT_EQ(inDialog, -1);
    // BusyCursor's scope has ended, leaving no override at all.
    EXPECT_EQ(cursorShape(), -1);
}

} // namespace
