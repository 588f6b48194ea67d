/*
 * Exercises the Portal Único NF-e lookup and its import into DU-E items. The tests run against a
 * local HTTPS portal object that records every request it receives, and a database filled from a
 * fixed script. The Portal fixture seeds the tables, copies certificate files into the database
 * folder, writes VADIDI.INI pointing at the portal and a CA file, and opens the process data
 * module lazily on first use. query and import build a fresh PortalNFeQuery or NFeImport on each
 * call, over the same data module, prompts, boxes and surroundings. Scripted prompt answers are
 * queued before a call and consumed in order, and the assertions then read back requests, prompt
 * texts, log files and stored rows.
 */
#include "PortalStandIn.h"
#include "base/DocumentGuard.h"
#include "base/Surroundings.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"
#include "data/Provider.h"
#include "data/RecordSet.h"
#include "portal/NFeImport.h"
#include "portal/PortalNFeQuery.h"
#include "portal/UnitRegistry.h"
#include "support/DataModuleFixture.h"
#include "support/MapBoxes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A 44-character key. The typed forms used in the tests reduce to it once their separators are
// dropped, and the GET target carries it unchanged.
const QString kKey = u"35240112345678000195550010000012341000012345"_qs;
// Folder, given at build time by a macro, holding client.pem, other-client.pem, ca.pem and
// other-ca.pem; the portal object is built from it too.
const QString kCerts = QString::fromUtf8(REROVO_PORTAL_CERTS);

// A process with one DU-E, two NCMs with attributes, two units and one certificate.
const char16_t* kData = uR"SQL(
INSERT INTO PROCESSO (COD_PROCESSO, REFERENCIA) VALUES (1, 'EXP-0001');
INSERT INTO PROCESSO_DUE (COD_PROCESSO, COD_DUE) VALUES (1, 1);
INSERT INTO TB_NCM (CODIGO, NCM, NCM_DESTAQUE, DESCRICAO, UNIDADE_MEDIDA) VALUES (7, '84713012', '00', 'Computadores', 11);
INSERT INTO TB_NCM (CODIGO, NCM, NCM_DESTAQUE, DESCRICAO, UNIDADE_MEDIDA) VALUES (8, '09011110', '00', 'Café', 10);
INSERT INTO TB_NCM_ATRIBUTO (CODIGO, NCM, COD_ATT, ATRIBUTO, DESCRICAO, OBRIGATORIO, APRESENTACAO, QTDE_MAXIMA) VALUES (101, '84713012', 'ATT_1', '01', 'Portátil', 'Sim', 'Lista', 1);
INSERT INTO TB_NCM_ATRIBUTO (CODIGO, NCM, COD_ATT, ATRIBUTO, DESCRICAO, OBRIGATORIO, APRESENTACAO, QTDE_MAXIMA) VALUES (102, '84713012', 'ATT_2', '02', 'De mesa', 'Não', 'Lista', 2);
INSERT INTO TB_NCM_ATRIBUTO (CODIGO, NCM, COD_ATT, ATRIBUTO, DESCRICAO, OBRIGATORIO, APRESENTACAO, QTDE_MAXIMA) VALUES (201, '09011110', 'ATT_9', '09', 'Em grão', 'Sim', 'Texto', 1);
INSERT INTO TB_UNIDADE_MEDIDA (CODIGO, DESCRICAO, SIGLA) VALUES (10, 'QUILOGRAMA LIQUIDO', 'KG');
INSERT INTO TB_UNIDADE_MEDIDA (CODIGO, DESCRICAO, SIGLA) VALUES (11, 'UNIDADE', 'UN');
INSERT INTO CONFIGURACOES_CERTIFICADO (COD_CONFIGURACOES_CERT, NOME, ARQUIVO) VALUES (1, 'e-CNPJ', 'CERTIFICADOS\cliente.pem');
)SQL";

// Wraps item objects into a minimal NF-e body; e.g. two items a and b give
// {"chave":"x","itens":[a,b]} as UTF-8.
QByteArray nfe(const QStringList& items) { return ("{\"chave\":\"x\",\"itens\":[" + items.join(u',') + "]}").toUtf8(); }

class Portal : public ::testing::Test {
public:
    // The database starts with the schema only, so every row the tests see comes from kData or
    // from the tests themselves.
    Portal() : f(TestDatabase::Content::SchemaOnly), portal(kCerts) {}

