/*
 * Stores a new unit of measure in TB_UNIDADE_MEDIDA, in a write transaction of its own, under a
 * code from the code generator. An insert that fails because the code is already taken is retried
 * with a higher code. Afterwards the data module's unit record set is reopened and moved to the
 * new row, so that choices made from it see the unit.
 */
#include "portal/UnitRegistry.h"

#include "base/AppError.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/RecordSet.h"
#include "data/TDM.h"

namespace {
// At most 20 inserts are tried before the error reaches the caller.
constexpr int kAttempts = 20;
const QString kTable = u"TB_UNIDADE_MEDIDA"_qs;
} // namespace

UnitRegistry::UnitRegistry(TDM& DM)
    : UnitRegistry(DM, [&DM] { return DM.ProximoCodigo(kTable, u"CODIGO"_qs, QString()); }) {}

UnitRegistry::UnitRegistry(TDM& DM, NextCode nextCode) : DM_(DM), nextCode_(std::move(nextCode)) {}

bool UnitRegistry::codeTaken(int code) const {
    // A read transaction of its own, committed at once, so the check sees rows that other
    // workstations committed.
    FbTransaction transaction(DM_.sqlConexao(), FbTransaction::Mode::Read);
    FbStatement statement(transaction, u"SELECT 1 FROM TB_UNIDADE_MEDIDA WHERE CODIGO = :CODIGO"_qs);
    statement.setParameter(u"CODIGO"_qs, Value(code));
    statement.open();
    const bool taken = statement.fetch();
    statement.close();
    transaction.commit();
    return taken;
}

int UnitRegistry::registerUnit(const QString& sigla, const QString& descricao) {
    int code = nextCode_();
    for (int attempt = 1;; ++attempt) {
        try {
            FbTransaction transaction(DM_.sqlConexao(), FbTransaction::Mode::Write);
            FbStatement insert(transaction, u"INSERT INTO TB_UNIDADE_MEDIDA (CODIGO, SIGLA, DESCRICAO) "
                                            u"VALUES (:CODIGO, :SIGLA, :DESCRICAO)"_qs);
            insert.setParameter(u"CODIGO"_qs, Value(code));
            // Empty texts are stored as NULL; longer ones are cut to 6 and 250 characters.
            insert.setParameter(u"SIGLA"_qs, sigla.isEmpty() ? Value() : Value(sigla.left(6)));
            insert.setParameter(u"DESCRICAO"_qs, descricao.isEmpty() ? Value() : Value(descricao.left(250)));
            insert.execute();
            transaction.commit();
            break;
        } catch (const AppError&) {
            // Another workstation stored a unit under this code first: the next one is free.
            if (attempt >= kAttempts || !codeTaken(code)) throw;
            // For example, with 41 taken and ProximoCodigo giving 45 the next try is 45; if it
            // still gives 41 the next try is 42, so each try uses a larger code.
            code = std::max(code + 1, DM_.ProximoCodigo(kTable, u"CODIGO"_qs, QString()));
        }
    }
    // The unit table shows what is stored, this unit and those of other workstations alike.
    RecordSet& units = DM_.recordSet(u"cdsUnidadeNCM"_qs);
    units.open();
    units.locate(u"CODIGO"_qs, Value(code));
    return code;
}
