/*
 * Writes a record set as an XML data packet and reads one back into it. toXml posts any pending
 * edit, declares each stored field with its packet type, and writes one ROW per row with an
 * attribute for each non-null value. fromXml decodes the bytes; readPacket then checks the root,
 * matches the declared fields to the set's stored fields and converts each ROW into rows kept
 * apart from the set. Those rows are handed to the set only after the whole packet has been read.
 * Reading faults travel as Fault and end as one AppError that names the source.
 */
#include "data/DataPacket.h"

#include "base/AppError.h"
#include "base/DocumentGuard.h"
#include "base/Win1252.h"
#include "data/RecordSet.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace DataPacket {

namespace {

// A fault of the packet itself, worded to follow "... não é um pacote de dados válido: ".
struct Fault {
    // Lives only in this file; readRows rewraps it with the element number, and fromXml turns it
    // into an AppError.
    QString text;
};

const QString kDateFormat = u"yyyyMMdd"_qs;
// Timestamps are written with milliseconds; reading also accepts them without.
const QString kDateTimeFormat = u"yyyyMMdd'T'hh:mm:sszzz"_qs;

QString packetType(const FieldDef& field) {
    switch (field.type) {
    case FieldType::Integer: return u"i8"_qs;
    case FieldType::Float: return u"r8"_qs;
    case FieldType::Date: return u"date"_qs;
    case FieldType::Timestamp: return u"dateTime"_qs;
    default: return u"string"_qs;
    }
}

QString packetText(const FieldDef& field, const Value& value) {
    switch (field.type) {
    case FieldType::Integer: return QString::number(value.toInteger());
    // The shortest writing that reads back as the same double.
    case FieldType::Float: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Date: return value.toDate().toString(kDateFormat);
    case FieldType::Timestamp: return value.toDateTime().toString(kDateTimeFormat);
    default: return value.toText();
    }
}

// A value as the packet's field type writes it, before it is converted to the set's own type.
Value packetValue(const QString& type, const QString& text, const QString& fieldName) {
    const auto invalid = [&](const QString& what) {
        return Fault{u"'%1' não é %2 para o campo '%3'"_qs.arg(text, what, fieldName)};
    };
    // An empty attribute gives a null value before any type check, so even a numeric field accepts
    // it.
    if (text.isEmpty()) return {};
    const QString t = type.toLower();
    // Type names are compared in lower case; any name that starts with "i" or "ui" is read as a
    // 64-bit integer, so i4 and i8 read alike.
    if (t.startsWith(u"i"_qs) || t.startsWith(u"ui"_qs)) {
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (!ok) throw invalid(u"um valor inteiro válido"_qs);
        return Value(number);
    }
    if (t == u"r8"_qs || t.startsWith(u"fixed"_qs)) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok || !std::isfinite(number)) throw invalid(u"um valor numérico válido"_qs);
        return Value(number);
    }
    if (t == u"date"_qs) {
        const QDate date = QDate::fromString(text, kDateFormat);
        if (!date.isValid()) throw invalid(u"uma data válida"_qs);
        return Value(date);
    }
    if (t == u"datetime"_qs || t == u"sqldatetime"_qs) {
        QDateTime moment = QDateTime::fromString(text, kDateTimeFormat);
        if (!moment.isValid()) moment = QDateTime::fromString(text, u"yyyyMMdd'T'hh:mm:ss"_qs);
        if (!moment.isValid()) throw invalid(u"uma data e hora válida"_qs);
        return Value(moment);
    }
    // Any other type keeps the text, and convertForField then decides what the set's field makes
    // of it.
    return Value(text);
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    // hasError reports any invalid sequence, which lets the callers fall back or fail instead of
    // keeping replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// The packet's text: in the encoding its declaration names; without one, UTF-8 when the bytes
