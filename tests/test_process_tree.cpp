/*
 * Checks how the TDM data module reads and writes the nested process tree. cdsProcesso is opened
 * by parameters, and each nested set holds the children of its parent's current row. Reading with
 * one statement per table must give what per-row reading gives. Derived columns are filled from
 * reference data. Sets without posting rules keep their changes in memory until an apply, which
 * fails as a whole when a stored row no longer matches what was read.
 */
#include "data/FbConnection.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/Provider.h"
#include "support/DataModuleFixture.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace {

// The parameters are cleared first, so an earlier parameter such as NUM_TODOS no longer applies.
void openByReference(TDM& dm, const QString& reference) {
    RecordSet& processo = dm.cdsProcesso();
    processo.close();
    processo.clearParams();
    processo.setParam(u"NUM_REFERENCIA"_qs, reference);
    processo.open();
}

// Every row of the tree, level by level, as text: what the record sets show.
void dump(RecordSet& set, QStringList& out, const QString& indent = {}) {
    // Recurses depth first, so each row's line is followed by its children's lines, indented two
    // more spaces per level.
    for (set.first(); !set.eof(); set.next()) {
        QStringList values;
        for (const FieldDef& f : set.fields())
            if (!f.isNested()) values << set.text(f.name);
        out << indent + set.name() + u": "_qs + values.join(u'|');
        for (RecordSet* child : set.nestedSets()) dump(*child, out, indent + u"  "_qs);
    }
}

// A set without rules takes its identifying columns from the caller.
void setKeysToOne(RecordSet& lpco) {
    // Setting all four keys to 1 puts the row under item 1 of DUE 1 of process 1.
    for (const char16_t* key : {u"COD_PROCESSO", u"COD_PROCESSO_DUE", u"COD_PROCESSO_DUE_ITEM", u"COD_LPCO"})
        lpco.setValue(QString::fromUtf16(key), 1);
}

// Each test gets a fresh database, with the data module built after the fixture it comes from.
class ProcessTree : public ::testing::Test {
protected:
    DataModuleFixture f;
    std::unique_ptr<TDM> dm = f.makeDataModule();
};

TEST_F(ProcessTree, NestedSetsHoldTheChildrenOfTheCurrentRowAndFollowIt) {
    openByReference(*dm, u"EXP-0001/24"_qs);
    RecordSet& processo = dm->cdsProcesso();
    ASSERT_EQ(processo.recordCount(), 1);
    RecordSet& due = dm->cdsProcesso_DUE();
    RecordSet& item = dm->cdsProcesso_DUE_Item();
    // Sets without an accessor are reached by name.
    RecordSet& nfRef = dm->recordSet(u"cdsProcesso_DUE_Item_NF_Ref"_qs);
    RecordSet& evento = dm->recordSet(u"cdsProcesso_DUE_Evento"_qs);
    EXPECT_EQ(due.recordCount(), 1);
    EXPECT_EQ(columnValues(item, u"COD_DUE_ITEM"_qs), (QStringList{u"1"_qs, u"2"_qs}));
    item.first();
    EXPECT_EQ(nfRef.recordCount(), 1);
    item.next();
    EXPECT_EQ(nfRef.recordCount(), 0); // follows the item row
    // Events hang under the DUE's follow-up, not under the items.
    EXPECT_EQ(columnValues(evento, u"EVENTO"_qs), (QStringList{u"Registro da DU-E"_qs, u"Desembaraço"_qs}));
    EXPECT_EQ(due.text(u"DECLARANTE_CNPJ"_qs), u"12345678000195"_qs);
    // MOEDA_DESC and DECLARANTE_CNPJ are derived columns filled from reference data.
    EXPECT_EQ(due.text(u"MOEDA_DESC"_qs), u"USD"_qs);
    // The nested columns stand after the ordinary ones, in the order of the tree.
    QStringList nested;
    for (const FieldDef& field : item.fields())
        if (field.isNested()) nested << field.name;
    EXPECT_EQ(nested, (QStringList{u"sqlProcesso_DUE_Item_NF_Ref"_qs, u"sqlProcesso_DUE_Item_Drawback"_qs,
                                   u"sqlProcesso_DUE_Item_Doc_Imp"_qs, u"sqlProcesso_DUE_Item_LPCO"_qs,
                                   u"sqlProcesso_DUE_Item_Doc_Exp"_qs, u"sqlProcesso_DUE_Item_Exp_Temp"_qs,
                                   u"sqlProcesso_DUE_Item_Atributo"_qs, u"sqlProcesso_DUE_Item_NF_Compl"_qs}));
    // Closing the root closes every nested set under it, item-level and DUE-level alike.
    processo.close();
    EXPECT_FALSE(due.active());
    EXPECT_FALSE(evento.active());
}

