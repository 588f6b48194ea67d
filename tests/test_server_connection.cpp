// The module on a Firebird server ("host:path"), as in an office with a shared database. Run by
// server-connection.sh, which starts the server and makes the database. When that script started
// the server itself, REROVO_SERVER_CONTROL names a command that stops it ("stop" cleanly, "kill" at
// once) and starts it again ("start").
#include "support/ScriptedPrompts.h"
#include "support/SteppingClock.h"
#include "support/TempFolder.h"

#include "data/FbConnection.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/TDM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

QString serverDatabase() { return qEnvironmentVariable("REROVO_SERVER_DATABASE"); }

bool serverControl(const char* action) {
    const QByteArray command = qgetenv("REROVO_SERVER_CONTROL");
    return !command.isEmpty() && std::system((command + ' ' + action).constData()) == 0;
}

#define REQUIRE_SERVER_CONTROL()                                                                 \
    if (qEnvironmentVariableIsEmpty("REROVO_SERVER_CONTROL")) {                                  \
    GTEST_SKIP() << "the server was already running: this test stops it only when it started it"; \
    }

// A clock whose next reading first runs something once: another workstation acting at that moment.
class MomentClock final : public Clock {
public:
    QDateTime now() const override {
        if (auto action = std::exchange(atNextReading, {})) action();
        return stepping.now();
    }
    mutable std::function<void()> atNextReading;
    SteppingClock stepping;
};

// One workstation of the office: a data module on its own connection to the server.
struct Workstation {
    explicit Workstation(const QString& database) : dm(TDM::Context::forDatabase(database, clock, prompts)) {}
    void open(int process) {
        RecordSet& processo = dm.cdsProcesso();
        processo.close();
        processo.clearParams();
        processo.setParam(u"NUM_CODIGO"_qs, process);
        processo.open();
    }
    MomentClock clock;
    ScriptedPrompts prompts;
    TDM dm;
};

// Another client on the server, for checks and for rows written behind a workstation's back.
class OtherClient {
public:
    OtherClient() : connection_({serverDatabase(), TDM::kUser, TDM::kPassword, TDM::kRole}) {}
    void exec(const QString& sql) {
        FbTransaction transaction(connection_, FbTransaction::Mode::Write);
        FbStatement(transaction, sql).execute();
        transaction.commit();
    }
    QString scalar(const QString& sql) {
        FbTransaction transaction(connection_, FbTransaction::Mode::Read);
        FbStatement statement(transaction, sql);
        statement.open();
        return statement.fetch() ? statement.column(0).toText() : QString();
    }
    qint64 count(const QString& table, const QString& where) {
        return scalar(u"select count(*) from "_qs + table + u" where "_qs + where).toLongLong();
    }

private:
    FbConnection connection_;
};

