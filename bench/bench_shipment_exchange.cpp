// Speed of the two shipment operations on their data, each against a baseline measured in the
// same run:
//  1. a shipment query answer with 990 items loaded into a DU-E that already holds 990 items
//     (every item deleted, then every answer item inserted, each stored through the posting
//     rules) against the same SQL statements and commits in a plain loop;
//  2. the shipment update document for a process with 3 DU-Es x 990 items (1 drawback and 2
//     attributes each) against walking the same rows of the loaded tree and formatting their
//     values without the document.
#include "BenchSupport.h"
#include "FixtureGenerator.h"

#include "base/UserPrompts.h"
#include "data/FbConnection.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/SqlScript.h"
#include "data/TDM.h"
#include "exchange/RequestDocument.h"
#include "exchange/ShipmentDueHandler.h"
#include "exchange/ShipmentUpdateRequest.h"
#include "exchange/ValueFormats.h"
#include "support/MapBoxes.h"
#include "support/SteppingClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchSupport;

namespace {

// The items per DU-E in every fixture, and also the number of items in the generated answer.
constexpr int kItems = 990;

// After filling, stamps registration data on every PROCESSO_DUE row in one write transaction, so
// that each DU-E counts as registered.
QString makeFixture(const QTemporaryDir& dir, const QString& name, int dues) {
    FixtureGenerator::Sizes sizes;
    sizes.customers = 50;
    sizes.dues = dues;
    sizes.itemsPerDue = kItems;
    const QString path = makeDatabase(dir.path(), name, sizes);
    FbConnection connection({path, TDM::kUser, TDM::kPassword, {}});
    // Registered, so that the update sends every item.
    FbTransaction t(connection, FbTransaction::Mode::Write);
    // The statement has no WHERE clause, so it updates all DU-Es of the fixture.
    FbStatement(t, u"update PROCESSO_DUE set REG_DUE = '24BR0001234567', REG_RUC = '4BR1234', "
                   u"REG_DATA = '2024-03-05 07:55:12'"_qs)
        .execute();
    t.commit();
    return path;
}

// The one question of the load is answered Yes; anything else asked is a fault worth seeing.
struct YesPrompts final : UserPrompts {
    void showMessage(const QString& text) override { NoPrompts::say(text); }
    void messageBox(const QString& text, const QString&, Icon) override { NoPrompts::say(text); }
    // Every yes/no question is answered true without printing, unlike the other prompts.
    bool askYesNo(const QString&, const QString&, Icon, bool) override { return true; }
    std::optional<QString> inputBox(const QString&, const QString& prompt, const QString&) override {
        NoPrompts::say(prompt);
        return {};
    }
    bool pickRecord(RecordSet&, int, const QString& caption) override {
        NoPrompts::say(caption);
        return false;
    }
    void showError(const QString& text) override { NoPrompts::say(text); }
};

// The data module on the fixture's large process.
std::unique_ptr<DataModule> openOnProcessOne(const QString& path) {
    // A fresh module, so the process set is opened once without first being closed.
    auto m = std::make_unique<DataModule>(path);
    RecordSet& processo = m->dm->cdsProcesso();
    processo.setParam(u"NUM_CODIGO"_qs, 1);
    processo.open();
    return m;
}

// Uses decimals + 1 digits. For example, i = 3 with decimals 2 gives 1000 + 1.11, written
// "1001.110"; with decimals 5 it is written "1001.110000".
QString itemValue(int i, int decimals) { return QString::number(1000 + i * 0.37, 'f', decimals + 1); }

// One TGTEDUEK header, then count TGTEDUEP items. The first arg fills every %1 with the item
// number i + 1; the two-argument arg then fills %2 with the 2-decimal value and %3 with the
// 5-decimal value.
QString answerWithItems(int count) {
    QString text = u"<KYR><RESPONSE Type=\"S\"><TGTEDUEK><CDRAD>8931356</CDRAD><WAERS>220</WAERS>"
                   u"<INCO1>FOB</INCO1></TGTEDUEK>"_qs;
    for (int i = 0; i < count; ++i)
        text += u"<TGTEDUEP><DUEID>24BR0001234567</DUEID><DUEITM>%1</DUEITM><PRCFOB>%2</PRCFOB><NETWR>%2</NETWR>"
                u"<NTGEW>%3</NTGEW><MENGE>%3</MENGE><MENGE_TRIB>%3</MENGE_TRIB><CDLANDD>DE</CDLANDD>"
                u"<ENQDM>80000</ENQDM></TGTEDUEP>"_qs.arg(i + 1)
                    .arg(itemValue(i, 2), itemValue(i, 5));
    return text + u"</RESPONSE></KYR>"_qs;
}

// A row as the statements find it: every stored column, by name.
struct StoredRow {
    // The two lists are parallel: values[c] is the value of columns[c].
    QStringList columns;
    std::vector<Value> values;
};

// All rows are fetched in one read transaction, which is committed before returning.
std::vector<StoredRow> readRows(FbConnection& connection, const QString& sql) {
    std::vector<StoredRow> rows;
    FbTransaction t(connection, FbTransaction::Mode::Read);
    FbStatement s(t, sql);
    s.open();
    while (s.fetch()) {
        StoredRow row;
        for (std::size_t c = 0; c < s.columns().size(); ++c) {
            row.columns << s.columns()[c].name;
            row.values.push_back(s.column(static_cast<int>(c)));
        }
        rows.push_back(std::move(row));
    }
    t.commit();
    return rows;
}

// IS NOT DISTINCT FROM lets a NULL column match a NULL parameter, which = would not. For example,
// {A, B} gives "\"A\" IS NOT DISTINCT FROM ? AND \"B\" IS NOT DISTINCT FROM ?".
QString allColumnsMatch(const QStringList& columns) {
    QStringList conditions;
    for (const QString& c : columns) conditions << u"\""_qs + c + u"\" IS NOT DISTINCT FROM ?"_qs;
    return conditions.join(u" AND "_qs);
}

// The baseline of the load: what the posting rules send, written out by hand. Each delete is one
// transaction finding the row by every column; each insert takes its number with the key query
// in a transaction of its own, then inserts the row and stamps the process row in one more.
void loadWithPlainStatements(FbConnection& connection, SteppingClock& clock) {
    // The stored items are read before any delete, because their values become the WHERE
    // parameters.
    const std::vector<StoredRow> items = readRows(
        connection, u"select * from PROCESSO_DUE_ITEM where COD_PROCESSO = 1 and COD_PROCESSO_DUE = 1"_qs);
    // front() needs process 1 to exist.
    StoredRow processo = readRows(connection, u"select * from PROCESSO where COD_PROCESSO = 1"_qs).front();
    // Kept so that the copy of ALTERACAO can be refreshed after each stamp; otherwise the next
    // update's full-row match would find nothing.
    const int alteracao = static_cast<int>(processo.columns.indexOf(u"ALTERACAO"_qs));

    // The column list of the first item serves for all items, since they share one table.
    const QString deleteSql = u"DELETE FROM \"PROCESSO_DUE_ITEM\" WHERE "_qs + allColumnsMatch(items.front().columns);
    for (const StoredRow& row : items) {
        FbTransaction write(connection, FbTransaction::Mode::Write);
        FbStatement remove(write, deleteSql);
        // Parameter c is bound to column c, in the same order allColumnsMatch wrote the
        // conditions.
        for (std::size_t c = 0; c < row.values.size(); ++c) remove.setParameter(static_cast<int>(c), row.values[c]);
        // A miss is printed and the loop carries on.
        if (remove.execute() != 1) std::fprintf(stderr, "baseline: item not found\n");
        write.commit();
    }

    const QString updateSql =
        u"UPDATE \"PROCESSO\" SET \"ALTERACAO\" = ? WHERE "_qs + allColumnsMatch(processo.columns);
    const QString insertSql =
        u"INSERT INTO \"PROCESSO_DUE_ITEM\" (\"COD_PROCESSO\", \"COD_PROCESSO_DUE\", \"COD_DUE_ITEM\", \"VALOR_LE\", "
        u"\"ITEM\", \"QUANTIDADE_ME\", \"VALOR_CV\", \"ENQUADRAMENTO_1\", \"PESO_LIQUIDO\", \"PAIS_DESTINO\", "
        u"\"QUANTIDADE_MC\", \"CRIACAO\", \"ALTERACAO\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs;
    for (int i = 0; i < kItems; ++i) {
        int next = 1;
        {
            FbTransaction read(connection, FbTransaction::Mode::Read);
            FbStatement key(read, u"SELECT MAX(COD_DUE_ITEM) AS VALOR FROM PROCESSO_DUE_ITEM WHERE COD_PROCESSO='1' "
                                  u"AND  COD_PROCESSO_DUE='1'"_qs);
            key.open();
            // Once every item is deleted, MAX returns NULL, so the null check leaves the first
            // number at 1.
            if (key.fetch() && !key.column(0).isNull()) next = static_cast<int>(key.column(0).toInteger()) + 1;
            key.close();
            read.commit();
        }
        // Parsed back from the strings the answer carries, so the baseline stores the same numbers
        // the handler reads.
        const double value2 = itemValue(i, 2).toDouble(), value5 = itemValue(i, 5).toDouble();
        const QString created = clock.now().toString(u"yyyyMMddhhmmss"_qs);
        const QString changed = clock.now().toString(u"yyyyMMddhhmmss"_qs);
        FbTransaction write(connection, FbTransaction::Mode::Write);
        FbStatement insert(write, insertSql);
        const std::vector<Value> values = {1, 1, next, value2, i + 1, value5, value2, u"80000"_qs, value5, u"DE"_qs,
                                           value5, created, changed};
        for (std::size_t c = 0; c < values.size(); ++c) insert.setParameter(static_cast<int>(c), values[c]);
        insert.execute();
        // The process stamp is read after the insert, as a third read of the clock per item.
        const QString stamp = clock.now().toString(u"yyyyMMddhhmmss"_qs);
        FbStatement update(write, updateSql);
        update.setParameter(0, stamp);
        for (std::size_t c = 0; c < processo.values.size(); ++c)
            update.setParameter(static_cast<int>(c) + 1, processo.values[c]);
        // The WHERE clause uses the process row as last written, so it matches only if
        // processo.values has been kept current.
        if (update.execute() != 1) std::fprintf(stderr, "baseline: process row not found\n");
        write.commit();
        // Keeps the copy equal to the stored row for the next item's match.
        processo.values[static_cast<std::size_t>(alteracao)] = Value(stamp);
    }
}

void loadThroughHandler(TDM& dm, const QDomElement& RESPONSE) {
    MapBoxes boxes;
    QString vDUEID;
    YesPrompts prompts;
    // The handler receives empty boxes, an empty vDUEID and its own YesPrompts, so the load's
    // question is answered Yes.
    ShipmentDueHandler(dm, prompts, boxes, vDUEID, {}).read(RESPONSE);
}

// The baseline of the document: the same walk over the items and their first drawback and
// attribute, every value formatted as the document writes it, but no document.
std::size_t formatWithoutDocument(TDM& dm) {
    using namespace ValueFormats;
    std::size_t characters = 0;
    // Summing the lengths uses every formatted string, and the total is printed later.
    const auto take = [&](const QString& text) { characters += static_cast<std::size_t>(text.size()); };
    RecordSet& due = dm.cdsProcesso_DUE();
    RecordSet& item = dm.cdsProcesso_DUE_Item();
    RecordSet& drawback = dm.recordSet(u"cdsProcesso_DUE_Item_Drawback"_qs);
    RecordSet& atributo = dm.cdsProcesso_DUE_Item_Atributo();
    for (item.first(); !item.eof(); item.next()) {
        take(paddedKey(item.value(u"COD_DUE_ITEM"_qs)));
        take(fieldText(due.value(u"REG_DUE"_qs)));
        take(fieldInteger(item.value(u"ITEM"_qs)));
        take(fieldText(due.value(u"REG_RUC"_qs)));
        take(decimal2(item.value(u"VALOR_LE"_qs)));
        take(fieldText(item.value(u"PAIS_DESTINO"_qs)));
        take(decimal5(item.value(u"QUANTIDADE_MC"_qs)));
        take(decimal2(item.value(u"VALOR_CV"_qs)));
        take(decimal5(item.value(u"QUANTIDADE_ME"_qs)));
        take(decimal5(item.value(u"PESO_LIQUIDO"_qs)));
        take(fieldText(item.value(u"ENQUADRAMENTO_1"_qs)));
        // Only the first drawback and attribute row is formatted, and only when the set holds any
        // row.
        if (!drawback.isEmpty()) {
            drawback.first();
            take(fieldText(drawback.value(u"ATO_CONCESSORIO"_qs)));
            take(fieldText(drawback.value(u"ITEM_ATO_CONCESSORIO"_qs)));
            take(fieldNumber(drawback.value(u"VALOR_RE_COM_COBERTURA"_qs)));
            take(fieldNumber(drawback.value(u"VALOR_RE_SEM_COBERTURA"_qs)));
            take(fieldInteger(drawback.value(u"NCM"_qs)));
            take(fieldText(drawback.value(u"CNPJ"_qs)));
        }
        if (!atributo.isEmpty()) {
            atributo.first();
            take(fieldText(atributo.value(u"ATRIBUTO"_qs)));
            take(fieldText(atributo.value(u"DESCRICAO"_qs)));
        }
        take(fieldText(due.value(u"REG_CHAVE_ACESSO"_qs)));
        // REG_DATA gives both the date field and the time field.
        take(fieldDate(due.value(u"REG_DATA"_qs)));
        take(fieldTime(due.value(u"REG_DATA"_qs)));
    }
    return characters;
}

QString buildDocument(TDM& dm, const MapBoxes& boxes, const QString& vDUEID) {
    // The last header value is the same shipment number the boxes hold in edtEmbarque; the lambda
    // writes the body into the document being built.
    return RequestDocument::build(2, {u"B"_qs, u"C"_qs, u"K"_qs, u"0080012345"_qs},
                                  [&](RequestDocument& d) { ShipmentUpdateRequest(boxes, dm, vDUEID).write(d); });
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    std::printf("making fixtures (DU-Es of %d items)...\n", kItems);

    // 1. The load of a shipment query answer.
    const QString forBaseline = makeFixture(dir, u"load-baseline.fdb"_qs, 1);
    // Two identical fixtures, so that both sides start from the same 990 stored items.
    const QString forHandler = makeFixture(dir, u"load-handler.fdb"_qs, 1);
    QDomDocument answer;
    answer.setContent(answerWithItems(kItems));
    // The RESPONSE element under the root, as the handler reads it.
    const QDomElement RESPONSE = answer.documentElement().firstChildElement(u"RESPONSE"_qs);
    double baselineLoadMs = 0, handlerLoadMs = 0;
    {
        FbConnection connection({forBaseline, TDM::kUser, TDM::kPassword, {}});
        SteppingClock clock;
        // Timed once, because the load changes the stored data and cannot be repeated on the same
        // fixture.
        baselineLoadMs = bestMilliseconds(1, [&] { loadWithPlainStatements(connection, clock); });
    }
    int storedItems = 0;
    {
        const auto m = openOnProcessOne(forHandler);
        handlerLoadMs = bestMilliseconds(1, [&] { loadThroughHandler(*m->dm, RESPONSE); });
        // The item count is taken only when no changes are pending on the process; otherwise the
        // result is -1.
        storedItems = m->dm->cdsProcesso().changeCount() == 0 ? m->dm->cdsProcesso_DUE_Item().recordCount() : -1;
    }
    std::printf("items in the DU-E after the load: %d (pending changes: none when positive)\n", storedItems);

    // 2. The shipment update document.
    const QString large = makeFixture(dir, u"update.fdb"_qs, 3);
    const auto m = openOnProcessOne(large);
    MapBoxes boxes;
    // Date boxes hold only their input mask, which is how an empty date looks.
    for (const QString& name : {u"edtFollowUp_ETD"_qs, u"edtFollowUp_ETA"_qs}) boxes.texts[name] = u"  /  /    "_qs;
    boxes.texts[u"edtEmbarque"_qs] = u"0080012345"_qs;
    boxes.texts[u"edtProcesso"_qs] = u"GRANDE-0001"_qs;
    const QString vDUEID = u"24BR0001234567"_qs;
    std::size_t characters = 0, documentSize = 0;
    double walkMs = 1e300, documentMs = 1e300;
    // Five interleaved rounds over the same loaded tree, keeping the best time of each side.
    for (int round = 0; round < 5; ++round) { // interleaved, best of each
        walkMs = std::min(walkMs, bestMilliseconds(1, [&] { characters = formatWithoutDocument(*m->dm); }));
        documentMs = std::min(documentMs, bestMilliseconds(1, [&] {
                                  documentSize = static_cast<std::size_t>(buildDocument(*m->dm, boxes, vDUEID).size());
                              }));
    }
    // The document is built once more, outside the timing, so that its "<TGTEDUEP " item blocks
    // can be counted.
    std::printf("document: %zu characters, %d item blocks; formatted values alone: %zu characters\n", documentSize,
                static_cast<int>(buildDocument(*m->dm, boxes, vDUEID).count(u"<TGTEDUEP "_qs)), characters);

    std::printf("\n");
    // Targets: the load may take at most 1.3 times the plain loop, and the document at most 1.5
    // times the walk.
    report(u"load 990 answer items over 990 stored (ms) vs plain loop"_qs, handlerLoadMs, baselineLoadMs, 1.3);
    report(u"update document, 990 items (ms) vs walk and format"_qs, documentMs, walkMs, 1.5);
    return 0;
}
