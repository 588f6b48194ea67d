/*
 * Escapes XML special characters one at a time. Attribute escaping replaces quotes after content
 * escaping has run, so an "&" is never escaped twice.
 */
#include "exchange/XmlText.h"

namespace XmlText {

QString escapeContent(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&') out += u"&amp;"_qs;
        else if (c == u'<') out += u"&lt;"_qs;
        else if (c == u'>') out += u"&gt;"_qs;
        else out += c;
    }
    return out;
}

QString escapeAttribute(const QString& text) { return escapeContent(text).replace(u"\""_qs, u"&quot;"_qs); }

} // namespace XmlText
