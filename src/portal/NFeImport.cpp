/*
 * Imports the items of an NF-e fetched from the portal into the current DU-E's item record set.
 * RetornoConsulta_PortalNFe gets the key and the JSON answer. importAnswer resets the per-import
 * state, logs the answer, and turns each element of every top-level array member into one item
 * row. importItem maps each member onto item columns; for the NCM and the unit it looks up
 * attributes and units and asks the user where a choice is open. Freight-like amounts are added to
 * the declared values only after the user says yes, asked at most once per amount and declared
 * value in an import.
 */
#include "portal/NFeImport.h"

#include "base/AppError.h"
#include "base/Clock.h"
#include "base/DocumentGuard.h"
#include "base/ExchangeFiles.h"
#include "base/FormBoxes.h"
#include "base/Surroundings.h"
#include "base/TextFormats.h"
#include "base/TextHelpers.h"
#include "base/UserPrompts.h"
#include "data/RecordSet.h"
#include "data/TDM.h"
#include "portal/UnitRegistry.h"

#include <QLocale>

#include <nlohmann/json.hpp>

#include <cmath>

using nlohmann::ordered_json;

namespace {

const QString kAttention = u"Atenção"_qs;

struct AmountLabel {
    const char* member;
    const char16_t* article;
    const char16_t* label;
};
// In the order of NFeImport::Amount.
constexpr AmountLabel kAmounts[] = {
    {"valorFrete", u"do", u"Frete"},
    {"valorSeguro", u"do", u"Seguro"},
    {"valorDesconto", u"do", u"Desconto"},
    {"valorOutros", u"da", u"Despesa Acessórias"},
};
// Indexed by the declared position used in compose: 0 is VALOR_LE and 1 is VALOR_CV. kDeclaredName
// holds the matching name shown in the question.
const QString kDeclaredColumn[] = {u"VALOR_LE"_qs, u"VALOR_CV"_qs};
const QString kDeclaredName[] = {u"LE"_qs, u"CV"_qs};

// The value of a member as text: a string's content, a number's decimal writing (integral values
// without a fraction, integers with all their digits); anything else is the empty text.
QString valueText(const ordered_json& value) {
    // A float 12.5 gives "12.5". Booleans, null, arrays and objects give the empty text, which
    // readNumber then refuses.
    switch (value.type()) {
    case ordered_json::value_t::string: return QString::fromStdString(value.get_ref<const std::string&>());
    case ordered_json::value_t::number_integer: return QString::number(value.get<qint64>());
    case ordered_json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case ordered_json::value_t::number_float: return TextFormats::doubleText(value.get<double>(), u'.');
    default: return {};
    }
}

// A point and a comma both stand for the decimal separator; there are no thousands separators.
double readNumber(const QString& text, const char* member) {
    // After every point becomes a comma, at most one separator is allowed. "1,5" and "1.5" both
    // give 1.5, while "1.234,5", an inner space and the empty text are refused. The C locale then
    // reads the point form.
    const QString withComma = TrocaCaracter(text, u"."_qs, u","_qs);
    bool ok = false;
    const QString trimmed = withComma.trimmed();
    double number = 0;
    if (trimmed.count(u',') <= 1 && !trimmed.contains(u' '))
        number = QLocale::c().toDouble(QString(trimmed).replace(u',', u'.'), &ok);
    if (!ok || !std::isfinite(number))
        throw AppError(u"'%1' não é um valor numérico válido (%2)"_qs.arg(text, QString::fromLatin1(member)));
    return number;
}

// Writes the value with the given number of decimals and reads that text back, so a stored amount
// matches its written form.
double rounded(double value, int decimals) {
    return QLocale::c().toDouble(TextFormats::fixedDecimals(value, decimals, u'.'));
}

bool isEditing(const RecordSet& set) {
    return set.state() == RecordSet::State::Edit || set.state() == RecordSet::State::Insert;
}

// The import's progress in the status line (the window shows the wait cursor for as long as any
// action runs), cleared whatever the outcome.
class ImportProgress {
public:
    explicit ImportProgress(FormBoxes& boxes) : boxes_(boxes) {}
    // The destructor also runs when an item raises, so the status line is cleared on every way out
    // of the import loop.
    ~ImportProgress() { boxes_.setStatus(QString()); }
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;
    void show(int item, int total) { boxes_.setStatus(u"Importando NF-e: item %1 de %2"_qs.arg(item).arg(total)); }

private:
    FormBoxes& boxes_;
};

} // namespace

