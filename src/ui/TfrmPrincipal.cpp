/*
 * Builds the fixed-size main window control by control at fixed pixel positions, and routes each
 * user action through handle to a helper. ProcessLookup handles the process search, ExchangeDriver
 * the Z-UL exchange, ExpenseTab the expenses, and PortalNFeQuery and NFeImport the NF-e steps. The
 * helpers reach the controls through WidgetBoxes by objectName, so the object names set here are
 * part of how they work, and renaming one breaks them. The three record sets are owned here and
 * lent by reference, and the shipment grid shows cdsTemp. FormShow fills the top boxes from the
 * INI file whenever the program shows the window.
 */
#include "ui/TfrmPrincipal.h"

#include "base/IniFile.h"
#include "exchange/ExpenseAccounting.h"

#include "data/RecordSet.h"
#include "portal/NFeImport.h"
#include "portal/PortalNFeQuery.h"
#include "ui/ExpenseTab.h"
#include "ui/RecordSetModel.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <limits>

namespace {

// Height shared by every single-line box, in the top row and the follow-up tab alike.
constexpr int kBoxHeight = 21;

// Puts a 14-pixel label 16 pixels above the box, as wide as the box: a box at y 22 gets its label
// at y 6. The buddy lets the label's mnemonic move focus to the box.
QLabel* labelAbove(QWidget* parent, const QString& text, QWidget* box) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(box->x(), box->y() - 16, box->width(), 14);
    label->setBuddy(box);
    return label;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, QRect geometry) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setMaxLength(std::numeric_limits<int>::max()); // free text: Qt would cut it at 32,767
    return box;
}

} // namespace

