// Start-up of a large office: the data module opening its nine reference sets on a database with
// 20,000 customers, 60,000 NCM attributes and 15,000 NCMs, against a baseline measured in the same
// run: a connection and the same nine queries fetched with plain client statements.
// The heap the data module holds is measured at half and at full size, to show that it grows linearly.
#include "BenchSupport.h"
#include "FixtureGenerator.h"

#include "data/FbConnection.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/RecordSet.h"
#include "data/SqlScript.h"
#include "data/TableDefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchSupport;

namespace {

QString makeFixture(const QTemporaryDir& dir, const QString& name, int scale) {
    FixtureGenerator::Sizes sizes;
    sizes.customers = 20000 / scale;
    sizes.ncmAttributes = 60000 / scale;
    sizes.ncms = 15000 / scale;
    return makeDatabase(dir.path(), name, sizes);
}

long readWithPlainStatements(FbConnection& connection);

// The baseline: connect, then every row of the nine reference queries read into typed values.
long readWithPlainStatements(const QString& path) {
    FbConnection connection({path, TDM::kUser, TDM::kPassword, TDM::kRole});
    return readWithPlainStatements(connection);
}

long readWithPlainStatements(FbConnection& connection) {
    long rows = 0;
    for (const TableDef& def : TableDefs::references()) {
        FbTransaction t(connection, FbTransaction::Mode::Read);
        FbStatement s(t, def.queryText);
        s.open();
        std::vector<Value> row(s.columns().size());
        while (s.fetch()) {
            for (std::size_t c = 0; c < row.size(); ++c) row[c] = s.column(static_cast<int>(c));
            ++rows;
        }
        s.close();
        t.commit();
    }
    return rows;
}

long rowsInReferenceSets(TDM& dm) {
    long rows = 0;
    for (const TableDef& def : TableDefs::references()) rows += dm.recordSet(def.recordSetName).recordCount();
    return rows;
}

double memoryPerRow(const QString& path, long* rowsOut) {
    // The engine's page cache is filled and stays (with an attachment kept open) before the measurement.
    FbConnection reader({path, TDM::kUser, TDM::kPassword, TDM::kRole});
    readWithPlainStatements(reader);
    const long long before = heapInUseBytes();
    DataModule m(path);
    const long long after = heapInUseBytes();
    *rowsOut = rowsInReferenceSets(*m.dm);
    return static_cast<double>(after - before) / static_cast<double>(*rowsOut);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    std::printf("making fixtures (20,000 customers, 60,000 NCM attributes, 15,000 NCMs; and half of it)...\n");
    const QString full = makeFixture(dir, u"full.fdb"_qs, 1);
    const QString half = makeFixture(dir, u"half.fdb"_qs, 2);

    long halfRows = 0, fullRows = 0;
    const double halfPerRow = memoryPerRow(half, &halfRows);
    const double fullPerRow = memoryPerRow(full, &fullRows);

    long plainRows = 0, setRows = 0;
    double plainMs = 1e300, startMs = 1e300;
    for (int round = 0; round < 5; ++round) { // interleaved, best of each
        plainMs = std::min(plainMs, bestMilliseconds(1, [&] { plainRows = readWithPlainStatements(full); }));
        std::unique_ptr<DataModule> m;
        startMs = std::min(startMs, bestMilliseconds(1, [&] { m = std::make_unique<DataModule>(full); }));
        setRows = rowsInReferenceSets(*m->dm);
    }

    std::printf("\nrows: reference sets %ld, plain statements %ld\n", setRows, plainRows);
    report(u"open the nine reference sets (ms) vs plain fetch"_qs, startMs, plainMs, 1.3);
    // Linear: total = fixed part + rows x bytes per row; the two sizes give both.
    const double halfTotal = halfPerRow * static_cast<double>(halfRows), fullTotal = fullPerRow * static_cast<double>(fullRows);
    const double perRow = (fullTotal - halfTotal) / static_cast<double>(fullRows - halfRows);
    const double fixed = halfTotal - perRow * static_cast<double>(halfRows);
    std::printf("%-58s %9.0f bytes/row over %ld rows, %.0f over %ld rows: %.0f bytes per added row + %.1f MB fixed\n",
                "heap held by the open data module", fullPerRow, fullRows, halfPerRow, halfRows, perRow, fixed / 1048576.0);
    return 0;
}
