/*
 * Checks the rules the TDM data module applies when rows of the process tree are posted. A new row
 * takes the largest stored number plus one within its parent's keys. Creation and change stamps
 * come from the fixture clock, one second per reading. A post on any set stamps the process and
 * applies the whole tree at once, and a failed apply leaves its changes pending. PostingRules
 * gives each test a fresh database and data module and records the clock's start, so each stamp
 * can be named by its offset. PostChain reuses that fixture over orders in which several sets of
 * process 2 hold edits or inserts when one of them is posted.
 */
#include "support/DataModuleFixture.h"

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order: the fixture, then the data module made from it, then the
// start reading.
class PostingRules : public ::testing::Test {
protected:
    // The :: prefix reaches the global helper of the same name, which this member would otherwise
    // hide.
    void openProcess(int code) {
        ::openProcess(*dm, code);
    }

    // Posting the item also applies it, so it is in the database when this returns.
    void addItem(const QString& product) {
        RecordSet& item = dm->cdsProcesso_DUE_Item();
        item.append();
        item.setValue(u"COD_DUE_ITEM"_qs, 77); // overwritten by the rule
        item.setValue(u"PRODUTO"_qs, product);
        item.post();
    }

    // Gives the stamp text of the n-th clock reading after start, as 14 digits with no separators.
    // Since the format is fixed-width, text order equals time order.
    QString stampAt(int secondsAfterStart) const {
        return start.addSecs(secondsAfterStart).toString(u"yyyyMMddhhmmss"_qs);
    }

    DataModuleFixture f;
    std::unique_ptr<TDM> dm = f.makeDataModule();
    // Read with peek before any post, so stampAt(0) is the first stamp a post takes.
    QDateTime start = f.clock.peek();
};

TEST_F(PostingRules, FirstNumbersAreOneInEachParentsScope) {
    // Process 3 starts with no DUE, so every level below it numbers from 1.
    f.db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (3, 'NOVO')"_qs);
    openProcess(3);
    RecordSet& due = dm->cdsProcesso_DUE();
    due.append();
    due.post();
    EXPECT_EQ(due.value(u"COD_DUE"_qs).toInteger(), 1);
    EXPECT_EQ(due.value(u"COD_PROCESSO"_qs).toInteger(), 3);
    addItem(u"primeiro"_qs); // other DUEs already use item numbers 1 and 2
    EXPECT_EQ(dm->cdsProcesso_DUE_Item().value(u"COD_DUE_ITEM"_qs).toInteger(), 1);
    // The last key query run: its WHERE names every parent key as quoted text, which is why
    // numbering restarts under each parent.
    EXPECT_EQ(dm->sqlProximoCodigo(),
              u"SELECT MAX(COD_DUE_ITEM) AS VALOR FROM PROCESSO_DUE_ITEM WHERE COD_PROCESSO='3' AND  "
              u"COD_PROCESSO_DUE='1'"_qs);
    RecordSet& atributo = dm->cdsProcesso_DUE_Item_Atributo();
    atributo.append();
    atributo.setValue(u"COD_ATT"_qs, u"ATT_1"_qs);
    atributo.post();
    // The attribute numbers within item 1 of DUE 1 of process 3, the keys the query above shows.
    EXPECT_EQ(atributo.value(u"COD_ITEM_ATRIBUTO"_qs).toInteger(), 1);
    EXPECT_EQ(dm->sqlProximoCodigo(),
              u"SELECT MAX(COD_ITEM_ATRIBUTO) AS VALOR FROM PROCESSO_DUE_ITEM_ATRIBUTO WHERE COD_PROCESSO='3' AND "
              u"COD_PROCESSO_DUE='1' AND COD_PROCESSO_DUE_ITEM='1'"_qs);
    RecordSet& capa = dm->cdsProcesso_DUE_Capa_Item();
    capa.append();
    capa.post();
    EXPECT_EQ(capa.value(u"COD_DUE_CAPA_ITEM"_qs).toInteger(), 1);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM_ATRIBUTO"_qs, u"COD_PROCESSO = 3"_qs), 1);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_CAPA_ITEM"_qs, u"COD_PROCESSO = 3"_qs), 1);
    // A zero change count on the root set means each of the three posts was also applied.
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
}

