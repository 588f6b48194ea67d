/*
 * Drives the real search dialog through the data module's Pesquisar call, against a test database
 * that gains a third process in SetUp. RealPickList answers pickRecord by opening TfrmPesquisa
 * through CriaForm. Before that it queues a zero-delay timer that runs while the modal dialog is
 * up, so each test's script can read and work the dialog before it closes. Every other prompt is
 * passed on to the fixture's scripted prompts. Tests then check the value Pesquisar returns and
 * the module's flags vEscolheuRegistro and vQtdeCampos.
 */
#include "ui/CriaForm.h"
#include "data/RecordSet.h"
#include "ui/TfrmPesquisa.h"
#include "support/DataModuleFixture.h"
#include "support/QtTestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The real search dialog as pick list; every other prompt goes to the scripted double.
class RealPickList final : public UserPrompts {
public:
    // Holds a reference to the fixture's scripted prompts; the fixture declares f before this
    // member, so they exist first and outlive it.
    explicit RealPickList(ScriptedPrompts& scripted) : scripted_(scripted) {}
    std::function<void(TfrmPesquisa&)> script; // what the user does in the dialog

    void showMessage(const QString& text) override { scripted_.showMessage(text); }
    void messageBox(const QString& t, const QString& c, Icon i) override { scripted_.messageBox(t, c, i); }
    bool askYesNo(const QString& t, const QString& c, Icon i, bool d) override { return scripted_.askYesNo(t, c, i, d); }
    std::optional<QString> inputBox(const QString& c, const QString& p, const QString& v) override {
        return scripted_.inputBox(c, p, v);
    }
    void showError(const QString& m) override { scripted_.showError(m); }
    // Counts each showing, then runs the dialog modally; the pick succeeds only when the dialog
    // ends as Accepted.
    bool pickRecord(RecordSet& rows, int searchableColumns, const QString& caption) override {
        ++shown;
        // Queued before CriaForm blocks in the dialog's event loop, so the lambda runs with the
        // dialog shown and frmPesquisa expected to be set.
        QTimer::singleShot(0, [this] {
            ASSERT_NE(frmPesquisa, nullptr);
            title = frmPesquisa->windowTitle();
            if (script) script(*frmPesquisa);
            // A dialog the script left open is rejected so the test cannot hang; frmPesquisa is
            // checked again because the script may already have closed the dialog.
            if (frmPesquisa && frmPesquisa->isVisible()) frmPesquisa->reject(); // the close button
        });
        return CriaForm(frmPesquisa, caption, rows, searchableColumns, static_cast<UserPrompts&>(*this)) ==
               QDialog::Accepted;
    }

    // Set while the dialog exists and null again once it has closed, as the first test checks.
    TfrmPesquisa* frmPesquisa = nullptr;
    QString title;
    int shown = 0;

private:
    ScriptedPrompts& scripted_;
};

class SearchDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureQApplication(); }
    void SetUp() override {
        // A third process whose reference holds an apostrophe and an accent and whose client
        // reference is lowercase accented text, for the quoting and case tests.
        f.db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA, REF_CLIENTE) values (3, 'D''ÁVILA-01', 'aço inox')"_qs);
        // The module is built after the insert, with the RealPickList as its prompts, so every
        // pick goes through the real dialog.
        dm = std::make_unique<TDM>(TDM::Context::forDatabase(f.db.path(), f.clock, prompts));
    }

    QString searchProcesses() {
        // Searches processes newest first, showing three columns of which the first 2 can be
        // searched, and returns the chosen row's referencia.
        return dm->Pesquisar(u"processo order by cod_processo desc"_qs, u"referencia, ref_cliente, cod_processo"_qs, 2,
                             u"referencia"_qs);
    }

    static QTableView& grid(TfrmPesquisa& d) { return *d.findChild<QTableView*>(u"dbgPesquisa"_qs); }
    static QLineEdit& filterBox(TfrmPesquisa& d) { return *d.findChild<QLineEdit*>(u"edtFiltro"_qs); }
    // Sends a synthetic Return key straight to the widget, whether or not it has focus.
    static void pressEnter(QWidget& w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    }
    // Reads the grid's model, so the list holds only the rows the current filter leaves visible.
    static QStringList shownColumn(TfrmPesquisa& d, int column) {
        QStringList values;
        auto* model = grid(d).model();
        for (int r = 0; r < model->rowCount(); ++r) values << model->index(r, column).data().toString();
        return values;
    }

    DataModuleFixture f;
    RealPickList prompts{f.prompts};
    std::unique_ptr<TDM> dm;
};