TEST(ServerConnection, StartsReadsAndWritesThroughTheServer) {
    const QString database = serverDatabase();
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

// Another workstation (here the host system, which does not stamp the process) stores an item in
// the same DUE with the number this one has just read: this one takes the next free number, and
// its later saves are not blocked.
TEST(ServerConnection, ANumberTakenByAnotherWorkstationGivesWayToTheNextFreeOne) {
    Workstation a(serverDatabase());
    a.open(1);
    OtherClient other;
    RecordSet& item = a.dm.cdsProcesso_DUE_Item();
    int inserts = 0;
    a.dm.dspProcesso().setStatementLog([&](const QString& sql) {
        if (sql.startsWith(u"INSERT INTO \"PROCESSO_DUE_ITEM\""_qs)) ++inserts;
    });
    // The rule has its number and stamps the row when the other one stores.
    a.clock.atNextReading = [&] {
        other.exec(u"insert into PROCESSO_DUE_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM, PRODUTO) "
                   u"values (1, 1, %1, 'a outra')"_qs.arg(item.value(u"COD_DUE_ITEM"_qs).toInteger()));
    };
    item.append();
    item.setValue(u"PRODUTO"_qs, u"esta"_qs);
    EXPECT_NO_THROW(item.post());
    EXPECT_EQ(inserts, 2);
    const QString taken = other.scalar(u"select COD_DUE_ITEM from PROCESSO_DUE_ITEM where PRODUTO = 'a outra'"_qs);
    EXPECT_EQ(item.value(u"COD_DUE_ITEM"_qs).toInteger(), taken.toLongLong() + 1);
    EXPECT_EQ(a.dm.cdsProcesso().changeCount(), 0);
    EXPECT_EQ(other.scalar(u"select COD_DUE_ITEM from PROCESSO_DUE_ITEM where PRODUTO = 'esta'"_qs),
              QString::number(taken.toLongLong() + 1));

    // The next save, on another row, goes through.
    item.first();
    item.edit();
    item.setValue(u"DESCRICAO_COMPLEMENTAR"_qs, u"depois"_qs);
    EXPECT_NO_THROW(item.post());
    EXPECT_EQ(a.dm.cdsProcesso().changeCount(), 0);
    other.exec(u"delete from PROCESSO_DUE_ITEM where PRODUTO in ('esta', 'a outra')"_qs);
}

// Another workstation takes every number this one tries: after a few tries the error stands, with a
// clear message, and the row waits for the next save; nothing is stored twice.
TEST(ServerConnection, ClashesWithoutEndStopAfterAFewTriesAndLeaveTheRowPending) {
    Workstation a(serverDatabase());
    a.open(1);
    OtherClient other;
    int inserts = 0;
    a.dm.dspProcesso().setStatementLog([&](const QString& sql) {
        if (!sql.startsWith(u"INSERT INTO \"PROCESSO_DUE_ITEM\""_qs)) return;
        ++inserts;
        other.exec(u"insert into PROCESSO_DUE_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM, PRODUTO) "
                   u"select 1, 1, max(COD_DUE_ITEM) + 1, 'outra estação' from PROCESSO_DUE_ITEM "
                   u"where COD_PROCESSO = 1 and COD_PROCESSO_DUE = 1"_qs);
    });
    RecordSet& item = a.dm.cdsProcesso_DUE_Item();
    item.append();
    item.setValue(u"PRODUTO"_qs, u"teimoso"_qs);
    try {
        item.post();
        FAIL() << "the clashes did not stop the save";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith(u"Não foi possível gravar o novo registro de PROCESSO_DUE_ITEM"_qs))
            << error.message().toStdString();
    }
    EXPECT_EQ(inserts, 5);
    EXPECT_GT(a.dm.cdsProcesso().changeCount(), 0);
    EXPECT_EQ(other.count(u"PROCESSO_DUE_ITEM"_qs, u"PRODUTO = 'teimoso'"_qs), 0);

    a.dm.dspProcesso().setStatementLog({});
    a.dm.cdsProcesso().applyUpdates();
    EXPECT_EQ(a.dm.cdsProcesso().changeCount(), 0);
    EXPECT_EQ(other.count(u"PROCESSO_DUE_ITEM"_qs, u"PRODUTO = 'teimoso'"_qs), 1);
    other.exec(u"delete from PROCESSO_DUE_ITEM where PRODUTO in ('teimoso', 'outra estação')"_qs);
}