// Members are built in declaration order, so the three record sets, boxes_, XMLDocument1 and
// vDUEID all exist before lookup_ and exchange_ take references to them. The callback hands each
// NF-e answer from the exchange to RetornoConsulta_PortalNFe.
TfrmPrincipal::TfrmPrincipal(TDM& DM, UserPrompts& prompts, Surroundings surroundings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      DM_(DM), prompts_(prompts), surroundings_(std::move(surroundings)),
      cdsTemp_(std::make_unique<RecordSet>(
          u"cdsTemp"_qs, std::vector<FieldDef>{FieldDef::text(u"EMBARQUE"_qs, 10), FieldDef::text(u"DATA"_qs, 10),
                                               FieldDef::text(u"HORA"_qs, 8)})),
      cdsPrestacaoContas_(std::make_unique<RecordSet>(u"cdsPrestacaoContas"_qs, ExpenseAccounting::entryFields())),
      cdsDespesas_(std::make_unique<RecordSet>(u"cdsDespesas"_qs, ExpenseAccounting::codeFields())),
      lookup_(DM, prompts, boxes_),
      exchange_(DM, prompts, surroundings_, lookup_,
                {boxes_, *cdsTemp_, XMLDocument1, vDUEID, *cdsPrestacaoContas_, *cdsDespesas_,
                 [this](const QString& NFe) { RetornoConsulta_PortalNFe(NFe); }}) {
    ExpenseAccounting::presetPartnerOnNewEntries(*cdsPrestacaoContas_, surroundings_.rerovoIni());
    // Object names matter beyond display: WidgetBoxes finds controls by them, for example
    // StatusBar1 for setStatus.
    setObjectName(u"frmPrincipal"_qs);
    setWindowTitle(u"Z-UL"_qs);
    setFont(QFont(u"Tahoma"_qs, 8));
    setFixedSize(870, 570);
    // Made before buildShipmentGrid puts its model over the set.
    cdsTemp_->createDataSet();
    buildTopRow();
    buildShipmentGrid();
    buildTabs();
    buildMemo();
    // At y 551 with height 19, it fills the last rows of the 570-pixel window.
    StatusBar1_ = new QStatusBar(this);
    StatusBar1_->setObjectName(u"StatusBar1"_qs);
    StatusBar1_->setGeometry(0, 551, 870, 19);
    StatusBar1_->setSizeGripEnabled(false);
    // Centres the window on the primary screen's free area; with no screen, the window stays where
    // Qt places it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The unique_ptr members are destroyed after this body but before the QWidget base deletes child
// widgets, so deleting these two first keeps them from outliving the sets.
TfrmPrincipal::~TfrmPrincipal() {
    delete DBGrid1Model_; // unsubscribes from cdsTemp before the set goes
    DBGrid1Model_ = nullptr;
    delete tsPrestacaoConta_; // and the expense tab from its record sets
    tsPrestacaoConta_ = nullptr;
}

// Five boxes sit 5 pixels apart on one row: 8 + 110 + 5 puts the second at x 123. The labels come
// after the boxes because labelAbove positions each label from its box.
void TfrmPrincipal::buildTopRow() {
    edtBroker_ = lineEdit(this, u"edtBroker"_qs, {8, 22, 110, kBoxHeight});
    edtCliente_ = lineEdit(this, u"edtCliente"_qs, {123, 22, 110, kBoxHeight});
    edtPalavraChave_ = lineEdit(this, u"edtPalavraChave"_qs, {238, 22, 110, kBoxHeight});
    edtEmbarque_ = lineEdit(this, u"edtEmbarque"_qs, {353, 22, 100, kBoxHeight});
    edtProcesso_ = lineEdit(this, u"edtProcesso"_qs, {458, 22, 100, kBoxHeight});
    labelAbove(this, u"CNPJ - BROKER"_qs, edtBroker_);
    labelAbove(this, u"CNPJ - CLIENTE"_qs, edtCliente_);
    labelAbove(this, u"PALAVRA CHAVE"_qs, edtPalavraChave_);
    labelAbove(this, u"EMBARQUE"_qs, edtEmbarque_);
    labelAbove(this, u"PROCESSO"_qs, edtProcesso_);

    spdProcessoPesq_ = new QToolButton(this);
    spdProcessoPesq_->setObjectName(u"spdProcessoPesq"_qs);
    spdProcessoPesq_->setGeometry(560, 22, 23, kBoxHeight);
    spdProcessoPesq_->setAutoRaise(true);
    spdProcessoPesq_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(spdProcessoPesq_, &QToolButton::clicked, this, [this] { handle([this] { spdProcessoPesqClick(); }); });

    cboOperacao_ = new QComboBox(this);
    cboOperacao_->setObjectName(u"cboOperacao"_qs);
    cboOperacao_->setGeometry(590, 22, 180, kBoxHeight);
    // WidgetBoxes::index reports the position in this list, so inserting or reordering items
    // changes what readers of cboOperacao get.
    cboOperacao_->addItems({u"CONSULTA LISTA GTE"_qs, u"CONSULTA EMBARQUE GTE"_qs, u"ATUALIZA EMBARQUE GTE"_qs,
                            u"CONSULTA PRESTAÇÃO DE CONTAS"_qs, u"ATUALIZA PRESTAÇÃO DE CONTAS"_qs});
    cboOperacao_->setCurrentIndex(0);

    Button1_ = new QPushButton(u"Enviar p/ Z-UL"_qs, this);
    Button1_->setObjectName(u"Button1"_qs);
    Button1_->setGeometry(775, 20, 87, 25);
    connect(Button1_, &QPushButton::clicked, this, [this] { handle([this] { Button1Click(); }); });
}

// Columns are centred and sized 300, 120 and 90, which is 510 of the grid's 560 pixels.
void TfrmPrincipal::buildShipmentGrid() {
    const auto centred = Qt::AlignCenter;
    DBGrid1Model_ = new RecordSetModel(*cdsTemp_,
                                       {{u"EMBARQUE"_qs, u"Embarque"_qs, centred},
                                        {u"DATA"_qs, u"Data"_qs, centred},
                                        {u"HORA"_qs, u"Hora"_qs, centred}});
    DBGrid1_ = new QTableView(this);
    DBGrid1_->setObjectName(u"DBGrid1"_qs);
    DBGrid1_->setGeometry(8, 50, 560, 110);
    DBGrid1Model_->attachTo(*DBGrid1_);
    DBGrid1_->setColumnWidth(0, 300);
    DBGrid1_->setColumnWidth(1, 120);
    DBGrid1_->setColumnWidth(2, 90);
    // The view's doubleClicked comes only over a cell; the list answers a double-click anywhere,
    // an empty list and the space below the last row included.
    DBGrid1_->viewport()->installEventFilter(this);
}

// The event is not consumed: the viewport still gets the double-click after DBGrid1DblClick runs.
bool TfrmPrincipal::eventFilter(QObject* watched, QEvent* event) {
    if (DBGrid1_ && watched == DBGrid1_->viewport() && event->type() == QEvent::MouseButtonDblClick)
        handle([this] { DBGrid1DblClick(); });
    return QWidget::eventFilter(watched, event);
}

// addTab reparents each tab, and the follow-up boxes are built only after their tab is added.
// ExpenseTab gets the two expense sets by reference.
void TfrmPrincipal::buildTabs() {
    PageControl1_ = new QTabWidget(this);
    PageControl1_->setObjectName(u"PageControl1"_qs);
    PageControl1_->setGeometry(8, 164, 854, 291);
    tsFollowUp_ = new QWidget;
    tsFollowUp_->setObjectName(u"tsFollowUp"_qs);
    tsPrestacaoConta_ = new ExpenseTab(*cdsPrestacaoContas_, *cdsDespesas_, prompts_);
    PageControl1_->addTab(tsFollowUp_, u"FollowUp"_qs);
    PageControl1_->addTab(tsPrestacaoConta_, u"Prestação de Contas"_qs);
    buildFollowUpTab(tsFollowUp_);
}

QLineEdit* TfrmPrincipal::addFollowUpBox(QWidget* tab, int column, int row, const QString& label,
                                         const QString& name, bool date) {
    // Columns are 211 pixels apart and rows 30. Column 2, row 3 gives x 428 and y 98, with the
    // 95-pixel box at x 538 after a 108-pixel label; the box ends at 633, before the next column
    // starts at 639.
    const int x = 6 + column * 211;
    const int y = 8 + row * 30;
    auto* box = lineEdit(tab, name, {x + 110, y, 95, kBoxHeight});
    if (date) {
        // The mask takes digits only, with '_' as the blank, so boxText reads an empty date box as
        // "  /  /    ".
        box->setInputMask(u"99/99/9999;_"_qs);
        box->setProperty("dateBox", true);
    }
    auto* caption = new QLabel(label, tab);
    caption->setGeometry(x, y + 3, 108, 14);
    caption->setBuddy(box);
    return box;
}

void TfrmPrincipal::buildFollowUpTab(QWidget* tab) {
    struct Box {
        const char16_t* label;
        const char16_t* name;
        bool date;
    };
    // Indexed [column][row], so each inner list is one screen column read top to bottom; the names
    // are how WidgetBoxes finds each of the 32 boxes.
    static const Box kColumns[4][8] = {
        {{u"ETD", u"edtFollowUp_ETD", true},
         {u"ETA", u"edtFollowUp_ETA", true},
         {u"No. Booking", u"edtFollowUp_NoBooking", false},
         {u"Data de Booking", u"edtFollowUp_DataBooking", true},
         {u"Info. Remessa", u"edtFollowUp_InfoRemessa", true},
         {u"Alerta Remesa", u"edtFollowUp_AlertaRemessa", true},
         {u"1º Entrega", u"edtFollowUp_1Entrega", true},
         {u"Nome do Navio", u"edtFollowUp_NomeNavio", false}},
        {{u"No. Viagem", u"edtFollowUp_NoViagem", false},
         {u"Transportadora", u"edtFollowUp_Transportadora", false},
         {u"Dt Coleta Carga", u"edtFollowUp_DtColegaCarga", false},
         {u"Dt Cheg. Armazém", u"edtFollowUp_DtChegArmazem", true},
         {u"Dt Presença Carga", u"edtFollowUp_DtPresencaCarga", true},
         {u"Data Averbação", u"edtFollowUp_DataAverbacao", true},
         {u"Env Doc Orig.", u"edtFollowUp_EnvDocOrig", false},
         {u"Dt Entrega Dest", u"edtFollowUp_DtEntregaDest", false}},
        {{u"No. da Fatura", u"edtFollowUp_NoFatura", false},
         {u"Data da Fatura", u"edtFollowUp_DataFatura", false},
         {u"Tp. Con. Emb", u"edtFollowUp_TpConEmb", false},
         {u"B/L, AWB, CRT No", u"edtFollowUp_BL_AWB_CRT_No", false},
         {u"Dt B/L, AWB, CRT", u"edtFollowUp_Dt_BL_AWB_CRT", false},
         {u"Dt de Embarque", u"edtFollowUp_DtEmbarque", false},
         {u"House", u"edtFollowUp_House", false},
         {u"Dt Av. Emb", u"edtFollowUp_DtAvEmb", true}},
        {{u"Dt. Deadline", u"edtFollowUp_DtDeadline", false},
         {u"Hr. Deadline", u"edtFollowUp_HrDeadline", false},
         {u"Dt Retorn. País", u"edtFollowUp_DrRetornPais", false},
         {u"Dt Prorrog Ret.", u"edtFollowUp_DtProrrogRet", false},
         {u"Dt. Entr Brasil", u"edtFollowUp_DtEntrBrasil", false},
         {u"Dt Base Vcto", u"edtFollowUp_DtBaseVcto", false},
         {u"Número CE", u"edtNumeroCE", false},
         {u"Data CE", u"edtDataCE", false}},
    };
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 8; ++row) {
            const Box& b = kColumns[column][row];
            addFollowUpBox(tab, column, row, QString::fromUtf16(b.label), QString::fromUtf16(b.name), b.date);
        }
}

void TfrmPrincipal::buildMemo() {
    Memo2_ = new QPlainTextEdit(this);
    Memo2_->setObjectName(u"Memo2"_qs);
    Memo2_->setGeometry(8, 458, 854, 89);
    // No wrapping, and scroll bars always on, so long lines stay whole and the view keeps its
    // size.
    Memo2_->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PopupMenu1_ = new QMenu(this);
    PopupMenu1_->setObjectName(u"PopupMenu1"_qs);
    QAction* salvarRequest = PopupMenu1_->addAction(u"REQUEST - Salvar XML"_qs);
    salvarRequest->setObjectName(u"SalvarXML1"_qs);
    connect(salvarRequest, &QAction::triggered, this, [this] { handle([this] { SalvarXML1Click(); }); });
    QAction* salvarResposta = PopupMenu1_->addAction(u"RESPOSTA - Salvar XML"_qs);
    salvarResposta->setObjectName(u"RESPOSTASalvarXML1"_qs);
    connect(salvarResposta, &QAction::triggered, this, [this] { handle([this] { RESPOSTASalvarXML1Click(); }); });
    Memo2_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in viewport coordinates, so it is mapped from the viewport.
    connect(Memo2_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1_->popup(Memo2_->viewport()->mapToGlobal(at)); });
}