TEST_F(SearchDialog, TheProcessLookupOffersTwoColumnsNewestFirstAndReturnsTheReference) {
    QStringList options, titles, codes;
    QSize size;
    prompts.script = [&](TfrmPesquisa& d) {
        size = d.size();
        for (QRadioButton* r : d.findChild<QGroupBox*>(u"rgPesquisar"_qs)->findChildren<QRadioButton*>())
            options << r->text() + (r->isChecked() ? u"*"_qs : QString());
        for (int c = 0; c < grid(d).model()->columnCount(); ++c) titles << grid(d).model()->headerData(c, Qt::Horizontal).toString();
        codes = shownColumn(d, 2);
        // Row 1 of the newest-first order is code 2, whose reference is the expected result.
        grid(d).selectRow(1);
        pressEnter(grid(d)); // Enter in the grid chooses
    };
    EXPECT_EQ(searchProcesses(), u"EXP-0002/24"_qs);
    EXPECT_TRUE(dm->vEscolheuRegistro);
    EXPECT_EQ(dm->vQtdeCampos, 2);
    EXPECT_EQ(prompts.title, u"Quelbra - Pesquisar"_qs);
    EXPECT_EQ(size, QSize(466, 412));
    // Only the first two columns are offered as options, and the first is checked when the dialog
    // opens.
    EXPECT_EQ(options, (QStringList{u"REFERENCIA*"_qs, u"REF_CLIENTE"_qs}));
    EXPECT_EQ(titles, (QStringList{u"REFERENCIA"_qs, u"REF_CLIENTE"_qs, u"COD_PROCESSO"_qs}));
    EXPECT_EQ(codes, (QStringList{u"3"_qs, u"2"_qs, u"1"_qs}));
    EXPECT_EQ(prompts.frmPesquisa, nullptr); // destroyed and cleared when it closed
}

TEST_F(SearchDialog, TypingNarrowsTheRowsWithoutRegardToCase) {
    QStringList afterAco, afterNothing, afterEmptied, afterWildcard, afterOptionOnly, afterOptionAndText;
    bool stillOpen = false;
    prompts.script = [&](TfrmPesquisa& d) {
        // The filter starts on referencia, so EXP matches the two seeded references but not
        // D'ÁVILA-01.
        filterBox(d).setText(u"EXP"_qs);
        afterAco = shownColumn(d, 0);
        filterBox(d).setText(u"nada assim"_qs);
        afterNothing = shownColumn(d, 0);
        // With no rows, neither a double-click on an invalid index nor Enter chooses anything.
        grid(d).doubleClicked(QModelIndex());
        pressEnter(grid(d));
        stillOpen = d.isVisible(); // choosing is impossible on an empty view
        filterBox(d).setText(QString());
        afterEmptied = shownColumn(d, 0);
        // A "%" typed by the user acts as a LIKE wildcard, so e%2/ matches only EXP-0002/24.
        filterBox(d).setText(u"e%2/"_qs);
        afterWildcard = shownColumn(d, 0);
        d.findChild<QGroupBox*>(u"rgPesquisar"_qs)->findChildren<QRadioButton*>().at(1)->setChecked(true);
        afterOptionOnly = shownColumn(d, 0); // the new column waits for the next change
        // After the option change this text filters REF_CLIENTE; the filter left on the set is
        // checked after the dialog closes.
        filterBox(d).setText(u"AÇO"_qs);
        afterOptionAndText = shownColumn(d, 0);
        // A double-click on a real row chooses it and closes the dialog, so the timer finds
        // nothing to reject.
        grid(d).doubleClicked(grid(d).model()->index(0, 0));
    };
    EXPECT_EQ(searchProcesses(), u"D'ÁVILA-01"_qs);
    EXPECT_EQ(afterAco, (QStringList{u"EXP-0002/24"_qs, u"EXP-0001/24"_qs}));
    EXPECT_TRUE(afterNothing.isEmpty());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(afterEmptied.size(), 3);
    // The last filter stays on the module's search set after the dialog is gone.
    EXPECT_EQ(dm->cdsPesquisa().filter(), u"REF_CLIENTE LIKE '%AÇO%'"_qs);
    EXPECT_TRUE(dm->cdsPesquisa().filtered());
    EXPECT_EQ(afterWildcard, (QStringList{u"EXP-0002/24"_qs}));
    EXPECT_EQ(afterOptionOnly, afterWildcard);
    EXPECT_EQ(afterOptionAndText, (QStringList{u"D'ÁVILA-01"_qs}));
}