    void SetUp() override {
        // The script must run before the data module opens, since openDue looks up reference
        // EXP-0001 among these rows.
        f.db.execScript(QString::fromUtf16(kData));
        const QDir folder(f.db.folder().path());
        // LOG receives copies of portal responses; tests that fail before a response arrives
        // expect it to stay empty.
        folder.mkdir(u"LOG"_qs);
        folder.mkdir(u"CERTIFICADOS"_qs);
        // The stored row says 'CERTIFICADOS\cliente.pem' with a backslash while the file lands
        // under CERTIFICADOS/, and the tests rely on both separators resolving to the same file.
        QFile::copy(kCerts + u"/client.pem"_qs, folder.filePath(u"CERTIFICADOS/cliente.pem"_qs));
        // estranho.pem is issued by another CA; it is only used when a case points the certificate
        // rows at it.
        QFile::copy(kCerts + u"/other-client.pem"_qs, folder.filePath(u"CERTIFICADOS/estranho.pem"_qs));
        vadidi();
        surroundings.programFolder = f.db.folder().path();
        surroundings.workingFolder = f.db.folder().path();
        // A fixed clock makes the timestamp in the log file name predictable, as in
        // RESPONSE-NFE-0080012345-050324143000.JSON.
        surroundings.clock = &f.clock;
        // This box text becomes the shipment part of the log file name.
        boxes.texts[u"edtEmbarque"_qs] = u"0080012345"_qs;
    }

    // Writes CRLF lines with the portal URL plus a trailing slash and the CA file; extra is
    // appended after CA-FILE, e.g. "R-TIMEOUT=200\r\n". Passing other-ca.pem leaves the portal's
    // own certificate unvouched for.
    void vadidi(const QString& extra = {}, const QString& roots = u"ca.pem"_qs) {
        f.db.folder().write(u"VADIDI.INI"_qs, u"[CONEXAO]\r\nPORTAL-URL="_qs + portal.baseUrl() + u"/\r\nCA-FILE="_qs +
                                                  kCerts + u'/' + roots + u"\r\n"_qs + extra);
    }
    // Opens the process by its reference so the DU-E item data sets have a parent to attach to.
    void openDue() {
        dm = f.makeDataModule();
        RecordSet& processo = dm->cdsProcesso();
        processo.setParam(u"NUM_REFERENCIA"_qs, u"EXP-0001"_qs);
        processo.open();
    }
    // Creates the data module on first use; dm.reset() forces a fresh one on the next call,
    // dropping any unposted rows.
    TDM& DM() {
        if (!dm) openDue();
        return *dm;
    }
    // A new query object per call, so nothing survives between calls except through the data
    // module and the prompts.
    QByteArray query(const QString& key = kKey) { return PortalNFeQuery(DM(), f.prompts, boxes, surroundings).Portal_ConsultaNFe(key); }
    void import(const QString& key = kKey) { NFeImport(DM(), f.prompts, boxes, surroundings).RetornoConsulta_PortalNFe(key); }
    QString cell(const QString& sql) const { return f.db.scalar(sql); }
    // Reads in its own read transaction and returns the first column of each row as text, in the
    // order the SQL gives.
    QStringList rows(const QString& sql) const {
        auto connection = f.db.connect();
        FbTransaction transaction(*connection, FbTransaction::Mode::Read);
        FbStatement statement(transaction, sql);
        statement.open();
        QStringList list;
        while (statement.fetch()) list << statement.column(0).toText();
        return list;
    }
    // The column text is pasted into the SQL as is, so it may be an expression such as a
    // concatenation.
    QString item(int number, const QString& column) const {
        return cell(u"select %1 from PROCESSO_DUE_ITEM where ITEM = %2"_qs.arg(column).arg(number));
    }
    // File names only, sorted by name.
    QStringList logs() const { return QDir(f.db.folder().file(u"LOG"_qs)).entryList(QDir::Files, QDir::Name); }
    // The SQL text of the last pick list, shown through dspPesquisa.
    QString pickQuery() { return DM().dspPesquisa().table().queryText; }

    DataModuleFixture f;
    PortalStandIn portal;
    MapBoxes boxes;
    Surroundings surroundings;
    std::unique_ptr<TDM> dm;
};

// ---- the session and the query ----