TEST_F(PostingRules, NumbersAreTheLargestStoredPlusOne) {
    // This row, numbered 5, is added under process 1, DUE 1, beside that DUE's items 1 and 2.
    f.db.exec(u"insert into PROCESSO_DUE_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM) values (1, 1, 5)"_qs);
    openProcess(1);
    addItem(u"depois da lacuna"_qs);
    EXPECT_EQ(dm->cdsProcesso_DUE_Item().value(u"COD_DUE_ITEM"_qs).toInteger(), 6); // the gap 3..4 stays
    // Deleting the largest number and applying gives it again.
    RecordSet& item = dm->cdsProcesso_DUE_Item();
    ASSERT_TRUE(item.locate(u"COD_DUE_ITEM"_qs, 6));
    item.remove(); // applies at once
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs, u"COD_PROCESSO = 1 and COD_DUE_ITEM = 6"_qs), 0);
    // With 6 gone, MAX is 5 again, so the next insert takes 6 once more.
    addItem(u"de novo"_qs);
    EXPECT_EQ(item.value(u"COD_DUE_ITEM"_qs).toInteger(), 6);
}

TEST_F(PostingRules, AChangedDueStampsItselfThenTheProcessInOneApply) {
    openProcess(1);
    RecordSet& due = dm->cdsProcesso_DUE();
    due.edit();
    due.setValue(u"MOTIVO"_qs, u"Retificação"_qs);
    due.post();
    // The DUE takes the first reading and the process the second, within the same apply.
    EXPECT_EQ(due.text(u"ALTERACAO"_qs), stampAt(0));
    EXPECT_EQ(dm->cdsProcesso().text(u"ALTERACAO"_qs), stampAt(1));
    EXPECT_EQ(f.db.scalar(u"select ALTERACAO from PROCESSO_DUE where COD_PROCESSO = 1"_qs), stampAt(0));
    EXPECT_EQ(f.db.scalar(u"select ALTERACAO from PROCESSO where COD_PROCESSO = 1"_qs), stampAt(1));
    // An edit leaves CRIACAO at the value it was read with; only ALTERACAO changes.
    EXPECT_EQ(f.db.scalar(u"select CRIACAO from PROCESSO_DUE where COD_PROCESSO = 1"_qs), u"20240301103000"_qs);
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
}

TEST_F(PostingRules, AnApplyWritesOnlyChangedColumnsParentFirstAndFindsRowsByEveryColumn) {
    QStringList statements;
    // Collects each SQL statement the provider sends, in order.
    dm->dspProcesso().setStatementLog([&](const QString& sql) { statements << sql; });
    openProcess(1);
    RecordSet& due = dm->cdsProcesso_DUE();
    due.edit();
    due.setValue(u"MOTIVO"_qs, u"Retificação"_qs);
    due.post();
    ASSERT_EQ(statements.size(), 2);
    // The process UPDATE comes first although only the DUE was edited. Its WHERE matches every
    // read column with IS NOT DISTINCT FROM, so NULL columns still match.
    EXPECT_TRUE(statements[0].startsWith(u"UPDATE \"PROCESSO\" SET \"ALTERACAO\" = ? WHERE \"COD_PROCESSO\" IS NOT "
                                         u"DISTINCT FROM ? AND \"REFERENCIA\" IS NOT DISTINCT FROM ?"_qs))
        << statements[0].toStdString();
    EXPECT_TRUE(statements[1].startsWith(u"UPDATE \"PROCESSO_DUE\" SET \"MOTIVO\" = ?, \"ALTERACAO\" = ? WHERE "_qs))
        << statements[1].toStdString();
    EXPECT_EQ(statements[1].count(u"IS NOT DISTINCT FROM ?"_qs), 40); // every stored column, no derived one
    // MOEDA_DESC is a derived column, so it is in neither SET nor WHERE.
    EXPECT_FALSE(statements[1].contains(u"MOEDA_DESC"_qs));

    statements.clear();
    due.remove(); // its items, cover item and follow-up go with it in the database
    // A delete sends no stamping UPDATE of the process, only the DELETE itself.
    EXPECT_EQ(statements.size(), 1);
    EXPECT_TRUE(statements.value(0).startsWith(u"DELETE FROM \"PROCESSO_DUE\" WHERE "_qs));
}