TEST_F(SearchDialog, AnApostropheInTheFilterTextIsDoubled) {
    prompts.script = [&](TfrmPesquisa& d) {
        // The apostrophe must be doubled in the LIKE literal, or the quoted text would end early.
        filterBox(d).setText(u"d'á"_qs);
        // Filtering by the button and again by Enter in the box must both leave the dialog open.
        d.findChild<QToolButton*>(u"cmdPesquisar"_qs)->click();
        pressEnter(filterBox(d)); // Enter in the filter box filters, it does not choose
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(shownColumn(d, 0), (QStringList{u"D'ÁVILA-01"_qs}));
        // Escolher chooses the current row without any key or click.
        d.Escolher();
    };
    EXPECT_EQ(searchProcesses(), u"D'ÁVILA-01"_qs);
}

TEST_F(SearchDialog, ClosingWithoutChoosingReturnsNothing) {
    // With no script the timer rejects the dialog, so nothing is chosen and the dialog was shown
    // once.
    EXPECT_EQ(searchProcesses(), QString());
    EXPECT_FALSE(dm->vEscolheuRegistro);
    EXPECT_EQ(prompts.shown, 1);
}

TEST_F(SearchDialog, AnEmptyResultShowsAnEmptyGridAndCannotBeChosen) {
    prompts.script = [&](TfrmPesquisa& d) {
        EXPECT_EQ(grid(d).model()->rowCount(), 0);
        pressEnter(grid(d));
        d.dbgPesquisaDblClick();
        EXPECT_TRUE(d.isVisible());
    };
    // A query with no rows still opens the dialog, but Enter and a double-click cannot choose.
    EXPECT_EQ(dm->Pesquisar(u"processo where cod_processo < 0"_qs, u"referencia"_qs, 1, u"referencia"_qs), QString());
    EXPECT_FALSE(dm->vEscolheuRegistro);
}

TEST_F(SearchDialog, TheFullRowMessageShowsTheSearchableColumns) {
    prompts.script = [&](TfrmPesquisa& d) {
        grid(d).selectRow(1);
        // The first popup action shows the selected row's searchable columns as name: value pairs
        // separated by a blank line, through showMessage, which RealPickList passes on to the
        // scripted prompts.
        d.findChild<QMenu*>(u"PopupMenu1"_qs)->actions().at(0)->trigger();
        d.reject();
    };
    searchProcesses();
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    EXPECT_EQ(f.prompts.shown[0].text, u"REFERENCIA: EXP-0002/24\n\nREF_CLIENTE: PED 88.310"_qs);
    EXPECT_EQ(f.prompts.shown[0].kind, u"message"_qs);
}

TEST_F(SearchDialog, AnIntegerColumnComesBackAsItsDigits) {
    prompts.script = [&](TfrmPesquisa& d) { d.Escolher(); };
    // The returned field is an integer column, and the result is its digits as text.
    EXPECT_EQ(dm->Pesquisar(u"configuracoes_certificado order by cod_configuracoes_cert"_qs,
                            u"nome, arquivo, cod_configuracoes_cert"_qs, 2, u"cod_configuracoes_cert"_qs),
              u"1"_qs);
}

TEST_F(SearchDialog, ErrorsReachTheCaller) {
    try {
        // An unknown table fails while querying, before pickRecord, so no dialog is counted.
        dm->Pesquisar(u"tabela_que_nao_existe"_qs, u"a"_qs, 1, u"a"_qs);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(u"TABELA_QUE_NAO_EXISTE"_qs)) << e.message().toStdString();
    }
    EXPECT_EQ(prompts.shown, 0); // before any dialog
    EXPECT_FALSE(dm->vEscolheuRegistro);

    prompts.script = [&](TfrmPesquisa& d) { d.Escolher(); };
    try {
        // The script chooses a row so the call gets past the dialog; the error for the unknown
        // return field then quotes its name.
        dm->Pesquisar(u"processo"_qs, u"referencia"_qs, 1, u"nome"_qs);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(u"'nome'"_qs)) << e.message().toStdString();
    }
}

} // namespace