TEST_F(Portal, TheTwoRequestsCarryExactlyTheirHeadersCookieAndCleanedKey) {
    // A trailing newline, a UTF-8 'ç' and a space make any trimming or re-encoding of the body
    // fail the byte-for-byte check.
    const QByteArray body = nfe({u"{\"numeroItem\":1}"_qs}) + "\n\xc3\xa7 ";
    portal.setNFe(kKey, body);
    // Dots, dashes, spaces, slashes and a backslash must all be stripped to yield kKey in the GET
    // target.
    const QString typed = u"3524.0112-3456 7800/0195\\55001-0000.0123 4100/0012345"_qs;
    EXPECT_EQ(query(typed), body); // byte for byte
    EXPECT_TRUE(f.prompts.shown.empty()); // one certificate: nothing asked
    // The busy indicator wraps both requests as one wait.
    EXPECT_EQ(boxes.busyWaits, 1);

    const auto requests = portal.requests();
    // Exactly two requests: authentication first, then the NF-e query.
    ASSERT_EQ(requests.size(), 2u);
    const auto& auth = requests[0];
    EXPECT_EQ(auth.method, "POST");
    EXPECT_EQ(auth.target, "/portal/api/autenticar");
    EXPECT_EQ(auth.header("Role-Type"), "IMPEXP");
    EXPECT_EQ(auth.header("Content-Type"), "application/json");
    // The POST has no body but must still announce a length of zero.
    EXPECT_EQ(auth.header("Content-Length"), "0");
    EXPECT_TRUE(auth.body.isEmpty());
    // No session exists yet, so the first request carries neither cookie nor CSRF token.
    EXPECT_TRUE(auth.all("Cookie").empty());
    EXPECT_TRUE(auth.all("X-CSRF-Token").empty());

    const auto& get = requests[1];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.target, "/due/api/elaboracao/obter-nfe?danfe=" + kKey.toUtf8());
    // The role header belongs to authentication only.
    EXPECT_TRUE(get.all("Role-Type").empty());
    // The token the portal issued on authentication is echoed back on the query.
    EXPECT_EQ(get.header("X-CSRF-Token"), portal.lastCsrf());
    EXPECT_EQ(get.header("Content-Type"), "application/json");
    const auto cookies = get.all("Cookie");
    // The client adds its own Cookie line with the profile, the tab count and the issued token; it
    // is searched among all Cookie lines, since there may be several.
    EXPECT_NE(std::find(cookies.begin(), cookies.end(),
                        "PERFIL=IMPEXP; SESSION_TABS=0; JWTPCMX_USR=" + portal.lastToken()),
              cookies.end());
    // The session cookie the portal set goes back by the client's own cookie handling.
    bool sessionSent = false;
    for (const QByteArray& line : cookies) sessionSent |= line.contains(portal.lastSessionCookie());
    EXPECT_TRUE(sessionSent);
}

TEST_F(Portal, SeveralCertificatesArePickedEveryTimeAndACancelSendsNothing) {
    f.db.exec(u"INSERT INTO CONFIGURACOES_CERTIFICADO (COD_CONFIGURACOES_CERT, NOME, ARQUIVO) "
              u"VALUES (2, 'e-CPF', 'CERTIFICADOS/falta.pem')"_qs);
    // Rows 1 and 2 now point at a missing file, so the queries succeed only if the picked row 3 is
    // the one used.
    f.db.exec(u"UPDATE CONFIGURACOES_CERTIFICADO SET ARQUIVO = 'CERTIFICADOS/falta.pem' WHERE COD_CONFIGURACOES_CERT = 1"_qs);
    f.db.exec(u"INSERT INTO CONFIGURACOES_CERTIFICADO (COD_CONFIGURACOES_CERT, NOME, ARQUIVO) "
              u"VALUES (3, 'e-CNPJ novo', 'CERTIFICADOS/cliente.pem')"_qs);
    portal.setNFe(kKey, "{}");
    f.prompts.answerPick(ScriptedPrompts::chooseWhere(u"COD_CONFIGURACOES_CERT"_qs, u"3"_qs));
    f.prompts.answerPick(ScriptedPrompts::chooseWhere(u"COD_CONFIGURACOES_CERT"_qs, u"3"_qs));
    // Two queries need two picks and make two requests each, four in all.
    EXPECT_EQ(query(), QByteArray("{}"));
    EXPECT_EQ(query(), QByteArray("{}"));
    EXPECT_EQ(pickQuery(), u"SELECT nome, arquivo, cod_configuracoes_cert FROM configuracoes_certificado order by "
                           u"cod_configuracoes_cert"_qs);
    // Only the name and file columns are shown in the pick list; the code column stays hidden.
    EXPECT_EQ(f.prompts.lastPickColumns, 2);
    EXPECT_EQ(portal.requests().size(), 4u);

    // A cancelled pick ends the query with an empty result before any request is sent.
    f.prompts.answerPick(ScriptedPrompts::cancelPick());
    EXPECT_TRUE(query().isEmpty());
    EXPECT_EQ(portal.requests().size(), 4u);
    // Each pick is recorded under the data set name, one per query, including the cancelled one.
    EXPECT_EQ(f.prompts.texts(), (QStringList{u"cdsPesquisa"_qs, u"cdsPesquisa"_qs, u"cdsPesquisa"_qs}));
}

// One way to fail before the query: how to arrange it, how the message starts, a text it must
// contain, and how many requests the portal should have seen.
struct FailureBeforeQuery {
    const char* what;
    std::function<void(Portal&)> arrange;
    QString messageStart;
    QString mentions;
    size_t requests;
};
// Gives gtest a readable name for each case in failure output.
void PrintTo(const FailureBeforeQuery& c, std::ostream* os) { *os << c.what; }

