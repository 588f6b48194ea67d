#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Bounds for every document that comes from outside the module (the platform's answers, the
// portal's answers, DESPESAS.XML, the INI files). A real document is far below both bounds; a
// hostile or broken one is refused before any parser or record set sees it: the DOM parser takes
// time quadratic in the nesting depth, and an unbounded answer takes unbounded memory.
//
// `what` names the document at the start of the message, e.g. "A resposta do serviço" or
// "O arquivo DESPESAS.XML". Every check raises an AppError and changes nothing.
class DocumentGuard {
public:
    static constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;
    static constexpr int kMaxDepth = 256;

    // For a document still arriving: call with the bytes received so far.
    static void checkSize(qint64 bytes, const QString& what, qint64 maxBytes = kMaxBytes);
    // Size and element nesting of an XML text; a text that is not well-formed is left to the parser.
    static void checkXml(const QString& text, const QString& what);
    static void checkXml(const QByteArray& bytes, const QString& what);
    // Size and nesting of arrays and objects of a JSON text.
    static void checkJson(const QByteArray& bytes, const QString& what);
    // The whole of a file, refused before it is read when it is larger than the bound. A file that
    // cannot be opened gives an empty result and `opened` false.
    static QByteArray readFile(const QString& path, const QString& what, bool* opened = nullptr,
                               qint64 maxBytes = kMaxBytes);

    static QString tooLargeMessage(const QString& what, qint64 maxBytes = kMaxBytes);
    static QString tooDeepMessage(const QString& what);
};
