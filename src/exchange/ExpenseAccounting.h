#pragma once
#include "data/FieldDef.h"

#include <QString>

#include <vector>

class FormBoxes;
class QDomElement;
class RecordSet;
class RequestDocument;

// The expense accounting of one shipment, kept in memory only: the entries the platform holds for
// it (cdsPrestacaoContas), the expense code list that names their codes (cdsDespesas, from the
// file DESPESAS.XML in the working directory), the reading of the expense query's answer and the
// entries sent back by the expense update.
namespace ExpenseAccounting {

// The fields of the two record sets, in their order.
std::vector<FieldDef> entryFields(); // cdsPrestacaoContas
std::vector<FieldDef> codeFields();  // cdsDespesas

// The file of the expense code list, looked for in the working directory only.
inline const QString kCodeFile = u"DESPESAS.XML"_qs;

// Before the expense query goes out: both sets empty, then the code list loaded from the file
// when there is one. A file that is no data packet raises its error with both sets still empty.
void prepareQuery(RecordSet& cdsPrestacaoContas, RecordSet& cdsDespesas, const QString& workingFolder);

// The answer of the expense query: each entry, from the first TPCK on, inserted before the
// current one, so the list shows them in the reverse order of the answer.
void readAnswer(const QDomElement& RESPONSE, RecordSet& cdsPrestacaoContas);

// The body of the expense update: one PCK block per entry, from the first to the last.
void writeEntries(RequestDocument& document, RecordSet& cdsPrestacaoContas, const QString& embarque);

// Every new entry a person adds (by the insert button or in the grid) starts with the partner
// identification of REROVO.INI (key IDENT-PARCEIRO of section CONFIG).
void presetPartnerOnNewEntries(RecordSet& cdsPrestacaoContas, const QString& rerovoIni);

// The insert button: the focus into the entry number box and a new entry before the current one.
void dsPrestContas_InserirExecute(RecordSet& cdsPrestacaoContas, FormBoxes& boxes);

} // namespace ExpenseAccounting
