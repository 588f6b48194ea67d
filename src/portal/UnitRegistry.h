#pragma once
#include <QString>

#include <functional>

class TDM;

// Registers a unit of measure that the NF-e import met and the user wants kept. The unit table
// has no numbering rule of its own: the new row takes the largest stored code plus one and is
// written at once, in its own transaction, so that an item can refer to it and no other
// workstation can take the same code. A code taken meanwhile makes it try the next one.
class UnitRegistry {
public:
    using NextCode = std::function<int()>;

    explicit UnitRegistry(TDM& DM);
    // The codes to try come from here first (the largest stored code plus one by default).
    UnitRegistry(TDM& DM, NextCode nextCode);

    // The new unit's code; the unit is stored and the data module's unit table shows it.
    int registerUnit(const QString& sigla, const QString& descricao);

private:
    bool codeTaken(int code) const;

    TDM& DM_;
    NextCode nextCode_;
};