// The server stops in the middle of an apply of a few hundred rows: the apply fails with the
// server's text, the changes stay pending, the next action says the connection is gone, and once
// the server is back the module connects again on the next action and writes them.
TEST(ServerConnection, AServerLostInTheMiddleOfAnApplyLeavesTheChangesPending) {
    REQUIRE_SERVER_CONTROL();
    Workstation a(serverDatabase());
    a.open(1);
    OtherClient before;
    const qint64 stored = before.count(u"PROCESSO_DUE_ITEM_NF_REF"_qs, u"COD_PROCESSO = 1"_qs);
    // Rows of a set without posting rules wait for one apply.
    RecordSet& nfRef = a.dm.recordSet(u"cdsProcesso_DUE_Item_NF_Ref"_qs);
    for (int i = 1; i <= 300; ++i) {
        nfRef.append();
        nfRef.setValue(u"COD_PROCESSO"_qs, 1);
        nfRef.setValue(u"COD_PROCESSO_DUE"_qs, 1);
        nfRef.setValue(u"COD_PROCESSO_DUE_ITEM"_qs, 1);
        nfRef.setValue(u"COD_DUE_ITEM_NF_REF"_qs, 1000 + i);
        nfRef.setValue(u"CHAVE"_qs, QString::number(i));
        nfRef.post();
    }
    RecordSet& processo = a.dm.cdsProcesso();
    ASSERT_EQ(processo.changeCount(), 300);
    int statements = 0;
    a.dm.dspProcesso().setStatementLog([&](const QString&) {
        if (++statements == 150) ASSERT_TRUE(serverControl("kill"));
    });
    try {
        processo.applyUpdates();
        FAIL() << "the apply did not fail";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith(u"A conexão com o banco de dados foi perdida: "_qs))
            << error.message().toStdString();
        EXPECT_GT(error.message().size(), 50) << "the server's text is missing";
    }
    EXPECT_EQ(processo.changeCount(), 300);
    a.dm.dspProcesso().setStatementLog({});
    try {
        processo.applyUpdates();
        FAIL() << "the apply on a stopped server did not fail";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith(u"Não foi possível refazer a conexão com o banco de dados: "_qs))
            << error.message().toStdString();
    }
    EXPECT_EQ(processo.changeCount(), 300);

    ASSERT_TRUE(serverControl("start"));
    OtherClient after;
    EXPECT_EQ(after.count(u"PROCESSO_DUE_ITEM_NF_REF"_qs, u"COD_PROCESSO = 1"_qs), stored);
    processo.applyUpdates();
    EXPECT_EQ(processo.changeCount(), 0);
    EXPECT_EQ(after.count(u"PROCESSO_DUE_ITEM_NF_REF"_qs, u"COD_PROCESSO = 1"_qs), stored + 300);
    after.exec(u"delete from PROCESSO_DUE_ITEM_NF_REF where COD_DUE_ITEM_NF_REF > 1000"_qs);
}

// The server stopped and started again between two actions: the first action after the stop gives
// a clear message and changes nothing; the module carries on once the server is back.
TEST(ServerConnection, TheModuleCarriesOnWhenTheServerComesBack) {
    REQUIRE_SERVER_CONTROL();
    Workstation a(serverDatabase());
    a.open(1);
    ASSERT_TRUE(serverControl("stop"));
    RecordSet& item = a.dm.cdsProcesso_DUE_Item();
    item.append();
    item.setValue(u"PRODUTO"_qs, u"depois da parada"_qs);
    try {
        item.post();
        FAIL() << "the post on a stopped server did not fail";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith(u"A conexão com o banco de dados foi perdida: "_qs))
            << error.message().toStdString();
    }
    EXPECT_EQ(item.state(), RecordSet::State::Insert); // refused: the row is still being inserted
    try {
        item.post();
        FAIL() << "the post on a stopped server did not fail";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith(u"Não foi possível refazer a conexão com o banco de dados: "_qs))
            << error.message().toStdString();
    }

    ASSERT_TRUE(serverControl("start"));
    EXPECT_NO_THROW(item.post());
    EXPECT_EQ(a.dm.cdsProcesso().changeCount(), 0);
    OtherClient check;
    EXPECT_EQ(check.count(u"PROCESSO_DUE_ITEM"_qs, u"PRODUTO = 'depois da parada'"_qs), 1);
    check.exec(u"delete from PROCESSO_DUE_ITEM where PRODUTO = 'depois da parada'"_qs);
}

} // namespace
