/*
 * Builds a request as one string by appending tags. open, close and element each add to text_ and
 * escape values through XmlText. Nothing checks nesting, so each open must be matched by a close
 * in reverse order. build picks an operation by index and writes the fixed frame around the body.
 */
#include "exchange/RequestDocument.h"

#include "exchange/XmlText.h"

#include <array>

namespace {
// code goes into the KYR attribute of the root element, acao into the ACAO element, and
// shipmentBody adds SBELN.
struct Operation {
    const char16_t* code;
    const char16_t* acao;
    bool shipmentBody;
};
// Operation 0 writes its action with a hyphen; every other code uses underscores.
constexpr std::array<Operation, 5> kOperations = {{
    {u"CONSULTA_LISTA_GTE", u"CONSULTA-LISTA", false},
    {u"CONSULTA_EMBARQUE_GTE", u"CONSULTA_EMBAR_GTE", true},
    {u"ATUALIZA_EMBARQUE_GTE", u"ATUALIZA_EMBAR_GTE", false},
    {u"CONSULTA_PC_GTE", u"CONSULTA_PC_GTE", true},
    {u"ATUALIZA_PC_GTE", u"ATUALIZA_PC_GTE", false},
}};
} // namespace

void RequestDocument::open(const QString& element, const QString& attribute, const QString& attributeValue) {
    text_ += u'<' + element;
    // An empty attribute name writes a bare start tag, whatever value is passed.
    if (!attribute.isEmpty()) text_ += u' ' + attribute + u"=\""_qs + XmlText::escapeAttribute(attributeValue) + u'"';
    text_ += u'>';
}

void RequestDocument::close(const QString& element) { text_ += u"</"_qs + element + u'>'; }

void RequestDocument::element(const QString& name, const QString& value) {
    text_ += u'<' + name + u'>' + XmlText::escapeContent(value) + u"</"_qs + name + u'>';
}

QString RequestDocument::build(int modo, const Frame& frame, const std::function<void(RequestDocument&)>& body) {
    // An index out of range builds nothing, so OperacaoWS logs an empty copy and returns an empty
    // request.
    if (modo < 0 || modo >= static_cast<int>(kOperations.size())) return {};
    const Operation& op = kOperations[static_cast<std::size_t>(modo)];
    RequestDocument d;
    d.open(u"KYR"_qs, u"KYR"_qs, QString::fromUtf16(op.code));
    d.open(u"REQUEST"_qs, u"Type"_qs, u"S"_qs);
    d.element(u"ACAO"_qs, QString::fromUtf16(op.acao));
    d.element(u"IDBR"_qs, frame.broker);
    d.element(u"IDCL"_qs, frame.cliente);
    d.element(u"SHKEY"_qs, frame.palavraChave);
    d.open(u"STR"_qs, u"Type"_qs, u"S"_qs);
    d.element(u"XMLVR"_qs, u"1.00"_qs);
    d.element(u"ENVRM"_qs, u"PRD"_qs);
    d.element(u"INTNR"_qs, u"5115"_qs);
    d.close(u"STR"_qs);
    // For modo 1 this gives KYR="CONSULTA_EMBARQUE_GTE", ACAO CONSULTA_EMBAR_GTE and the shipment
    // in SBELN.
    if (op.shipmentBody) d.element(u"SBELN"_qs, frame.embarque);
    // The body goes after STR and SBELN and inside REQUEST.
    if (body) body(d);
    d.close(u"REQUEST"_qs);
    d.close(u"KYR"_qs);
    return d.text();
}
