// Sorting (IndexFieldNames) and searching (Locate, Lookup) of TQMemTable.
#include "core/data/QMemTable.h"

#include "core/data/LocateCache.h"
#include "core/data/MemRow.h"
#include "core/data/MemTableFilter.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <optional>

namespace
{

// Texts sort as the program's users expect: Chinese by pinyin, Latin letters
// alphabetically with lower case before upper case.
QCollator &Collator(bool caseInsensitive)
{
    // Both collators are built once per thread on first use and then reused, so comparisons
    // neither rebuild them nor share them between threads.
    static thread_local QCollator cs = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    static thread_local QCollator ci = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return caseInsensitive ? ci : cs;
}

bool IsText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

// Splits a list of names at commas and semicolons and drops blank parts: "a, b;;c" becomes a, b,
// c.
QStringList SplitKeyList(const QString &names)
{
    QStringList out;
    QString normalised = names;
    normalised.replace(QLatin1Char(','), QLatin1Char(';'));
    for (const QString &part : normalised.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace

void TQMemTable::ParseIndex(const QString &names)
{
    // Keys are collected in a local list and moved into m_index at the very end, so a throw on a
    // bad name or word leaves the previous order in force.
    std::vector<IndexKey> keys;
    for (const QString &part : SplitKeyList(names)) {
        const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString fieldName = words.value(0);
        IndexKey key;
        // "name:D" / "name:DN" style marks are taken as descending.
        const qsizetype colon = fieldName.indexOf(QLatin1Char(':'));
        // A colon in first position is not taken as a mark; the text then stays part of the field
        // name.
        if (colon > 0) {
            const QString mark = fieldName.mid(colon + 1).toUpper();
            key.descending = mark.contains(QLatin1Char('D'));
            key.caseInsensitive = mark.contains(QLatin1Char('N'));
            fieldName = fieldName.left(colon);
        }
        // These words are read after the colon mark and can override it: "price:D ASC" sets
        // descending and then clears it again.
        for (int i = 1; i < words.size(); ++i) {
            const QString w = words[i].toUpper();
            if (w == QLatin1String("DESC"))
                key.descending = true;
            else if (w == QLatin1String("ASC"))
                key.descending = false;
            else if (w == QLatin1String("CIS"))
                key.caseInsensitive = true;
            else
                throw EDatabaseError(QStringLiteral("Invalid index field names '%1'").arg(names));
        }
        key.field = FieldIndex(fieldName);
        if (key.field < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
        keys.push_back(key);
    }
    m_index = std::move(keys);
}

void TQMemTable::SetIndexFieldNames(const QString &names)
{
    if (!Active()) {
        // Fields may still be defined later; Open applies the names when it can.
        m_indexFieldNames = names;
        try {
            // Unknown fields are tolerated while the table is closed. The text is kept, and the
            // half-known order is cleared rather than applied.
            ParseIndex(names);
        } catch (const EDatabaseError &) {
            m_index.clear();
        }
        return;
    }
    CheckBrowseMode();
    ParseIndex(names); // throws and keeps the old order on an unknown field
    m_indexFieldNames = names;
    // Remembers the current row by pointer, since its index changes with the new order. This comes
    // after CheckBrowseMode, which may post an edit and move the cursor.
    const TMemRow *current =
        (m_cursor >= 0 && m_cursor < int(m_view.size())) ? m_view[size_t(m_cursor)] : nullptr;
    RebuildView();
    // The first row is the fallback when there was no current row or it is not found in the
    // rebuilt view.
    m_cursor = m_view.empty() ? -1 : 0;
    if (current) {
        const int idx = FindViewIndex(current);
        if (idx >= 0)
            m_cursor = idx;
    }
    m_eof = m_view.empty();
    m_bof = m_view.empty();
    NotifyReset();
    NotifyCurrent();
}

// Compares two rows key by key; the first key that differs decides. SortRows orders by the same
// rules with prepared keys, and the two must agree, because SortedInsertPos uses this comparison
// to search a view that SortRows has ordered.
bool TQMemTable::RowLess(const TMemRow *a, const TMemRow *b) const
{
    for (const IndexKey &k : m_index) {
        const QVariant &va = a->values[size_t(k.field)];
        const QVariant &vb = b->values[size_t(k.field)];
        int c;
        // A null ranks below any value and two nulls are equal. As the direction is applied
        // afterwards, a descending key puts nulls last.
        if (!va.isValid() || !vb.isValid())
            c = va.isValid() ? 1 : (vb.isValid() ? -1 : 0); // nulls first
        else if (IsText(va) && IsText(vb))
            c = Collator(k.caseInsensitive).compare(va.toString(), vb.toString());
        else
            c = CompareMemValues(va, vb, k.caseInsensitive);
        if (c != 0)
            return k.descending ? c > 0 : c < 0;
    }
    // Rows with equal keys must give false in both directions; the standard sort and search
    // algorithms need a strict ordering.
    return false;
}

// Sorts the given row pointers by m_index in three steps: wrap them with their collation keys,
// sort the wrappers, write the pointers back. Without an index the incoming order is kept.
void TQMemTable::SortRows(std::vector<TMemRow *> &rows) const
{
    if (m_index.empty() || rows.size() < 2)
        return;
    // Collation keys are computed once per text value so that sorting many
    // rows stays cheap.
    struct Item {
        TMemRow *row;
        std::vector<std::optional<QCollatorSortKey>> keys;
    };
    std::vector<Item> items;
    items.reserve(rows.size());
    for (TMemRow *r : rows) {
        Item it{r, {}};
        it.keys.resize(m_index.size());
        for (size_t k = 0; k < m_index.size(); ++k) {
            const QVariant &v = r->values[size_t(m_index[k].field)];
            // Values that are not text get no collation key; the comparison below then falls back
            // to CompareMemValues.
            if (IsText(v))
                it.keys[k].emplace(Collator(m_index[k].caseInsensitive).sortKey(v.toString()));
        }
        items.push_back(std::move(it));
    }
    // Stability keeps rows with equal keys in their incoming order.
    std::stable_sort(items.begin(), items.end(), [this](const Item &a, const Item &b) {
        for (size_t k = 0; k < m_index.size(); ++k) {
            const IndexKey &key = m_index[k];
            const QVariant &va = a.row->values[size_t(key.field)];
            const QVariant &vb = b.row->values[size_t(key.field)];
            int c;
            if (!va.isValid() || !vb.isValid())
                c = va.isValid() ? 1 : (vb.isValid() ? -1 : 0);
            else if (a.keys[k] && b.keys[k])
                c = a.keys[k]->compare(*b.keys[k]);
            else
                c = CompareMemValues(va, vb, key.caseInsensitive);
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return false;
    });
    for (size_t i = 0; i < items.size(); ++i)
        rows[i] = items[i].row;
}

// Finds the place behind all rows with an equal key, so a newcomer follows its equals: a key of 2
// in 1, 2, 2, 3 gives position 3. The view must already be in index order, and a row being moved
// must have been taken out first.
int TQMemTable::SortedInsertPos(const TMemRow *row) const
{
    auto it = std::upper_bound(m_view.begin(), m_view.end(), row,
                               [this](const TMemRow *a, const TMemRow *b) { return RowLess(a, b); });
    return int(it - m_view.begin());
}

// ---------------------------------------------------------------- searching

std::vector<int> TQMemTable::ResolveKeys(const QString &keyFields) const
{
    // Turns the names into field indexes in the order given, which the search values must follow.
    // An unknown name throws in FieldByName.
    std::vector<int> keys;
    for (const QString &name : SplitKeyList(keyFields))
        keys.push_back(FieldByName(name)->Index());
    if (keys.empty())
        throw EDatabaseError(QStringLiteral("No key fields given"));
    return keys;
}

// All keys must match. The values are read by key position, so there must be at least as many as
// keys; PrepareKeyValues makes sure of that for Locate and Lookup.
bool TQMemTable::RowMatchesKeys(const TMemRow *row, const std::vector<int> &keys, const QVariantList &values,
                                TLocateOptions options) const
{
    const bool ci = options.testFlag(loCaseInsensitive);
    const bool partial = options.testFlag(loPartialKey);
    for (size_t k = 0; k < keys.size(); ++k) {
        const QVariant &have = row->values[size_t(keys[k])];
        const QVariant &want = values[qsizetype(k)];
        // Null matches null and nothing else, so searching for a null value finds rows where the
        // field is unset.
        if (!want.isValid() || !have.isValid()) {
            if (want.isValid() != have.isValid())
                return false;
            continue;
        }
        if (IsText(have) && IsText(want)) {
            const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString h = have.toString(), w = want.toString();
            // The prefix test applies to pairs of texts; with loPartialKey a wanted "ab" matches
            // "abc", while numbers and dates still have to be equal.
            if (partial ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                return false;
        } else if (CompareMemValues(have, want, ci) != 0) {
            return false;
        }
    }
    return true;
}

namespace
{

// Search values are brought to the kind of their key fields once; a value
// that cannot be converted is left as it is (it then matches nothing
// unless the comparison finds it equal as text).
QVariantList PrepareKeyValues(const TQMemTable &table, const std::vector<int> &keys,
                              const QVariantList &values)
{
    // Too few or too many values is an error, checked before they are paired with the keys by
    // position.
    if (int(keys.size()) != values.size())
        throw EDatabaseError(
            QStringLiteral("Locate: %1 key fields but %2 values").arg(keys.size()).arg(values.size()));
    QVariantList out;
    out.reserve(values.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        const TField *f = table.Field(keys[k]);
        const QVariant &v = values[qsizetype(k)];
        // Text keys are converted to plain ftString instead of through the field's own Convert.
        // This stands outside the try block, so an error here reaches the caller.
        if (IsTextFieldType(f->DataType())) {
            out << (v.isValid() ? QVariant(TField::ConvertTo(ftString, v, f->FieldName())) : QVariant());
            continue;
        }
        try {
            out << f->Convert(v);
        } catch (const EDatabaseError &) {
            out << v;
        }
    }
    return out;
}

} // namespace

bool TQMemTable::Locate(const QString &keyFields, const QVariant &values, TLocateOptions options)
{
    // Only a real QVariantList is unpacked into one value per key; any other variant, a
    // QStringList included, counts as the single value for one key.
    if (values.typeId() == QMetaType::QVariantList)
        return Locate(keyFields, values.toList(), options);
    return Locate(keyFields, QVariantList{values}, options);
}

bool TQMemTable::Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options)
{
    if (!Active())
        return false;
    // Posts a pending edit, so the search sees its values. This happens even when nothing is found
    // afterwards.
    CheckBrowseMode();
    const std::vector<int> keys = ResolveKeys(keyFields);
    const QVariantList prepared = PrepareKeyValues(*this, keys, values);
    int found = -1;
    // The cached hash covers exact matching only; case-insensitive and partial searches walk the
    // view and stop at the first match.
    if (!options) {
        found = FindExact(keys, prepared);
    } else {
        for (size_t i = 0; i < m_view.size(); ++i) {
            if (RowMatchesKeys(m_view[i], keys, prepared, options)) {
                found = int(i);
                break;
            }
        }
    }
    // Without a match the search itself leaves the cursor alone and sends no notification.
    if (found < 0)
        return false;
    m_cursor = found;
    m_eof = m_bof = false;
    NotifyCurrent();
    return true;
}

// Hashes a stored value by its kind. Values that FindExact should treat as equal must get equal
// hashes, otherwise the bucket lookup misses the row; the reverse is not needed, since hits are
// compared again.
size_t HashMemValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        // Null needs a fixed hash of its own so that rows with unset keys can be found through the
        // cache.
        return 0x9e3779b9u;
    case QMetaType::QString:
        return qHash(v.toString());
    case QMetaType::Double:
        return qHash(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 2;
    case QMetaType::QDate:
        return qHash(v.toDate().toJulianDay());
    case QMetaType::QTime:
        return qHash(v.toTime().msecsSinceStartOfDay());
    case QMetaType::QDateTime:
        return qHash(v.toDateTime().toMSecsSinceEpoch());
    case QMetaType::QByteArray:
        return qHash(v.toByteArray());
    // The remaining kinds are hashed as 64-bit integers.
    default:
        return qHash(v.toLongLong());
    }
}

namespace
{

size_t HashKeys(const std::vector<QVariant> &rowValues, const std::vector<int> &keys)
{
    size_t h = 0;
    // The order of the keys counts: two keys with hashes A and B give A * 31 + B. FindExact
    // repeats this formula for the search values, so both must change together.
    for (int k : keys)
        h = h * 31 + HashMemValue(rowValues[size_t(k)]);
    return h;
}

} // namespace

// Answers the view index of the first exact match or -1. The cache belongs to one key list and one
// table version, and it moves from counting searches to holding a hash of the view.
int TQMemTable::FindExact(const std::vector<int> &keys, const QVariantList &values)
{
    // A hash only pays off when the same keys are searched again and again
    // between changes; the first few searches scan.
    constexpr int kScansBeforeHash = 4;
    TLocateCache *cache = m_locateCache.get();
    // Other keys or a changed table make the stored view indexes useless, so the cache starts
    // over. Alternating between two key lists therefore keeps it from ever reaching the hash.
    if (!cache || cache->keys != keys || cache->version != m_version) {
        if (!m_locateCache)
            m_locateCache = std::make_unique<TLocateCache>();
        cache = m_locateCache.get();
        cache->keys = keys;
        cache->version = m_version;
        cache->built = false;
        cache->rows.clear();
        cache->misses = 0;
    }
    // Values of another kind than their field (a text for a number that did
    // not convert) are left to the scan, which compares them loosely.
    bool hashable = true;
    // Null values do not prevent hashing, as they have their own hash. A text for a number field,
    // or the opposite, does.
    for (size_t k = 0; k < keys.size(); ++k) {
        const QVariant &v = values[qsizetype(k)];
        if (v.isValid() && IsTextFieldType(Field(keys[k])->DataType()) != (v.typeId() == QMetaType::QString))
            hashable = false;
    }
    // Searches one to four raise the count to 4 and scan; the fifth makes it 5 and builds the
    // hash, provided the view has more than 64 rows. Values that cannot be hashed are not counted.
    if (hashable && !cache->built && ++cache->misses > kScansBeforeHash && m_view.size() > 64) {
        cache->rows.reserve(m_view.size());
        // Indexes are added in ascending order, so each bucket lists its rows in view order and
        // the first match is the same row a scan would find.
        for (size_t i = 0; i < m_view.size(); ++i)
            cache->rows[HashKeys(m_view[i]->values, keys)].push_back(int(i));
        cache->built = true;
        cache->misses = 0;
    }
    if (hashable && cache->built) {
        size_t h = 0;
        for (const QVariant &v : values)
            h = h * 31 + HashMemValue(v);
        auto it = cache->rows.find(h);
        if (it == cache->rows.end())
            return -1;
        // Different keys can share a hash, so each candidate is compared by value before it is
        // accepted.
        for (int i : it->second)
            if (RowMatchesKeys(m_view[size_t(i)], keys, values, {}))
                return i;
        return -1;
    }
    for (size_t i = 0; i < m_view.size(); ++i)
        if (RowMatchesKeys(m_view[i], keys, values, {}))
            return int(i);
    return -1;
}

// Reads posted values and never posts a pending edit, so changes still in the buffer are not seen.
// It always scans the view and does not use the Locate cache.
QVariant TQMemTable::Lookup(const QString &keyFields, const QVariantList &values,
                            const QString &resultField) const
{
    if (!Active())
        return {};
    const std::vector<int> keys = ResolveKeys(keyFields);
    const int result = FieldByName(resultField)->Index();
    const QVariantList prepared = PrepareKeyValues(*this, keys, values);
    for (const TMemRow *row : m_view) {
        if (RowMatchesKeys(row, keys, prepared, {}))
            return row->values[size_t(result)];
    }
    // No match answers the same null as a matching row whose result field is unset; callers cannot
    // tell the two apart.
    return {};
}
