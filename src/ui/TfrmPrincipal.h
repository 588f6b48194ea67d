#pragma once
#include "base/Surroundings.h"
#include "base/UserPrompts.h"
#include "exchange/ExchangeDriver.h"
#include "exchange/ProcessLookup.h"
#include "ui/BusyCursor.h"
#include "ui/WidgetBoxes.h"

#include <QDomDocument>
#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolButton;
class ExpenseTab;
class RecordSet;
class RecordSetModel;
class TDM;
class UserPrompts;

// The module's working window: the inputs of every exchange with the Z-UL platform, the
// operation, the shipment list, the follow-up and expense tabs and the last document exchanged.
// A shell: it builds the controls, keeps their names and hands each action to its steps.
class TfrmPrincipal : public QWidget {
    Q_OBJECT
public:
    TfrmPrincipal(TDM& DM, UserPrompts& prompts, Surroundings surroundings, QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    void FormShow();
    void DBGrid1DblClick();
    void spdProcessoPesqClick();
    void PesquisarProcesso();

    // The exchange with the Z-UL platform.
    QString OperacaoWS(int Modo);
    void Button1Click();
    void SalvarXML1Click();
    void RESPOSTASalvarXML1Click();
    QDomDocument XMLDocument1;

    // The Portal Único: the query of an NF-e and its import into items of the current DU-E.
    QByteArray Portal_ConsultaNFe(const QString& ChaveNFe);
    void RetornoConsulta_PortalNFe(const QString& NFe);

    // The text of a box as the user sees it: an empty date box reads "  /  /    ".
    static QString boxText(const QLineEdit* box) { return WidgetBoxes::boxText(box); }

    RecordSet& cdsTemp() const { return *cdsTemp_; }
    RecordSet& cdsPrestacaoContas() const { return *cdsPrestacaoContas_; }
    RecordSet& cdsDespesas() const { return *cdsDespesas_; }
    // The insert button of the expense tab.
    void dsPrestContas_InserirExecute();
    QString vDUEID;

    // Runs a user action under the wait cursor with the one catch that shows its error; nothing
    // escapes to the event loop.
    template <class F>
    void handle(F&& action);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopRow();
    void buildShipmentGrid();
    void buildTabs();
    void buildFollowUpTab(QWidget* tab);
    void buildMemo();
    QLineEdit* addFollowUpBox(QWidget* tab, int column, int row, const QString& label, const QString& name, bool date);

    TDM& DM_;
    UserPrompts& prompts_;
    Surroundings surroundings_;
    std::unique_ptr<RecordSet> cdsTemp_;
    std::unique_ptr<RecordSet> cdsPrestacaoContas_;
    std::unique_ptr<RecordSet> cdsDespesas_;
    // The widget-free steps of each operation, reaching the boxes by their names.
    WidgetBoxes boxes_{*this};
    ProcessLookup lookup_;
    ExchangeDriver exchange_;

    QLineEdit* edtBroker_ = nullptr;
    QLineEdit* edtCliente_ = nullptr;
    QLineEdit* edtPalavraChave_ = nullptr;
    QLineEdit* edtEmbarque_ = nullptr;
    QLineEdit* edtProcesso_ = nullptr;
    QToolButton* spdProcessoPesq_ = nullptr;
    QComboBox* cboOperacao_ = nullptr;
    QPushButton* Button1_ = nullptr;
    QTableView* DBGrid1_ = nullptr;
    RecordSetModel* DBGrid1Model_ = nullptr;
    QTabWidget* PageControl1_ = nullptr;
    QWidget* tsFollowUp_ = nullptr;
    ExpenseTab* tsPrestacaoConta_ = nullptr;
    QPlainTextEdit* Memo2_ = nullptr;
    QMenu* PopupMenu1_ = nullptr;
    QStatusBar* StatusBar1_ = nullptr;
};

template <class F>
void TfrmPrincipal::handle(F&& action) {
    BusyCursor busy;
    runShowingErrors(prompts_, std::forward<F>(action));
}