// are valid UTF-8, else Windows-1252 (the single-byte text older tools write without saying so).
QString decodeText(const QByteArray& bytes) {
    // A UTF-8 byte order mark settles the encoding whatever the declaration says; the mark is cut
    // off before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const auto text = strictUtf8(bytes.mid(3));
        if (!text) throw Fault{u"o texto não é UTF-8 válido"_qs};
        return *text;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (decoder.hasError()) throw Fault{u"o texto não é UTF-16 válido"_qs};
        return text;
    }
    static const QRegularExpression declaration(
        uR"(^\s*<\?xml[^>]*?\sencoding\s*=\s*["']([^"']*)["'])"_qs);
    // The first 200 bytes, read as Latin-1, are enough to find an ASCII declaration in a
    // single-byte or UTF-8 file; the pattern matches only a declaration at the start of the text.
    const QString head = QString::fromLatin1(bytes.left(200));
    const QRegularExpressionMatch match = declaration.match(head);
    if (!match.hasMatch()) {
        const auto text = strictUtf8(bytes);
        // Without a declaration the text is UTF-8 when every sequence is valid, else Windows-1252,
        // which decodes any byte.
        return text ? *text : Win1252::decode(bytes);
    }
    const QString encoding = match.captured(1).trimmed().toLower();
    if (encoding == u"utf-8"_qs || encoding == u"utf8"_qs) {
        const auto text = strictUtf8(bytes);
        if (!text) throw Fault{u"o texto não é UTF-8 válido"_qs};
        return *text;
    }
    // Windows-1252 holds ISO-8859-1 and ASCII, and is what such files really carry.
    static const QStringList singleByte = {u"iso-8859-1"_qs, u"iso8859-1"_qs,   u"latin1"_qs, u"latin-1"_qs,
                                           u"windows-1252"_qs, u"cp1252"_qs, u"us-ascii"_qs, u"ascii"_qs};
    if (singleByte.contains(encoding)) return Win1252::decode(bytes);
    throw Fault{u"a codificação '%1' não é suportada"_qs.arg(match.captured(1))};
}

QString parserFault(const QXmlStreamReader& xml) {
    return u"%1 (linha %2, coluna %3)"_qs.arg(xml.errorString()).arg(xml.lineNumber()).arg(xml.columnNumber());
}

// Moves to the next child element of the current element; false at its end.
bool nextChild(QXmlStreamReader& xml) { return xml.readNextStartElement(); }

struct PacketField {
    QString name;
    QString type;
};

// Called with the reader on METADATA. Collects the FIELD children of every FIELDS child, skips all
// other elements and returns when METADATA ends. A FIELD without fieldtype gets an empty type,
// which packetValue reads as text.
std::vector<PacketField> readFields(QXmlStreamReader& xml) {
    std::vector<PacketField> fields;
    while (nextChild(xml)) {
        if (xml.name() != u"FIELDS"_qs) {
            xml.skipCurrentElement();
            continue;
        }
        while (nextChild(xml)) {
            if (xml.name() == u"FIELD"_qs) {
                const QString name = xml.attributes().value(u"attrname"_qs).toString();
                if (name.isEmpty()) throw Fault{u"há um campo sem nome (FIELD sem attrname)"_qs};
                fields.push_back({name, xml.attributes().value(u"fieldtype"_qs).toString()});
            }
            xml.skipCurrentElement();
        }
    }
    return fields;
}

// For each field of the set, the packet's field that feeds it.
std::vector<std::optional<PacketField>> matchFields(const RecordSet& set, const std::vector<PacketField>& declared) {
    // Slots of fields that are not stored stay empty and are never read. Names compare without
    // regard to case; when the packet declares a name twice, the later one is kept.
    std::vector<std::optional<PacketField>> matched(set.fields().size());
    for (std::size_t i = 0; i < set.fields().size(); ++i) {
        const FieldDef& field = set.fields()[i];
        if (!field.isStored()) continue;
        for (const PacketField& p : declared)
            if (p.name.compare(field.name, Qt::CaseInsensitive) == 0) matched[i] = p;
        if (!matched[i]) throw Fault{u"o campo %1 não está declarado"_qs.arg(field.name)};
    }
    return matched;
}

