#pragma once
#include <QHash>
#include <QString>
#include <mutex>

class TCustomDB;

// The process-wide record-id allocator. One counter per table and connection
// slot (key "<table>-<slot>", see KeyOf); ids are never below 1000. The
// counters are seeded from ir_model.lastid, which is first refreshed from the
// table's largest id. Every change of the counters is serialised by one lock,
// so ids handed out from several threads at once never repeat.
class TSysID
{
public:
    TSysID() = default;
    TSysID(const TSysID &) = delete;
    TSysID &operator=(const TSysID &) = delete;

    // "<table lower-cased and trimmed>-<slot>".
    static QString KeyOf(const QString &table, int slot);
    // "ID<n>": the name of the n-th id of a reservation request and of its
    // answer, made in one allocation (a week's rows reserve thousands).
    static QString ReserveKey(int n);

    // The next id for the key (1000 when the counter is below 1000, else the
    // counter plus one), stored back; 0 when the key is not held.
    int NextID(const QString &key);
    // The first of count ids in a row, as count calls of NextID would hand
    // them out, taken at once; 0 when the key is not held.
    int NextIDs(const QString &key, int count);

    // Refreshes the table's counter from the database and answers the next
    // id (the first of count in a row); 0 when ir_model has no row for the
    // table's model.
    int GetNewID(TCustomDB &db, int slot, const QString &table, int count = 1);

    // Adds the key with the id, or raises the stored value to the id.
    void SetLastID(const QString &key, int id);

    // Refreshes every ir_model.lastid from its table in one transaction and
    // replaces the counters of the slot (higher counters are kept).
    void ReloadAll(TCustomDB &db, int slot);

    // The counters of a slot, and such counters put back (those the slot
    // took since are dropped, to be read again from the tables): the ids a
    // rolled-back transaction took are handed out again, so that the same
    // work sent again after a question gets the same new ids.
    QHash<QString, int> SlotIds(int slot) const;
    void RestoreSlot(int slot, const QHash<QString, int> &ids);

    // The stored value of a key (-1 when not held); for inspection.
    int LastID(const QString &key) const;
    bool Contains(const QString &key) const;

private:
    void setLastIdLocked(const QString &key, int id);

    // Held only around changes of LastIds, never while SQL runs: a thread
    // inside a transaction on the same connection may be waiting for an id.
    mutable std::mutex Lock;
    QHash<QString, int> LastIds;
};

// The global allocator, created on first use.
TSysID &SysID();
