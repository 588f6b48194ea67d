/*
 * Tests the depth and size bounds of DocumentGuard: nested XML and JSON pass at 256 levels and are
 * refused at 257, a file over kMaxBytes is refused before it is read, and anything within the
 * bounds passes untouched. refusal turns a check into the message of the AppError it throws, or
 * nullopt if it passes, so each case compares with a single expected value.
 */
#include "base/AppError.h"
#include "base/DocumentGuard.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

// nestedXml(2) gives <a><a></a></a>, two levels; nestedJson does the same with square brackets.
QByteArray nestedXml(int depth) { return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth); }
QByteArray nestedJson(int depth) { return QByteArray("[").repeated(depth) + QByteArray("]").repeated(depth); }

// Only AppError is caught; any other exception escapes and fails the test.
std::optional<QString> refusal(const std::function<void()>& check) {
    try {
        check();
    } catch (const AppError& e) {
        return e.message();
    }
    return std::nullopt;
}

const QString kWhat = u"A resposta do serviço"_qs;
const QString kTooDeep = u"A resposta do serviço excede o limite de 256 níveis de aninhamento. Nada foi alterado."_qs;
const QString kTooLarge = u"A resposta do serviço excede o limite de 64 MiB. Nada foi alterado."_qs;

TEST(DocumentGuard, RefusesDocumentsBeyondTheBoundsAndNothingBelow) {
    struct Case {
        const char* name;
        std::function<void()> check;
        std::optional<QString> expected;
    };
    const QByteArray deepInText = "<a>" + QByteArray("<b>").repeated(300) + "</a>"; // not well-formed past the end
    // Depth counts only the nesting of open elements and brackets. Tags inside comments, escaped
    // markup, brackets inside JSON strings and long runs of siblings add nothing, while unclosed
    // tags still count. Text that is not XML at all passes the guard and is left for the parser to
    // reject.
    const std::vector<Case> cases = {
        {"xml at the bound", [] { DocumentGuard::checkXml(nestedXml(256), kWhat); }, std::nullopt},
        {"xml one level over", [] { DocumentGuard::checkXml(nestedXml(257), kWhat); }, kTooDeep},
        {"xml text one level over", [] { DocumentGuard::checkXml(QString::fromLatin1(nestedXml(257)), kWhat); }, kTooDeep},
        {"xml 100000 deep", [] { DocumentGuard::checkXml(nestedXml(100000), kWhat); }, kTooDeep},
        {"unclosed elements still count", [&] { DocumentGuard::checkXml(deepInText, kWhat); }, kTooDeep},
        {"markup in text and comments does not count",
         [] {
             // The 300 <b> tags in the comment and the 300 escaped tags are text, not elements, so
             // the depth stays at one.
             DocumentGuard::checkXml("<a><!--" + QByteArray("<b>").repeated(300) + "-->" +
                                         QByteArray("&lt;b&gt;").repeated(300) + "</a>",
                                     kWhat);
         },
         std::nullopt},
        {"not xml at all", [] { DocumentGuard::checkXml(QByteArray("não é XML <<<"), kWhat); }, std::nullopt},
        {"many siblings are not depth",
         [] { DocumentGuard::checkXml("<a>" + QByteArray("<b/>").repeated(100000) + "</a>", kWhat); }, std::nullopt},
        {"json at the bound", [] { DocumentGuard::checkJson(nestedJson(256), kWhat); }, std::nullopt},
        {"json one level over", [] { DocumentGuard::checkJson("{\"a\":" + nestedJson(256) + "}", kWhat); }, kTooDeep},
        {"brackets inside strings do not count",
         [] { DocumentGuard::checkJson("[\"" + QByteArray("[{\\\"").repeated(300) + "\"]", kWhat); }, std::nullopt},
        {"size at the bound", [] { DocumentGuard::checkSize(DocumentGuard::kMaxBytes, kWhat); }, std::nullopt},
        {"size one byte over", [] { DocumentGuard::checkSize(DocumentGuard::kMaxBytes + 1, kWhat); }, kTooLarge},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.check), c.expected) << c.name;
}

TEST(DocumentGuard, AFileLargerThanTheBoundIsRefusedBeforeItIsRead) {
    TempFolder folder;
    const QString path = folder.file(u"DESPESAS.XML"_qs);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(DocumentGuard::kMaxBytes + 1)); // sparse: no time, no disk
    }
    // The bound is checked against the file's size, so a file one byte over 64 MiB is refused
    // before any of it is read.
    EXPECT_EQ(refusal([&] { DocumentGuard::readFile(path, u"O arquivo DESPESAS.XML"_qs); }),
              u"O arquivo DESPESAS.XML excede o limite de 64 MiB. Nada foi alterado."_qs);

    const QString small = folder.write(u"small.xml"_qs, u"<a/>"_qs);
    bool opened = false;
    // opened reports whether the file could be opened; a missing file gives empty bytes and false,
    // not an error.
    EXPECT_EQ(DocumentGuard::readFile(small, kWhat, &opened), QByteArray("<a/>"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(DocumentGuard::readFile(folder.file(u"missing"_qs), kWhat, &opened), QByteArray());
    EXPECT_FALSE(opened);
}

} // namespace
