#pragma once
#include "data/RecordSet.h"

#include <QStringList>

// The values of one column over the rows of a record set, walking its cursor.
inline QStringList columnValues(RecordSet& set, const QString& column) {
    QStringList values;
    for (set.first(); !set.eof(); set.next()) values << set.text(column);
    return values;
}
