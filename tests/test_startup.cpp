/*
 * Tests the data module's startup. It takes the database location from the first argument, or from
 * the host INI file when that argument is empty, opens the nine reference record sets in a fixed
 * order, and on failure shows one message and requests a quit. A global gtest environment creates
 * the QCoreApplication before any test runs. DataModuleFixture supplies the database, the prompts
 * and the quit counter, and makeDataModule takes the program arguments.
 */
#include "support/DataModuleFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The program makes its Qt application first, and with it the UTF-8 locale that the Firebird
// client reads file names with from its first call on; so do these tests.
class QtApplicationFirst : public ::testing::Environment {
public:
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life. The application is created once and never deleted.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_startup";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
};
// Registered during static initialisation, so gtest runs SetUp before the first test.
const ::testing::Environment* const kQtApplicationFirst = ::testing::AddGlobalTestEnvironment(new QtApplicationFirst);

const QStringList kReferenceOrder = {u"cdsClientes"_qs, u"cdsExportador"_qs, u"cdsDespachante"_qs,
                                     u"cdsMoeda"_qs, u"cdsConfiguracoesCertificado"_qs, u"cdsNCM_Atributo"_qs,
                                     u"cdsNCM_Destaque"_qs, u"cdsNCM"_qs, u"cdsUnidadeNCM"_qs};

// Every set is open and on its first record, the row counts match the tables and cdsMoeda is
// sorted by code. The process, search and NFe temp sets stay closed.
TEST(Startup, OpensTheNineReferenceSetsInOrderWithEveryRowOnTheFirst) {
    DataModuleFixture f;
    auto dm = f.makeDataModule();
    EXPECT_TRUE(f.prompts.shown.empty());
    EXPECT_EQ(f.quitRequests, 0);
    QStringList order;
    for (RecordSet* set : dm->referenceSets()) {
        order << set->name();
        EXPECT_TRUE(set->active()) << set->name().toStdString();
        EXPECT_EQ(set->recNo(), 0) << set->name().toStdString();
    }
    EXPECT_EQ(order, kReferenceOrder);
    EXPECT_EQ(dm->recordSet(u"cdsMoeda"_qs).recordCount(), f.db.count(u"TB_MOEDA"_qs));
    EXPECT_EQ(dm->recordSet(u"cdsNCM_Atributo"_qs).recordCount(), f.db.count(u"TB_NCM_ATRIBUTO"_qs));
    EXPECT_EQ(dm->recordSet(u"cdsMoeda"_qs).text(u"SIMBOLO"_qs), u"USD"_qs); // ordered by code: 220 first
    EXPECT_EQ(dm->recordSet(u"cdsNCM"_qs).text(u"NCM"_qs), u"09011110"_qs);
    EXPECT_FALSE(dm->cdsProcesso().active());
    EXPECT_FALSE(dm->cdsPesquisa().active());
    EXPECT_FALSE(dm->cdsNFeTemp().active());
}

TEST(Startup, TheHostIniFileNamesTheDatabaseWhenTheFirstArgumentIsEmpty) {
    DataModuleFixture f;
    // The INI uses CRLF line endings and spaces around "="; the accented test writes "[CONEXAO]"
    // and "DATABASE=", so section and key are found either way.
    f.db.folder().write(u"QUELBRA.INI"_qs, u"[conexao]\r\ndatabase = "_qs + f.db.path() + u"\r\n"_qs);
    // The empty first argument sends the lookup to the INI, and the second argument plays no part.
    auto dm = f.makeDataModule({QString(), u"ignorado"_qs});
    EXPECT_TRUE(dm->connected());
    EXPECT_TRUE(f.prompts.shown.empty());
}

// The location reaches the client in the file system's own encoding, whether it came from the
// command line or from the host system's Windows-1252 INI file.
TEST(Startup, ADatabasePathWithAccentsOpensFromTheCommandLineAndFromTheHostIni) {
    // Runs once with the path as an argument and once through the INI, each with its own fixture.
    for (const bool fromIni : {false, true}) {
        DataModuleFixture f;
        const QString folder = f.db.folder().file(u"Exportação Ágil"_qs);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + u"/BASE_PREÇOS.FDB"_qs;
        ASSERT_TRUE(QFile::copy(f.db.path(), path));
        if (fromIni) f.db.folder().write(u"QUELBRA.INI"_qs, u"[CONEXAO]\r\nDATABASE="_qs + path + u"\r\n"_qs);
        auto dm = f.makeDataModule({fromIni ? QString() : path});
        EXPECT_TRUE(dm->connected()) << (fromIni ? "INI: " : "argument: ") << f.prompts.texts().join(u'\n').toStdString();
        EXPECT_TRUE(f.prompts.shown.empty());
    }
}

