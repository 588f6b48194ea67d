#pragma once
#include <QByteArray>
#include <QString>

class RecordSet;

// The record sets' XML data packet, the file format in which a set kept in memory is saved and
// read back (the expense code list comes in it):
//
//   <DATAPACKET Version="2.0">
//     <METADATA><FIELDS><FIELD attrname="CODIGO" fieldtype="string" WIDTH="5"/>...</FIELDS></METADATA>
//     <ROWDATA><ROW CODIGO="001" DESCRICAO="Frete"/>...</ROWDATA>
//   </DATAPACKET>
//
// A row holds one attribute per field with a value; a null value has none.
namespace DataPacket {

// The packet of every row of the set (a row being edited is posted first, or dropped when
// nothing changed), in UTF-8.
QByteArray toXml(RecordSet& set);
void save(RecordSet& set, const QString& path);

// Replaces the rows of the set with those of the packet, all unchanged. The packet must declare
// every stored field of the set; fields the set does not have are ignored. The text is read in
// the encoding the XML declaration names; without one, as UTF-8 when the bytes are valid UTF-8,
// else as Windows-1252. A packet that cannot be read raises an error naming `source` and the
// fault, and leaves the set as it was.
void fromXml(RecordSet& set, const QByteArray& bytes, const QString& source);
void load(RecordSet& set, const QString& path);

} // namespace DataPacket
