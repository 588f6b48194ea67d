/*
 * Builds and owns the program's record sets and their providers. These are the reference sets
 * opened at start-up, the process tree of nested sets sharing one provider, a search set whose
 * columns come from its query, and a set held only in memory. The providers get the connection
 * through connectionSource_, which calls sqlConexao() when they run. DataModuleCreate, called last
 * by the constructor, connects and opens the reference sets. The posting rules give each new tree
 * row its keys by MAX+1 and its stamps, then chain every post up to the process set, whose post
 * applies the whole tree's change log.
 */
#include "data/TDM.h"

#include "base/AppError.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/TextFormats.h"
#include "base/UserPrompts.h"
#include "data/FbConnection.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/TableDefs.h"

const QString TDM::kUser = u"SYSDBA"_qs;
const QString TDM::kPassword = u"qoratenvi"_qs;
const QString TDM::kRole = u"XqfvEvqc"_qs;

TDM::TDM(Context context) : context_(std::move(context)) {
    // The providers call this on each use, so they reach a connection made after they were built,
    // including one remade by sqlConexao.
    connectionSource_ = [this]() -> FbConnection& { return sqlConexao(); };
    buildReferenceSets();
    buildProcessTree();

    TableDef search;
    search.recordSetName = u"cdsPesquisa"_qs;
    search.queryName = u"sqlPesquisa"_qs;
    // The set starts with no columns; with Columns::FromQuery its columns come from the query text
    // set by Pesquisar.
    auto pesquisa = std::make_unique<RecordSet>(search.recordSetName, std::vector<FieldDef>{});
    providers_.push_back(std::make_unique<Provider>(connectionSource_, search, Provider::Columns::FromQuery));
    dspPesquisa_ = providers_.back().get();
    pesquisa->setProvider(dspPesquisa_);
    cdsPesquisa_ = pesquisa.get();
    byName_[cdsPesquisa_->name()] = cdsPesquisa_;
    ownedSets_.push_back(std::move(pesquisa));

    // The set has no provider, so its rows exist only in memory, and its filter compares text with
    // case.
    auto nfeTemp = std::make_unique<RecordSet>(u"cdsNFeTemp"_qs, TableDefs::nfeTempFields());
    nfeTemp->setFilterCaseInsensitive(false);
    cdsNFeTemp_ = nfeTemp.get();
    byName_[cdsNFeTemp_->name()] = cdsNFeTemp_;
    ownedSets_.push_back(std::move(nfeTemp));

    // This runs last because it opens the sets built above.
    DataModuleCreate();
}

TDM::~TDM() {
    // Record sets hold nothing of the connection; close them before it goes.
    for (auto& set : ownedSets_) set->close();
    sqlConexao_.reset();
}

// If no connection exists, the call raises an error. A lost connection is replaced by a new one to
// the same database, and a failure there raises an error carrying the reason.
FbConnection& TDM::sqlConexao() const {
    if (!sqlConexao_) throw AppError(u"Não há conexão com o banco de dados"_qs);
    if (sqlConexao_->lost()) {
        try {
            sqlConexao_ = std::make_unique<FbConnection>(
                FbConnection::Params{sqlConexao_->database(), kUser, kPassword, kRole});
        } catch (const AppError& error) {
            throw AppError(u"Não foi possível refazer a conexão com o banco de dados: "_qs + error.message());
        }
    }
    return *sqlConexao_;
}

RecordSet& TDM::recordSet(const QString& name) const {
    const auto found = byName_.find(name);
    if (found == byName_.end()) throw AppError(u"Conjunto de registros '%1' não existe"_qs.arg(name));
    return *found->second;
}

// Each reference table gets its own provider. referenceOrder_ keeps the order in which
// DataModuleCreate opens the sets.
void TDM::buildReferenceSets() {
    for (TableDef& def : TableDefs::references()) {
        auto set = std::make_unique<RecordSet>(def.recordSetName, def.fields);
        providers_.push_back(std::make_unique<Provider>(connectionSource_, def));
        set->setProvider(providers_.back().get());
        referenceOrder_.push_back(set.get());
        byName_[set->name()] = set.get();
        ownedSets_.push_back(std::move(set));
    }
}

