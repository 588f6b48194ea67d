#pragma once
#include <QString>

#include <functional>

class QDomElement;
class RecordSet;

// Reading of the answers to the two shipment queries.
namespace ShipmentResponses {

// The first child element named `name`, or a null element.
QDomElement child(const QDomElement& parent, const QString& name);
// The text of the first child named `name`; a missing child reads as the empty text.
QString childText(const QDomElement& parent, const QString& name);

// An answer's value that counts as absent: the empty text or the block's zero text, compared exactly.
bool emptyLike(const QString& text, const QString& zeroText);

// A decimal value of an answer: every "." read as the decimal comma, then rounded to `decimals`
// places, halves away from zero, as the fixed-decimals writing gives it. A text that is no number
// raises the conversion error naming `column`.
double readDecimal(const QString& text, int decimals, const QString& column);

// The list of the broker's shipments into cdsTemp, each row inserted before the current one, so
// the list shows the answer's order reversed.
void readShipmentList(const QDomElement& RESPONSE, RecordSet& cdsTemp);

// The follow-up block into the boxes of the follow-up tab, named by their objectName. Empty
// texts and "0000000" leave their box as it was.
using SetBox = std::function<void(const QString& box, const QString& text)>;
void readFollowUp(const QDomElement& RESPONSE, const SetBox& setBox);

} // namespace ShipmentResponses