class BeforeTheQuery : public Portal, public ::testing::WithParamInterface<FailureBeforeQuery> {};

// The import must throw AppError, log nothing and store no item in every case.
TEST_P(BeforeTheQuery, AFailureEndsTheImportWithAMessageThatSaysWhyAndWritesNothing) {
    const FailureBeforeQuery& c = GetParam();
    c.arrange(*this);
    portal.setNFe(kKey, nfe({u"{\"numeroItem\":1}"_qs}));
    try {
        import();
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.message().startsWith(c.messageStart)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(c.mentions)) << error.message().toStdString();
    }
    // The count separates a failed TLS handshake or connection (0) from a refusal by the portal
    // (1).
    EXPECT_EQ(portal.requests().size(), c.requests);
    EXPECT_TRUE(logs().isEmpty());
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Portal, BeforeTheQuery,
    ::testing::Values(
        FailureBeforeQuery{"no certificate file",
                           [](Portal& t) { QFile::remove(t.f.db.folder().file(u"CERTIFICADOS/cliente.pem"_qs)); },
                           u"O arquivo do certificado digital \""_qs, u"cliente.pem\" não foi encontrado."_qs, 0},
        FailureBeforeQuery{"a file that is no certificate",
                           [](Portal& t) { t.f.db.folder().write(u"CERTIFICADOS/cliente.pem"_qs, u"nada aqui"_qs); },
                           u"O arquivo do certificado digital \""_qs, u"cliente.pem\" não pôde ser usado: "_qs, 0},
        FailureBeforeQuery{"a certificate of another CA",
                           [](Portal& t) {
                               // Every certificate row is updated; the doubled backslash in C++
                               // becomes one in the SQL literal.
                               t.f.db.exec(u"UPDATE CONFIGURACOES_CERTIFICADO SET ARQUIVO = 'CERTIFICADOS\\estranho.pem'"_qs);
                           },
                           u"Não foi possível autenticar no Portal Único (https://127.0.0.1:"_qs, u"): "_qs, 0},
        FailureBeforeQuery{"a portal the trusted roots do not vouch for",
                           [](Portal& t) { t.vadidi({}, u"other-ca.pem"_qs); },
                           u"Não foi possível autenticar no Portal Único (https://127.0.0.1:"_qs, u"certificate"_qs, 0},
        FailureBeforeQuery{"authentication refused", [](Portal& t) { t.portal.failAuthentication(401); },
                           u"O Portal Único recusou a autenticação: HTTP 401 Unauthorized"_qs,
                           u"Acesso negado pelo portal de teste"_qs, 1},
        FailureBeforeQuery{"no certificate at all",
                           [](Portal& t) { t.f.db.exec(u"DELETE FROM CONFIGURACOES_CERTIFICADO"_qs); },
                           u"Nenhum certificado digital está cadastrado (CONFIGURACOES_CERTIFICADO)"_qs,
                           u"Portal Único."_qs, 0},
        FailureBeforeQuery{"nothing listening",
                           [](Portal& t) {
                               // Port 1 has nothing listening; the URL has no trailing slash and
                               // there is no CA-FILE, and the message quotes the URL as written.
                               t.f.db.folder().write(u"VADIDI.INI"_qs,
                                                     u"[CONEXAO]\r\nPORTAL-URL=https://127.0.0.1:1\r\n"_qs);
                           },
                           u"Não foi possível autenticar no Portal Único (https://127.0.0.1:1): "_qs, u"onnect"_qs, 0}));

// A failed query does not throw; the import shows one warning and stores nothing.
TEST_F(Portal, AFailedQueryGivesNothingAndTellsTheUserOnce) {
    struct Case {
        const char* what;
        std::function<void(Portal&)> arrange;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"unknown key", [](Portal&) {}, u"HTTP 404 Not Found"_qs},
        {"portal error", [](Portal& t) { t.portal.failQuery(500); }, u"HTTP 500 Internal Server Error"_qs},
        {"read time-out",
         [](Portal& t) {
             // A 200 ms read time-out against a portal that waits 2500 ms before answering.
             t.vadidi(u"R-TIMEOUT=200\r\n"_qs);
             t.portal.delayQuery(2500);
         },
         u"Tempo de leitura esgotado (200 ms sem resposta)"_qs},
    };
    // The fixture is shared across the loop, so the prompts, the failure mode, the delay and the
    // INI are reset for each case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.prompts.shown.clear();
        portal.failQuery(std::nullopt);
        portal.delayQuery(0);
        vadidi();
        c.arrange(*this);
        import(u"3524-0112"_qs);
        EXPECT_EQ(f.prompts.texts(), QStringList{u"A consulta da NF-e 35240112 no Portal Único falhou: "_qs + c.reason});
        ASSERT_EQ(f.prompts.shown.size(), 1u);
        EXPECT_EQ(f.prompts.shown[0].caption, u"Atenção"_qs);
        EXPECT_TRUE(logs().isEmpty());
        EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs), 0);
    }
}

