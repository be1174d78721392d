/*
 * Hands out record ids from in-memory counters, one per table and slot, and brings those counters
 * in step with ir_model.lastid. GetNewID refreshes one table's row by SQL, raises the counter to
 * it and takes ids through NextIDs; ReloadAll does the refresh for a whole slot in batches.
 * SlotIds and RestoreSlot copy a slot's counters out and put them back, which is the one path that
 * can lower a counter. The methods that touch LastIds share Lock, and they take it after their SQL
 * has finished.
 */
#include "core/model/SysID.h"

#include "core/db/CustomDB.h"
#include "core/db/SqlIdent.h"
#include "core/util/StrUtils.h"

#include <charconv>

#include <QStringList>

QString TSysID::KeyOf(const QString &table, int slot)
{
    return AsciiLower(table.trimmed()) + QLatin1Char('-') + QString::number(slot);
}

QString TSysID::ReserveKey(int n)
{
    // The prefix takes two characters and an int at most eleven with its sign, so 16 is enough.
    // The length comes from to_chars' end pointer, so no terminator is needed: 12 gives "ID12".
    char text[16] = "ID";
    const char *end = std::to_chars(text + 2, text + sizeof text, n).ptr;
    return QString::fromLatin1(text, end - text);
}

int TSysID::NextID(const QString &key)
{
    return NextIDs(key, 1);
}

int TSysID::NextIDs(const QString &key, int count)
{
    std::lock_guard lock(Lock);
    const auto it = LastIds.find(key);
    if (it == LastIds.end() || count < 1)
        return 0;
    // A counter at 1500 asked for 3 ids answers 1501 and stores 1503, so the next call starts at
    // 1504. A counter at 999 answers 1000, one at 1000 answers 1001.
    const int first = *it < 1000 ? 1000 : *it + 1;
    *it = first + count - 1;
    return first;
}

// The caller must already hold Lock; taking it here again would lock a std::mutex twice in one
// thread. The stored value is raised but not lowered, so an id already handed out is not given
// again through this path.
void TSysID::setLastIdLocked(const QString &key, int id)
{
    const auto it = LastIds.find(key);
    if (it == LastIds.end())
        LastIds.insert(key, id);
    else if (id > *it)
        *it = id;
}

void TSysID::SetLastID(const QString &key, int id)
{
    std::lock_guard lock(Lock);
    setLastIdLocked(key, id);
}

QHash<QString, int> TSysID::SlotIds(int slot) const
{
    const QString suffix = QLatin1Char('-') + QString::number(slot);
    std::lock_guard lock(Lock);
    QHash<QString, int> out;
    for (auto it = LastIds.constBegin(); it != LastIds.constEnd(); ++it)
        if (it.key().endsWith(suffix))
            out.insert(it.key(), it.value());
    return out;
}

// Assigns the saved value directly instead of going through setLastIdLocked, because a restore has
// to be able to lower a counter. Keys in ids that LastIds no longer holds are not added back.
void TSysID::RestoreSlot(int slot, const QHash<QString, int> &ids)
{
    const QString suffix = QLatin1Char('-') + QString::number(slot);
    std::lock_guard lock(Lock);
    for (auto it = LastIds.begin(); it != LastIds.end();) {
        if (!it.key().endsWith(suffix)) {
            ++it;
        } else if (const auto was = ids.constFind(it.key()); was != ids.constEnd()) {
            *it = *was;
            ++it;
        } else {
            // erase already answers the following element, so this branch must not advance the
            // iterator as the other two do.
            it = LastIds.erase(it);
        }
    }
}

int TSysID::LastID(const QString &key) const
{
    std::lock_guard lock(Lock);
    return LastIds.value(key, -1);
}

bool TSysID::Contains(const QString &key) const
{
    std::lock_guard lock(Lock);
    return LastIds.contains(key);
}

int TSysID::GetNewID(TCustomDB &db, int slot, const QString &table, int count)
{
    // ir_model stores names with dots where tables have underscores: "sale_order" is looked up as
    // "sale.order".
    const QString model = QString(table).replace(QLatin1Char('_'), QLatin1Char('.'));
    const QString key = KeyOf(table, slot);
    QString msg;
    // The refresh is only ever raised to the table's largest id, so two
    // threads refreshing at once agree; the counter itself changes under Lock.
    const TSqlParams params{{QString(), model}};
    // An empty table has no max(id), so coalesce yields 1000 and the first id handed out becomes
    // 1001.
    db.ExecSQL(QStringLiteral("update ir_model set lastid=(select coalesce(max(id),1000) as lastid "
                              "from %1) where model=? ")
                   .arg(SqlIdent(table)),
               msg, params);
    TSqlRows rows;
    if (db.QueryRows(QStringLiteral("select model,lastid from ir_model where model=?  "), rows, msg,
                     params) &&
        !rows.Rows.isEmpty()) {
        // SetLastID keeps a higher counter, which matters when ids were handed out but their rows
        // are not in the table yet: with 1510 held and a largest id of 1500, the next id is 1511.
        SetLastID(key, rows.Rows.first().value(1).toInt());
    }
    // When no ir_model row was read, a key that is already held still counts on from its old
    // value; a key not held gives 0.
    return NextIDs(key, count);
}

