#pragma once
#include "base/Surroundings.h"
#include "data/Provider.h"
#include "data/RecordSet.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class Clock;
class FbConnection;
class UserPrompts;

// The data module: the connection to the host system's database and every record set of it —
// the reference tables, the process tree with its numbering and write-through rules, the search
// and the NF-e import's working set.
class TDM {
public:
    struct Context {
        QStringList arguments; // the command line without the program name
        Surroundings surroundings;
        UserPrompts* prompts = nullptr;
        std::function<void()> requestQuit; // asks the application to end once its event loop runs

        // A data module on the given database, for tools, tests and benchmarks.
        static Context forDatabase(const QString& database, const Clock& clock, UserPrompts& prompts) {
            Context context;
            context.arguments = {database};
            context.surroundings.clock = &clock;
            context.prompts = &prompts;
            return context;
        }
    };

    static const QString kUser;
    static const QString kPassword;
    static const QString kRole;

    explicit TDM(Context context); // runs DataModuleCreate
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    void DataModuleCreate();
    QString LeIniFile(const QString& secao, const QString& item, const QString& path) const;
    bool connected() const { return static_cast<bool>(sqlConexao_); }
    bool startupFailed() const { return startupFailed_; }
    // The connection; one found lost (the server stopped, the network broke) is made again here,
    // at the next action, with the same parameters. Rows and pending changes stay in memory.
    FbConnection& sqlConexao() const;

    // Record sets by name (cdsMoeda, cdsProcesso_DUE_Item, cdsPesquisa, ...).
    RecordSet& recordSet(const QString& name) const;
    const std::vector<RecordSet*>& referenceSets() const { return referenceOrder_; }
    RecordSet& cdsProcesso() const { return *cdsProcesso_; }
    RecordSet& cdsProcesso_DUE() const { return recordSet(u"cdsProcesso_DUE"_qs); }
    RecordSet& cdsProcesso_DUE_Item() const { return recordSet(u"cdsProcesso_DUE_Item"_qs); }
    RecordSet& cdsProcesso_DUE_Capa_Item() const { return recordSet(u"cdsProcesso_DUE_Capa_Item"_qs); }
    RecordSet& cdsProcesso_DUE_Item_Atributo() const { return recordSet(u"cdsProcesso_DUE_Item_Atributo"_qs); }
    RecordSet& cdsPesquisa() const { return *cdsPesquisa_; }
    RecordSet& cdsNFeTemp() const { return *cdsNFeTemp_; }
    Provider& dspProcesso() const { return *dspProcesso_; }

    // Keys: the largest stored number in scope plus one, 1 when there is none.
    int ProximoCodigo(const QString& Tabela, const QString& Campo, const QString& Condicao);
    const QString& sqlProximoCodigo() const { return sqlProximoCodigo_; } // text of the last key query

    // Posting rules of the process tree.
    void cdsProcessoNewRecord(RecordSet& DataSet);
    void cdsProcessoBeforePost(RecordSet& DataSet);
    void cdsProcesso_DUEBeforePost(RecordSet& DataSet);
    void cdsProcesso_DUE_Capa_ItemBeforePost(RecordSet& DataSet);
    void cdsProcesso_DUE_ItemBeforePost(RecordSet& DataSet);
    void cdsProcesso_DUE_Item_AtributoBeforePost(RecordSet& DataSet);

    // The generic search: "SELECT campos FROM tabela" in the pick list, searchable by its first
    // QtdCampos columns; gives column `retorno` of the chosen row as text, or the empty text.
    QString Pesquisar(const QString& tabela, const QString& campos, int QtdCampos, const QString& retorno);
    Provider& dspPesquisa() const { return *dspPesquisa_; }

    bool vEscolheuRegistro = false;
    int vQtdeCampos = 0;

private:
    void buildReferenceSets();
    void buildProcessTree();
    RecordSet& buildTreeSet(const TableDef& def, RecordSet* parent);
    void wirePostingRules();
    QString stamp() const;
    void numberUnderCurrentDue(RecordSet& DataSet, const QString& table, const QString& numberColumn);
    static QString quotedKey(const RecordSet& set, const QString& column);

    Context context_;
    mutable std::unique_ptr<FbConnection> sqlConexao_;
    bool startupFailed_ = false;
    Provider::ConnectionSource connectionSource_;
    std::vector<std::unique_ptr<Provider>> providers_;
    std::vector<std::unique_ptr<RecordSet>> ownedSets_;
    std::vector<RecordSet*> referenceOrder_;
    std::map<QString, RecordSet*, std::less<>> byName_;
    RecordSet* cdsProcesso_ = nullptr;
    RecordSet* cdsPesquisa_ = nullptr;
    RecordSet* cdsNFeTemp_ = nullptr;
    Provider* dspProcesso_ = nullptr;
    Provider* dspPesquisa_ = nullptr;
    QString sqlProximoCodigo_;
};
