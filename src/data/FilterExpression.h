#pragma once
#include <QString>
#include <QStringList>

// A record-set filter: COLUMN = 'text' or COLUMN LIKE 'pattern' ("%" matches any run of
// characters). Text inside the quotes doubles its own quotes. "*" is an ordinary character:
// there is no partial compare.
class FilterExpression {
public:
    static FilterExpression parse(const QString& expression); // raises AppError on bad syntax

    const QString& column() const { return column_; }
    bool matches(QStringView value, Qt::CaseSensitivity cs) const;

private:
    QString column_;
    bool like_ = false;
    QString literal_;
    QStringList segments_; // the LIKE pattern split at "%"
};
