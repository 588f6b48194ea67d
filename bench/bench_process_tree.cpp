// Speed and memory of the process tree, each against a baseline measured in the same run:
//  1. opening cdsProcesso on one process with 3 DUEs x 990 items (2 attributes, 1 drawback and
//     1 referenced invoice each) against plain client statements, one SELECT per table;
//  2. 990 item inserts through the posting rules against the same SQL statements and commits
//     in a plain loop;
//  3. memory per loaded row: peak with the tree open minus the same process with no tree open.
#include "BenchSupport.h"
#include "FixtureGenerator.h"

#include "data/FbConnection.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/SqlScript.h"
#include "data/TDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchSupport;

namespace {

constexpr int kItemsPerDue = 990;
const QStringList kTreeTables = {
    u"PROCESSO_DUE"_qs, u"PROCESSO_DUE_ITEM"_qs, u"PROCESSO_DUE_CAPA_ITEM"_qs, u"PROCESSO_DUE_ITEM_NF_REF"_qs,
    u"PROCESSO_DUE_ITEM_DRAWBACK"_qs, u"PROCESSO_DUE_ITEM_DOC_IMP"_qs, u"PROCESSO_DUE_ITEM_LPCO"_qs,
    u"PROCESSO_DUE_ITEM_DOC_EXP"_qs, u"PROCESSO_DUE_ITEM_EXP_TEMP"_qs, u"PROCESSO_DUE_ITEM_ATRIBUTO"_qs,
    u"PROCESSO_DUE_ITEM_NF_COMPL"_qs};

QString makeFixture(const QTemporaryDir& dir, const QString& name, int dues) {
    FixtureGenerator::Sizes sizes;
    sizes.customers = 50;
    sizes.dues = dues;
    sizes.itemsPerDue = kItemsPerDue;
    return makeDatabase(dir.path(), name, sizes);
}

void openProcessOne(TDM& dm) {
    RecordSet& processo = dm.cdsProcesso();
    processo.close();
    processo.clearParams();
    processo.setParam(u"NUM_CODIGO"_qs, 1);
    processo.open();
}

// The baseline of the opening: every row of the process read with one SELECT per table.
long readWithPlainStatements(FbConnection& connection) {
    long rows = 0;
    FbTransaction t(connection, FbTransaction::Mode::Read);
    QStringList queries = {u"select * from PROCESSO where COD_PROCESSO = 1"_qs};
    for (const QString& table : kTreeTables) queries << u"select * from %1 where COD_PROCESSO = 1"_qs.arg(table);
    queries << u"select * from PROCESSO_DUE_ACOMPANHAMENTO where PROCESSO = 1"_qs
            << u"select * from PROCESSO_DUE_EVENTO where PROCESSO = 1"_qs;
    for (const QString& sql : queries) {
        FbStatement s(t, sql);
        s.open();
        std::vector<Value> row(s.columns().size());
        while (s.fetch()) {
            for (std::size_t c = 0; c < row.size(); ++c) row[c] = s.column(static_cast<int>(c));
            ++rows;
        }
    }
    t.commit();
    return rows;
}

long rowsInTree(RecordSet& set) {
    long rows = 0;
    for (set.first(); !set.eof(); set.next()) {
        ++rows;
        for (RecordSet* child : set.nestedSets()) rows += rowsInTree(*child);
    }
    return rows;
}

// The baseline of the inserts: per item, the key query in its own transaction, then the insert
// and the process row's update in one transaction, as the posting rules write them.
void insertWithPlainStatements(FbConnection& connection, int count, SteppingClock& clock) {
    // The process row as read: the update finds it by every column, as the apply does.
    QStringList columns;
    std::vector<Value> processRow;
    {
        FbTransaction read(connection, FbTransaction::Mode::Read);
        FbStatement s(read, u"select * from PROCESSO where COD_PROCESSO = 1"_qs);
        s.open();
        s.fetch();
        for (std::size_t c = 0; c < s.columns().size(); ++c) {
            columns << s.columns()[c].name;
            processRow.push_back(s.column(static_cast<int>(c)));
        }
    }
    QStringList conditions;
    for (const QString& c : columns) conditions << u"\""_qs + c + u"\" IS NOT DISTINCT FROM ?"_qs;
    const QString updateSql = u"UPDATE \"PROCESSO\" SET \"ALTERACAO\" = ? WHERE "_qs + conditions.join(u" AND "_qs);
    const int alteracao = static_cast<int>(columns.indexOf(u"ALTERACAO"_qs));
    for (int i = 0; i < count; ++i) {
        int next = 1;
        {
            FbTransaction read(connection, FbTransaction::Mode::Read);
            FbStatement key(read, u"SELECT MAX(COD_DUE_ITEM) AS VALOR FROM PROCESSO_DUE_ITEM WHERE COD_PROCESSO='1' "
                                  u"AND  COD_PROCESSO_DUE='1'"_qs);
            key.open();
            if (key.fetch()) next = static_cast<int>(key.column(0).toInteger()) + 1;
            key.close();
            read.commit();
        }
        FbTransaction write(connection, FbTransaction::Mode::Write);
        FbStatement insert(write, u"INSERT INTO \"PROCESSO_DUE_ITEM\" (\"COD_PROCESSO\", \"COD_PROCESSO_DUE\", "
                                  u"\"COD_DUE_ITEM\", \"PRODUTO\", \"CRIACAO\", \"ALTERACAO\") VALUES (?, ?, ?, ?, ?, ?)"_qs);
        insert.setParameter(0, 1);
        insert.setParameter(1, 1);
        insert.setParameter(2, next);
        insert.setParameter(3, u"PRODUTO %1"_qs.arg(i));
        insert.setParameter(4, clock.now().toString(u"yyyyMMddhhmmss"_qs));
        insert.setParameter(5, clock.now().toString(u"yyyyMMddhhmmss"_qs));
        insert.execute();
        FbStatement update(write, updateSql);
        const QString stamp = clock.now().toString(u"yyyyMMddhhmmss"_qs);
        update.setParameter(0, stamp);
        for (std::size_t c = 0; c < processRow.size(); ++c) update.setParameter(static_cast<int>(c) + 1, processRow[c]);
        if (update.execute() != 1) std::fprintf(stderr, "baseline: process row not found\n");
        write.commit();
        processRow[static_cast<std::size_t>(alteracao)] = Value(stamp);
    }
}

void insertThroughPostingRules(TDM& dm, int count) {
    RecordSet& item = dm.cdsProcesso_DUE_Item();
    for (int i = 0; i < count; ++i) {
        item.append();
        item.setValue(u"PRODUTO"_qs, u"PRODUTO %1"_qs.arg(i));
        item.post();
    }
}

double memoryPerRow(const QString& path, long* rowsOut) {
    DataModule m(path);
    auto reader = std::make_unique<FbConnection>(FbConnection::Params{path, TDM::kUser, TDM::kPassword, {}});
    readWithPlainStatements(*reader); // the engine's page cache is warm before the measurement
    const long before = residentKb();
    resetPeak();
    openProcessOne(*m.dm);
    const long peak = peakResidentKb();
    const long rows = rowsInTree(m.dm->cdsProcesso());
    *rowsOut = rows;
    return (peak - before) * 1024.0 / static_cast<double>(rows);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    std::printf("making fixtures (3 DUEs x %d items)...\n", kItemsPerDue);
    const QString large = makeFixture(dir, u"large.fdb"_qs, 3);
    const QString small = makeFixture(dir, u"small.fdb"_qs, 1);

    long smallRows = 0, largeRows = 0;
    const double smallPerRow = memoryPerRow(small, &smallRows);
    const double largePerRow = memoryPerRow(large, &largeRows);

    DataModule m(large);
    auto plain = std::make_unique<FbConnection>(FbConnection::Params{large, TDM::kUser, TDM::kPassword, {}});
    long plainRows = 0;
    double plainMs = 1e300, treeMs = 1e300;
    for (int round = 0; round < 5; ++round) { // interleaved, best of each
        plainMs = std::min(plainMs, bestMilliseconds(1, [&] { plainRows = readWithPlainStatements(*plain); }));
        m.dm->cdsProcesso().close(); // freeing the previous tree belongs to the closing, not the opening
        treeMs = std::min(treeMs, bestMilliseconds(1, [&] { openProcessOne(*m.dm); }));
    }
    const long treeRows = rowsInTree(m.dm->cdsProcesso());
    m.dm->cdsProcesso().close();
    plain.reset();

    const QString forBaseline = makeFixture(dir, u"inserts-baseline.fdb"_qs, 3);
    const QString forRules = makeFixture(dir, u"inserts-rules.fdb"_qs, 3);
    double baselineInsertMs = 0, rulesInsertMs = 0;
    {
        FbConnection connection({forBaseline, TDM::kUser, TDM::kPassword, {}});
        SteppingClock clock;
        baselineInsertMs = bestMilliseconds(1, [&] { insertWithPlainStatements(connection, kItemsPerDue, clock); });
    }
    {
        DataModule rules(forRules);
        openProcessOne(*rules.dm);
        rulesInsertMs = bestMilliseconds(1, [&] { insertThroughPostingRules(*rules.dm, kItemsPerDue); });
        openProcessOne(*rules.dm);
        std::printf("items in DUE 1 after the inserts: %d\n", rules.dm->cdsProcesso_DUE_Item().recordCount());
    }

    std::printf("\nrows: tree %ld, plain statements %ld\n", treeRows, plainRows);
    report(u"open cdsProcesso (ms) vs one SELECT per table"_qs, treeMs, plainMs, 1.5);
    report(u"990 item inserts via posting rules (ms) vs plain loop"_qs, rulesInsertMs, baselineInsertMs, 1.5);
    std::printf("%-58s %9.0f bytes/row over %ld rows; %.0f bytes/row over %ld rows  (target < 2048) %s\n",
                "memory per loaded row (peak open - no tree)", largePerRow, largeRows, smallPerRow, smallRows,
                largePerRow < 2048 && smallPerRow < 2048 ? "OK" : "OVER");
    return 0;
}
