// The module on a Firebird server ("host:path"), as in an office with a shared database. Run by
// server-connection.sh, which starts the server and makes the database.
#include "support/ScriptedPrompts.h"
#include "support/SteppingClock.h"

#include "data/TDM.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerConnection, StartsReadsAndWritesThroughTheServer) {
    const QString database = qEnvironmentVariable("REROVO_SERVER_DATABASE");
    ASSERT_TRUE(database.contains(u':')) << "REROVO_SERVER_DATABASE must name host:path";
    SteppingClock clock;
    ScriptedPrompts prompts;
    TDM dm(TDM::Context::forDatabase(database, clock, prompts));
    ASSERT_TRUE(prompts.shown.empty()) << prompts.texts().join(u'\n').toStdString();
    for (RecordSet* set : dm.referenceSets()) EXPECT_TRUE(set->active());
    EXPECT_TRUE(dm.recordSet(u"cdsClientes"_qs).locate(u"NOME"_qs, u"Café Minas Gerais Exportadora Ltda."_qs));

    RecordSet& processo = dm.cdsProcesso();
    processo.setParam(u"NUM_REFERENCIA"_qs, u"EXP-0001/24"_qs);
    processo.open();
    RecordSet& item = dm.cdsProcesso_DUE_Item();
    const int before = item.recordCount();
    item.append();
    item.setValue(u"PRODUTO"_qs, u"AÇÚCAR VHP"_qs);
    item.post();
    EXPECT_EQ(processo.changeCount(), 0);
    processo.close();
    processo.open();
    EXPECT_EQ(item.recordCount(), before + 1);
    item.last();
    EXPECT_EQ(item.text(u"PRODUTO"_qs), u"AÇÚCAR VHP"_qs);
    item.remove();
    EXPECT_EQ(processo.changeCount(), 0);
}

} // namespace
