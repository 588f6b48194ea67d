/*
 * Builds the expense-entry tab by hand: a frame holding an in-place editable grid over the entries
 * set, five tool buttons whose actions work on that set, and a block of line edits and combo boxes
 * each bound to one of its fields. Grid cells and boxes share the date mask, the amount pattern
 * and the amount formats, so a field reads and is typed alike in both. A subscription to the set
 * re-enables the buttons on each change. Every action runs through handle, so its exceptions
 * become error messages. An event filter catches the grid's own keys.
 */
#include "ui/ExpenseTab.h"

#include "base/TextFormats.h"
#include "base/UserPrompts.h"
#include "data/RecordSet.h"
#include "exchange/ExpenseAccounting.h"
#include "ui/BoundComboBox.h"
#include "ui/BoundLineEdit.h"
#include "ui/FieldEditorDelegate.h"
#include "ui/RecordSetModel.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolButton>

namespace {

// Height in pixels of every box and combo box on the tab.
constexpr int kBoxHeight = 21;
// Qt input mask of two, two and four required digits with fixed slashes, blanks shown as '_'.
const QString kDateMask = u"99/99/9999;_"_qs;
// What the amount boxes take: digits, a sign and the decimal comma.
const QString kAmountPattern = u"[-+]?[0-9]*,?[0-9]*"_qs;

// The three date fields; both the grid's cell editors and the boxes give them the date mask.
bool isDateField(const QString& field) {
    return field == u"DATA_EMISSAO"_qs || field == u"DT_BASE_CALC_VENCTO"_qs || field == u"DT_VENCIMENTO"_qs;
}

// "###,###,###0.00" shown, "0.00" edited, with the regional decimal comma; empty stays empty.
QString amountShown(const Value& v) { return v.isNull() ? QString() : TextFormats::groupedDecimals(v.toDouble(), 2); }
QString amountEdited(const Value& v) { return v.isNull() ? QString() : TextFormats::fixedDecimals(v.toDouble(), 2, u','); }

// Names and places the box, and puts a caption 15 px above it that is at least 130 px wide, so
// narrow boxes keep readable captions. Example: a box at y 144 gets its caption at y 129, 14 px
// high. The buddy link lets the caption's mnemonic focus the box.
QWidget* labelled(QWidget* frame, QWidget* box, const QString& name, const QString& label, QRect geometry) {
    box->setObjectName(name);
    box->setGeometry(geometry);
    auto* caption = new QLabel(label, frame);
    caption->setGeometry(geometry.x(), geometry.y() - 15, std::max(geometry.width(), 130), 14);
    caption->setBuddy(box);
    return box;
}

} // namespace

// The build order matters: buildButtons creates the action pointers that the subscription and
// updateActions then use.
ExpenseTab::ExpenseTab(RecordSet& cdsPrestacaoContas, RecordSet& cdsDespesas, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent), entries_(cdsPrestacaoContas), codes_(cdsDespesas), prompts_(prompts) {
    setObjectName(u"tsPrestacaoConta"_qs);
    auto* frame = new QFrame(this);
    frame->setObjectName(u"frmPrestacaoContas"_qs);
    frame->setGeometry(2, 2, 841, 261);
    buildGrid(frame);
    buildButtons(frame);
    buildBoxes(frame);
    // A change of any kind to the entries set refreshes which buttons are enabled.
    subscription_ = entries_.subscribe([this](RecordSet::Change) { updateActions(); });
    updateActions();
}

ExpenseTab::~ExpenseTab() {
    entries_.unsubscribe(subscription_);
    // The bound boxes and the grid leave the record sets before the sets can go.
    for (QObject* child : findChildren<QObject*>())
        if (qobject_cast<BoundLineEdit*>(child) || qobject_cast<BoundComboBox*>(child)) delete child;
    // The model was created without a parent, so it is deleted by hand after the boxes; its own
    // destructor unsubscribes it from the set.
    delete model_;
}

template <class F>
void ExpenseTab::handle(F&& action) {
    // Every button and grid key goes through here, so an exception from the set reaches the user
    // through prompts_ instead of leaving the event handler.
    runShowingErrors(prompts_, std::forward<F>(action));
}