TEST_F(PostingRules, EditingAnItemKeepsItsNumberAndCreationStamp) {
    openProcess(1);
    RecordSet& item = dm->cdsProcesso_DUE_Item();
    item.last();
    item.edit();
    item.setValue(u"COD_DUE_ITEM"_qs, 40); // only an insert takes a number
    item.setValue(u"VALOR_LE"_qs, 1234.56);
    item.post();
    // Number 40 is stored as given, so an edit writes key columns untouched by the numbering rule.
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs, u"COD_PROCESSO = 1 and COD_DUE_ITEM = 40"_qs), 1);
    EXPECT_EQ(f.db.scalar(u"select CRIACAO from PROCESSO_DUE_ITEM where COD_DUE_ITEM = 40"_qs), u"20240301103000"_qs);
    EXPECT_EQ(f.db.scalar(u"select ALTERACAO from PROCESSO_DUE_ITEM where COD_DUE_ITEM = 40"_qs), stampAt(0));
    // Read back as text with a comma before the decimals.
    EXPECT_EQ(f.db.scalar(u"select VALOR_LE from PROCESSO_DUE_ITEM where COD_DUE_ITEM = 40"_qs), u"1234,56"_qs);
}

TEST_F(PostingRules, ANewRowTakesTwoReadingsOfTheClockAndOverwritesWhatTheCallerSet) {
    openProcess(1);
    RecordSet& item = dm->cdsProcesso_DUE_Item();
    item.append();
    item.setValue(u"COD_PROCESSO"_qs, 99);
    item.setValue(u"CRIACAO"_qs, u"nada"_qs);
    item.post();
    // The parent keys replace the caller's 99.
    EXPECT_EQ(item.value(u"COD_PROCESSO"_qs).toInteger(), 1);
    EXPECT_EQ(item.value(u"COD_PROCESSO_DUE"_qs).toInteger(), 1);
    // 3 because this DUE already holds items 1 and 2.
    EXPECT_EQ(item.value(u"COD_DUE_ITEM"_qs).toInteger(), 3);
    EXPECT_EQ(item.text(u"CRIACAO"_qs), stampAt(0));
    // CRIACAO and ALTERACAO each take their own reading, one second apart, and the process takes
    // the third.
    EXPECT_EQ(item.text(u"ALTERACAO"_qs), stampAt(1));
    EXPECT_EQ(dm->cdsProcesso().text(u"ALTERACAO"_qs), stampAt(2));
}

TEST_F(PostingRules, ANewProcessTakesItsNumberAndTodaysDate) {
    openProcess(1);
    RecordSet& processo = dm->cdsProcesso();
    processo.append();
    // append alone fills the key and date: MAX(COD_PROCESSO) is 2 here, so the row gets 3 before
    // any post.
    EXPECT_EQ(processo.value(u"COD_PROCESSO"_qs).toInteger(), 3);
    EXPECT_EQ(processo.value(u"DATA"_qs).toDate(), start.date());
    EXPECT_EQ(dm->sqlProximoCodigo(), u"SELECT MAX(COD_PROCESSO) AS VALOR FROM PROCESSO"_qs);
    processo.setValue(u"REFERENCIA"_qs, u"EXP-0003/24"_qs);
    processo.post();
    EXPECT_EQ(f.db.scalar(u"select REFERENCIA from PROCESSO where COD_PROCESSO = 3"_qs), u"EXP-0003/24"_qs);
    // DATA is stored from the clock's date and read back as day/month/year.
    EXPECT_EQ(f.db.scalar(u"select DATA from PROCESSO where COD_PROCESSO = 3"_qs), u"05/03/2024"_qs);
}

