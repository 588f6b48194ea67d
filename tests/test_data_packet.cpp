/*
 * Tests the data-packet XML format on record sets: a save and load round trip of every field type,
 * how the text encoding is chosen on reading, matching fields by name with a change log applied,
 * and the errors for malformed files. Every set is built in memory; codes() gives a set with two
 * text columns, and rowsOf flattens a set into one string per row so whole contents compare at
 * once. The error cases also check that a failed read leaves the row already in the set untouched.
 */
#include "base/AppError.h"
#include "base/Win1252.h"
#include "data/DataPacket.h"
#include "data/RecordSet.h"

#include "support/TempFolder.h"
#include "support/TestHelpers.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// CODIGO is five wide, which is why a longer value read from a packet comes back cut to five
// characters.
std::unique_ptr<RecordSet> codes() {
    auto set = std::make_unique<RecordSet>(
        u"cdsDespesas"_qs, std::vector<FieldDef>{FieldDef::text(u"CODIGO"_qs, 5), FieldDef::text(u"DESCRICAO"_qs, 100)});
    set->createDataSet();
    return set;
}

QStringList rowsOf(RecordSet& set) {
    QStringList rows;
    for (set.first(); !set.eof(); set.next()) {
        QStringList values;
        for (std::size_t i = 0; i < set.fields().size(); ++i) {
            const Value v = set.value(static_cast<int>(i));
            // A null prints as <null>, so in comparisons it stays distinct from an empty string.
            values << (v.isNull() ? u"<null>"_qs : v.toText());
        }
        rows << values.join(u'|');
    }
    return rows;
}

TEST(DataPacket, SavedAndLoadedAgainGivesTheSameRowsOfEveryType) {
    const std::vector<FieldDef> fields{FieldDef::text(u"NOME"_qs, 40), FieldDef::integer(u"QTDE"_qs),
                                       FieldDef::floating(u"VALOR"_qs), FieldDef::date(u"DIA"_qs),
                                       FieldDef::timestamp(u"MOMENTO"_qs)};
    RecordSet original(u"cdsOrigem"_qs, fields);
    original.createDataSet();
    const auto add = [&](const Value& nome, const Value& qtde, const Value& valor, const Value& dia, const Value& momento) {
        original.append();
        original.setValue(u"NOME"_qs, nome);
        original.setValue(u"QTDE"_qs, qtde);
        original.setValue(u"VALOR"_qs, valor);
        original.setValue(u"DIA"_qs, dia);
        original.setValue(u"MOMENTO"_qs, momento);
        original.post();
    };
    // The first row holds XML-special characters, a value beyond 32 bits, a sum with no exact
    // decimal form, a leap day and milliseconds, so each must survive the text form.
    add(u"Açúcar \"fino\" <&> 'x'\n\tlinha"_qs, qint64(-9000000000), 0.1 + 0.2, QDate(2024, 1, 31),
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 120)));
    // Null in every field but VALOR; in the file this row then has only a VALOR attribute.
    add(Value(), Value(), 1234.567, Value(), Value());
    // Leading and trailing spaces and the date 1899-12-30 must come back unchanged.
    add(u"  espaços  "_qs, 0, -0.5, QDate(1899, 12, 30), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // This row is left in Insert state: save posts it, so the state is Browse afterwards and four
    // rows load back.
    original.append(); // still being inserted: saved as posted
    original.setValue(u"NOME"_qs, u"último"_qs);

    TempFolder folder;
    const QString path = folder.file(u"PACOTE.XML"_qs);
    DataPacket::save(original, path);
    EXPECT_EQ(original.state(), RecordSet::State::Browse);

    RecordSet loaded(u"cdsDestino"_qs, fields);
    DataPacket::load(loaded, path);
    EXPECT_EQ(rowsOf(loaded), rowsOf(original));
    EXPECT_EQ(loaded.recordCount(), 4);
    EXPECT_EQ(loaded.changeCount(), 0); // rows read from a packet are not changes
    loaded.first();
    EXPECT_EQ(loaded.value(u"VALOR"_qs), Value(0.1 + 0.2)); // exactly the same double
    EXPECT_EQ(loaded.value(u"QTDE"_qs), Value(qint64(-9000000000)));
    EXPECT_EQ(loaded.value(u"MOMENTO"_qs).toDateTime().time().msec(), 120);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The byte checks pin the written layout: the version, field metadata with WIDTH only for
    // strings, and dates as yyyyMMdd.
    EXPECT_TRUE(bytes.contains("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                               "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"40\"/>"));
    EXPECT_TRUE(bytes.contains("<FIELD attrname=\"DIA\" fieldtype=\"date\"/>"));
    EXPECT_TRUE(bytes.contains("<ROW VALOR=\"1234.567\"/>")); // a null value has no attribute
    EXPECT_TRUE(bytes.contains("DIA=\"18991230\""));
}