// ---- the import ----

TEST_F(Portal, AnNcmWithTwoAttributesIsPickedOnceAndRememberedOnlyForThatImport) {
    // Three items share NCM 84713012, which has two attribute rows, so a pick is needed.
    const QString computer = u"{\"numeroItem\":%1,\"ncm\":\"84713012\",\"unidadeComercial\":\"UN\",\"valorTotalBruto\":10}"_qs;
    portal.setNFe(kKey, nfe({computer.arg(1), computer.arg(2), computer.arg(3)}));
    // A single answer is queued for three items: the choice is asked once and reused for the rest
    // of the import.
    f.prompts.answerPick(ScriptedPrompts::chooseWhere(u"CODIGO"_qs, u"102"_qs));
    import();
    EXPECT_EQ(f.prompts.texts(), QStringList{u"cdsPesquisa"_qs});
    EXPECT_EQ(pickQuery(), u"SELECT NCM, ATRIBUTO, COD_ATT, OBRIGATORIO, APRESENTACAO, DESCRICAO, CODIGO FROM "
                           u"TB_NCM_ATRIBUTO where NCM='84713012'"_qs);
    // Three columns of the pick query are shown.
    EXPECT_EQ(f.prompts.lastPickColumns, 3);
    // Every attribute row is stored under its own item.
    EXPECT_EQ(rows(u"select i.ITEM || ':' || a.COD_ATRIBUTO || ':' || a.COD_ATT || ':' || a.DESCRICAO || ':' || "
                   u"a.QTDE_MAXIMA from PROCESSO_DUE_ITEM_ATRIBUTO a join PROCESSO_DUE_ITEM i on i.COD_PROCESSO = "
                   u"a.COD_PROCESSO and i.COD_PROCESSO_DUE = a.COD_PROCESSO_DUE and i.COD_DUE_ITEM = "
                   u"a.COD_PROCESSO_DUE_ITEM order by i.ITEM"_qs),
              (QStringList{u"1:102:ATT_2:De mesa:2"_qs, u"2:102:ATT_2:De mesa:2"_qs, u"3:102:ATT_2:De mesa:2"_qs}));
    // The NCM code 7 and its unit 11 come from TB_NCM.
    EXPECT_EQ(item(3, u"NFE_NCM_CODIGO"_qs), u"7"_qs);
    EXPECT_EQ(item(3, u"NCM_UNIDADE_MEDIDA"_qs), u"11"_qs);
    // cdsNFeTemp holds the remembered choice, one row with ATRIBUTO 02.
    EXPECT_EQ(DM().cdsNFeTemp().recordCount(), 1);
    EXPECT_EQ(DM().cdsNFeTemp().text(u"ATRIBUTO"_qs), u"02"_qs);

    // A new import asks again; a cancelled pick adds nothing and remembers nothing.
    f.prompts.shown.clear();
    // Three cancels are queued: a cancelled pick is not remembered, so each of the three items
    // asks again.
    for (int i = 0; i < 3; ++i) f.prompts.answerPick(ScriptedPrompts::cancelPick());
    import();
    EXPECT_EQ(f.prompts.texts().size(), 3);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs), 6); // the same NF-e twice: its items twice
    // Only the first import's three attribute rows exist; the cancelled picks added none.
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM_ATRIBUTO"_qs), 3);
}

TEST_F(Portal, OneAttributeIsTakenWithoutAskingAndNoneAddsNoRow) {
    // 09011110 has exactly one attribute row, so it is taken without a question; 17011400 is not
    // in TB_NCM at all.
    portal.setNFe(kKey, nfe({u"{\"numeroItem\":1,\"ncm\":\"09011110\"}"_qs, u"{\"numeroItem\":2,\"ncm\":\"17011400\"}"_qs}));
    import();
    EXPECT_TRUE(f.prompts.shown.empty());
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM_ATRIBUTO"_qs), 1);
    // The attribute row is tied to item 1 through its COD_DUE_ITEM.
    EXPECT_EQ(cell(u"select COD_PROCESSO_DUE_ITEM || ':' || COD_ATRIBUTO || ':' || ATRIBUTO || ':' || OBRIGATORIO || "
                   u"':' || APRESENTACAO from PROCESSO_DUE_ITEM_ATRIBUTO"_qs),
              item(1, u"COD_DUE_ITEM"_qs) + u":201:09:Sim:Texto"_qs);
    EXPECT_EQ(item(1, u"NFE_NCM_CODIGO"_qs), u"8"_qs);
    EXPECT_EQ(item(2, u"NFE_NCM"_qs), u"17011400"_qs);
    EXPECT_EQ(item(2, u"NFE_NCM_CODIGO"_qs), QString()); // not in TB_NCM
}