TEST_F(ProcessTree, SelectionByParameters) {
    // Process 9 shares process 1's reference, so the search returns both.
    f.db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (9, 'EXP-0001/24')"_qs);
    f.db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (5, 'SEM-DUE')"_qs);
    RecordSet& processo = dm->cdsProcesso();
    processo.open(); // no parameter set: no process
    EXPECT_EQ(processo.recordCount(), 0);
    openByReference(*dm, u"EXP-0001/24"_qs);
    EXPECT_EQ(columnValues(processo, u"COD_PROCESSO"_qs), (QStringList{u"1"_qs, u"9"_qs}));
    processo.close();
    processo.clearParams();
    processo.setParam(u"NUM_TODOS"_qs, 0);
    processo.open();
    // All four processes come back ordered by code, although 9 was inserted before 5.
    EXPECT_EQ(columnValues(processo, u"COD_PROCESSO"_qs), (QStringList{u"1"_qs, u"2"_qs, u"5"_qs, u"9"_qs}));
    openByReference(*dm, u"SEM-DUE"_qs);
    EXPECT_EQ(processo.recordCount(), 1);
    // A process without a DUE still opens its nested sets, active and empty.
    EXPECT_TRUE(dm->cdsProcesso_DUE().active());
    EXPECT_TRUE(dm->cdsProcesso_DUE().isEmpty());
    EXPECT_TRUE(dm->cdsProcesso_DUE_Item().isEmpty());
    EXPECT_TRUE(dm->cdsProcesso_DUE_Capa_Item().isEmpty());
    EXPECT_TRUE(dm->recordSet(u"cdsProcesso_DUE_Acompanhamento"_qs).isEmpty());
}

// One statement per table must give exactly what the per-row queries give, on awkward data:
// rows inserted out of order, equal item numbers in different DUEs, orphan rows.
TEST_F(ProcessTree, BatchedReadingGivesWhatThePerRowQueriesGive) {
    // Process 7 shares the reference. Its DUE 3, items, documents and events are inserted in
    // descending order, and items of different DUEs share number 1, so batched reading must sort
    // and match by every parent key.
    f.db.execScript(uR"(
        insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (7, 'EXP-0001/24');
        insert into PROCESSO_DUE (COD_PROCESSO, COD_DUE, MOEDA, DECLARANTE) values (7, 3, 999, 999);
        insert into PROCESSO_DUE (COD_PROCESSO, COD_DUE) values (7, 1);
        insert into PROCESSO_DUE (COD_PROCESSO, COD_DUE) values (1, 2);
        insert into PROCESSO_DUE_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM, PRODUTO) values (7, 3, 2, 'b');
        insert into PROCESSO_DUE_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM, PRODUTO) values (7, 3, 1, 'a');
        insert into PROCESSO_DUE_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM, PRODUTO) values (7, 1, 1, 'c');
        insert into PROCESSO_DUE_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM, PRODUTO) values (1, 2, 1, 'd');
        insert into PROCESSO_DUE_ITEM_DOC_IMP (COD_PROCESSO, COD_PROCESSO_DUE, COD_PROCESSO_DUE_ITEM, COD_DOC_IMP, TIPO, NUMERO) values (7, 3, 2, 2, 'DI', '2');
        insert into PROCESSO_DUE_ITEM_DOC_IMP (COD_PROCESSO, COD_PROCESSO_DUE, COD_PROCESSO_DUE_ITEM, COD_DOC_IMP, TIPO, NUMERO) values (7, 3, 2, 1, 'DI', '1');
        insert into PROCESSO_DUE_ACOMPANHAMENTO (PROCESSO, DUE, COD_ACOMPANHAMENTO) values (7, 3, 1);
        insert into PROCESSO_DUE_EVENTO (PROCESSO, DUE, ACOMPANHAMENTO, COD_EVENTO, EVENTO) values (7, 3, 1, 2, 'y');
        insert into PROCESSO_DUE_EVENTO (PROCESSO, DUE, ACOMPANHAMENTO, COD_EVENTO, EVENTO) values (7, 3, 1, 1, 'x');
    )"_qs);
    f.db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (8, 'OUTRO')"_qs);
    // An orphan under a process that is not loaded must not show up anywhere.
    f.db.exec(u"insert into PROCESSO_DUE (COD_PROCESSO, COD_DUE) values (8, 1)"_qs);

    QStringList batched, perRow;
    openByReference(*dm, u"EXP-0001/24"_qs);
    dump(dm->cdsProcesso(), batched);
    // Switches the provider to one query per parent row, then reopens to read the same tree that
    // way.
    dm->dspProcesso().setChildReading(Provider::ChildReading::PerParentRow);
    openByReference(*dm, u"EXP-0001/24"_qs);
    dump(dm->cdsProcesso(), perRow);
    EXPECT_EQ(batched, perRow);
    // Keeps the comparison from passing on two near-empty dumps.
    EXPECT_GT(batched.size(), 20);
    // The event inserted with COD_EVENTO 1 shows under process 7, DUE 3.
    EXPECT_TRUE(batched.join(u'\n').contains(u"cdsProcesso_DUE_Evento: 7|3|1|1||x"_qs)) << batched.join(u'\n').toStdString();
}