TEST(Startup, AnUnreachableDatabaseShowsTheFirstMessageAndEnds) {
    // Covers both a path that does not exist and no argument with no INI. Each shows exactly one
    // message, and the size check requires text after the fixed prefix.
    for (const QStringList& arguments : {QStringList{u"/tmp/nao-existe/banco.fdb"_qs}, QStringList{}}) {
        DataModuleFixture f(TestDatabase::Content::SchemaOnly); // no QUELBRA.INI: empty location
        auto dm = f.makeDataModule(arguments);
        ASSERT_EQ(f.prompts.shown.size(), 1u);
        EXPECT_TRUE(f.prompts.shown[0].text.startsWith(u"Não foi possível carregar o sistema - BD Firebird. Exception: "_qs))
            << f.prompts.shown[0].text.toStdString();
        EXPECT_GT(f.prompts.shown[0].text.size(), 63);
        // One quit request, no connection, and not a single reference set opened.
        EXPECT_EQ(f.quitRequests, 1);
        EXPECT_FALSE(dm->connected());
        for (RecordSet* set : dm->referenceSets()) EXPECT_FALSE(set->active());
    }
}

// Opening stops at the first failing set: the message names cdsMoeda and the missing table, the
// three sets before it stay open, and it and all later ones stay closed.
TEST(Startup, AMissingReferenceTableNamesItsSetAndLeavesTheRestClosed) {
    DataModuleFixture f;
    f.db.exec(u"drop table TB_MOEDA"_qs);
    auto dm = f.makeDataModule();
    ASSERT_EQ(f.prompts.shown.size(), 1u);
    const QString text = f.prompts.shown[0].text;
    EXPECT_TRUE(text.startsWith(u"Não foi possível carregar o sistema - cdsMoeda. Exception: "_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"TB_MOEDA"_qs)) << text.toStdString();
    EXPECT_EQ(f.quitRequests, 1);
    for (RecordSet* set : dm->referenceSets())
        EXPECT_EQ(set->active(), kReferenceOrder.indexOf(set->name()) < 3) << set->name().toStdString();
}

// An extra column in TB_MOEDA is not carried; cdsMoeda keeps its three declared fields.
TEST(Startup, OnlyTheDeclaredColumnsAreCarried) {
    DataModuleFixture f;
    f.db.exec(u"alter table TB_MOEDA add COLUNA_DO_QUELBRA varchar(10)"_qs);
    auto dm = f.makeDataModule();
    EXPECT_TRUE(f.prompts.shown.empty());
    RecordSet& moeda = dm->recordSet(u"cdsMoeda"_qs);
    EXPECT_EQ(moeda.fields().size(), 3u);
    EXPECT_EQ(moeda.fieldIndex(u"COLUNA_DO_QUELBRA"_qs), -1);
}

// With only the schema, every set still opens, empty, and no message is shown.
TEST(Startup, EmptyReferenceTablesLoadEmpty) {
    DataModuleFixture f(TestDatabase::Content::SchemaOnly);
    auto dm = f.makeDataModule();
    EXPECT_TRUE(f.prompts.shown.empty());
    for (RecordSet* set : dm->referenceSets()) {
        EXPECT_TRUE(set->active());
        EXPECT_TRUE(set->isEmpty());
    }
}

// A row added in memory without CODIGO fails on post, and cancel leaves the insert. CNPJ is stored
// as digits only, so the formatted value is not found.
TEST(ReferenceSets, RowsInsertedInMemoryFollowTheRequiredRule) {
    DataModuleFixture f;
    auto dm = f.makeDataModule();
    RecordSet& units = dm->recordSet(u"cdsUnidadeNCM"_qs);
    EXPECT_TRUE(units.locate(u"SIGLA"_qs, u"kg"_qs, true));
    units.append();
    units.setValue(u"SIGLA"_qs, u"CX"_qs);
    EXPECT_THROW(units.post(), AppError); // CODIGO is required
    units.cancel();
    RecordSet& exporters = dm->recordSet(u"cdsExportador"_qs);
    EXPECT_FALSE(exporters.locate(u"CNPJ"_qs, u"12.345.678/0001-95"_qs)); // stored as digits only
    EXPECT_TRUE(exporters.locate(u"CNPJ"_qs, u"12345678000195"_qs));
}

} // namespace
