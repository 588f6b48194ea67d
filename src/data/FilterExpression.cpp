#include "data/FilterExpression.h"

#include "base/AppError.h"

namespace {
AppError badFilter(const QString& expression) {
    return AppError(u"Expressão de filtro inválida: %1"_qs.arg(expression));
}
} // namespace

FilterExpression FilterExpression::parse(const QString& expression) {
    FilterExpression f;
    const QString text = expression.trimmed();
    qsizetype i = 0;
    while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == u'_' || text[i] == u'$')) ++i;
    f.column_ = text.left(i);
    if (f.column_.isEmpty()) throw badFilter(expression);
    while (i < text.size() && text[i].isSpace()) ++i;
    if (text.mid(i, 1) == u"=") {
        ++i;
    } else if (text.mid(i, 4).compare(u"LIKE", Qt::CaseInsensitive) == 0) {
        f.like_ = true;
        i += 4;
    } else {
        throw badFilter(expression);
    }
    while (i < text.size() && text[i].isSpace()) ++i;
    if (i >= text.size() || text[i] != u'\'') throw badFilter(expression);
    for (++i;; ++i) {
        if (i >= text.size()) throw badFilter(expression);
        if (text[i] == u'\'') {
            if (i + 1 < text.size() && text[i + 1] == u'\'') {
                f.literal_.append(u'\'');
                ++i;
                continue;
            }
            break;
        }
        f.literal_.append(text[i]);
    }
    if (!text.mid(i + 1).trimmed().isEmpty()) throw badFilter(expression);
    if (f.like_) f.segments_ = f.literal_.split(u'%');
    return f;
}

bool FilterExpression::matches(QStringView value, Qt::CaseSensitivity cs) const {
    // An empty field may hold a null string; Qt's start and end tests would refuse it even an
    // empty pattern, so it is read as the empty text it stands for.
    if (value.isNull()) value = QStringView(u"");
    if (!like_) return value.compare(literal_, cs) == 0;
    // segments_ holds at least one entry; the first is anchored at the start, the last at the end.
    const qsizetype last = segments_.size() - 1;
    if (last == 0) return value.compare(segments_[0], cs) == 0;
    if (!value.startsWith(segments_[0], cs)) return false;
    qsizetype from = segments_[0].size();
    for (qsizetype s = 1; s < last; ++s) {
        if (segments_[s].isEmpty()) continue;
        const qsizetype at = value.indexOf(segments_[s], from, cs);
        if (at < 0) return false;
        from = at + segments_[s].size();
    }
    const QString& tail = segments_[last];
    return value.size() - from >= tail.size() && value.endsWith(tail, cs);
}