TEST_F(ProcessTree, DerivedColumnsComeFromTheReferenceSetsAndAreNeverWritten) {
    // DUE 2 refers to MOEDA and DECLARANTE 999, which match no reference row, as the empty derived
    // texts show.
    f.db.exec(u"insert into PROCESSO_DUE (COD_PROCESSO, COD_DUE, MOEDA, DECLARANTE) values (1, 2, 999, 999)"_qs);
    openByReference(*dm, u"EXP-0001/24"_qs);
    RecordSet& due = dm->cdsProcesso_DUE();
    due.last();
    EXPECT_EQ(due.text(u"DECLARANTE_CNPJ"_qs), QString());
    EXPECT_EQ(due.text(u"MOEDA_DESC"_qs), QString());
    due.edit();
    due.setValue(u"DECLARANTE"_qs, 2);
    due.setValue(u"MOEDA"_qs, 978);
    due.setValue(u"MOEDA_DESC"_qs, u"XXX"_qs); // lasts only until the post
    due.post();                                 // the rules apply the tree
    // After the post, the derived columns are looked up again from the new MOEDA 978 and
    // DECLARANTE 2.
    EXPECT_EQ(due.text(u"DECLARANTE_CNPJ"_qs), u"98765432000110"_qs);
    EXPECT_EQ(due.text(u"MOEDA_DESC"_qs), u"EUR"_qs);
    EXPECT_EQ(f.db.scalar(u"select MOEDA from PROCESSO_DUE where COD_DUE = 2"_qs), u"978"_qs);
}

TEST_F(ProcessTree, StartingAnEditInANestedSetPutsItsParentsIntoEditing) {
    openByReference(*dm, u"EXP-0001/24"_qs);
    RecordSet& nfRef = dm->recordSet(u"cdsProcesso_DUE_Item_NF_Ref"_qs);
    // An edit in the deepest set cascades: every ancestor up to the root enters Edit.
    nfRef.edit();
    EXPECT_EQ(dm->cdsProcesso_DUE_Item().state(), RecordSet::State::Edit);
    EXPECT_EQ(dm->cdsProcesso_DUE().state(), RecordSet::State::Edit);
    EXPECT_EQ(dm->cdsProcesso().state(), RecordSet::State::Edit);
    nfRef.setValue(u"ITEM"_qs, 5);
    // Posting an ancestor completes the pending edit below it: posted, because it was changed.
    dm->cdsProcesso_DUE_Item().finishEditing();
    EXPECT_EQ(nfRef.state(), RecordSet::State::Browse);
    EXPECT_EQ(nfRef.value(u"ITEM"_qs).toInteger(), 5);
    EXPECT_GT(dm->cdsProcesso().changeCount(), 0);
    // A set without rules reaches the database only with the next apply, asked on any set.
    dm->recordSet(u"cdsProcesso_DUE_Evento"_qs).applyUpdates();
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
    EXPECT_EQ(f.db.scalar(u"select ITEM from PROCESSO_DUE_ITEM_NF_REF"_qs), u"5"_qs);
    EXPECT_EQ(dm->cdsProcesso().state(), RecordSet::State::Browse);
}

TEST_F(ProcessTree, ARowInsertedIntoASetWithoutRulesIsRefusedForItsEmptyKeys) {
    openByReference(*dm, u"EXP-0001/24"_qs);
    RecordSet& nfRef = dm->recordSet(u"cdsProcesso_DUE_Item_NF_Ref"_qs);
    nfRef.append();
    nfRef.setValue(u"CHAVE"_qs, u"3124"_qs);
    try {
        nfRef.post();
        FAIL();
    } catch (const AppError& e) {
        // The message names the first empty key; this set has no rule that fills its keys.
        EXPECT_EQ(e.message(), u"Campo 'COD_PROCESSO' deve ter um valor"_qs);
    }
    // The refused row stays in Insert, so the keys can still be filled.
    EXPECT_EQ(nfRef.state(), RecordSet::State::Insert);
}