// Row states of a packet saved with its change log: the original of a changed row comes right
// before the row with its changes; a deleted row is left out.
constexpr int kRowOriginal = 1, kRowDeleted = 2, kRowModified = 8;

// Called with the reader on ROWDATA. number counts every ROW element, deleted ones included, so an
// error names the element's place in the packet. original holds the last row marked original; a
// row marked modified right after it writes onto that same row instead of adding one.
void readRows(QXmlStreamReader& xml, const RecordSet& set, const std::vector<std::optional<PacketField>>& matched,
              RowList& out) {
    int number = 0;
    Row* original = nullptr;
    while (nextChild(xml)) {
        if (xml.name() != u"ROW"_qs) {
            xml.skipCurrentElement();
            continue;
        }
        ++number;
        // The attributes are copied because skipCurrentElement moves the reader past the element.
        const QXmlStreamAttributes attributes = xml.attributes();
        const int state = attributes.value(u"RowState"_qs).toInt();
        xml.skipCurrentElement();
        if (state & kRowDeleted) continue;
        const bool changesOfOriginal = (state & kRowModified) && original;
        Row* row = changesOfOriginal ? original : nullptr;
        if (!row) {
            out.rows.push_back(Row::make(set.fields().size(), set.nestedSets().size()));
            // out.rows holds pointers to the rows, so row and original stay valid as more rows are
            // pushed.
            row = out.rows.back().get();
        }
        original = (state & kRowOriginal) ? row : nullptr;
        for (std::size_t i = 0; i < matched.size(); ++i) {
            if (!matched[i]) continue;
            const auto found = std::find_if(attributes.begin(), attributes.end(), [&](const QXmlStreamAttribute& a) {
                return a.name().compare(matched[i]->name, Qt::CaseInsensitive) == 0;
            });
            // A field without its attribute keeps what the row already holds: the new row's value,
            // or the original's for a change.
            if (found == attributes.end()) continue;
            const QString text = found->value().toString();
            try {
                // The value is converted twice: packetValue reads the packet's own type, then
                // convertForField turns it into the set's field type. Its AppError is rewrapped
                // like a Fault, with the 1-based element number.
                row->values[i] = RecordSet::convertForField(set.fields()[i], packetValue(matched[i]->type, text,
                                                                                         set.fields()[i].name));
            } catch (const Fault& fault) {
                throw Fault{u"registro %1: %2"_qs.arg(number).arg(fault.text)};
            } catch (const AppError& error) {
                throw Fault{u"registro %1: %2"_qs.arg(number).arg(error.message())};
            }
        }
    }
}