// Amounts may be JSON numbers or strings with a point or a comma as decimal separator, and values
// are read back with a comma.
TEST_F(Portal, ValuesAreReadRoundedAndComposedByTheAnswersOfTheFirstQuestions) {
    portal.setNFe(kKey, nfe({
        u"{\"numeroItem\":1,\"valorTotalBruto\":100.005,\"qtComercial\":1.2345678,\"qtTributacao\":\"2,5\","
        u"\"valorFrete\":10.50,\"valorSeguro\":0,\"valorDesconto\":\"5.00\"}"_qs,
        u"{\"numeroItem\":2,\"valorTotalBruto\":\"200.1\",\"valorFrete\":10.5,\"valorDesconto\":5}"_qs,
        u"{\"numeroItem\":3,\"valorFrete\":10.5,\"valorTotalBruto\":\"300,2\",\"valorOutros\":1}"_qs,
    }));
    // The questions come in LE and CV pairs for freight, discount and accessory expenses, once per
    // import; an insurance of 0 raises no question.
    f.prompts.answerYes(true);  // freight into LE
    f.prompts.answerYes(false); // not into CV
    f.prompts.answerYes(true);  // discount into LE
    f.prompts.answerYes(true);  // and into CV
    f.prompts.answerYes(false); // accessory expenses: no
    f.prompts.answerYes(false);
    import();
    EXPECT_EQ(f.prompts.texts(), (QStringList{
                                     u"Deseja compor o Valor LE com o valor do \"Frete\"?"_qs,
                                     u"Deseja compor o Valor CV com o valor do \"Frete\"?"_qs,
                                     u"Deseja compor o Valor LE com o valor do \"Desconto\"?"_qs,
                                     u"Deseja compor o Valor CV com o valor do \"Desconto\"?"_qs,
                                     u"Deseja compor o Valor LE com o valor da \"Despesa Acessórias\"?"_qs,
                                     u"Deseja compor o Valor CV com o valor da \"Despesa Acessórias\"?"_qs,
                                 }));
    // Every question is a warning captioned Atenção whose default answer is yes.
    for (const auto& shown : f.prompts.shown) {
        EXPECT_EQ(shown.caption, u"Atenção"_qs);
        EXPECT_EQ(shown.icon, UserPrompts::Icon::Warning);
        EXPECT_TRUE(shown.defaultYes);
    }
    // Item 1 traced: gross 100.005 rounds to 100.01 (REAL); LE adds freight 10.50 and discount
    // 5.00 for 115.51; CV adds only the discount for 105.01.
    const auto values = [&](int n) {
        return item(n, u"VALOR_LE"_qs) + u" | "_qs + item(n, u"VALOR_CV"_qs) + u" | "_qs + item(n, u"VALOR_REAL"_qs);
    };
    EXPECT_EQ(values(1), u"115,51 | 105,01 | 100,01"_qs); // the discount is added, not subtracted
    // Item 2 traced: 200.1 + 10.5 + 5 gives 215.6 for LE, and 200.1 + 5 gives 205.1 for CV.
    EXPECT_EQ(values(2), u"215,6 | 205,1 | 200,1"_qs);
    EXPECT_EQ(values(3), u"300,2 | 300,2 | 300,2"_qs); // the freight came before the gross value
    // 1.2345678 is kept to five decimals, giving 1,23457.
    EXPECT_EQ(item(1, u"QUANTIDADE_MC"_qs), u"1,23457"_qs);
    EXPECT_EQ(item(1, u"QUANTIDADE_ME"_qs), u"2,5"_qs);
    EXPECT_EQ(item(1, u"VALOR_FRETE"_qs), QString()); // the amounts only compose
}