TEST(DataPacket, ReadsTheTextInTheEncodingItNamesOrTheOneItsBytesShow) {
    const QByteArray packetBody = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                  "<FIELD attrname=\"CODIGO\" fieldtype=\"string\" WIDTH=\"5\"/>"
                                  "<FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" WIDTH=\"100\"/>"
                                  "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW CODIGO=\"01\" DESCRICAO=\"";
    const QByteArray tail = "\"/></ROWDATA></DATAPACKET>";
    const QString word = u"Armazenagem – ç€"_qs;
    struct Case {
        const char* declaration;
        QByteArray text;
    };
    // Every case carries the same word, whose dash, cedilla and euro sign test the decoding.
    // Windows-1252 bytes must read back unchanged with no declaration, with one that names no
    // encoding, and even with one that names ISO-8859-1, so the reader takes that name as
    // Windows-1252. UTF-8 must read back with or without a byte order mark.
    const Case cases[] = {
        {"<?xml version=\"1.0\" standalone=\"yes\"?>", word.toUtf8()},
        {"<?xml version=\"1.0\" standalone=\"yes\"?>", Win1252::encode(word)}, // not UTF-8: Windows-1252
        {"", Win1252::encode(word)},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", Win1252::encode(word)},
        {"<?xml version='1.0' encoding='windows-1252'?>", Win1252::encode(word)},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", word.toUtf8()},
    };
    for (const Case& c : cases) {
        auto set = codes();
        DataPacket::fromXml(*set, QByteArray(c.declaration) + packetBody + c.text + tail, u"DESPESAS.XML"_qs);
        EXPECT_EQ(rowsOf(*set), QStringList{u"01|"_qs + word}) << c.declaration;
    }
}

// The packet declares the fields in another order and case, adds an unknown ATIVO field and
// declares CODIGO as i4, yet the set keeps its own two text fields. Traced row by row: 1234567 is
// cut to 12345; the RowState 1 row followed by a RowState 8 row ends as 2|Nova; the RowState 2 row
// is absent; the RowState 4 row gives 4 with a null description; an empty attribute reads as null.
TEST(DataPacket, FieldsMatchByNameOthersAreIgnoredTextsAreCutAndTheChangeLogIsApplied) {
    auto set = codes();
    DataPacket::fromXml(*set,
                        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                        "<FIELD attrname=\"ATIVO\" fieldtype=\"boolean\"/>"
                        "<FIELD attrname=\"descricao\" fieldtype=\"string\" WIDTH=\"200\"/>"
                        "<FIELD attrname=\"CODIGO\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA>"
                        "<ROW CODIGO=\"1234567\" descricao=\"Frete\" ATIVO=\"TRUE\"/>"
                        "<ROW RowState=\"1\" CODIGO=\"2\" descricao=\"Antiga\"/><ROW RowState=\"8\" descricao=\"Nova\"/>"
                        "<ROW RowState=\"2\" CODIGO=\"3\" descricao=\"Excluída\"/>"
                        "<ROW RowState=\"4\" CODIGO=\"4\"/><ROW CODIGO=\"\"/>"
                        "</ROWDATA></DATAPACKET>",
                        u"x"_qs);
    EXPECT_EQ(rowsOf(*set), (QStringList{u"12345|Frete"_qs, u"2|Nova"_qs, u"4|<null>"_qs, u"<null>|<null>"_qs}));

    // A second read, with no field types and no rows, empties the set and leaves it open.
    DataPacket::fromXml(*set, "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"CODIGO\"/><FIELD attrname=\"DESCRICAO\"/>"
                              "</FIELDS></METADATA><ROWDATA/></DATAPACKET>", u"x"_qs);
    EXPECT_TRUE(set->active());
    EXPECT_EQ(set->recordCount(), 0);
}