std::unique_ptr<RowList> readPacket(const QString& text, const RecordSet& set) {
    QXmlStreamReader xml(text);
    // The first element must be DATAPACKET; an empty or unparsable text reports the parser's
    // message with its line and column.
    if (!nextChild(xml)) throw Fault{xml.hasError() ? parserFault(xml) : u"o arquivo não tem elementos"_qs};
    if (xml.name() != u"DATAPACKET"_qs)
        throw Fault{u"o elemento raiz é %1 em vez de DATAPACKET"_qs.arg(xml.name().toString())};
    std::optional<std::vector<std::optional<PacketField>>> matched;
    auto rows = std::make_unique<RowList>();
    bool sawRows = false;
    while (nextChild(xml)) {
        // Only the first METADATA and the first ROWDATA count; a repeat, like every other child,
        // is skipped.
        if (xml.name() == u"METADATA"_qs && !matched) {
            matched = matchFields(set, readFields(xml));
        } else if (xml.name() == u"ROWDATA"_qs && !sawRows) {
            if (!matched) throw Fault{u"ROWDATA vem antes de METADATA"_qs};
            readRows(xml, set, *matched, *rows);
            sawRows = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    while (!xml.atEnd() && !xml.hasError()) xml.readNext(); // the parser checks the rest of the text
    // An error anywhere in the text, after ROWDATA too, fails the whole packet, so a cut-off file
    // is refused.
    if (xml.hasError()) throw Fault{parserFault(xml)};
    if (!matched) throw Fault{u"falta o elemento METADATA"_qs};
    if (!sawRows) throw Fault{u"falta o elemento ROWDATA"_qs};
    return rows;
}

} // namespace

QByteArray toXml(RecordSet& set) {
    if (!set.active()) throw AppError(u"%1 não está aberto"_qs.arg(set.name()));
    // Runs first, so that the row being edited is in rows() when the rows are written.
    set.finishEditing();
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    // The writer puts out UTF-8 and names it in the declaration, so fromXml reads the packet back
    // as UTF-8.
    xml.writeStartDocument(u"1.0"_qs, true);
    xml.writeStartElement(u"DATAPACKET"_qs);
    xml.writeAttribute(u"Version"_qs, u"2.0"_qs);
    xml.writeStartElement(u"METADATA"_qs);
    xml.writeStartElement(u"FIELDS"_qs);
    std::vector<std::size_t> stored;
    for (std::size_t i = 0; i < set.fields().size(); ++i) {
        const FieldDef& field = set.fields()[i];
        if (!field.isStored()) continue;
        stored.push_back(i);
        xml.writeEmptyElement(u"FIELD"_qs);
        xml.writeAttribute(u"attrname"_qs, field.name);
        xml.writeAttribute(u"fieldtype"_qs, packetType(field));
        if (field.isText() && field.size > 0) xml.writeAttribute(u"WIDTH"_qs, QString::number(field.size));
    }
    xml.writeEndElement(); // FIELDS
    xml.writeEmptyElement(u"PARAMS"_qs);
    xml.writeEndElement(); // METADATA
    xml.writeStartElement(u"ROWDATA"_qs);
    for (const auto& row : set.rows()->rows) {
        xml.writeEmptyElement(u"ROW"_qs);
        for (std::size_t i : stored)
            if (!row->values[i].isNull()) xml.writeAttribute(set.fields()[i].name, packetText(set.fields()[i], row->values[i]));
    }
    xml.writeEndElement(); // ROWDATA
    xml.writeEndElement(); // DATAPACKET
    xml.writeEndDocument();
    return bytes;
}

void save(RecordSet& set, const QString& path) {
    const QByteArray bytes = toXml(set);
    QSaveFile file(path);
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed save
    // leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(u"Não foi possível gravar o arquivo %1: %2"_qs.arg(path, file.errorString()));
}

void fromXml(RecordSet& set, const QByteArray& bytes, const QString& source) {
    // This check runs on the raw bytes before any decoding, outside the try, so an error it raises
    // keeps its own wording.
    DocumentGuard::checkXml(bytes, u"O arquivo %1"_qs.arg(source));
    std::unique_ptr<RowList> rows;
    try {
        if (bytes.trimmed().isEmpty()) throw Fault{u"o arquivo está vazio"_qs};
        rows = readPacket(decodeText(bytes), set);
    } catch (const Fault& fault) {
        throw AppError(u"O arquivo %1 não é um pacote de dados válido: %2"_qs.arg(source, fault.text));
    }
    // Reached only when the whole packet was read, so any failure before it leaves the set's rows
    // untouched.
    set.openWith(std::move(rows));
}

void load(RecordSet& set, const QString& path) {
    bool opened = false;
    const QByteArray bytes = DocumentGuard::readFile(path, u"O arquivo %1"_qs.arg(path), &opened);
    // A file that could not be opened gets its own message; the bytes of an opened file go to
    // fromXml with the path as the source.
    if (!opened) throw AppError(u"Não foi possível ler o arquivo %1"_qs.arg(path));
    fromXml(set, bytes, path);
}

} // namespace DataPacket