// Recursive. The top set goes to ownedSets_, and each child is handed to its parent under the
// child's queryName column. byName_ gets every set of the tree, so the lookup resolver and
// recordSet find nested sets too.
RecordSet& TDM::buildTreeSet(const TableDef& def, RecordSet* parent) {
    auto set = std::make_unique<RecordSet>(def.recordSetName, def.fields);
    RecordSet* raw = set.get();
    byName_[def.recordSetName] = raw;
    if (parent)
        parent->addNested(def.queryName, std::move(set));
    else
        ownedSets_.push_back(std::move(set));
    for (const TableDef& child : def.children) buildTreeSet(child, raw);
    return *raw;
}

void TDM::buildProcessTree() {
    const TableDef tree = TableDefs::processTree();
    cdsProcesso_ = &buildTreeSet(tree, nullptr);
    // One provider serves the whole tree and is attached only to the top set.
    providers_.push_back(std::make_unique<Provider>(connectionSource_, tree));
    dspProcesso_ = providers_.back().get();
    cdsProcesso_->setProvider(dspProcesso_);
    cdsProcesso_->setLookupResolver([this](const QString& name) -> const RecordSet* {
        const auto found = byName_.find(name);
        return found == byName_.end() ? nullptr : found->second;
    });
    wirePostingRules();
}

void TDM::wirePostingRules() {
    RecordSet& processo = *cdsProcesso_;
    RecordSet& due = cdsProcesso_DUE();
    RecordSet& capa = cdsProcesso_DUE_Capa_Item();
    RecordSet& item = cdsProcesso_DUE_Item();
    RecordSet& atributo = cdsProcesso_DUE_Item_Atributo();

    processo.onNewRecord = [this](RecordSet& s) { cdsProcessoNewRecord(s); };
    processo.beforePost = [this](RecordSet& s) { cdsProcessoBeforePost(s); };
    due.beforePost = [this](RecordSet& s) { cdsProcesso_DUEBeforePost(s); };
    capa.beforePost = [this](RecordSet& s) { cdsProcesso_DUE_Capa_ItemBeforePost(s); };
    item.beforePost = [this](RecordSet& s) { cdsProcesso_DUE_ItemBeforePost(s); };
    atributo.beforePost = [this](RecordSet& s) { cdsProcesso_DUE_Item_AtributoBeforePost(s); };

    // Every post walks up to the process row, whose own post applies the whole tree.
    const auto thenPost = [](RecordSet& next) {
        return [&next](RecordSet& posted) {
            if (posted.changeCount() > 0) next.post();
        };
    };
    atributo.afterPost = thenPost(item);
    capa.afterPost = thenPost(due);
    item.afterPost = thenPost(processo);
    due.afterPost = thenPost(processo);
    processo.afterPost = [](RecordSet& posted) {
        if (posted.changeCount() > 0) posted.applyUpdates();
    };
    // A delete in any set of the tree is written to the database at once.
    for (RecordSet* set : {&processo, &due, &capa, &item, &atributo})
        set->afterDelete = [](RecordSet& s) { s.applyUpdates(); };
}

// ---- start-up ----

QString TDM::LeIniFile(const QString& secao, const QString& item, const QString& path) const {
    return ::LeIniFile(secao, item, path);
}

