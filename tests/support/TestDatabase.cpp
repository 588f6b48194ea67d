/*
 * Builds a fresh embedded database file in a temporary folder, runs the schema script and, if
 * asked, the demo data. Each helper then opens its own new connection and transaction, so a test
 * sees only committed state, as another workstation would. folder_ is declared before path_ and so
 * is built first, which the constructor needs because path_ is taken from it.
 */
#include "support/TestDatabase.h"

#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/SqlScript.h"

TestDatabase::TestDatabase(Content content) : path_(folder_.file(u"test.fdb"_qs)) {
    FbConnection::createDatabase(path_);
    auto connection = connect();
    SqlScript::runFile(*connection, QString::fromUtf8(REROVO_SCHEMA));
    if (content == Content::DemoData) SqlScript::runFile(*connection, QString::fromUtf8(REROVO_DEMO_DATA));
}

std::unique_ptr<FbConnection> TestDatabase::connect() const {
    return std::make_unique<FbConnection>(FbConnection::Params{path_, TDM::kUser, TDM::kPassword, TDM::kRole});
}

void TestDatabase::exec(const QString& sql) const {
    auto connection = connect();
    FbTransaction transaction(*connection, FbTransaction::Mode::Write);
    FbStatement(transaction, sql).execute();
    transaction.commit();
}

void TestDatabase::execScript(const QString& script) const {
    auto connection = connect();
    SqlScript::run(*connection, script);
}

QString TestDatabase::scalar(const QString& sql) const {
    auto connection = connect();
    FbTransaction transaction(*connection, FbTransaction::Mode::Read);
    FbStatement statement(transaction, sql);
    statement.open();
    // A query with no rows gives an empty string rather than an error.
    return statement.fetch() ? statement.column(0).toText() : QString();
}

QStringList TestDatabase::rows(const QString& sql) const {
    auto connection = connect();
    FbTransaction transaction(*connection, FbTransaction::Mode::Read);
    FbStatement statement(transaction, sql);
    statement.open();
    QStringList rows;
    while (statement.fetch()) {
        QStringList columns;
        // Columns are joined with '|' and rows keep the order the query returns, so callers that
        // need a fixed order put it in the SQL.
        for (int c = 0; c < static_cast<int>(statement.columns().size()); ++c) columns << statement.column(c).toText();
        rows << columns.join(u'|');
    }
    return rows;
}

qint64 TestDatabase::count(const QString& table, const QString& where) const {
    // The where text is pasted in unchanged and an empty one counts every row: count("T", "A = 1")
    // runs select count(*) from T where A = 1.
    return scalar(u"select count(*) from "_qs + table + (where.isEmpty() ? QString() : u" where "_qs + where))
        .toLongLong();
}