NFeImport::NFeImport(TDM& DM, UserPrompts& prompts, FormBoxes& boxes, const Surroundings& surroundings)
    : DM_(DM), prompts_(prompts), boxes_(boxes), surroundings_(surroundings), portal_(DM, prompts, boxes, surroundings),
      item_(DM.cdsProcesso_DUE_Item()), atributo_(DM.cdsProcesso_DUE_Item_Atributo()),
      ncm_(DM.recordSet(u"cdsNCM"_qs)), ncmAtributo_(DM.recordSet(u"cdsNCM_Atributo"_qs)),
      unidades_(DM.recordSet(u"cdsUnidadeNCM"_qs)), memory_(DM.cdsNFeTemp()) {}

void NFeImport::RetornoConsulta_PortalNFe(const QString& NFe) {
    QString key = NFe;
    // An empty key opens an input box. A cancelled box gives the empty key, which is still passed
    // to the portal. An empty answer ends the import with nothing changed.
    if (key.isEmpty()) key = prompts_.inputBox(u"Importar NFe"_qs, u"Chave NFe: "_qs, QString()).value_or(QString());
    const QByteArray strDados = portal_.Portal_ConsultaNFe(key);
    if (strDados.isEmpty()) return;
    importAnswer(key, strDados);
}

void NFeImport::importAnswer(const QString& NFe, const QByteArray& strDados) {
    // An answer beyond the bounds is refused before anything is written, the log copy included.
    DocumentGuard::checkJson(strDados, u"A resposta do Portal Único"_qs);
    // The key, the attribute memory and the question flags are reset here, so a remembered NCM
    // choice or amount answer applies only within one NF-e.
    NFe_ = NFe;
    memory_.close();
    memory_.createDataSet();
    for (auto& flags : ask_) flags.fill(true);
    for (auto& answers : confirma_) answers.fill(false);

    ExchangeFiles::writeLogBytes(surroundings_.programFolder, u"RESPONSE-NFE-"_qs, boxes_.text(u"edtEmbarque"_qs),
                                 surroundings_.clock->now(), u".JSON"_qs, strDados);
    ordered_json document;
    try {
        document = ordered_json::parse(strDados.constData(), strDados.constData() + strDados.size());
    } catch (const ordered_json::exception& error) {
        throw AppError(u"A resposta do Portal Único não é um documento JSON válido (%1). Nenhum item da NF-e foi "
                       u"importado."_qs.arg(QString::fromUtf8(error.what())));
    }
    if (!document.is_object())
        throw AppError(u"A resposta do Portal Único não é um objeto JSON. Nenhum item da NF-e foi importado."_qs);

    // Array elements are counted first so the status shows item n of the whole NF-e. Members that
    // are not arrays are skipped in both passes.
    int total = 0;
    for (const auto& member : document.items())
        if (member.value().is_array()) total += static_cast<int>(member.value().size());
    ImportProgress progress(boxes_);
    int position = 0;
    // Nothing is caught here, so items posted before an item that raises stay stored.
    for (const auto& member : document.items()) {
        if (!member.value().is_array()) continue;
        for (const ordered_json& element : member.value()) {
            progress.show(++position, total);
            importItem(element);
        }
    }
    item_.first();
}

