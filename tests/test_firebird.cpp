/*
 * Runs the database layer against a real Firebird database made by TestDatabase. It covers
 * named-parameter parsing, typed values in both directions, column metadata, affected-row counts,
 * server error text, read-committed visibility, rollback on scope exit, the lock timeout and
 * detaching after an interrupted wait. Each FirebirdLayer test gets a fresh TestDatabase and one
 * connection. Statements are built on an FbTransaction, and parameters are set by name or by
 * zero-based position. Then execute() makes changes, or open() and fetch() read rows. A
 * transaction left uncommitted when it leaves scope is rolled back.
 */
#include "base/AppError.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/NamedParameters.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

TEST(NamedParameters, TurnsNamesIntoPlaceholdersOutsideQuotesAndComments) {
    const auto parsed = NamedParameters::parse(
        u"select ':NAO', \":NAO\" from T -- :NAO\n where A = :Cod and /* :NAO */ B = :COD or C = ?"_qs);
    EXPECT_EQ(parsed.positionalSql,
              u"select ':NAO', \":NAO\" from T -- :NAO\n where A = ? and /* :NAO */ B = ? or C = ?"_qs);
    EXPECT_EQ(parsed.names, (QStringList{u"COD"_qs, u"COD"_qs, QString()}));
}

class FirebirdLayer : public ::testing::Test {
protected:
    TestDatabase db;
    // Members are initialised in declaration order, so this runs after db and opens the database
    // the fixture just made; it is also destroyed before db.
    std::unique_ptr<FbConnection> connection = db.connect();
};

TEST_F(FirebirdLayer, TypedValuesTravelBothWaysWithWindows1252Text) {
    {
        FbTransaction t(*connection, FbTransaction::Mode::Write);
        FbStatement insert(t, u"insert into PROCESSO (COD_PROCESSO, REFERENCIA, CLIENTE_DESC, OPERACAO, DATA) "
                              u"values (:COD, :REF, :DESCR, :OP, :DATA)"_qs);
        // Lower-case "cod" finds :COD, because parameter names are matched without case.
        insert.setParameter(u"cod"_qs, 7);
        insert.setParameter(u"REF"_qs, u"AÇÚCAR-1 “€”"_qs);
        // An empty Value is written as SQL NULL, which the read below checks on CLIENTE_DESC.
        insert.setParameter(u"DESCR"_qs, Value());
        insert.setParameter(u"OP"_qs, u"E"_qs);
        insert.setParameter(u"DATA"_qs, QDate(2024, 2, 29));
        insert.execute();
        FbStatement due(t, u"insert into PROCESSO_DUE (COD_PROCESSO, COD_DUE, TAXA, REG_DATA) values (7, 1, ?, ?)"_qs);
        // Positional parameters count from zero, in the order the ? marks appear in the text.
        due.setParameter(0, 4.97123456789);
        due.setParameter(1, QDateTime(QDate(2024, 3, 5), QTime(8, 15, 30, 250)));
        due.execute();
        t.commit();
    }
    // The bytes in the database are Windows-1252, as the host system keeps them.
    EXPECT_EQ(db.scalar(u"select octet_length(REFERENCIA) from PROCESSO"_qs), u"12"_qs);

    FbTransaction t(*connection, FbTransaction::Mode::Read);
    FbStatement select(t, u"select p.*, d.TAXA, d.REG_DATA from PROCESSO p join PROCESSO_DUE d "
                          u"on d.COD_PROCESSO = p.COD_PROCESSO where p.COD_PROCESSO = :COD"_qs);
    select.setParameter(u"COD"_qs, u"7"_qs); // the engine converts text for an integer column
    select.open();
    ASSERT_TRUE(select.fetch());
    // Column lookup ignores case, so "referencia" finds REFERENCIA, and the bytes come back
    // decoded to the Unicode string that was written.
    EXPECT_EQ(select.column(select.columnIndex(u"referencia"_qs)).toText(), u"AÇÚCAR-1 “€”"_qs);
    EXPECT_TRUE(select.column(select.columnIndex(u"CLIENTE_DESC"_qs)).isNull());
    EXPECT_EQ(select.column(select.columnIndex(u"COD_PROCESSO"_qs)).kind(), Value::Kind::Integer);
    EXPECT_EQ(select.column(select.columnIndex(u"DATA"_qs)).toDate(), QDate(2024, 2, 29));
    // Exact equality: the stored number returns with no rounding, and the 250 ms of REG_DATA
    // survive too.
    EXPECT_EQ(select.column(select.columnIndex(u"TAXA"_qs)).toDouble(), 4.97123456789);
    EXPECT_EQ(select.column(select.columnIndex(u"REG_DATA"_qs)).toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(8, 15, 30, 250)));
    // Only one PROCESSO_DUE row matches, so the second fetch reports the end.
    EXPECT_FALSE(select.fetch());
}

TEST_F(FirebirdLayer, CharKeepsItsBlanksAndMetadataComesFromTheDatabase) {
    db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA, OPERACAO) values (1, 'R', 'E')"_qs);
    db.exec(u"insert into CLIENTES (CODIGO, TIPO_PESSOA, NOME) values (1, NULL, 'x')"_qs);
    FbTransaction t(*connection, FbTransaction::Mode::Read);
    FbStatement select(t, u"select CODIGO, NOME, cast('ab' as char(4)) as PADDED from CLIENTES"_qs);
    select.open();
    ASSERT_TRUE(select.fetch());
    // A CHAR(4) value keeps its trailing blanks, so "ab" comes back followed by two spaces.
    EXPECT_EQ(select.column(2).toText(), u"ab  "_qs);
    ASSERT_EQ(select.columns().size(), 3u);
    EXPECT_EQ(select.columns()[1].name, u"NOME"_qs);
    // name, length and nullable describe the column, not the data: NOME holds 'x' yet reports 60.
    EXPECT_EQ(select.columns()[1].length, 60u);
    EXPECT_FALSE(select.columns()[0].nullable);
}