// Works in three steps: read the largest ids, write the lastid values that differ, then merge the
// result into the slot's counters. The counters are untouched until the last step, so an early
// return leaves them as they were.
void TSysID::ReloadAll(TCustomDB &db, int slot)
{
    QString msg;
    TSqlRows models;
    QStringList tops, updates;
    if (db.QueryRows(QStringLiteral("select id,model,lastid from ir_model"), models, msg)) {
        for (const QVariantList &r : std::as_const(models.Rows)) {
            const QString table = r.value(1).toString().replace(QLatin1Char('.'), QLatin1Char('_'));
            // One entry is added per model row, in row order, so that index i means the same model
            // in tops, largest and models.Rows.
            tops << QStringLiteral("(select coalesce(max(id),1000) from %1)").arg(SqlIdent(table));
        }
    }
    // Every table's largest id in a few reads: a statement per table costs
    // more to compile than to run. A missing table fails its read, and then
    // no lastid changes.
    constexpr qsizetype kPerRead = 200; // well below SQLite's column limit
    QVariantList largest;
    for (qsizetype at = 0; at < tops.size(); at += kPerRead) {
        TSqlRows top;
        if (!db.QueryRows(QStringLiteral("select ") + tops.mid(at, kPerRead).join(QLatin1Char(',')), top,
                          msg) ||
            top.Rows.size() != 1) {
            // Dropping the partial result makes the size comparison below fail, which skips the
            // updates. With 450 models the reads cover 200, 200 and 50 tables, and a failure in
            // the last discards the first 400 values too.
            largest.clear();
            break;
        }
        largest << top.Rows.first();
    }
    if (largest.size() == tops.size()) {
        for (qsizetype i = 0; i < tops.size(); ++i) {
            // A null or non-integer lastid fails the type test below and is therefore written,
            // even if its number would match.
            const QVariant &last = models.Rows.at(i).value(2);
            const QVariant &now = largest.at(i);
            // Only a counter that differs is written: an open that finds them
            // all in step changes no page and syncs nothing.
            if (last.typeId() == QMetaType::LongLong && now.typeId() == QMetaType::LongLong &&
                last.toLongLong() == now.toLongLong())
                continue;
            // The subquery runs again inside the update, so the value written is the largest id at
            // that moment and not the one read earlier. "is not" treats null as a value, so a null
            // lastid is filled as well.
            updates << QStringLiteral("update ir_model set lastid=%1 where id=%2 and lastid is not %1")
                           .arg(tops.at(i))
                           .arg(models.Rows.at(i).value(0).toLongLong());
        }
    }
    // One transaction; then the counters as written. When nothing was
    // written they are the ones read above.
    TSqlRows rows;
    // The rows come from one of two queries: "id,model,lastid" has the model in column 1,
    // "model,lastid" in column 0. In both, lastid is the column after it.
    int modelColumn = 1;
    if (updates.isEmpty() && !models.Rows.isEmpty()) {
        rows = std::move(models);
    } else {
        if (!updates.isEmpty())
            db.ExecSQLList(updates, msg, true);
        if (!db.QueryRows(QStringLiteral("select model,lastid from ir_model"), rows, msg) ||
            rows.Rows.isEmpty())
            return;
        modelColumn = 0;
    }
    QHash<QString, int> fresh;
    for (const QVariantList &r : std::as_const(rows.Rows)) {
        const QString table = r.value(modelColumn).toString().replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString key = KeyOf(table, slot);
        // Two model names can give one key, since "a.b" and "a_b" both become table "a_b"; the
        // first row read wins.
        if (!fresh.contains(key))
            fresh.insert(key, r.value(modelColumn + 1).toInt());
    }
    const QString suffix = QStringLiteral("-%1").arg(slot);
    std::lock_guard lock(Lock);
    // Only this slot's counters: "x-1" belongs to slot 1, "x-12" does not.
    for (auto it = LastIds.begin(); it != LastIds.end();) {
        if (it.key().endsWith(suffix) && !fresh.contains(it.key()))
            it = LastIds.erase(it);
        else
            ++it;
    }
    // Merged by raising, so ids taken by other threads while the SQL ran are not handed out twice.
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
        setLastIdLocked(it.key(), it.value());
}

TSysID &SysID()
{
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static TSysID instance;
    return instance;
}