TEST_F(PostingRules, ANewProcessWithItsFirstDueIsWrittenParentFirstInOneApply) {
    openProcess(1);
    RecordSet& processo = dm->cdsProcesso();
    processo.append();
    processo.setValue(u"REFERENCIA"_qs, u"EXP-0003/24"_qs);
    RecordSet& due = dm->cdsProcesso_DUE();
    due.append(); // the process row is still being inserted
    due.setValue(u"MOTIVO"_qs, u"primeira"_qs);
    due.post();
    // The DUE's post completed the pending process insert and wrote it before the DUE, leaving
    // nothing pending.
    EXPECT_EQ(processo.changeCount(), 0);
    EXPECT_EQ(f.db.scalar(u"select COD_DUE from PROCESSO_DUE where COD_PROCESSO = 3"_qs), u"1"_qs);
    EXPECT_EQ(f.db.scalar(u"select REFERENCIA from PROCESSO where COD_PROCESSO = 3"_qs), u"EXP-0003/24"_qs);
}

TEST_F(PostingRules, DeletingADueSendsOneDeleteAndTheDatabaseRemovesTheRest) {
    openProcess(1);
    dm->cdsProcesso_DUE().remove();
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE"_qs, u"COD_PROCESSO = 1"_qs), 0);
    for (const char16_t* table : {u"PROCESSO_DUE_ITEM", u"PROCESSO_DUE_ITEM_NF_REF", u"PROCESSO_DUE_CAPA_ITEM"})
        EXPECT_EQ(f.db.count(QString::fromUtf16(table), u"COD_PROCESSO = 1"_qs), 0) << QString::fromUtf16(table).toStdString();
    // Follow-up events are keyed by a PROCESSO column, not COD_PROCESSO.
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_EVENTO"_qs, u"PROCESSO = 1"_qs), 0);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE"_qs), 1); // the other process keeps its DUE
}

TEST_F(PostingRules, DeletingEveryItemOneByOneAppliesAfterEach) {
    openProcess(1);
    RecordSet& item = dm->cdsProcesso_DUE_Item();
    // left starts at 1 because DUE 1 holds two items: one row remains after the first delete, then
    // none.
    for (qint64 left = 1; !item.isEmpty(); --left) {
        item.first();
        item.remove();
        EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs, u"COD_PROCESSO = 1"_qs), left);
    }
}

TEST_F(PostingRules, AnItemPostedWhileItsDueHoldsChangesStampsTheProcessOnce) {
    openProcess(1);
    RecordSet& due = dm->cdsProcesso_DUE();
    // The DUE stays in Edit, unposted, so the item's post must complete it before stamping the
    // process.
    due.edit();
    due.setValue(u"MOTIVO"_qs, u"pendente"_qs);
    RecordSet& item = dm->cdsProcesso_DUE_Item();
    item.append();
    item.post(); // item stamps 0,1; DUE stamp 2 (completed by the process post); process stamp 3
    EXPECT_EQ(item.text(u"ALTERACAO"_qs), stampAt(1));
    EXPECT_EQ(due.text(u"ALTERACAO"_qs), stampAt(2));
    EXPECT_EQ(dm->cdsProcesso().text(u"ALTERACAO"_qs), stampAt(3));
    EXPECT_EQ(f.clock.peek(), start.addSecs(4)); // no further stamp: the nested request joined
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
    // The DUE's pending MOTIVO was stored by the item's post.
    EXPECT_EQ(f.db.scalar(u"select MOTIVO from PROCESSO_DUE where COD_PROCESSO = 1"_qs), u"pendente"_qs);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs, u"COD_PROCESSO = 1"_qs), 3);
}

