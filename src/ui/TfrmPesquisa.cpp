/*
 * A modal search over a RecordSet the caller owns, shown in a grid through a RecordSetModel, with
 * one radio option per searchable column built on first show. Each keystroke in the filter box,
 * the tool button, and Enter in the box rewrite the set's filter as a LIKE on the chosen column. A
 * double-click or Enter on the grid accepts the dialog when the filtered set has rows. Every
 * handler runs through handle, so its errors are shown to the user.
 */
#include "ui/TfrmPesquisa.h"

#include "base/AppError.h"
#include "base/UserPrompts.h"
#include "data/RecordSet.h"
#include "ui/BusyCursor.h"
#include "ui/RecordSetModel.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

TfrmPesquisa::TfrmPesquisa(RecordSet& rows, int vQtdeCampos, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      rows_(rows), vQtdeCampos_(vQtdeCampos), prompts_(prompts) {
    setObjectName(u"frmPesquisa"_qs);
    setFont(QFont(u"Tahoma"_qs, 8));
    setFixedSize(466, 412);

    rgPesquisar_ = new QGroupBox(u" Pesquisar por "_qs, this);
    rgPesquisar_->setObjectName(u"rgPesquisar"_qs);
    rgPesquisar_->setGeometry(8, 4, 448, 49);
    new QHBoxLayout(rgPesquisar_);
    options_ = new QButtonGroup(this);

    edtFiltro_ = new QLineEdit(this);
    edtFiltro_->setObjectName(u"edtFiltro"_qs);
    edtFiltro_->setGeometry(8, 61, 419, 21);

    cmdPesquisar_ = new QToolButton(this);
    cmdPesquisar_->setObjectName(u"cmdPesquisar"_qs);
    cmdPesquisar_->setGeometry(433, 61, 23, 21);
    cmdPesquisar_->setAutoRaise(true);
    cmdPesquisar_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));

    model_ = new RecordSetModel(rows_, {}, this);
    dbgPesquisa_ = new QTableView(this);
    dbgPesquisa_->setObjectName(u"dbgPesquisa"_qs);
    dbgPesquisa_->setGeometry(10, 88, 448, 315);
    model_->attachTo(*dbgPesquisa_);
    dbgPesquisa_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    dbgPesquisa_->setContextMenuPolicy(Qt::CustomContextMenu);
    dbgPesquisa_->installEventFilter(this);

    PopupMenu1_ = new QMenu(this);
    PopupMenu1_->setObjectName(u"PopupMenu1"_qs);
    QAction* mostrar = PopupMenu1_->addAction(u"Mostrar mensagem completa"_qs);
    mostrar->setObjectName(u"Mostrarmensagemcompleta1"_qs);

    setTabOrder(edtFiltro_, cmdPesquisar_);
    setTabOrder(cmdPesquisar_, dbgPesquisa_);
    edtFiltro_->setFocus();
    // Both the box and the grid are watched, so eventFilter takes Enter before they act on it.
    edtFiltro_->installEventFilter(this);

    // Filters on every change of text, including a change made by setText.
    connect(edtFiltro_, &QLineEdit::textChanged, this, [this] { handle([this] { edtFiltroChange(); }); });
    connect(cmdPesquisar_, &QToolButton::clicked, this, [this] { handle([this] { cmdPesquisarClick(); }); });
    connect(dbgPesquisa_, &QTableView::doubleClicked, this, [this] { handle([this] { dbgPesquisaDblClick(); }); });
    // The grid reports the request position in viewport coordinates, hence the mapping from the
    // viewport.
    connect(dbgPesquisa_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1_->popup(dbgPesquisa_->viewport()->mapToGlobal(at)); });
    connect(mostrar, &QAction::triggered, this, [this] { handle([this] { Mostrarmensagemcompleta1Click(); }); });
}

TfrmPesquisa::~TfrmPesquisa() = default;

// Holds the busy cursor for the handler's whole run and lets runShowingErrors report whatever it
// throws through prompts_.
template <class F>
void TfrmPesquisa::handle(F&& handler) {
    BusyCursor busy;
    runShowingErrors(prompts_, std::forward<F>(handler));
}

// FormShow runs on every show, and its own flag keeps the options from being built twice.
void TfrmPesquisa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    handle([this] { FormShow(); });
}

// One option per searchable column, side by side, the first selected.
void TfrmPesquisa::FormShow() {
    if (optionsBuilt_) return;
    optionsBuilt_ = true;
    // Bounded by both counts: with vQtdeCampos_ 3 over a five-column model there are three
    // options, and with 8 over five columns there are five.
    for (int i = 0; i < vQtdeCampos_ && i < model_->columnCount(); ++i) {
        auto* option = new QRadioButton(model_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), rgPesquisar_);
        option->setObjectName(u"rgPesquisar_"_qs + QString::number(i));
        options_->addButton(option, i);
        rgPesquisar_->layout()->addWidget(option);
    }
    // button(0) is null when no option was built, as with zero columns, and then nothing is
    // checked.
    if (QAbstractButton* first = options_->button(0)) first->setChecked(true);
}

QString TfrmPesquisa::selectedOption() const {
    QAbstractButton* option = options_->checkedButton();
    return option ? option->text() : QString();
}

// The new expression replaces the old one and the filter is on: one pass over the rows per
// keystroke, whether the filter was on before or not.
void TfrmPesquisa::cmdPesquisarClick() {
    QString text = edtFiltro_->text();
    // Doubles each single quote so the typed text stays inside the literal: O'NEIL becomes
    // O''NEIL.
    text.replace(u"'"_qs, u"''"_qs);
    // With the NOME option chosen and ab typed, the filter becomes NOME LIKE '%ab%', so ab matches
    // anywhere in the column.
    rows_.setFilter(selectedOption() + u" LIKE '%"_qs + text + u"%'"_qs);
    rows_.setFiltered(true);
}

void TfrmPesquisa::edtFiltroChange() { cmdPesquisarClick(); }

void TfrmPesquisa::dbgPesquisaDblClick() { Escolher(); }

void TfrmPesquisa::Escolher() {
    // With no row passing the filter, the dialog stays open.
    if (rows_.isEmpty()) return;
    accept();
}

void TfrmPesquisa::Mostrarmensagemcompleta1Click() {
    QStringList entries;
    // Lists the same leading columns as the options, each with its value in the current row,
    // separated by blank lines.
    for (int i = 0; i < vQtdeCampos_ && i < model_->columnCount(); ++i) {
        const QString column = model_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        entries << column + u": "_qs + rows_.text(column);
    }
    prompts_.showMessage(entries.join(u"\n\n"_qs));
}

bool TfrmPesquisa::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter are consumed for both watched widgets; other keys pass on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtFiltro_) handle([this] { cmdPesquisarClick(); });     // edtFiltroKeyDown
            if (watched == dbgPesquisa_) handle([this] { Escolher(); });            // dbgPesquisaKeyDown
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
