#pragma once
#include <QString>

#include <functional>

// A request document to the Z-UL platform: one line of XML without declaration, every element
// with start and end tag. Element values and attribute values are escaped, so that no value can
// change the document's structure.
class RequestDocument {
public:
    void open(const QString& element, const QString& attribute = {}, const QString& attributeValue = {});
    void close(const QString& element);
    void element(const QString& name, const QString& value);
    const QString& text() const { return text_; }

    // The screen texts every document carries.
    struct Frame {
        QString broker;       // edtBroker
        QString cliente;      // edtCliente
        QString palavraChave; // edtPalavraChave
        QString embarque;     // edtEmbarque
    };
    // The common frame and the body of operations 0, 1 and 3; 2 and 4 get their bodies from `body`.
    // Any other index gives the empty document.
    static QString build(int modo, const Frame& frame, const std::function<void(RequestDocument&)>& body = {});

private:
    QString text_;
};
