#pragma once
#include <QString>

class FbConnection;

// Fills a database made from db/schema.sql with large, plausible data for benchmarks.
namespace FixtureGenerator {

struct Sizes {
    int customers = 0;
    int ncmAttributes = 0;
    int ncms = 0;            // TB_NCM rows, each with its own code
    int processes = 0;       // processes without DUEs, for the search
    int dues = 0;            // of one large process (code 1, reference "GRANDE-0001")
    int itemsPerDue = 0;
};

void fill(FbConnection& connection, const Sizes& sizes);

} // namespace FixtureGenerator