void TDM::DataModuleCreate() {
    sqlConexao_.reset();
    try {
        QString database = context_.arguments.value(0);
        // The first command-line argument names the database. Without it, the name is read from
        // section CONEXAO, key DATABASE, of the host ini file.
        if (database.isEmpty()) database = LeIniFile(u"CONEXAO"_qs, u"DATABASE"_qs, context_.surroundings.hostIniPath);
        sqlConexao_ = std::make_unique<FbConnection>(FbConnection::Params{database, kUser, kPassword, kRole});
    } catch (const AppError& error) {
        // On failure the set is flagged, the user is shown the reason, a quit is requested, and no
        // set is opened.
        startupFailed_ = true;
        context_.prompts->showMessage(u"Não foi possível carregar o sistema - BD Firebird. Exception: "_qs +
                                      error.message());
        if (context_.requestQuit) context_.requestQuit();
        return;
    }
    for (RecordSet* set : referenceOrder_) {
        try {
            // The first set that fails to open stops the rest from opening.
            set->open();
        } catch (const AppError& error) {
            startupFailed_ = true;
            context_.prompts->showMessage(u"Não foi possível carregar o sistema - "_qs + set->name() +
                                          u". Exception: "_qs + error.message());
            if (context_.requestQuit) context_.requestQuit();
            return;
        }
    }
}

// ---- keys and posting rules ----

int TDM::ProximoCodigo(const QString& Tabela, const QString& Campo, const QString& Condicao) {
    // Condicao is appended as it stands, so it must be empty or start with " WHERE".
    // sqlProximoCodigo_ keeps the last text sent.
    sqlProximoCodigo_ = u"SELECT MAX("_qs + Campo + u") AS VALOR FROM "_qs + Tabela + Condicao;
    FbTransaction transaction(sqlConexao(), FbTransaction::Mode::Read);
    FbStatement statement(transaction, sqlProximoCodigo_);
    statement.open();
    Value valor;
    if (statement.fetch()) valor = statement.column(statement.columnIndex(u"VALOR"_qs));
    statement.close();
    transaction.commit();
    // An empty table gives NULL and so 1; a MAX of 7 gives 8.
    if (valor.isNull()) return 1;
    return valor.toText().toInt() + 1;
}

QString TDM::stamp() const { return TextFormats::recordStamp(context_.surroundings.clock->now()); }

QString TDM::quotedKey(const RecordSet& set, const QString& column) {
    // For a COD_PROCESSO of 12 this gives '12', the text of the set's current row.
    return u'\'' + set.text(column) + u'\'';
}

void TDM::cdsProcessoNewRecord(RecordSet& DataSet) {
    // The process number is taken over the whole PROCESSO table, and DATA is the clock's current
    // date.
    DataSet.setValue(u"COD_PROCESSO"_qs, ProximoCodigo(u"PROCESSO"_qs, u"COD_PROCESSO"_qs, QString()));
    DataSet.setValue(u"DATA"_qs, context_.surroundings.clock->now().date());
}

void TDM::cdsProcessoBeforePost(RecordSet& DataSet) { DataSet.setValue(u"ALTERACAO"_qs, stamp()); }

void TDM::cdsProcesso_DUEBeforePost(RecordSet& DataSet) {
    // Keys are given only to new rows, numbered within the process set's current row. ALTERACAO is
    // stamped on every post.
    if (DataSet.state() == RecordSet::State::Insert) {
        const RecordSet& processo = *cdsProcesso_;
        DataSet.setValue(u"COD_DUE"_qs, ProximoCodigo(u"PROCESSO_DUE"_qs, u"COD_DUE"_qs,
                                                     u" WHERE COD_PROCESSO="_qs + quotedKey(processo, u"COD_PROCESSO"_qs)));
        DataSet.setValue(u"COD_PROCESSO"_qs, processo.value(u"COD_PROCESSO"_qs));
        DataSet.setValue(u"CRIACAO"_qs, stamp());
    }
    DataSet.setValue(u"ALTERACAO"_qs, stamp());
}

namespace {
// Cover items and items are numbered within their DUE.
QString dueScope(const RecordSet& due) {
    // For process 5 and DUE 2 this gives " WHERE COD_PROCESSO='5' AND  COD_PROCESSO_DUE='2'".
    return u" WHERE COD_PROCESSO='"_qs + due.text(u"COD_PROCESSO"_qs) + u"' AND  COD_PROCESSO_DUE='"_qs +
           due.text(u"COD_DUE"_qs) + u'\'';
}
} // namespace

