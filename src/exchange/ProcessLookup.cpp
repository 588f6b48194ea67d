#include "exchange/ProcessLookup.h"

#include "base/FormBoxes.h"
#include "base/UserPrompts.h"
#include "data/RecordSet.h"
#include "data/TDM.h"

void ProcessLookup::spdProcessoPesqClick() {
    const QString referencia = DM_.Pesquisar(u"processo order by cod_processo desc"_qs,
                                             u"referencia, ref_cliente, cod_processo"_qs, 2, u"referencia"_qs);
    if (!DM_.vEscolheuRegistro) return;
    DM_.vEscolheuRegistro = false;
    boxes_.setText(u"edtProcesso"_qs, referencia);
    PesquisarProcesso();
}

void ProcessLookup::PesquisarProcesso() {
    const QString referencia = boxes_.text(u"edtProcesso"_qs);
    if (referencia.isEmpty()) return;
    RecordSet& processo = DM_.cdsProcesso();
    processo.close();
    processo.clearParams();
    // The database refuses a parameter longer than the column it is compared with. A reference
    // that long names no process; asked for by its start, the filter below still lets no row through.
    const int size = processo.fields().at(static_cast<std::size_t>(processo.requireField(u"REFERENCIA"_qs))).size;
    processo.setParam(u"NUM_REFERENCIA"_qs, size > 0 ? referencia.left(size) : referencia);
    processo.open();
    processo.setFilter(u"REFERENCIA='"_qs + QString(referencia).replace(u"'"_qs, u"''"_qs) + u"'"_qs);
    processo.setFiltered(true);
    if (processo.isEmpty()) {
        prompts_.messageBox(u"Processo não encontrado"_qs, u"Atenção"_qs, UserPrompts::Icon::Warning);
        boxes_.setFocus(u"edtProcesso"_qs);
    }
}
