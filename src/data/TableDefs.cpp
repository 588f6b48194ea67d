/*
 * Describes every table the data module reaches: the process tree rooted at PROCESSO with its
 * nested DUE tables, the flat reference tables, and the bare column list of the NF-e import's
 * working set. Helpers in the unnamed namespace wrap the FieldDef factories and assemble one
 * TableDef each, and the public functions in TableDefs build fresh values on every call. In the
 * tree, each child's linkFields pair position by position with the parentFields of its parent, and
 * each child's query names its parameters after those same parent columns. For example, the item
 * query's :COD_PROCESSO and :COD_DUE match the item's parentFields COD_PROCESSO and COD_DUE of a
 * DUE row.
 */
#include "data/TableDefs.h"

namespace {

using F = FieldDef;

// Every query built from parts is joined with CR LF, so the stored text keeps Windows line breaks.
const QString kCrLf = u"\r\n"_qs;

// The one- and two-letter wrappers take UTF-16 literals so the column lists below stay short. Only
// integer and text columns can be marked required through them; real, fixed text, date and
// timestamp columns always pass no required flag.
FieldDef I(const char16_t* n, bool required = false) { return F::integer(QString::fromUtf16(n), required); }
FieldDef R(const char16_t* n) { return F::floating(QString::fromUtf16(n)); }
FieldDef T(const char16_t* n, int size, bool required = false) { return F::text(QString::fromUtf16(n), size, required); }
FieldDef C(const char16_t* n, int size) { return F::fixedText(QString::fromUtf16(n), size); }
FieldDef D(const char16_t* n) { return F::date(QString::fromUtf16(n)); }
FieldDef TS(const char16_t* n) { return F::timestamp(QString::fromUtf16(n)); }

// The two 14-character audit columns are appended after the given columns, so they always come
// last unless derived columns are pushed afterwards, as due() does. The vector is taken by value
// and returned, so callers can pass a braced list or a moved vector.
std::vector<FieldDef> stamps(std::vector<FieldDef> fields) {
    fields.push_back(T(u"CRIACAO", 14));
    fields.push_back(T(u"ALTERACAO", 14));
    return fields;
}

// Parts are joined with CR LF and no break at the end, and each part keeps its own trailing space.
// For example, {"select * from PROCESSO where ", "order by COD_PROCESSO"} gives the two parts
// separated by one CR LF.
QString lines(std::initializer_list<const char16_t*> parts) {
    QStringList list;
    for (const char16_t* p : parts) list << QString::fromUtf16(p);
    return list.join(kCrLf);
}

// An item-detail table: the item's three identifying columns, then its own number.
TableDef itemDetail(const QString& table, const QString& suffix, const QString& number,
                    std::vector<FieldDef> columns, bool fiveLines) {
    TableDef def;
    def.table = table;
    def.recordSetName = u"cdsProcesso_DUE_Item_"_qs + suffix;
    def.queryName = u"sqlProcesso_DUE_Item_"_qs + suffix;
    // The order ends with the detail's own number column. For COD_LPCO this gives "order by
    // COD_PROCESSO, COD_PROCESSO_DUE, COD_PROCESSO_DUE_ITEM, COD_LPCO ASC".
    const QString order = u"order by COD_PROCESSO, COD_PROCESSO_DUE, COD_PROCESSO_DUE_ITEM, %1 ASC"_qs.arg(number);
    // Both layouts carry the same clauses; fiveLines only chooses five CR LF-joined lines over one
    // line. The third parameter is :COD_DUE_ITEM, named after the item's column, while the
    // detail's own column is COD_PROCESSO_DUE_ITEM.
    def.queryText = fiveLines
                        ? QStringList{u"select * from %1 "_qs.arg(table), u"where COD_PROCESSO = :COD_PROCESSO "_qs,
                                      u"and COD_PROCESSO_DUE = :COD_PROCESSO_DUE "_qs,
                                      u"AND COD_PROCESSO_DUE_ITEM = :COD_DUE_ITEM "_qs, order}
                              .join(kCrLf)
                        : u"select * from %1 where COD_PROCESSO = :COD_PROCESSO and COD_PROCESSO_DUE = "
                          u":COD_PROCESSO_DUE and COD_PROCESSO_DUE_ITEM = :COD_DUE_ITEM %2"_qs.arg(table, order);
    // The three inherited identity columns and the number column are all required, and they lead
    // the column list before the detail's own columns.
    def.fields = {I(u"COD_PROCESSO", true), I(u"COD_PROCESSO_DUE", true), I(u"COD_PROCESSO_DUE_ITEM", true),
                  F::integer(number, true)};
    for (auto& f : columns) def.fields.push_back(std::move(f));
    def.fields = stamps(std::move(def.fields));
    // The identity is the three parent columns plus the detail's number. No numberField is set
    // here, so a detail is left unnumbered unless the caller sets one, as attribute() does.
    def.keyFields = {u"COD_PROCESSO"_qs, u"COD_PROCESSO_DUE"_qs, u"COD_PROCESSO_DUE_ITEM"_qs, number};
    def.linkFields = {u"COD_PROCESSO"_qs, u"COD_PROCESSO_DUE"_qs, u"COD_PROCESSO_DUE_ITEM"_qs};
    // The detail's COD_PROCESSO_DUE_ITEM links to the item's COD_DUE_ITEM, because the item table
    // names its own number differently.
    def.parentFields = {u"COD_PROCESSO"_qs, u"COD_PROCESSO_DUE"_qs, u"COD_DUE_ITEM"_qs};
    return def;
}

// The one item detail with posting rules: its number comes from the largest stored one.
TableDef attribute() {
    // The attribute detail uses the five-line query layout and carries the same attribute columns
    // as the NCM attribute reference table, except for NCM and INICIO_VIGENCIA.
    TableDef def = itemDetail(u"PROCESSO_DUE_ITEM_ATRIBUTO"_qs, u"Atributo"_qs, u"COD_ITEM_ATRIBUTO"_qs,
                              {T(u"DESCRICAO", 250), I(u"COD_ATRIBUTO"), T(u"COD_ATT", 10), T(u"ATRIBUTO", 5),
                               T(u"OBRIGATORIO", 3), T(u"APRESENTACAO", 100), I(u"QTDE_MAXIMA")},
                              true);
    def.numberField = u"COD_ITEM_ATRIBUTO"_qs;
    return def;
}

// The DUE item sits under a DUE row, holds its own line data, and carries the eight item-detail
// tables as children.
TableDef item() {
    TableDef def;
    def.table = u"PROCESSO_DUE_ITEM"_qs;
    def.recordSetName = u"cdsProcesso_DUE_Item"_qs;
    def.queryName = u"sqlProcesso_DUE_Item"_qs;
    // The parameter :COD_DUE takes the DUE row's COD_DUE, while the item's own column holding it
    // is COD_PROCESSO_DUE.
    def.queryText = u"select * from PROCESSO_DUE_ITEM where COD_PROCESSO = :COD_PROCESSO and COD_PROCESSO_DUE = "
                    u":COD_DUE order by COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM ASC"_qs;
    def.fields = stamps({
        I(u"COD_PROCESSO", true), I(u"COD_PROCESSO_DUE", true), I(u"COD_DUE_ITEM", true), R(u"VALOR_LE"), I(u"ITEM"),
        R(u"QUANTIDADE_ME"), T(u"PRIORIDADE_CARGA", 4), D(u"PRIORIDADE_CARGA_DATA"), T(u"PRIORIDADE_CARGA_DESC", 150),
        R(u"VALOR_CV"), T(u"CHAVE_NFE", 44), T(u"DESCRICAO_COMPLEMENTAR", 1000), T(u"ENQUADRAMENTO_1", 6),
        T(u"ENQUADRAMENTO_2", 6), T(u"ENQUADRAMENTO_3", 6), T(u"ENQUADRAMENTO_4", 6), T(u"TIPO_DECLARACAO", 50),
        R(u"PESO_LIQUIDO"), R(u"COMISSAO_AGENTE_PERCENTUAL"), T(u"COMISSAO_AGENTE_CODE", 50), T(u"ATRIBUTO", 3),
        I(u"ATRIBUTO_CODIGO"), T(u"ATRIBUTO_DESC", 150), T(u"NFE_NCM", 8), T(u"NFE_DESCRICAO", 730),
        I(u"NFE_NCM_CODIGO"), T(u"NFE_EXPORTADOR_CNPJ", 14), T(u"NFE_EXPORTADOR_NOME", 150), T(u"PAIS_DESTINO", 2),
        T(u"CONDICAO_VENDA", 3), T(u"DESTAQUE_NCM", 2), I(u"ME_COMERCIALIZACAO"), R(u"QUANTIDADE_MC"),
        R(u"VALOR_FRETE"), R(u"VALOR_SEGURO"), I(u"NCM_UNIDADE_MEDIDA"), T(u"PRODUTO", 50), T(u"JUSTIFICATIVA", 1000),
        T(u"NFE_INFOADPRODUTO", 500), T(u"CFOP", 6), R(u"VALOR_REAL"), R(u"VALOR_ACRESCIMO"), R(u"VALOR_DESCONTO"),
        R(u"NFREF_TOTAL_QTDE"),
    });
    def.keyFields = {u"COD_PROCESSO"_qs, u"COD_PROCESSO_DUE"_qs, u"COD_DUE_ITEM"_qs};
    // COD_DUE_ITEM is numbered as the largest stored value plus one. Its scope is given by the two
    // leading key columns, which are the link to the DUE.
    def.numberField = u"COD_DUE_ITEM"_qs;
    def.linkFields = {u"COD_PROCESSO"_qs, u"COD_PROCESSO_DUE"_qs};
    // COD_PROCESSO_DUE is matched against the DUE's COD_DUE, and COD_PROCESSO against
    // COD_PROCESSO.
    def.parentFields = {u"COD_PROCESSO"_qs, u"COD_DUE"_qs};
    // Among these children, only attribute() sets a numberField. The NF_Ref, attribute and
    // NF_Compl details use the five-line query layout; the others use the single line.
    def.children = {
        itemDetail(u"PROCESSO_DUE_ITEM_NF_REF"_qs, u"NF_Ref"_qs, u"COD_DUE_ITEM_NF_REF"_qs,
                   {I(u"ITEM"), T(u"CHAVE", 44), R(u"QTDE_MED_ESTATISTICA")}, true),
        itemDetail(u"PROCESSO_DUE_ITEM_DRAWBACK"_qs, u"Drawback"_qs, u"COD_DRAWBACK"_qs,
                   {T(u"TIPO", 4), T(u"CNPJ", 15), I(u"NCM"), T(u"ATO_CONCESSORIO", 11), R(u"VALOR_RE_COM_COBERTURA"),
                    R(u"VALOR_RE_SEM_COBERTURA"), R(u"QUANTIDADE"), T(u"ITEM_ATO_CONCESSORIO", 3)},
                   false),
        itemDetail(u"PROCESSO_DUE_ITEM_DOC_IMP"_qs, u"Doc_Imp"_qs, u"COD_DOC_IMP"_qs,
                   {T(u"TIPO", 10, true), T(u"NUMERO", 50, true), R(u"QUANTIDADE"), T(u"ITEM", 50), T(u"COMPROT", 50)},
                   false),
        itemDetail(u"PROCESSO_DUE_ITEM_LPCO"_qs, u"LPCO"_qs, u"COD_LPCO"_qs, {T(u"LPCO", 11)}, false),
        itemDetail(u"PROCESSO_DUE_ITEM_DOC_EXP"_qs, u"Doc_Exp"_qs, u"COD_DOC_EXP"_qs,
                   {T(u"TIPO", 10), T(u"NUMERO", 50), R(u"QUANTIDADE"), T(u"ITEM", 50), T(u"COMPROT", 50)}, false),
        itemDetail(u"PROCESSO_DUE_ITEM_EXP_TEMP"_qs, u"Exp_Temp"_qs, u"COD_EXP_TEMP"_qs,
                   {T(u"DIAS", 5), T(u"DOSSIE", 50)}, false),
        attribute(),
        itemDetail(u"PROCESSO_DUE_ITEM_NF_COMPL"_qs, u"NF_Compl"_qs, u"COD_DUE_ITEM_NF_COMPL"_qs,
                   {I(u"ITEM"), T(u"CHAVE", 44)}, true),
    };
    return def;
}

// The cover item is a sibling of the item under the same DUE row. It is linked and numbered the
// same way, but it has no children.
TableDef coverItem() {
    TableDef def;
    def.table = u"PROCESSO_DUE_CAPA_ITEM"_qs;
    def.recordSetName = u"cdsProcesso_DUE_Capa_Item"_qs;
    def.queryName = u"sqlProcesso_DUE_Capa_Item"_qs;
    def.queryText = u"select * from PROCESSO_DUE_CAPA_ITEM where COD_PROCESSO = :COD_PROCESSO and "
                    u"COD_PROCESSO_DUE = :COD_DUE order by COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_CAPA_ITEM ASC"_qs;
    def.fields = stamps({
        I(u"COD_PROCESSO", true), I(u"COD_PROCESSO_DUE", true), I(u"COD_DUE_CAPA_ITEM", true),
        T(u"ENQUADRAMENTO_1", 6), T(u"ENQUADRAMENTO_2", 6), T(u"ENQUADRAMENTO_3", 6), T(u"ENQUADRAMENTO_4", 6),
        T(u"TIPO_DECLARACAO", 50), R(u"COMISSAO_AGENTE_PERCENTUAL"), T(u"COMISSAO_AGENTE_CODE", 10),
        T(u"PAIS_DESTINO", 2), T(u"PRIORIDADE_CARGA", 4), D(u"PRIORIDADE_CARGA_DATA"),
        T(u"PRIORIDADE_CARGA_DESC", 150), T(u"CONDICAO_VENDA", 3),
    });
    def.keyFields = {u"COD_PROCESSO"_qs, u"COD_PROCESSO_DUE"_qs, u"COD_DUE_CAPA_ITEM"_qs};
    def.numberField = u"COD_DUE_CAPA_ITEM"_qs;
    def.linkFields = {u"COD_PROCESSO"_qs, u"COD_PROCESSO_DUE"_qs};
    def.parentFields = {u"COD_PROCESSO"_qs, u"COD_DUE"_qs};
    return def;
}

// Both follow-up tables name their columns PROCESSO and DUE instead of COD_PROCESSO and COD_DUE,
// and neither sets a numberField. They list CRIACAO and ALTERACAO by hand instead of using stamps,
// because in the follow-up table those columns sit in the middle of the list.
TableDef followUp() {
    TableDef event;
    event.table = u"PROCESSO_DUE_EVENTO"_qs;
    event.recordSetName = u"cdsProcesso_DUE_Evento"_qs;
    event.queryName = u"sqlProcesso_DUE_Evento"_qs;
    // The event query's parameters are named after the follow-up's columns PROCESSO, DUE and
    // COD_ACOMPANHAMENTO, which are the event's parentFields.
    event.queryText = u"select * from PROCESSO_DUE_EVENTO where PROCESSO = :PROCESSO and DUE = :DUE and "
                      u"ACOMPANHAMENTO = :COD_ACOMPANHAMENTO order by PROCESSO, DUE, ACOMPANHAMENTO, COD_EVENTO ASC"_qs;
    event.fields = {I(u"PROCESSO", true), I(u"DUE", true), I(u"ACOMPANHAMENTO", true), I(u"COD_EVENTO", true),
                    T(u"DATA_HORA", 25), T(u"EVENTO", 150), T(u"RESPONSAVEL", 50), T(u"INFO_ADICIONAIS", 150),
                    T(u"CRIACAO", 14), T(u"ALTERACAO", 14)};
    event.keyFields = {u"PROCESSO"_qs, u"DUE"_qs, u"ACOMPANHAMENTO"_qs, u"COD_EVENTO"_qs};
    event.linkFields = {u"PROCESSO"_qs, u"DUE"_qs, u"ACOMPANHAMENTO"_qs};
    // The event's ACOMPANHAMENTO column holds the follow-up's COD_ACOMPANHAMENTO; PROCESSO and DUE
    // pair with the same names in the parent.
    event.parentFields = {u"PROCESSO"_qs, u"DUE"_qs, u"COD_ACOMPANHAMENTO"_qs};

    TableDef def;
    def.table = u"PROCESSO_DUE_ACOMPANHAMENTO"_qs;
    def.recordSetName = u"cdsProcesso_DUE_Acompanhamento"_qs;
    def.queryName = u"sqlProcesso_DUE_Acompanhamento"_qs;
    // Here the parameters keep the DUE row's names :COD_PROCESSO and :COD_DUE, while the columns
    // they filter are PROCESSO and DUE.
    def.queryText = u"select * from PROCESSO_DUE_ACOMPANHAMENTO where PROCESSO = :COD_PROCESSO and DUE = :COD_DUE "
                    u"order by PROCESSO, DUE, COD_ACOMPANHAMENTO ASC"_qs;
    def.fields = {I(u"PROCESSO", true), I(u"DUE", true), I(u"COD_ACOMPANHAMENTO", true), T(u"CANAL", 50),
                  T(u"NUMERO_DUE", 20), T(u"NUMERO_RUC", 100), T(u"CONTROLE_CARGA", 100), T(u"CRIACAO", 14),
                  T(u"ALTERACAO", 14), T(u"INDICADOR_EXIGENCIA", 3), T(u"INDICADOR_INSPECAO", 3),
                  T(u"SITUACAO_DUE", 100), T(u"RETIFICADA", 3), T(u"INDICADOR_IMPEDE_EMBARQUE_TA", 3),
                  T(u"POSSUI_BLOQUEIO", 3), T(u"PROCESSAMENTO_TA", 100)};
    def.keyFields = {u"PROCESSO"_qs, u"DUE"_qs, u"COD_ACOMPANHAMENTO"_qs};
    def.linkFields = {u"PROCESSO"_qs, u"DUE"_qs};
    def.parentFields = {u"COD_PROCESSO"_qs, u"COD_DUE"_qs};
    // The event definition is copied into the children vector after it is fully set up, so later
    // changes to the local event would not reach it.
    def.children = {event};
    return def;
}

// The DUE hangs directly under PROCESSO and is the parent of the item, cover item and follow-up
// tables.
TableDef due() {
    TableDef def;
    def.table = u"PROCESSO_DUE"_qs;
    def.recordSetName = u"cdsProcesso_DUE"_qs;
    def.queryName = u"sqlProcesso_DUE"_qs;
    def.queryText =
        u"select * from PROCESSO_DUE where COD_PROCESSO = :COD_PROCESSO order by COD_PROCESSO, COD_DUE ASC"_qs;
    def.fields = stamps({
        I(u"COD_PROCESSO", true), I(u"COD_DUE", true), I(u"DECLARANTE"), T(u"UNIDADE_DESPACHO", 7),
        T(u"UNIDADE_DESPACHO_ALFANDEGADO", 3), T(u"UNIDADE_DESPACHO_RECINTO", 7), T(u"UNIDADE_DESPACHO_CNPJ", 50),
        T(u"UNIDADE_DESPACHO_LATITUDE", 50), T(u"UNIDADE_DESPACHO_LONGITUDE", 50),
        T(u"UNIDADE_DESPACHO_ENDERECO", 500), T(u"UNIDADE_DESPACHO_DOMICILIAR", 3), T(u"UNIDADE_EMBARQUE", 7),
        T(u"UNIDADE_EMBARQUE_ALFANDEGADO", 3), T(u"UNIDADE_EMBARQUE_RECINTO", 7),
        T(u"UNIDADE_EMBARQUE_REF_ENDERECO", 500), T(u"VIA_ESPECIAL_TRANSPORTE", 4), T(u"OBSERVACOES_GERAIS", 1000),
        T(u"FORMA_EXPORTACAO", 4), I(u"MOEDA"), T(u"SITUACAO_ESPECIAL", 4), T(u"MOTIVO", 150), T(u"REG_DUE", 50),
        T(u"REG_RUC", 50), TS(u"REG_DATA"), T(u"REG_CHAVE_ACESSO", 50), T(u"MOTIVO_DISPENSA_NF", 4),
        I(u"IMPORTADOR"), R(u"TOTAL_LE"), R(u"TOTAL_PESO"), R(u"TOTAL_FRETE"), R(u"TOTAL_SEGURO"), R(u"TOTAL_CV"),
        R(u"TOTAL_PESO_BRUTO"), R(u"TOTAL_ACRESCIMO"), R(u"TOTAL_DESCONTO"), R(u"TOTAL_REAL"), R(u"TAXA"),
        I(u"TIPO_DOCUMENTO_FISCAL"),
    });
    // The two derived columns are pushed after stamps, so they follow CRIACAO and ALTERACAO. Their
    // lists name cdsExportador and cdsMoeda, which are both record sets described in references().
    def.fields.push_back(F::derivedText(u"DECLARANTE_CNPJ"_qs, 14,
                                        {u"DECLARANTE"_qs, u"cdsExportador"_qs, u"CODIGO_EXPORTADOR"_qs, u"CNPJ"_qs}));
    def.fields.push_back(
        F::derivedText(u"MOEDA_DESC"_qs, 3, {u"MOEDA"_qs, u"cdsMoeda"_qs, u"CODIGO"_qs, u"SIMBOLO"_qs}));
    def.keyFields = {u"COD_PROCESSO"_qs, u"COD_DUE"_qs};
    // COD_DUE is numbered as the largest stored value plus one, scoped by COD_PROCESSO, the only
    // link column.
    def.numberField = u"COD_DUE"_qs;
    def.linkFields = {u"COD_PROCESSO"_qs};
    def.parentFields = {u"COD_PROCESSO"_qs};
    def.children = {item(), coverItem(), followUp()};
    return def;
}

// A reference table gets only its names, query and columns. It has no keys, numbering, link or
// children, so it is read flat. The table name is the last string argument, after the query text.
TableDef reference(const char16_t* recordSet, const char16_t* query, const char16_t* text, const char16_t* table,
                   std::vector<FieldDef> fields) {
    TableDef def;
    def.recordSetName = QString::fromUtf16(recordSet);
    def.queryName = QString::fromUtf16(query);
    def.queryText = QString::fromUtf16(text);
    def.table = QString::fromUtf16(table);
    def.fields = std::move(fields);
    return def;
}

} // namespace