void ExpenseTab::buildGrid(QWidget* frame) {
    std::vector<RecordSetModel::Column> columns;
    std::vector<FieldEditorDelegate::Editor> editors;
    // One column and one editor per field, in field order, so editor i matches column i, as
    // FieldEditorDelegate looks editors up by column.
    for (const FieldDef& field : entries_.fields()) {
        RecordSetModel::Column column{field.name, field.name};
        // Text fields limit cell input to the field size; other types get 0, meaning no limit.
        FieldEditorDelegate::Editor editor{{}, field.isText() ? field.size : 0, {}};
        if (isDateField(field.name)) editor.inputMask = kDateMask;
        // Float fields are right-aligned, shown grouped and edited plain, and their cells take
        // only the amount pattern.
        if (field.type == FieldType::Float) {
            column.displayText = amountShown;
            column.editText = amountEdited;
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
            editor.allowedPattern = kAmountPattern;
        }
        columns.push_back(std::move(column));
        editors.push_back(editor);
    }
    // Declared columns are titled with the field name itself.
    model_ = new RecordSetModel(entries_, std::move(columns));
    DBGrid2_ = new QTableView(frame);
    DBGrid2_->setObjectName(u"DBGrid2"_qs);
    DBGrid2_->setGeometry(4, 4, 827, 91);
    model_->attachEditableTo(*DBGrid2_);
    DBGrid2_->setItemDelegate(new FieldEditorDelegate(*model_, std::move(editors), DBGrid2_));
    DBGrid2_->horizontalHeader()->setDefaultSectionSize(60);
    for (int i = 0; i < model_->columnCount(); ++i) DBGrid2_->setColumnWidth(i, 60);
    // The grid's key presses pass through eventFilter before the table handles them.
    DBGrid2_->installEventFilter(this);
    // Errors from storing a cell's text reach the user as error messages.
    connect(model_, &RecordSetModel::editFailed, this, [this](const QString& message) { prompts_.showError(message); });
}

QAction* ExpenseTab::addAction(QWidget* frame, const QString& name, const QString& hint, const QString& glyph, int x,
                               void (ExpenseTab::*execute)()) {
    // Actions are children of ActionList1_, so they live as long as the tab.
    auto* action = new QAction(glyph, ActionList1_);
    action->setObjectName(name);
    action->setToolTip(hint);
    // The member pointer lets one lambda serve all five buttons, and the call runs inside handle
    // so its errors are shown.
    connect(action, &QAction::triggered, this, [this, execute] { handle([&] { (this->*execute)(); }); });
    auto* button = new QToolButton(frame);
    // Example: "dsPrestContas_Inserir" gives "BtnCapaInserir", the part after the first
    // underscore.
    button->setObjectName(u"BtnCapa"_qs + name.section(u'_', 1));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus); // a click finishes the typing in a box or cell first
    // The buttons share the row at y 98, 25 px apart from x 706 to x 806, just below the grid,
    // which ends at y 95.
    button->setGeometry(x, 98, 25, 24);
    return action;
}

void ExpenseTab::buildButtons(QWidget* frame) {
    // Must exist before addAction parents the actions to it.
    ActionList1_ = new QObject(this);
    ActionList1_->setObjectName(u"ActionList1"_qs);
    dsPrestContas_Inserir_ = addAction(frame, u"dsPrestContas_Inserir"_qs, u"Insert"_qs, u"+"_qs, 706,
                                       &ExpenseTab::dsPrestContas_InserirExecute);
    dsPrestContas_Editar_ = addAction(frame, u"dsPrestContas_Editar"_qs, u"Edit"_qs, u"✎"_qs, 731,
                                      &ExpenseTab::dsPrestContas_EditarExecute);
    dsPrestContas_Salvar_ = addAction(frame, u"dsPrestContas_Salvar"_qs, u"Post"_qs, u"✓"_qs, 756,
                                      &ExpenseTab::dsPrestContas_SalvarExecute);
    dsPrestContas_Cancelar_ = addAction(frame, u"dsPrestContas_Cancelar"_qs, u"Cancel"_qs, u"✗"_qs, 781,
                                        &ExpenseTab::dsPrestContas_CancelarExecute);
    dsPrestContas_Deletar_ = addAction(frame, u"dsPrestContas_Deletar"_qs, u"Delete"_qs, u"−"_qs, 806,
                                       &ExpenseTab::dsPrestContas_DeletarExecute);
}

