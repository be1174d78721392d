#pragma once

#include <QVariant>
#include <QtGlobal>

#include <unordered_map>
#include <vector>

// Hash of the visible rows of a TQMemTable on one set of key fields, for
// repeated exact searches. Valid while the table's change count is unchanged.
struct TLocateCache {
    std::vector<int> keys;
    quint64 version = 0;
    int misses = 0; // searches on these keys since the last change, before building
    bool built = false;
    std::unordered_map<size_t, std::vector<int>> rows; // key hash -> view indexes, ascending
};

// Hash of stored values (their canonical kinds); equal values hash equally.
size_t HashMemValue(const QVariant &v);
