/*
 * Runs one NF-e import through the real main window, TfrmPrincipal, against a local PortalStandIn
 * HTTPS server and a DataModuleFixture database. Before building the window, the test writes the
 * client certificate and a VADIDI.INI into the database folder. The INI points at the server's URL
 * and CA file. The test then opens the process by shipment and reference and runs the portal
 * lookup through the window's handle wrapper. Finally it checks the rows added, that no prompt
 * appeared and that the window is back to idle.
 */
#include "PortalStandIn.h"
#include "data/RecordSet.h"
#include "support/DataModuleFixture.h"
#include "support/QtTestApp.h"
#include "ui/TfrmPrincipal.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

const QString kCerts = QString::fromUtf8(REROVO_PORTAL_CERTS);
// The key the server is primed with and the key the window looks up must be the same string.
const QString kKey = u"31240312345678000195550010000012341000012345"_qs;

// The NF-e import run from the real window on the demo database, against the stand-in over HTTPS.
TEST(PortalWindow, TheWindowImportsAnNFeIntoTheCurrentDueAndEndsWithAnIdleWindow) {
    ensureQApplication();
    PortalStandIn portal(kCerts);
    portal.setNFe(kKey, "{\"itens\":[{\"numeroItem\":7,\"ncm\":\"87083090\",\"unidadeComercial\":\"kg\","
                        "\"valorTotalBruto\":12.5},{\"numeroItem\":8,\"ncm\":\"87083090\",\"valorTotalBruto\":1}]}");
    DataModuleFixture f;
    const QDir folder(f.db.folder().path());
    folder.mkdir(u"LOG"_qs);
    folder.mkpath(u"CERTIFICADOS"_qs);
    QFile::copy(kCerts + u"/client.pem"_qs, folder.filePath(u"CERTIFICADOS/despachos.pem"_qs));
    // The INI uses CRLF line ends and a [CONEXAO] section, read from the program folder set in
    // Surroundings below.
    f.db.folder().write(u"VADIDI.INI"_qs, u"[CONEXAO]\r\nPORTAL-URL="_qs + portal.baseUrl() + u"\r\nCA-FILE="_qs +
                                              kCerts + u"/ca.pem\r\n"_qs);
    auto dm = f.makeDataModule();
    Surroundings s;
    s.programFolder = f.db.folder().path();
    s.workingFolder = f.db.folder().path();
    s.clock = &f.clock;
    TfrmPrincipal w(*dm, f.prompts, s);
    w.findChild<QLineEdit*>(u"edtEmbarque"_qs)->setText(u"0080012345"_qs);
    w.findChild<QLineEdit*>(u"edtProcesso"_qs)->setText(u"EXP-0001/24"_qs);
    w.PesquisarProcesso();
    // Taken after the process is opened, so the later before + 2 measures only what the import
    // adds.
    const qint64 before = f.db.count(u"PROCESSO_DUE_ITEM"_qs, u"COD_PROCESSO = 1 and COD_PROCESSO_DUE = 1"_qs);

    w.handle([&] { w.RetornoConsulta_PortalNFe(kKey); });

    EXPECT_TRUE(f.prompts.texts().isEmpty()) << f.prompts.texts().join(u'\n').toStdString();
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM"_qs, u"COD_PROCESSO = 1 and COD_PROCESSO_DUE = 1"_qs), before + 2);
    EXPECT_EQ(f.db.count(u"PROCESSO_DUE_ITEM_ATRIBUTO"_qs, u"COD_PROCESSO = 1 and COD_PROCESSO_DUE = 1 and "
                                                           u"COD_ATRIBUTO = 1"_qs),
              2);
    EXPECT_EQ(w.findChild<QStatusBar*>(u"StatusBar1"_qs)->currentMessage(), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dm->cdsProcesso_DUE_Item().recNo(), 0);
    // The import leaves exactly one file in LOG, which was created empty above.
    EXPECT_EQ(QDir(folder.filePath(u"LOG"_qs)).entryList(QDir::Files).size(), 1);
}

} // namespace