TEST_F(PostingRules, AFailedApplyIsReportedAndItsChangesStayPending) {
    openProcess(1);
    // Another workstation changes the item after it was read.
    f.db.exec(u"update PROCESSO_DUE_ITEM set PRODUTO = 'outra estação' where COD_PROCESSO = 1 and COD_DUE_ITEM = 1"_qs);
    RecordSet& item = dm->cdsProcesso_DUE_Item();
    item.first();
    item.edit();
    item.setValue(u"PRODUTO"_qs, u"minha"_qs);
    // The UPDATE's WHERE matches every column as read, so the changed PRODUTO leaves it no row to
    // update, and the apply throws.
    EXPECT_THROW(item.post(), AppError);
    EXPECT_EQ(item.state(), RecordSet::State::Browse); // the row is posted in memory...
    // The failed apply keeps the posted change pending.
    EXPECT_GT(dm->cdsProcesso().changeCount(), 0);   // ...and waits for the next apply
    EXPECT_EQ(f.db.scalar(u"select PRODUTO from PROCESSO_DUE_ITEM where COD_DUE_ITEM = 1 and COD_PROCESSO = 1"_qs),
              u"outra estação"_qs);
}

TEST_F(PostingRules, AKeyQueryErrorRefusesThePost) {
    openProcess(1);
    // With the table gone, the next-number query for the attribute fails.
    f.db.exec(u"drop table PROCESSO_DUE_ITEM_ATRIBUTO"_qs);
    RecordSet& atributo = dm->cdsProcesso_DUE_Item_Atributo();
    atributo.append();
    try {
        atributo.post();
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(u"PROCESSO_DUE_ITEM_ATRIBUTO"_qs)) << e.message().toStdString();
    }
    // The refused post leaves the row in Insert and adds nothing to the pending changes.
    EXPECT_EQ(atributo.state(), RecordSet::State::Insert);
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
}


// Another client writes timestamps with all four decimals of the second that Firebird keeps; the
// apply finds such a row again by every column as it was read.
TEST_F(PostingRules, RowsWithTenThousandthsOfASecondAreUpdatedAndDeleted) {
    // Each moment goes into REG_DATA and then into the WHERE of the apply. A value that lost its
    // fraction would match no row and make the post throw.
    for (const char16_t* moment : {u"2024-03-05 08:15:30.1234", u"2024-03-05 08:15:30.0001", u"2024-12-31 23:59:59.9999"}) {
        const QString at = QString::fromUtf16(moment);
        f.db.exec(u"update PROCESSO_DUE set REG_DATA = '%1' where COD_PROCESSO = 1"_qs.arg(at));
        // Reopening each round reads the new REG_DATA, so the row is found by the value it holds
        // now.
        openProcess(1);
        RecordSet& due = dm->cdsProcesso_DUE();
        due.edit();
        due.setValue(u"MOTIVO"_qs, at);
        EXPECT_NO_THROW(due.post()) << at.toStdString();
        EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
        EXPECT_EQ(f.db.count(u"PROCESSO_DUE"_qs, u"COD_PROCESSO = 1 and MOTIVO = '%1' and REG_DATA = '%1'"_qs.arg(at)), 1)
            << at.toStdString();
    }
    // The delete also finds the row by its fractional REG_DATA.
    dm->cdsProcesso_DUE().remove();
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE"_qs, u"COD_PROCESSO = 1"_qs), 0);
}

// ---- the post chain with other rows of the tree being edited ----

struct ChainSet {
    // Name of the record set in the data module, as recordSet takes it.
    const char16_t* set;
    const char16_t* table;
    // A text column the test sets to a new value and reads back.
    const char16_t* column;
    const char16_t* where; // the one row of process 2 that the set stands on
};

// One entry per set of the chain. Each is filtered to process 2, which has one row at every level.
const ChainSet kChainSets[] = {
    {u"cdsProcesso", u"PROCESSO", u"REF_CLIENTE", u"COD_PROCESSO = 2"},
    {u"cdsProcesso_DUE", u"PROCESSO_DUE", u"MOTIVO", u"COD_PROCESSO = 2"},
    {u"cdsProcesso_DUE_Capa_Item", u"PROCESSO_DUE_CAPA_ITEM", u"PAIS_DESTINO", u"COD_PROCESSO = 2"},
    {u"cdsProcesso_DUE_Item", u"PROCESSO_DUE_ITEM", u"PRODUTO", u"COD_PROCESSO = 2"},
    {u"cdsProcesso_DUE_Item_Atributo", u"PROCESSO_DUE_ITEM_ATRIBUTO", u"DESCRICAO", u"COD_PROCESSO = 2"},
};