void ExpenseTab::buildBoxes(QWidget* frame) {
    struct Box {
        const char16_t* name;
        const char16_t* field;
        const char16_t* label;
        int row, x, width;
    };
    // row picks the line of boxes, and x and width place the box within that line.
    static const Box kBoxes[] = {
        {u"dbPrestContas_NroLancamento", u"NR_LANCAMENTO", u"Nro int. lançamento", 0, 4, 90},
        {u"dbPrestContas_IdentParceiro", u"IDENTIF_PARCEIRO", u"Ident. do parceiro", 0, 160, 90},
        {u"dbPrestContas_DataEmissao", u"DATA_EMISSAO", u"Data de emissão", 0, 256, 80},
        {u"dbPrestContas_RefDocumento", u"REF_DOCUMENTO", u"Referência do documento", 0, 342, 140},
        {u"dbPrestContas_Atribuicao", u"ATRIBUICAO", u"Atribuição", 0, 488, 150},
        {u"dbPrestContas_DataCalcBaseVencto", u"DT_BASE_CALC_VENCTO", u"Data Calc. Vencto", 0, 644, 90},
        {u"dbPrestContas_DataVencto", u"DT_VENCIMENTO", u"Data de Vencto", 0, 740, 90},
        {u"dbPrestContas_TextoCabecalho", u"TEXTO_CABECALHO", u"Texto de cabeçalho", 1, 4, 200},
        {u"dbPrestContas_TextoCabecalhoAdd", u"TEXTO_CABECALHO_ADD", u"Texto de cabeçalho adicional", 1, 210, 400},
        {u"dbPrestContas_CodDespesas", u"COD_DESPESA", u"Cód. Desp", 2, 4, 50},
    };
    // Rows 0, 1 and 2 sit at y 144, 184 and 224, leaving room for the captions above them.
    const auto rowY = [](int row) { return 144 + row * 40; };
    for (const Box& b : kBoxes) {
        auto* box = new QLineEdit(frame);
        labelled(frame, box, QString::fromUtf16(b.name), QString::fromUtf16(b.label), {b.x, rowY(b.row), b.width, kBoxHeight});
        const QString field = QString::fromUtf16(b.field);
        if (isDateField(field)) box->setInputMask(kDateMask);
        // Each text binding is kept so commitBoxes and the error wiring below can reach it.
        boundBoxes_.push_back(new BoundLineEdit(entries_, field, *box, {}));
    }
    auto* valor = new QLineEdit(frame);
    // Sits on row 2 to the right of the Despesa combo, which ends at x 360.
    labelled(frame, valor, u"dbPrestContas_ValorDespesa"_qs, u"Valor da Despesa"_qs, {366, rowY(2), 110, kBoxHeight});
    valor->setAlignment(Qt::AlignRight);
    // Typing is limited to the amount pattern, as in the grid's float cells.
    valor->setValidator(new QRegularExpressionValidator(QRegularExpression(kAmountPattern), valor));
    // Uses the same show and edit formats as the grid's amount columns.
    boundBoxes_.push_back(new BoundLineEdit(entries_, u"VALOR_DESPESA"_qs, *valor, {amountShown, amountEdited, false}));

    auto* tipo = new QComboBox(frame);
    labelled(frame, tipo, u"dbcPrestContas_Tipo"_qs, u"Tipo"_qs, {100, rowY(0), 54, kBoxHeight});
    // Tipo offers only the two codes AD and PC.
    auto* tipoBinding = new BoundComboBox(entries_, u"TIPO_DOCUMENTO"_qs, *tipo, {u"AD"_qs, u"PC"_qs});
    auto* despesa = new QComboBox(frame);
    labelled(frame, despesa, u"dblkpcbPrestContas_Despesa"_qs, u"Despesa"_qs, {60, rowY(2), 300, kBoxHeight});
    // Bound to COD_DESPESA, the same field as the Cód. Desp box, with the codes set and its CODIGO
    // and DESCRICAO fields as its list.
    auto* despesaBinding =
        new BoundComboBox(entries_, u"COD_DESPESA"_qs, *despesa, codes_, u"CODIGO"_qs, u"DESCRICAO"_qs);

    const auto showError = [this](const QString& message) { prompts_.showError(message); };
    // Failures of every binding show as error messages, as grid edit failures do.
    for (BoundLineEdit* binding : boundBoxes_) connect(binding, &BoundLineEdit::failed, this, showError);
    connect(tipoBinding, &BoundComboBox::failed, this, showError);
    connect(despesaBinding, &BoundComboBox::failed, this, showError);
}