TEST(DataPacket, AFileThatIsNoPacketNamesTheFileAndTheFaultAndLeavesTheSetAsItWas) {
    const QByteArray fields = "<METADATA><FIELDS><FIELD attrname=\"CODIGO\" fieldtype=\"string\"/>"
                              "<FIELD attrname=\"DESCRICAO\" fieldtype=\"string\"/></FIELDS></METADATA>";
    struct Case {
        QByteArray bytes;
        QString fault;
    };
    // The cases cover an empty file, truncated XML, text that is not XML, an unclosed tag, a wrong
    // root element, an undeclared set field, wrong element order, a missing ROWDATA, a field with
    // no name, an unknown encoding, invalid UTF-8 and two values a numeric field refuses: 1,5,
    // whose comma is not taken as a decimal point, and inf.
    const Case cases[] = {
        {"", u"o arquivo está vazio"_qs},
        {"<?xml version=\"1.0\"?>", u"Premature end of document"_qs},
        {"CODIGO;DESCRICAO\n01;Frete\n", u"(linha 1, coluna 1)"_qs},
        {"<DATAPACKET>" + fields + "<ROWDATA><ROW CODIGO=\"1\"></ROWDATA></DATAPACKET>", u"(linha 1, coluna"_qs},
        {"<LISTA>" + fields + "<ROWDATA/></LISTA>", u"o elemento raiz é LISTA em vez de DATAPACKET"_qs},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"CODIGO\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>",
         u"o campo DESCRICAO não está declarado"_qs},
        {"<DATAPACKET><ROWDATA/></DATAPACKET>", u"ROWDATA vem antes de METADATA"_qs},
        {"<DATAPACKET>" + fields + "</DATAPACKET>", u"falta o elemento ROWDATA"_qs},
        {"<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>",
         u"há um campo sem nome (FIELD sem attrname)"_qs},
        {"<?xml version=\"1.0\" encoding=\"EBCDIC-CP-BR\"?><DATAPACKET/>", u"a codificação 'EBCDIC-CP-BR' não é suportada"_qs},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET " + Win1252::encode(u"é"_qs) + "/>",
         u"o texto não é UTF-8 válido"_qs},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"CODIGO\" fieldtype=\"r8\"/><FIELD attrname=\"DESCRICAO\"/>"
         "</FIELDS></METADATA><ROWDATA><ROW CODIGO=\"1\"/><ROW CODIGO=\"1,5\"/></ROWDATA></DATAPACKET>",
         u"registro 2: '1,5' não é um valor numérico válido para o campo 'CODIGO'"_qs},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"CODIGO\" fieldtype=\"r8\"/><FIELD attrname=\"DESCRICAO\"/>"
         "</FIELDS></METADATA><ROWDATA><ROW CODIGO=\"inf\"/></ROWDATA></DATAPACKET>",
         u"registro 1: 'inf' não é um valor numérico válido"_qs},
    };
    // Each case starts from one posted row with CODIGO 99, and that row must still be the set's
    // only content after the error.
    for (const Case& c : cases) {
        auto set = codes();
        set->append();
        set->setValue(u"CODIGO"_qs, u"99"_qs);
        set->post();
        try {
            DataPacket::fromXml(*set, c.bytes, u"/trabalho/DESPESAS.XML"_qs);
            ADD_FAILURE() << "no error for " << c.bytes.toStdString();
        } catch (const AppError& error) {
            EXPECT_TRUE(error.message().startsWith(u"O arquivo /trabalho/DESPESAS.XML não é um pacote de dados válido: "_qs))
                << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(c.fault)) << error.message().toStdString();
        }
        EXPECT_EQ(rowsOf(*set), QStringList{u"99|<null>"_qs});
    }

    auto set = codes();
    set->append();
    set->setValue(u"CODIGO"_qs, u"99"_qs);
    set->post();
    // Nesting 300 levels deep exceeds the 256 limit; this gets its own message, which ends by
    // saying nothing was changed, instead of the packet-validity prefix.
    const QByteArray deep = "<DATAPACKET>" + QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300) +
                            "<METADATA/><ROWDATA/></DATAPACKET>";
    try {
        DataPacket::fromXml(*set, deep, u"DESPESAS.XML"_qs);
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), u"O arquivo DESPESAS.XML excede o limite de 256 níveis de aninhamento. Nada foi alterado."_qs);
    }
    EXPECT_EQ(rowsOf(*set), QStringList{u"99|<null>"_qs});
    TempFolder folder;
    try {
        // A file that does not exist gives a read error naming its full path, not the
        // packet-validity message.
        DataPacket::load(*set, folder.file(u"NAO-EXISTE.XML"_qs));
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), u"Não foi possível ler o arquivo "_qs + folder.file(u"NAO-EXISTE.XML"_qs));
    }
}

} // namespace