struct ChainCase {
    // The set whose post starts the chain.
    const char16_t* posted;
    std::vector<const char16_t*> changed; // edited with a new value, in this order; the posted set last
    const char16_t* inserted = nullptr;   // a set with a new row holding a value, started before the edits
};

// Adds a ChainCase parameter to the PostingRules database, data module and stampAt.
class PostChain : public PostingRules, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(PostChain, StoresEveryPostedChangeStampsEachRowOnceAndLeavesNothingPending) {
    const ChainCase& c = GetParam();
    openProcess(2);
    // Finds a set's entry by name; an unknown name throws, which fails the test.
    const auto info = [](const QString& set) {
        for (const ChainSet& s : kChainSets)
            if (QString::fromUtf16(s.set) == set) return s;
        throw std::logic_error("unknown set");
    };
    // Cover items take the value JP; every other set takes "novo " plus its own name, so each
    // stored value is traceable to its set.
    const auto newValue = [](const QString& set) { return set.endsWith(u"Capa_Item"_qs) ? u"JP"_qs : u"novo "_qs + set; };
    // The insert starts before the edits, so the single post must also complete a row in Insert
    // elsewhere in the tree.
    if (c.inserted) {
        RecordSet& set = dm->recordSet(QString::fromUtf16(c.inserted));
        set.append();
        set.setValue(QString::fromUtf16(info(set.name()).column), u"ZZ"_qs);
    }
    for (const char16_t* name : c.changed) {
        RecordSet& set = dm->recordSet(QString::fromUtf16(name));
        set.edit();
        set.setValue(QString::fromUtf16(info(set.name()).column), newValue(set.name()));
    }
    RecordSet& posted = dm->recordSet(QString::fromUtf16(c.posted));
    EXPECT_NO_THROW(posted.post());

    // After one post, nothing is pending and every set is back in Browse.
    EXPECT_EQ(dm->cdsProcesso().changeCount(), 0);
    for (const ChainSet& s : kChainSets)
        EXPECT_EQ(dm->recordSet(QString::fromUtf16(s.set)).state(), RecordSet::State::Browse) << QString::fromUtf16(s.set).toStdString();
    for (const char16_t* name : c.changed) {
        const ChainSet s = info(QString::fromUtf16(name));
        RecordSet& set = dm->recordSet(QString::fromUtf16(name));
        const QString table = QString::fromUtf16(s.table);
        // Finding the row by the ALTERACAO the set holds in memory ties the stored value to that
        // stamp.
        EXPECT_EQ(f.db.scalar(u"select %1 from %2 where %3 and ALTERACAO = '%4'"_qs.arg(
                      QString::fromUtf16(s.column), table, QString::fromUtf16(s.where), set.text(u"ALTERACAO"_qs))),
                  newValue(set.name()))
            << table.toStdString();
    }
    if (c.inserted) {
        const ChainSet s = info(QString::fromUtf16(c.inserted));
        EXPECT_EQ(f.db.count(QString::fromUtf16(s.table),
                             u"%1 and %2 = 'ZZ'"_qs.arg(QString::fromUtf16(s.where), QString::fromUtf16(s.column))),
                  1);
    }
    // Every reading of the clock is a stamp that reached the database: no row was stamped twice.
    const QString first = stampAt(0);
    // Each ALTERACAO or CRIACAO at or after the first reading counts one clock reading; a row
    // stamped twice would leave the clock ahead of this count. For example, a DUE edited alone
    // gives 2, its ALTERACAO and the process's, so the clock must stand at start plus 2.
    qint64 written = 0;
    for (const ChainSet& s : kChainSets) {
        const QString table = QString::fromUtf16(s.table), where = QString::fromUtf16(s.where);
        written += f.db.count(table, where + u" and ALTERACAO >= '"_qs + first + u"'"_qs);
        // PROCESSO's CRIACAO is not counted.
        if (table != u"PROCESSO"_qs) written += f.db.count(table, where + u" and CRIACAO >= '"_qs + first + u"'"_qs);
    }
    EXPECT_EQ(f.clock.peek(), start.addSecs(written));
    EXPECT_GE(f.db.scalar(u"select ALTERACAO from PROCESSO where COD_PROCESSO = 2"_qs), first);
    // The process stamp in memory matches the stored one, so the process row was reread after the
    // apply.
    EXPECT_EQ(f.db.scalar(u"select ALTERACAO from PROCESSO where COD_PROCESSO = 2"_qs),
              dm->cdsProcesso().text(u"ALTERACAO"_qs));
}