// Spontaneous shows, such as a restore from minimised, are skipped, so FormShow runs only when the
// program shows the window.
void TfrmPrincipal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) handle([this] { FormShow(); });
}

// Reloads the five top boxes from the CONFIG section of the INI file at rerovoIni, replacing
// anything typed since. It also clears vDUEID and brings the follow-up tab to the front.
void TfrmPrincipal::FormShow() {
    const QString ini = surroundings_.rerovoIni();
    edtBroker_->setText(LeIniFile(u"CONFIG"_qs, u"BROKER"_qs, ini));
    edtCliente_->setText(LeIniFile(u"CONFIG"_qs, u"CLIENTE"_qs, ini));
    edtPalavraChave_->setText(LeIniFile(u"CONFIG"_qs, u"PALAVRA-CHAVE"_qs, ini));
    edtEmbarque_->setText(LeIniFile(u"CONFIG"_qs, u"EMBARQUE"_qs, ini));
    edtProcesso_->setText(LeIniFile(u"CONFIG"_qs, u"PROCESSO"_qs, ini));
    vDUEID.clear();
    PageControl1_->setCurrentWidget(tsFollowUp_);
}

// Copies EMBARQUE of cdsTemp's current row into the shipment box.
void TfrmPrincipal::DBGrid1DblClick() {
    edtEmbarque_->clear();
    edtEmbarque_->setText(cdsTemp_->text(u"EMBARQUE"_qs));
}