// "1234.56" is read with a point; "1.234,56" mixes both separators and is refused; item 3 is never
// reached.
TEST_F(Portal, AValueThatCannotBeReadStopsTheImportKeepingTheItemsBefore) {
    portal.setNFe(kKey, nfe({u"{\"numeroItem\":1,\"valorTotalBruto\":\"1234.56\"}"_qs,
                             u"{\"numeroItem\":2,\"valorTotalBruto\":\"1.234,56\"}"_qs,
                             u"{\"numeroItem\":3,\"valorTotalBruto\":1}"_qs}));
    try {
        import();
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), u"'1.234,56' não é um valor numérico válido (valorTotalBruto)"_qs);
    }
    // Item 1 was stored before item 2 failed and is kept.
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs), 1);
    EXPECT_EQ(item(1, u"VALOR_LE"_qs), u"1234,56"_qs);
    EXPECT_EQ(boxes.status, QString()); // the progress goes whatever the outcome
    // The response is logged before its items are read, so the failed import still leaves one log.
    EXPECT_EQ(logs().size(), 1);

    // Bodies that fail while reading an item: a non-numeric item number, a null quantity, an empty
    // freight string, and an item that is not an object.
    for (const char* bad : {"{\"itens\":[{\"numeroItem\":\"1a\"}]}", "{\"itens\":[{\"qtComercial\":null}]}",
                            "{\"itens\":[{\"valorFrete\":\"\"}]}", "{\"itens\":[7]}"}) {
        SCOPED_TRACE(bad);
        portal.setNFe(kKey, bad);
        EXPECT_THROW(import(), AppError);
        EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs), 1);
        dm.reset(); // the unposted row goes with the data module
    }
}

// UN matches "un" regardless of case; Cx is new and gets code 12, which CX then finds; PCT is
// declined and leaves the unit empty.
TEST_F(Portal, UnitsAreFoundWithoutRegardToCaseAndANewOneIsStoredOnceWithAFreshCode) {
    const QString unit = u"{\"numeroItem\":%1,\"unidadeComercial\":\"%2\"}"_qs;
    portal.setNFe(kKey, nfe({unit.arg(1).arg(u"un"_qs), unit.arg(2).arg(u"Cx"_qs), unit.arg(3).arg(u"CX"_qs),
                             unit.arg(4).arg(u"PCT"_qs)}));
    // Yes to registering Cx, a cancelled description that falls back to the unit itself, then no
    // for PCT.
    f.prompts.answerYes(true);
    f.prompts.answerInput(std::nullopt); // the description defaults to the unit
    f.prompts.answerYes(false);
    import();
    EXPECT_EQ(f.prompts.texts(), (QStringList{u"Unidade de medida (Cx) não cadastrada no sistema. Deseja cadastrar agora?"_qs,
                                              u"Unidade"_qs,
                                              u"Unidade de medida (PCT) não cadastrada no sistema. Deseja cadastrar agora?"_qs}));
    EXPECT_EQ(f.prompts.shown[1].caption, u"Digite a descrição da Unidade"_qs);
    EXPECT_EQ(item(1, u"ME_COMERCIALIZACAO"_qs), u"11"_qs);
    EXPECT_EQ(item(2, u"ME_COMERCIALIZACAO"_qs), u"12"_qs);
    EXPECT_EQ(item(3, u"ME_COMERCIALIZACAO"_qs), u"12"_qs);
    EXPECT_EQ(item(4, u"ME_COMERCIALIZACAO"_qs), QString());
    EXPECT_EQ(cell(u"select CODIGO || ':' || SIGLA || ':' || DESCRICAO from TB_UNIDADE_MEDIDA where CODIGO = 12"_qs),
              u"12:Cx:Cx"_qs);
    // The loaded unit table also gets the new row, so later items find it without another
    // question.
    EXPECT_TRUE(DM().recordSet(u"cdsUnidadeNCM"_qs).locate(u"SIGLA"_qs, u"Cx"_qs));
}

TEST_F(Portal, ACodeTakenByAnotherWorkstationMeanwhileMovesTheNewUnitToTheNext) {
    f.db.exec(u"INSERT INTO TB_UNIDADE_MEDIDA (CODIGO, SIGLA) VALUES (12, 'M2')"_qs); // not in the loaded table
    int asked = 0;
    // The generator gives 11 on its first call; code 12 is already taken in the database, and the
    // registry moves on to 13 instead of using a code from a second call.
    UnitRegistry registry(DM(), [&] { return ++asked == 1 ? 11 : 99; }); // 11 was current when read
    EXPECT_EQ(registry.registerUnit(u"CAIXA-GRANDE"_qs, u"Caixa grande"_qs), 13);
    // The unit is cut to six characters, giving "CAIXA-".
    EXPECT_EQ(cell(u"select SIGLA || ':' || DESCRICAO from TB_UNIDADE_MEDIDA where CODIGO = 13"_qs), u"CAIXA-:Caixa grande"_qs);
    // After the clash the loaded table is refreshed and shows code 12 stored by the other
    // workstation.
    EXPECT_TRUE(DM().recordSet(u"cdsUnidadeNCM"_qs).locate(u"CODIGO"_qs, 12)); // the table shows what is stored
}

