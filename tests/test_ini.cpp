/*
 * Reads settings from a Windows-1252 INI file through LeIniFile, LeIniInteger and LeIniBoolean,
 * each given a section, key and path. Sections and keys match without case, and a value is all
 * text after the first "=", trimmed of blanks and tabs. One matching pair of quotes is removed. A
 * missing file, section or key gives empty text or the default, and a file over 1 MiB is refused
 * with an error. Each read sees the file as it is at that moment.
 */
#include "base/AppError.h"
#include "base/IniFile.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(IniFile, ReadsTheWayTheProfileFunctionsRead) {
    TempFolder folder;
    const QString path = folder.write(u"REROVO.INI"_qs,
                                      u"[Outra]\r\nbroker=errado\r\n"
                                      u"[config]\r\n"
                                      u"broker = 12345678000195 \r\n"
                                      u"MODO=\t2\r\n"
                                      u"PALAVRA-CHAVE=a=b=c\r\n"
                                      u"EMBARQUE=\r\n"
                                      u"PROCESSO=EXP-0001/24\n"
                                      u"CLIENTE=Açúcar\n"
                                      u"[CONEXAO]\nC-TIMEOUT=abc\nR-TIMEOUT= 4500 \nPORT=\n"
                                      u"[PROXY]\nBASIC-AUTH=yes\nUM=1\nTRUE=TRUE\nZERO=0\nFALSO=False\n"_qs);
    // [Outra] also has a broker key with another value, so the read must stay within [config].
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"BROKER"_qs, path), u"12345678000195"_qs); // lower-case key, blanks
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"MODO"_qs, path), u"2"_qs);
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"PALAVRA-CHAVE"_qs, path), u"a=b=c"_qs); // after the first "="
    // An empty value and a missing key give the same empty text.
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"EMBARQUE"_qs, path), QString());
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"PROCESSO"_qs, path), u"EXP-0001/24"_qs);
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"CLIENTE"_qs, path), u"Açúcar"_qs); // Windows-1252
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"NADA"_qs, path), QString());
    EXPECT_EQ(LeIniFile(u"NADA"_qs, u"BROKER"_qs, path), QString());
    // A missing file also gives empty text rather than an error.
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"BROKER"_qs, folder.file(u"FALTA.INI"_qs)), QString());

    EXPECT_EQ(LeIniInteger(u"CONEXAO"_qs, u"C-TIMEOUT"_qs, path, 3000), 3000); // letters
    // " 4500 " is trimmed before conversion, so the number is read and the default is not used.
    EXPECT_EQ(LeIniInteger(u"CONEXAO"_qs, u"R-TIMEOUT"_qs, path, 3000), 4500);
    EXPECT_EQ(LeIniInteger(u"CONEXAO"_qs, u"PORT"_qs, path, 0), 0); // nothing after "="
    EXPECT_FALSE(LeIniBoolean(u"PROXY"_qs, u"BASIC-AUTH"_qs, path)); // "yes" is not accepted
    // Of the values written, only 1 and TRUE read as true; 0, False, yes and a missing key all
    // read as false.
    EXPECT_TRUE(LeIniBoolean(u"PROXY"_qs, u"UM"_qs, path));
    EXPECT_TRUE(LeIniBoolean(u"PROXY"_qs, u"TRUE"_qs, path));
    EXPECT_FALSE(LeIniBoolean(u"PROXY"_qs, u"ZERO"_qs, path));
    EXPECT_FALSE(LeIniBoolean(u"PROXY"_qs, u"FALSO"_qs, path));
    EXPECT_FALSE(LeIniBoolean(u"PROXY"_qs, u"FALTA"_qs, path));
}

TEST(IniFile, OnePairOfQuotesAroundAValueIsTakenAway) {
    TempFolder folder;
    const std::vector<std::pair<QString, QString>> cases = {
        {u"\"http://zul/kyrhan/wbskyr.asmx\""_qs, u"http://zul/kyrhan/wbskyr.asmx"_qs},
        {u"'s3nh@'"_qs, u"s3nh@"_qs},
        {u"  \" com brancos \"  "_qs, u" com brancos "_qs}, // blanks inside the quotes stay
        {u"\"\""_qs, QString()},
        {u"\"\"dois\"\""_qs, u"\"dois\""_qs}, // one pair only
        {u"\"aberto"_qs, u"\"aberto"_qs},
        {u"fechado'"_qs, u"fechado'"_qs},
        {u"\"misto'"_qs, u"\"misto'"_qs},
        {u"\""_qs, u"\""_qs},
        {u"a \"b\" c"_qs, u"a \"b\" c"_qs},
    };
    // The file is rewritten for each case, so every row is read from a file holding only that
    // value.
    for (const auto& [written, read] : cases) {
        const QString path = folder.write(u"REROVO.INI"_qs, u"[CONFIG]\r\nWEBSERVICE="_qs + written + u"\r\n"_qs);
        EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"WEBSERVICE"_qs, path), read) << written.toStdString();
    }
}

TEST(IniFile, AFileFarBeyondAnyIniFileIsRefused) {
    TempFolder folder;
    const QString path = folder.write(u"REROVO.INI"_qs, u"[CONFIG]\r\nMODO=2\r\n"_qs);
    QFile file(path);
    // One byte over 1 MiB, 1048577 bytes, is refused with the message below.
    ASSERT_TRUE(file.resize(1024 * 1024 + 1));
    try {
        LeIniFile(u"CONFIG"_qs, u"MODO"_qs, path);
        ADD_FAILURE() << "read";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), u"O arquivo REROVO.INI excede o limite de 1 MiB. Nada foi alterado."_qs);
    }
    // Exactly 1048576 bytes is still accepted, so the limit is inclusive, and the original lines
    // still read.
    ASSERT_TRUE(file.resize(1024 * 1024));
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"MODO"_qs, path), u"2"_qs);
}

TEST(IniFile, ModeTwoOnlyWhenExactlyTwo) {
    TempFolder folder;
    const QString path = folder.write(u"REROVO.INI"_qs, u"[CONFIG]\nMODO=02\n"_qs);
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"MODO"_qs, path), u"02"_qs); // not "2": the SOAP client
}

TEST(IniFile, EveryReadSeesTheFileAsItIsNow) {
    TempFolder folder;
    const QString path = folder.write(u"REROVO.INI"_qs, u"[CONFIG]\nMODO=1\n"_qs);
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"MODO"_qs, path), u"1"_qs);
    // Rewriting the same path between reads shows that no value is kept from an earlier read.
    folder.write(u"REROVO.INI"_qs, u"[CONFIG]\nMODO=2\n"_qs);
    EXPECT_EQ(LeIniFile(u"CONFIG"_qs, u"MODO"_qs, path), u"2"_qs);
}

} // namespace