// In each case the sets are listed in the order they are edited, with the posted set last.
INSTANTIATE_TEST_SUITE_P(
    EveryOrder, PostChain,
    ::testing::Values(
        // A DUE posted while one of its items holds changes of its own.
        ChainCase{u"cdsProcesso_DUE", {u"cdsProcesso_DUE", u"cdsProcesso_DUE_Item"}},
        ChainCase{u"cdsProcesso_DUE", {u"cdsProcesso_DUE_Item", u"cdsProcesso_DUE"}},
        // A cover item posted while an item is being edited and the DUE itself is unchanged.
        ChainCase{u"cdsProcesso_DUE_Capa_Item", {u"cdsProcesso_DUE_Item", u"cdsProcesso_DUE_Capa_Item"}},
        ChainCase{u"cdsProcesso_DUE_Item", {u"cdsProcesso_DUE_Capa_Item", u"cdsProcesso_DUE_Item"}},
        ChainCase{u"cdsProcesso_DUE_Item_Atributo", {u"cdsProcesso_DUE_Capa_Item", u"cdsProcesso_DUE_Item_Atributo"}},
        ChainCase{u"cdsProcesso_DUE_Item", {u"cdsProcesso_DUE_Item_Atributo", u"cdsProcesso_DUE", u"cdsProcesso_DUE_Item"}},
        ChainCase{u"cdsProcesso", {u"cdsProcesso_DUE_Item", u"cdsProcesso_DUE_Capa_Item"}},
        // Each of the five posted while all the others hold changes.
        ChainCase{u"cdsProcesso",
                  {u"cdsProcesso_DUE", u"cdsProcesso_DUE_Capa_Item", u"cdsProcesso_DUE_Item",
                   u"cdsProcesso_DUE_Item_Atributo", u"cdsProcesso"}},
        ChainCase{u"cdsProcesso_DUE",
                  {u"cdsProcesso", u"cdsProcesso_DUE_Capa_Item", u"cdsProcesso_DUE_Item",
                   u"cdsProcesso_DUE_Item_Atributo", u"cdsProcesso_DUE"}},
        ChainCase{u"cdsProcesso_DUE_Capa_Item",
                  {u"cdsProcesso", u"cdsProcesso_DUE", u"cdsProcesso_DUE_Item", u"cdsProcesso_DUE_Item_Atributo",
                   u"cdsProcesso_DUE_Capa_Item"}},
        ChainCase{u"cdsProcesso_DUE_Item",
                  {u"cdsProcesso", u"cdsProcesso_DUE", u"cdsProcesso_DUE_Capa_Item", u"cdsProcesso_DUE_Item_Atributo",
                   u"cdsProcesso_DUE_Item"}},
        ChainCase{u"cdsProcesso_DUE_Item_Atributo",
                  {u"cdsProcesso", u"cdsProcesso_DUE", u"cdsProcesso_DUE_Capa_Item", u"cdsProcesso_DUE_Item",
                   u"cdsProcesso_DUE_Item_Atributo"}},
        // Rows being inserted elsewhere in the tree are completed by the same chain.
        ChainCase{u"cdsProcesso_DUE_Item_Atributo", {u"cdsProcesso_DUE_Item_Atributo"}, u"cdsProcesso_DUE_Capa_Item"},
        ChainCase{u"cdsProcesso_DUE_Capa_Item", {u"cdsProcesso_DUE", u"cdsProcesso_DUE_Capa_Item"},
                  u"cdsProcesso_DUE_Item_Atributo"}));

} // namespace