TEST_F(Portal, TheItemTakesTheKeyAsTypedTheTextsAndTheProgressAndTheAnswerIsLogged) {
    // Unknown fields, a numeric product code, a numeric description, a ten-digit NCM and a null
    // item number, all in one body.
    const QByteArray body =
        "{\"versao\":1,\"itens\":[{\"numeroItem\":1,\"codigoProduto\":12345678901234567,\"descricao\":1.5,"
        "\"cfop\":7101,\"ignorado\":true,\"ncm\":\"0901111099\"},{\"numeroItem\":null}],\"outros\":[{}],\"n\":{}}";
    // The key is typed with spaces; the item stores its first 44 characters as typed, spaces
    // included, while the query uses the cleaned key.
    const QString typed = u"3524 0112 3456 7800 0195 5500 1000 0012 3410 0001 2345"_qs;
    portal.setNFe(kKey, body);
    import(typed);
    // The log name is built from the shipment box text and the fixed clock.
    EXPECT_EQ(logs(), QStringList{u"RESPONSE-NFE-0080012345-050324143000.JSON"_qs});
    QFile log(f.db.folder().file(u"LOG/RESPONSE-NFE-0080012345-050324143000.JSON"_qs));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), body);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs), 3);
    EXPECT_EQ(rows(u"select distinct CHAVE_NFE from PROCESSO_DUE_ITEM"_qs), QStringList{typed.left(44)});
    // Numbers are stored as their JSON text, and the NCM is cut to eight digits: 0901111099
    // becomes 09011110.
    EXPECT_EQ(item(1, u"PRODUTO || '|' || NFE_DESCRICAO || '|' || CFOP || '|' || NFE_NCM"_qs),
              u"12345678901234567|1.5|7101|09011110"_qs);
    // One status line per item, then an empty one, whatever the outcome.
    EXPECT_EQ(boxes.statusHistory, (QStringList{u"Importando NF-e: item 1 de 3"_qs, u"Importando NF-e: item 2 de 3"_qs,
                                                u"Importando NF-e: item 3 de 3"_qs, QString()}));
    EXPECT_GE(boxes.paints, 6);
    // After the import the items are left on the first record, in browse state.
    EXPECT_EQ(DM().cdsProcesso_DUE_Item().recNo(), 0);
    EXPECT_EQ(DM().cdsProcesso_DUE_Item().state(), RecordSet::State::Browse);
}

TEST_F(Portal, ABodyThatIsNoJsonObjectIsLoggedAndRefused) {
    // A JSON array, HTML and an unterminated object: each one is logged, then refused with nothing
    // imported.
    for (const char* body : {"[{\"numeroItem\":1}]", "<html>erro</html>", "{\"itens\":[{\"numeroItem\":1}]"}) {
        SCOPED_TRACE(body);
        portal.setNFe(kKey, body);
        try {
            import();
            ADD_FAILURE() << "no error";
        } catch (const AppError& error) {
            EXPECT_TRUE(error.message().startsWith(u"A resposta do Portal Único não é "_qs)) << error.message().toStdString();
            EXPECT_TRUE(error.message().endsWith(u"Nenhum item da NF-e foi importado."_qs));
        }
        EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs), 0);
    }
    EXPECT_EQ(logs().size(), 3);
    // Nested beyond any real NF-e: refused before the log copy.
    portal.setNFe(kKey, "{\"itens\":" + QByteArray(300, '[') + QByteArray(300, ']') + "}");
    try {
        import();
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), DocumentGuard::tooDeepMessage(u"A resposta do Portal Único"_qs));
    }
    EXPECT_EQ(logs().size(), 3);
    // An object without itens imports nothing and raises no question or error.
    portal.setNFe(kKey, "{\"lista\":{}}");
    import();
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs), 0);
    EXPECT_TRUE(f.prompts.shown.empty());
}

TEST_F(Portal, AnEmptyKeyIsAskedForAndACancelledInputStillQueries) {
    portal.setNFe(kKey, nfe({u"{\"numeroItem\":1}"_qs}));
    // An empty key opens an input box; the answer queued here supplies kKey.
    f.prompts.answerInput(kKey);
    import(QString());
    ASSERT_FALSE(f.prompts.shown.empty());
    EXPECT_EQ(f.prompts.shown[0].caption, u"Importar NFe"_qs);
    EXPECT_EQ(f.prompts.shown[0].text, u"Chave NFe: "_qs);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs), 1);

    f.prompts.shown.clear();
    // A cancelled input still queries with an empty key, which gives a 404 and a message with an
    // empty key between the spaces.
    f.prompts.answerInput(std::nullopt);
    import(QString());
    EXPECT_EQ(portal.requests().back().target, "/due/api/elaboracao/obter-nfe?danfe=");
    EXPECT_EQ(f.prompts.texts(), (QStringList{u"Chave NFe: "_qs, u"A consulta da NF-e  no Portal Único falhou: HTTP 404 Not Found"_qs}));
}

} // namespace
