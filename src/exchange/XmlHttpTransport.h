#pragma once
#include <QString>

// The plain HTTP transport: the request document inside a hand-built SOAP 1.1 envelope of the
// platform's own contract, posted as text/xml, and the answer document cut out of the peer's
// envelope by position.
namespace XmlHttpTransport {

// The envelope, every CR+LF pair removed (a lone CR or LF stays).
QString envelope(const QString& requestDocument);

// POST to the URL with the credentials given for an authentication challenge; the body of the
// answer as text. The status is not examined.
QString post(const QString& url, const QString& login, const QString& senha, const QString& envelope);

// The answer document: from the 165th UTF-16 unit, the whole length minus 231 units long (empty
// for 231 units or fewer), with "&#60;" and "&#62;" turned into "<" and ">", nothing else.
QString cutAnswer(const QString& answer);

} // namespace XmlHttpTransport
