#pragma once
#include <QString>

// Escaping of text placed into XML element content or attribute values.
namespace XmlText {
QString escapeContent(const QString& text);   // & < >
QString escapeAttribute(const QString& text); // & < > "
} // namespace XmlText
