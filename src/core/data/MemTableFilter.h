#pragma once

#include "core/data/FieldTypes.h"
#include "core/data/MemValueCompare.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// A compiled filter text of an in-memory table (see TQMemTable for the
// grammar). Compiling resolves field names once; Matches then runs per row
// without parsing.
class TMemTableFilter
{
public:
    struct FieldInfo {
        int index = -1; // -1: no such field
        TFieldType type = ftUnknown;
    };
    using FieldResolver = std::function<FieldInfo(const QString &name)>;

    // Throws EDatabaseError when the text does not parse or names an unknown
    // field. An empty (or blank) text matches every row.
    TMemTableFilter(const QString &text, const FieldResolver &resolve, bool caseInsensitive);
    ~TMemTableFilter();

    bool Matches(const std::vector<QVariant> &row) const;
    bool MatchesAll() const { return !m_root; }

    struct Node;

private:
    std::unique_ptr<Node> m_root;
    bool m_caseInsensitive;
};