TEST_F(FirebirdLayer, AffectedRowsAndServerMessages) {
    db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (1, 'A')"_qs);
    db.exec(u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (2, 'A')"_qs);
    FbTransaction t(*connection, FbTransaction::Mode::Write);
    FbStatement update(t, u"update PROCESSO set REF_CLIENTE = 'x' where REFERENCIA = ?"_qs);
    update.setParameter(0, u"A"_qs);
    // execute() returns the number of rows changed, here both rows with REFERENCIA 'A'.
    EXPECT_EQ(update.execute(), 2u);
    try {
        // Code 1 already exists, so the insert breaks the primary key. The server message naming
        // the constraint arrives as an AppError.
        FbStatement(t, u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (1, 'B')"_qs).execute();
        FAIL() << "duplicate key accepted";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(u"PK_PROCESSO"_qs)) << e.message().toStdString();
    }
    try {
        // Only the constructor runs here and it already throws, so the unknown table is reported
        // when the text is prepared, before any execute or open.
        FbStatement(t, u"select * from TABELA_QUE_NAO_EXISTE"_qs);
        FAIL() << "unknown table accepted";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(u"TABELA_QUE_NAO_EXISTE"_qs)) << e.message().toStdString();
    }
}

TEST_F(FirebirdLayer, ReadsSeeWhatOthersCommittedAndRollbackUndoes) {
    // A second connection to the same database, so its uncommitted writes are invisible to the
    // first one.
    auto other = db.connect();
    {
        FbTransaction write(*other, FbTransaction::Mode::Write);
        FbStatement(write, u"insert into PROCESSO (COD_PROCESSO, REFERENCIA) values (1, 'A')"_qs).execute();
        // not committed: a read-committed reader does not see it and does not wait for it
        FbTransaction read(*connection, FbTransaction::Mode::Read);
        FbStatement count(read, u"select count(*) from PROCESSO"_qs);
        count.open();
        ASSERT_TRUE(count.fetch());
        EXPECT_EQ(count.column(0).toInteger(), 0);
        write.commit();
        FbStatement again(read, u"select count(*) from PROCESSO"_qs);
        again.open();
        ASSERT_TRUE(again.fetch());
        EXPECT_EQ(again.column(0).toInteger(), 1); // the same transaction sees the new commit
    }
    {
        FbTransaction write(*connection, FbTransaction::Mode::Write);
        FbStatement(write, u"delete from PROCESSO"_qs).execute();
    } // rolled back when it went out of scope
    // Only the row committed through the other connection remains, showing the delete did not
    // persist.
    EXPECT_EQ(db.count(u"PROCESSO"_qs), 1);
}

TEST(FirebirdConnection, MissingDatabaseGivesTheServerMessage) {
    TempFolder folder;
    try {
        // The fourth member is left empty. Attaching to a file that does not exist throws, and the
        // error text includes the file name.
        FbConnection c({folder.file(u"nao-existe.fdb"_qs), u"SYSDBA"_qs, u"x"_qs, {}});
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(u"nao-existe.fdb"_qs)) << e.message().toStdString();
    }
}

// A write that meets a row another transaction holds waits for it, but not without end.
TEST_F(FirebirdLayer, WriteTransactionsWaitOnLocksForABoundedTime) {
    FbTransaction write(*connection, FbTransaction::Mode::Write);
    // MON$TRANSACTIONS describes the current transaction with the lock timeout it was started
    // with, so this reads the bound the server really applies.
    FbStatement timeout(write, u"select MON$LOCK_TIMEOUT from MON$TRANSACTIONS where MON$TRANSACTION_ID = CURRENT_TRANSACTION"_qs);
    timeout.open();
    ASSERT_TRUE(timeout.fetch());
    EXPECT_EQ(timeout.column(0).toInteger(), FbTransaction::kLockTimeoutSeconds);
    // Pins the constant as well, so a change to it shows up here and not only in the server value.
    EXPECT_EQ(FbTransaction::kLockTimeoutSeconds, 30);
}

// A signal that interrupted an earlier wait of the thread (the window's event loop, when the
// program is asked to end) must not keep the last detach from returning.
TEST(FirebirdConnection, LastDetachReturnsAfterAnInterruptedWait) {
    TestDatabase db;
    std::unique_ptr<FbConnection> connection = db.connect();
    std::promise<void> detached;
    std::future<void> done = detached.get_future();
    std::thread closing([&] {
        // errno holds EINTR when the reset starts, as an earlier interrupted wait would leave it,
        // so the detach begins with that value in place.
        errno = EINTR;
        connection.reset();
        detached.set_value();
    });
    // The promise is set only after reset() returns, so 20 seconds without it counts as a detach
    // that never returned.
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the detach did not return";
        std::_Exit(EXIT_FAILURE); // the thread spins for ever: nothing else can end it
    }
    // Reached only after the thread has set the promise, so join returns promptly.
    closing.join();
}

} // namespace