// The slots below only forward to the helper that owns each step.
void TfrmPrincipal::spdProcessoPesqClick() { lookup_.spdProcessoPesqClick(); }

void TfrmPrincipal::PesquisarProcesso() { lookup_.PesquisarProcesso(); }

QString TfrmPrincipal::OperacaoWS(int Modo) { return exchange_.OperacaoWS(Modo); }

void TfrmPrincipal::Button1Click() { exchange_.send(); }

void TfrmPrincipal::SalvarXML1Click() { exchange_.saveRequest(); }

void TfrmPrincipal::dsPrestContas_InserirExecute() { tsPrestacaoConta_->dsPrestContas_InserirExecute(); }

void TfrmPrincipal::RESPOSTASalvarXML1Click() { exchange_.saveAnswer(); }

// Builds a fresh query per call on the shared data module, prompts, boxes and surroundings;
// nothing is kept between calls.
QByteArray TfrmPrincipal::Portal_ConsultaNFe(const QString& ChaveNFe) {
    return PortalNFeQuery(DM_, prompts_, boxes_, surroundings_).Portal_ConsultaNFe(ChaveNFe);
}

// Likewise builds a fresh importer per answer; this is also the callback given to exchange_.
void TfrmPrincipal::RetornoConsulta_PortalNFe(const QString& NFe) {
    NFeImport(DM_, prompts_, boxes_, surroundings_).RetornoConsulta_PortalNFe(NFe);
}