namespace TableDefs {

// The root of the tree has no link or parent fields, and its identity is COD_PROCESSO alone, which
// is also numbered.
TableDef processTree() {
    TableDef def;
    def.table = u"PROCESSO"_qs;
    def.recordSetName = u"cdsProcesso"_qs;
    def.queryName = u"sqlProcesso"_qs;
    // A row is read when it meets any one of the five OR conditions, and the result is ordered by
    // COD_PROCESSO.
    def.queryText = lines({u"select * from PROCESSO where ", u"COD_PROCESSO = :NUM_CODIGO OR ",
                           u"REFERENCIA = :NUM_REFERENCIA OR ", u"REF_CLIENTE = :NUM_REF_CLIENTE OR ",
                           u"CLIENTE = :NUMCLIENTE OR ", u"COD_PROCESSO > :NUM_TODOS", u"order by COD_PROCESSO"});
    // Only ALTERACAO is carried as an audit column here, with no CRIACAO, so stamps is not used
    // for this table.
    def.fields = {I(u"COD_PROCESSO", true), T(u"REFERENCIA", 20, true), T(u"REF_CLIENTE", 20), I(u"CLIENTE"),
                  T(u"CLIENTE_DESC", 50), C(u"OPERACAO", 1), I(u"VIA_TRANSPORTE"), D(u"DATA"), I(u"SINDICATO"),
                  I(u"DESPACHANTE"), T(u"SDA_EMITIDO", 3), T(u"ALTERACAO", 14)};
    def.keyFields = {u"COD_PROCESSO"_qs};
    def.numberField = u"COD_PROCESSO"_qs;
    def.children = {due()};
    return def;
}

// Each entry is built by reference(), so none of the nine tables carries keys or numbering. Their
// columns follow the order given here.
std::vector<TableDef> references() {
    return {
        reference(u"cdsClientes", u"sqlClientes", u"select * from CLIENTES ORDER BY CODIGO", u"CLIENTES",
                  {I(u"CODIGO", true), T(u"REFERENCIA", 50), T(u"TIPO_IMP", 1), T(u"TIPO_EXP", 1), T(u"TIPO_FAB", 1),
                   T(u"NOME_RES", 30), T(u"NOME", 60), T(u"CNPJ", 20), T(u"CPF", 20), T(u"EXTERIOR", 50),
                   T(u"ENDERECO", 100), T(u"NUMERO", 5), T(u"COMPLEMENTO", 30), T(u"BAIRRO", 30), T(u"CEP", 8),
                   T(u"CIDADE", 50), T(u"UF", 2), T(u"COD_PAIS", 11), T(u"NOME_PAIS", 30), T(u"CONTATO", 30),
                   T(u"TELEFONE", 11), C(u"TIPO_PESSOA", 1), I(u"TIPO_SERVICO"), D(u"VENCTO_PROCURACAO"),
                   T(u"INSCRICAO_MUNICIPAL_RG", 30), T(u"INSCRICAO_ESTADUAL", 30), T(u"COD_SISCEX", 6), R(u"SALDO"),
                   T(u"COBRANCA_CEP", 8), T(u"COBRANCA_ENDERECO", 100), T(u"COBRANCA_NUMERO", 8),
                   T(u"COBRANCA_COMPLEMENTO", 30), T(u"COBRANCA_BAIRRO", 30), T(u"COBRANCA_CIDADE", 50),
                   T(u"COBRANCA_UF", 2), C(u"COBRANCA_O_MESMO", 1), T(u"ALTERACAO", 14), T(u"EMAIL", 150),
                   T(u"SITE", 150)}),
        reference(u"cdsExportador", u"sqlExportador", u"select * from EXPORTADOR order by CODIGO_EXPORTADOR",
                  u"EXPORTADOR",
                  {I(u"CODIGO_EXPORTADOR", true), T(u"NOME", 100), T(u"NOME_RESUMIDO", 50), T(u"TIPO_PESSOA", 1),
                   T(u"CNPJ", 14), T(u"CPF", 20), T(u"EXTERIOR", 50), T(u"ENDERECO", 255), T(u"BAIRRO", 50),
                   T(u"CEP", 10), T(u"CIDADE", 50), C(u"UF", 2), T(u"ESTADO", 20), T(u"NOME_PAIS", 30),
                   T(u"TIPO_TEL1", 10), I(u"DDD1"), I(u"TELEFONE1"), T(u"TIPO_TEL2", 10), I(u"DDD2"), I(u"TELEFONE2"),
                   T(u"OBSERVACAO", 250), T(u"GERENTE", 100), T(u"NR_PROCESSO", 20), I(u"CODIGO"), T(u"COD_PAIS", 11),
                   T(u"CONTATO", 150), T(u"EMAIL", 150), T(u"SITE", 150)}),
        reference(u"cdsDespachante", u"sqlDespachante", u"select * from DESPACHANTE", u"DESPACHANTE",
                  {I(u"CODIGO", true), T(u"CODIGO_SINDICATO", 10), T(u"NOME_RES", 30), T(u"NOME", 60), T(u"CPF", 20),
                   T(u"RG", 20), T(u"REGISTRO_DESPACHANTE", 20), T(u"ENDERECO", 100), T(u"NUMERO", 5),
                   T(u"COMPLEMENTO", 30), T(u"BAIRRO", 30), T(u"CIDADE", 50), T(u"UF", 2), T(u"CEP", 8),
                   T(u"TELEFONE", 11), T(u"EMAIL", 250), I(u"SEQUENCIAL"), T(u"ALTERACAO", 14)}),
        reference(u"cdsMoeda", u"sqlMoeda", u"select * from TB_MOEDA order by CODIGO", u"TB_MOEDA",
                  {I(u"CODIGO"), T(u"DESCRICAO", 50), T(u"SIMBOLO", 3)}),
        reference(u"cdsConfiguracoesCertificado", u"sqlConfiguracoesCertificado",
                  u"select *  from CONFIGURACOES_CERTIFICADO", u"CONFIGURACOES_CERTIFICADO",
                  {I(u"COD_CONFIGURACOES_CERT", true), T(u"NOME", 150), T(u"ARQUIVO", 150)}),
        reference(u"cdsNCM_Atributo", u"sqlNCM_Atributo", u"select * from tb_ncm_atributo", u"TB_NCM_ATRIBUTO",
                  {I(u"CODIGO", true), T(u"NCM", 8), T(u"COD_ATT", 10), T(u"ATRIBUTO", 5), T(u"DESCRICAO", 250),
                   T(u"OBRIGATORIO", 3), TS(u"INICIO_VIGENCIA"), T(u"APRESENTACAO", 100), I(u"QTDE_MAXIMA")}),
        reference(u"cdsNCM_Destaque", u"sqlNCM_Destaque", u"select * from tb_ncm_destaque", u"TB_NCM_DESTAQUE",
                  {I(u"CODIGO", true), T(u"NCM", 8), T(u"DESTAQUE", 2), T(u"DESCRICAO", 250)}),
        reference(u"cdsNCM", u"sqlNCM", u"select * from TB_NCM order by NCM", u"TB_NCM",
                  {I(u"CODIGO", true), T(u"NCM", 8, true), T(u"NCM_DESTAQUE", 2, true), T(u"DESCRICAO", 100),
                   I(u"UNIDADE_MEDIDA"), T(u"ATUALIZADO", 1), T(u"NALADI", 8)}),
        reference(u"cdsUnidadeNCM", u"sqlUnidadeNCM", u"select * from TB_UNIDADE_MEDIDA order by codigo",
                  u"TB_UNIDADE_MEDIDA",
                  {I(u"CODIGO", true), T(u"DESCRICAO", 250), T(u"SIGLA", 6), T(u"CONVERSAO", 3), I(u"OPERACAO"),
                   I(u"BASE"), R(u"FATOR")}),
    };
}

// The working set of the NF-e import is described by columns alone, with no table or query. Each
// text column is paired with an integer column of the same stem.
std::vector<FieldDef> nfeTempFields() {
    return {T(u"NCM", 8),      I(u"NCM_CODIGO"),      T(u"NALADI", 8),   I(u"NALADI_CODIGO"),
            T(u"DESTAQUE", 2), I(u"DESTAQUE_CODIGO"), T(u"ATRIBUTO", 2), I(u"ATRIBUTO_CODIGO")};
}

} // namespace TableDefs