void NFeImport::importItem(const ordered_json& element) {
    // A row in Browse state gets a new insert. A row still open from an earlier step is reused.
    if (item_.state() == RecordSet::State::Browse) item_.insert();
    item_.setValue(u"CHAVE_NFE"_qs, NFe_);
    if (!element.is_object()) throw AppError(u"Um item da NF-e não é um objeto JSON."_qs);

    for (const auto& member : element.items()) {
        const std::string& name = member.key();
        const QString text = valueText(member.value());
        if (name == "numeroItem") {
            bool ok = true;
            // "12" gives 12 and an empty value stores null, while "12a" raises. A member that is
            // absent leaves ITEM untouched.
            const int number = text.isEmpty() ? 0 : text.toInt(&ok);
            if (!ok) throw AppError(u"'%1' não é um valor inteiro válido (numeroItem)"_qs.arg(text));
            item_.setValue(u"ITEM"_qs, text.isEmpty() ? Value() : Value(number));
        } else if (name == "codigoProduto") {
            item_.setValue(u"PRODUTO"_qs, text);
        } else if (name == "descricao") {
            item_.setValue(u"NFE_DESCRICAO"_qs, text);
        } else if (name == "ncm") {
            item_.setValue(u"NFE_NCM"_qs, text);
            ncmStep();
        }

        // Paint what is pending; an attribute posted by the NCM step has posted the item too.
        boxes_.keepPainting();
        // Reopening here means the setValue calls below always write into an open row, even after
        // the NCM step posted it.
        if (!isEditing(item_)) item_.edit();

        if (name == "cfop") {
            item_.setValue(u"CFOP"_qs, text);
        } else if (name == "unidadeComercial") {
            unitStep(text);
        } else if (name == "qtComercial") {
            item_.setValue(u"QUANTIDADE_MC"_qs, rounded(readNumber(text, "qtComercial"), 5));
        } else if (name == "qtTributacao") {
            item_.setValue(u"QUANTIDADE_ME"_qs, rounded(readNumber(text, "qtTributacao"), 5));
        } else if (name == "valorTotalBruto") {
            const double gross = rounded(readNumber(text, "valorTotalBruto"), 2);
            item_.setValue(u"VALOR_LE"_qs, gross);
            item_.setValue(u"VALOR_CV"_qs, gross);
            item_.setValue(u"VALOR_REAL"_qs, gross);
        } else {
            // Any other member name matches at most one kAmounts entry, and names found in no list
            // are ignored.
            for (int amount = 0; amount < AmountCount; ++amount)
                if (name == kAmounts[amount].member)
                    compose(static_cast<Amount>(amount), readNumber(text, kAmounts[amount].member));
        }
    }
    if (isEditing(item_)) item_.post();
}

void NFeImport::ncmStep() {
    const QString ncm = item_.text(u"NFE_NCM"_qs);
    // A found NCM fills the item's NCM code and unit. A missing one leaves them as they were, but
    // the attribute filter is still applied.
    if (ncm_.locate(u"NCM"_qs, ncm, true)) {
        item_.setValue(u"NFE_NCM_CODIGO"_qs, ncm_.value(u"CODIGO"_qs));
        item_.setValue(u"NCM_UNIDADE_MEDIDA"_qs, ncm_.value(u"UNIDADE_MEDIDA"_qs));
    }
    // Single quotes are doubled inside the quoted literal, so 12'3 becomes '12''3' in both the
    // filter and the search condition.
    const QString quoted = u'\'' + QString(ncm).replace(u"'"_qs, u"''"_qs) + u'\'';
    ncmAtributo_.setFilter(u"NCM="_qs + quoted);
    ncmAtributo_.setFiltered(true);
    // The guard lifts the filter on every way out, including the early returns and a raised error.
    struct LiftRestriction {
        RecordSet& set;
        ~LiftRestriction() {
            set.setFiltered(false);
            set.setFilter(QString());
        }
    } lift{ncmAtributo_};

    const int count = ncmAtributo_.recordCount();
    // A single attribute is taken without asking. Several are settled by this NCM's remembered
    // answer or else by a search the user picks from. With none, nothing is added.
    if (count == 1) {
        addAttributeFromCurrent();
    } else if (count > 1) {
        if (memory_.locate(u"NCM"_qs, ncm)) {
            if (ncmAtributo_.locate(u"CODIGO"_qs, memory_.value(u"ATRIBUTO_CODIGO"_qs))) addAttributeFromCurrent();
            return;
        }
        const QString codigo =
            DM_.Pesquisar(u"TB_NCM_ATRIBUTO where NCM="_qs + quoted,
                          u"NCM, ATRIBUTO, COD_ATT, OBRIGATORIO, APRESENTACAO, DESCRICAO, CODIGO"_qs, 3, u"CODIGO"_qs);
        // A cancelled search, or a code not among the filtered rows, adds nothing and stores no
        // memory, so the next item with this NCM asks again.
        if (!DM_.vEscolheuRegistro || !ncmAtributo_.locate(u"CODIGO"_qs, codigo)) return;
        addAttributeFromCurrent();
        memory_.append();
        memory_.setValue(u"NCM"_qs, ncm);
        memory_.setValue(u"NCM_CODIGO"_qs, item_.value(u"NFE_NCM_CODIGO"_qs));
        memory_.setValue(u"ATRIBUTO"_qs, ncmAtributo_.text(u"ATRIBUTO"_qs).left(2));
        memory_.setValue(u"ATRIBUTO_CODIGO"_qs, ncmAtributo_.value(u"CODIGO"_qs));
        memory_.post();
    }
}