TEST_F(ProcessTree, ARowInsertedAndDeletedBeforeTheApplyIsNotWritten) {
    openByReference(*dm, u"EXP-0001/24"_qs);
    RecordSet& lpco = dm->recordSet(u"cdsProcesso_DUE_Item_LPCO"_qs);
    lpco.append();
    setKeysToOne(lpco);
    lpco.post();
    // Deleting a row that was never applied cancels its insert, so the count drops back to 0 and
    // nothing is written.
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 1);
    lpco.remove();
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
    dm->cdsProcesso().applyUpdates();
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM_LPCO"_qs), 0);
}

TEST_F(ProcessTree, ARowChangedByAnotherWorkstationMakesTheApplyFailAndKeepTheChanges) {
    openByReference(*dm, u"EXP-0001/24"_qs);
    RecordSet& evento = dm->recordSet(u"cdsProcesso_DUE_Evento"_qs);
    evento.first();
    evento.edit();
    evento.setValue(u"RESPONSAVEL"_qs, u"Despachante"_qs);
    // The event edit and the LPCO insert both stay pending, two changes in all.
    evento.post();
    RecordSet& lpco = dm->recordSet(u"cdsProcesso_DUE_Item_LPCO"_qs);
    lpco.append();
    setKeysToOne(lpco);
    lpco.setValue(u"LPCO"_qs, u"E2400012345"_qs);
    lpco.post();
    // Someone else changes another column of the same event row after it was read.
    f.db.exec(u"update PROCESSO_DUE_EVENTO set INFO_ADICIONAIS = 'outra estação' where COD_EVENTO = 1"_qs);
    try {
        dm->cdsProcesso().applyUpdates();
        FAIL() << "the apply did not fail";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(u"PROCESSO_DUE_EVENTO"_qs)) << e.message().toStdString();
    }
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 2);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM_LPCO"_qs), 0); // rolled back: the insert came first
    // Event 1 keeps its stored value; the whole apply was rolled back.
    EXPECT_EQ(f.db.scalar(u"select RESPONSAVEL from PROCESSO_DUE_EVENTO where COD_EVENTO = 1"_qs), u"Siscomex"_qs);

    // Once the row is as it was read, the next apply sends the same changes with the new ones.
    f.db.exec(u"update PROCESSO_DUE_EVENTO set INFO_ADICIONAIS = NULL where COD_EVENTO = 1"_qs);
    evento.last();
    evento.edit();
    evento.setValue(u"RESPONSAVEL"_qs, u"Terminal"_qs);
    evento.post();
    // The retried apply sends the two kept changes together with this new edit.
    dm->cdsProcesso_DUE_Item().applyUpdates(); // asked on another set of the tree
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
    EXPECT_EQ(f.db.scalar(u"select RESPONSAVEL from PROCESSO_DUE_EVENTO where COD_EVENTO = 1"_qs), u"Despachante"_qs);
    EXPECT_EQ(f.db.scalar(u"select RESPONSAVEL from PROCESSO_DUE_EVENTO where COD_EVENTO = 2"_qs), u"Terminal"_qs);
    EXPECT_EQ(f.db.scalar(u"select LPCO from PROCESSO_DUE_ITEM_LPCO"_qs), u"E2400012345"_qs);
}

TEST_F(ProcessTree, AChangedRowDeletedBeforeTheApplyIsFoundByTheValuesItWasReadWith) {
    openByReference(*dm, u"EXP-0001/24"_qs);
    RecordSet& evento = dm->recordSet(u"cdsProcesso_DUE_Evento"_qs);
    evento.first();
    evento.edit();
    evento.setValue(u"EVENTO"_qs, u"mudado"_qs);
    evento.post();
    evento.first();
    evento.remove();
    // The edit and delete of one read row count as one pending change, and the DELETE finds the
    // row by the values it was read with, not by the edited EVENTO.
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 1);
    dm->cdsProcesso().applyUpdates();
    // One of the two events remains.
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_EVENTO"_qs), 1);
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
}

TEST_F(ProcessTree, ARowDeletedByAnotherWorkstationMakesTheApplyFail) {
    openByReference(*dm, u"EXP-0001/24"_qs);
    RecordSet& evento = dm->recordSet(u"cdsProcesso_DUE_Evento"_qs);
    evento.first();
    evento.remove();
    // The row is gone before the apply, so the DELETE finds nothing and the change stays pending.
    f.db.exec(u"delete from PROCESSO_DUE_EVENTO where COD_EVENTO = 1"_qs);
    EXPECT_THROW(dm->cdsProcesso().applyUpdates(), AppError);
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 1);
}

} // namespace
