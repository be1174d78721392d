#pragma once
// A file written under a hidden name beside its target and renamed over it
// in one step when complete, for writers that open a path themselves (a
// writer of bytes uses TWholeSaveFile). Until then the target is the old
// file; an interrupted write leaves only the hidden file, which the next
// write of the same target removes. The hidden file is locked while its
// write runs, so that a second write of the same target leaves it alone,
// and it is renamed only while it is still the file reserved and has
// something in it.
#include <QString>

class TReplacingFile
{
public:
    // Removes what interrupted writes of `target` left beside it: hidden
    // ".<name>.XXXXXX" files and "<name>.part" that no running write holds.
    explicit TReplacingFile(const QString &target);
    ~TReplacingFile(); // the hidden file goes unless it was committed
    TReplacingFile(const TReplacingFile &) = delete;
    TReplacingFile &operator=(const TReplacingFile &) = delete;

    // Reserves the hidden name; false with the reason in `error`.
    bool Open(QString &error);
    QString TempName() const { return m_temp; }
    // Syncs the hidden file and renames it over the target, which keeps its
    // permissions (a new one is readable by all); false with the reason, and
    // the target as it was, when the hidden file is empty or is no longer
    // the one reserved (removed or replaced while it was written).
    bool Commit(QString &error);

private:
    bool StillOurs() const;

    QString m_target;
    QString m_temp;
    int m_fd = -1; // the reserved file, locked until committed or dropped
    bool m_committed = false;
};