// An attribute row from the current row of the NCM's attributes, stored at once. A new item is
// stored first, so that the attribute's posting rule finds the item's keys to copy.
void NFeImport::addAttributeFromCurrent() {
    if (item_.state() == RecordSet::State::Insert) {
        item_.post();
        // Reopened so the item's later setValue calls continue on the same row.
        item_.edit();
    }
    if (!isEditing(atributo_)) atributo_.insert();
    atributo_.setValue(u"APRESENTACAO"_qs, ncmAtributo_.value(u"APRESENTACAO"_qs));
    atributo_.setValue(u"ATRIBUTO"_qs, ncmAtributo_.value(u"ATRIBUTO"_qs));
    atributo_.setValue(u"DESCRICAO"_qs, ncmAtributo_.value(u"DESCRICAO"_qs));
    atributo_.setValue(u"COD_ATRIBUTO"_qs, ncmAtributo_.value(u"CODIGO"_qs));
    atributo_.setValue(u"COD_ATT"_qs, ncmAtributo_.value(u"COD_ATT"_qs));
    atributo_.setValue(u"OBRIGATORIO"_qs, ncmAtributo_.value(u"OBRIGATORIO"_qs));
    atributo_.setValue(u"QTDE_MAXIMA"_qs, ncmAtributo_.value(u"QTDE_MAXIMA"_qs));
    if (isEditing(atributo_)) atributo_.post();

}

void NFeImport::unitStep(const QString& u) {
    if (unidades_.locate(u"SIGLA"_qs, u, true)) {
        item_.setValue(u"ME_COMERCIALIZACAO"_qs, unidades_.value(u"CODIGO"_qs));
        return;
    }
    // An unknown unit asks first, and a no leaves ME_COMERCIALIZACAO unset. If the description box
    // is cancelled, the unit text itself becomes the description, so "KG" is used as both sign and
    // description.
    if (!prompts_.askYesNo(u"Unidade de medida ("_qs + u + u") não cadastrada no sistema. Deseja cadastrar agora?"_qs,
                           kAttention, UserPrompts::Icon::Warning, true))
        return;
    const QString descricao = prompts_.inputBox(u"Digite a descrição da Unidade"_qs, u"Unidade"_qs, u).value_or(u);
    const int codigo = UnitRegistry(DM_).registerUnit(u, descricao);
    item_.setValue(u"ME_COMERCIALIZACAO"_qs, codigo);
}

void NFeImport::compose(Amount amount, double a) {
    // Zero and negative amounts are ignored. Each question is asked once per import, and its
    // answer is reused for later items. With VALOR_LE 100 and a confirmed freight of 12.5,
    // VALOR_LE becomes 112.5; a null VALOR_LE counts as 0.
    if (a <= 0) return;
    const AmountLabel& labels = kAmounts[amount];
    for (int declared = 0; declared < DeclaredCount; ++declared) {
        if (ask_[amount][declared]) {
            const QString question = u"Deseja compor o Valor "_qs + kDeclaredName[declared] + u" com o valor "_qs +
                                     QString::fromUtf16(labels.article) + u" \""_qs +
                                     QString::fromUtf16(labels.label) + u"\"?"_qs;
            confirma_[amount][declared] = prompts_.askYesNo(question, kAttention, UserPrompts::Icon::Warning, true);
            ask_[amount][declared] = false;
        }
        if (confirma_[amount][declared]) {
            const QString& column = kDeclaredColumn[declared];
            const double current = item_.isNull(column) ? 0.0 : item_.value(column).toDouble();
            item_.setValue(column, rounded(current + a, 2));
        }
    }
}