void ExpenseTab::updateActions() {
    const bool open = entries_.active();
    // editing is true while a row is in edit or in insert.
    const bool editing = entries_.state() == RecordSet::State::Edit || entries_.state() == RecordSet::State::Insert;
    dsPrestContas_Inserir_->setEnabled(open);
    // Edit is offered only from browse, Post and Cancel only while editing, Delete only when rows
    // exist; Insert stays available while editing.
    dsPrestContas_Editar_->setEnabled(open && !editing);
    dsPrestContas_Salvar_->setEnabled(editing);
    dsPrestContas_Cancelar_->setEnabled(editing);
    dsPrestContas_Deletar_->setEnabled(open && !entries_.isEmpty());
}

void ExpenseTab::commitBoxes() {
    // Writes each line edit's pending text into its field; the combo boxes are not in this list.
    for (BoundLineEdit* binding : boundBoxes_) binding->commit();
}

// Insertion is left to ExpenseAccounting, which gets the tab's boxes.
void ExpenseTab::dsPrestContas_InserirExecute() { ExpenseAccounting::dsPrestContas_InserirExecute(entries_, boxes_); }

void ExpenseTab::dsPrestContas_EditarExecute() { entries_.edit(); }

void ExpenseTab::dsPrestContas_SalvarExecute() {
    // Boxes are committed first, so text typed but not yet left reaches the row before it is
    // posted.
    commitBoxes();
    entries_.post();
}

void ExpenseTab::dsPrestContas_CancelarExecute() { entries_.cancel(); }

void ExpenseTab::dsPrestContas_DeletarExecute() { entries_.remove(); }

// The grid's own keys: Insert inserts, moving down past the last row appends one, Ctrl+Delete
// deletes after a question.
bool ExpenseTab::gridKey(QKeyEvent* event) {
    if (!entries_.active()) return false;
    // Keypad keys count as plain, so Insert and Down on the numeric keypad work too.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && plain) {
        handle([this] { entries_.insert(); });
        return true;
    }
    if (event->key() == Qt::Key_Down && plain) {
        const int row = DBGrid2_->currentIndex().row();
        // Down from any row but the last is the grid's usual move; from the last row, or with no
        // current row (-1), it appends a row.
        if (row < model_->rowCount() - 1 && row >= 0) return false;
        // A fresh, untouched inserted row gets no second one, but the key is still consumed, so
        // the grid does not move off it.
        const bool freshRow = entries_.state() == RecordSet::State::Insert && !entries_.modified();
        if (!freshRow) handle([this] { entries_.append(); });
        return true;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        handle([this] {
            // With no rows showing, the question is not asked.
            if (entries_.displayCount() == 0) return;
            // No is the default button, so Enter alone does not delete.
            if (prompts_.askYesNo(u"Excluir registro?"_qs, u"Atenção"_qs, UserPrompts::Icon::Question, false))
                entries_.remove();
        });
        return true;
    }
    return false;
}

bool ExpenseTab::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the grid are examined, and a key is consumed only when gridKey handles
    // it.
    if (watched == DBGrid2_ && event->type() == QEvent::KeyPress && gridKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}
