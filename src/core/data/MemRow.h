#pragma once

#include <QVariant>
#include <QtGlobal>

#include <vector>

// One row of a TQMemTable: its values in field order (null = invalid QVariant)
// and a serial id that serves as bookmark.
struct TMemRow {
    quint64 id = 0;
    bool deleted = false;
    std::vector<QVariant> values;
};