// Cover items and items share their rule: numbered within the current DUE, whose keys they copy.
void TDM::numberUnderCurrentDue(RecordSet& DataSet, const QString& table, const QString& numberColumn) {
    if (DataSet.state() == RecordSet::State::Insert) {
        const RecordSet& due = cdsProcesso_DUE();
        DataSet.setValue(numberColumn, ProximoCodigo(table, numberColumn, dueScope(due)));
        DataSet.setValue(u"COD_PROCESSO"_qs, due.value(u"COD_PROCESSO"_qs));
        DataSet.setValue(u"COD_PROCESSO_DUE"_qs, due.value(u"COD_DUE"_qs));
        DataSet.setValue(u"CRIACAO"_qs, stamp());
    }
    DataSet.setValue(u"ALTERACAO"_qs, stamp());
}

void TDM::cdsProcesso_DUE_Capa_ItemBeforePost(RecordSet& DataSet) {
    numberUnderCurrentDue(DataSet, u"PROCESSO_DUE_CAPA_ITEM"_qs, u"COD_DUE_CAPA_ITEM"_qs);
}

void TDM::cdsProcesso_DUE_ItemBeforePost(RecordSet& DataSet) {
    numberUnderCurrentDue(DataSet, u"PROCESSO_DUE_ITEM"_qs, u"COD_DUE_ITEM"_qs);
}

void TDM::cdsProcesso_DUE_Item_AtributoBeforePost(RecordSet& DataSet) {
    // Attributes are numbered within the current item and copy its three keys.
    if (DataSet.state() == RecordSet::State::Insert) {
        const RecordSet& item = cdsProcesso_DUE_Item();
        const QString scope = u" WHERE COD_PROCESSO="_qs + quotedKey(item, u"COD_PROCESSO"_qs) + u" AND "_qs +
                              u"COD_PROCESSO_DUE="_qs + quotedKey(item, u"COD_PROCESSO_DUE"_qs) + u" AND "_qs +
                              u"COD_PROCESSO_DUE_ITEM="_qs + quotedKey(item, u"COD_DUE_ITEM"_qs);
        DataSet.setValue(u"COD_ITEM_ATRIBUTO"_qs,
                         ProximoCodigo(u"PROCESSO_DUE_ITEM_ATRIBUTO"_qs, u"COD_ITEM_ATRIBUTO"_qs, scope));
        DataSet.setValue(u"COD_PROCESSO"_qs, item.value(u"COD_PROCESSO"_qs));
        DataSet.setValue(u"COD_PROCESSO_DUE"_qs, item.value(u"COD_PROCESSO_DUE"_qs));
        DataSet.setValue(u"COD_PROCESSO_DUE_ITEM"_qs, item.value(u"COD_DUE_ITEM"_qs));
        DataSet.setValue(u"CRIACAO"_qs, stamp());
    }
    DataSet.setValue(u"ALTERACAO"_qs, stamp());
}

// ---- search ----

QString TDM::Pesquisar(const QString& tabela, const QString& campos, int QtdCampos, const QString& retorno) {
    // The flag is reset first, so it reads false until a row is picked.
    vEscolheuRegistro = false;
    RecordSet& pesquisa = *cdsPesquisa_;
    pesquisa.setFiltered(false);
    pesquisa.setFilter(QString());
    // The set is closed and reopened so that its columns and rows come from the new query.
    pesquisa.close();
    dspPesquisa_->setQueryText(u"SELECT "_qs + campos + u" FROM "_qs + tabela);
    pesquisa.open();
    vQtdeCampos = QtdCampos;
    vEscolheuRegistro = context_.prompts->pickRecord(pesquisa, vQtdeCampos, u"Pesquisar"_qs);
    // When no row is picked, the result is an empty string; otherwise it is the retorno column of
    // the picked row as text.
    if (!vEscolheuRegistro) return {};
    return pesquisa.value(retorno).toText();
}
