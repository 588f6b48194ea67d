#pragma once
#include "portal/PortalNFeQuery.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <array>

class FormBoxes;
class RecordSet;
class TDM;
class UserPrompts;
struct Surroundings;

// The import of one NF-e from the Portal Único into item rows of the current DU-E, with their
// NCM attribute rows, units and values, asking the user where the data need a choice.
//
// What it works on: the data module's item table and its attribute detail under the DU-E that
// is current at the call, the reference tables (NCM, NCM attributes, units, certificates), the
// attribute memory cdsNFeTemp and the generic search; the user's answers through the prompts;
// edtEmbarque (the log file's name) and StatusBar1 through the boxes; VADIDI.INI and the LOG
// folder in the program's folder and the clock from the surroundings.
//
// The caller leaves the item table in browse state, or holding an item row in edit or insert
// state that the first invoice item fills. Errors are raised to the caller; every item stored
// before an error stays stored.
class NFeImport {
public:
    NFeImport(TDM& DM, UserPrompts& prompts, FormBoxes& boxes, const Surroundings& surroundings);

    // Imports the NF-e of the key; an empty key is asked for. Nothing is written when the portal
    // gives nothing (no certificate chosen, a failed query).
    void RetornoConsulta_PortalNFe(const QString& NFe);

    // The import of an answer the portal already gave, from its log copy on.
    void importAnswer(const QString& NFe, const QByteArray& strDados);

private:
    enum Amount { Frete, Seguro, Desconto, DespAcessoria, AmountCount };
    enum Declared { LE, CV, DeclaredCount };

    void importItem(const nlohmann::ordered_json& element);
    void ncmStep();
    void addAttributeFromCurrent();
    void unitStep(const QString& u);
    void compose(Amount amount, double a);

    TDM& DM_;
    UserPrompts& prompts_;
    FormBoxes& boxes_;
    const Surroundings& surroundings_;
    PortalNFeQuery portal_;
    RecordSet& item_;
    RecordSet& atributo_;
    RecordSet& ncm_;
    RecordSet& ncmAtributo_;
    RecordSet& unidades_;
    RecordSet& memory_;
    QString NFe_;
    // Per import: whether each question is still to be asked, and the answer given.
    std::array<std::array<bool, DeclaredCount>, AmountCount> ask_{};
    std::array<std::array<bool, DeclaredCount>, AmountCount> confirma_{};
};
