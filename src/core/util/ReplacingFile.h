#pragma once
// A file written under a hidden name beside its target and renamed over it
// in one step when complete, for writers that open a path themselves (a
// writer of bytes uses TWholeSaveFile). Until then the target is the old
// file; an interrupted write leaves only the hidden file, which the next
// write of the same target removes. The hidden file is locked while its
// write runs, so that a second write of the same target leaves it alone,
// and it is renamed only while it is still the file reserved and has
// something in it. A target another program holds locked (a running copy's
// open project) is never replaced.
#include <QString>

// Removes what interrupted writes of `target` left beside it: hidden
// ".<name>.XXXXXX" files, "<name>.part" and the SQLite journals of either,
// each only when no running write holds it.
void RemoveWriteLeftovers(const QString &target);

class TReplacingFile
{
public:
    // Removes what interrupted writes of `target` left beside it
    // (RemoveWriteLeftovers).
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
    // the one reserved (removed or replaced while it was written), or when
    // another program holds the target.
    bool Commit(QString &error);
    // Commit refused because another program holds the target.
    bool TargetInUse() const { return m_targetInUse; }

private:
    bool StillOurs() const;

    QString m_target;
    QString m_temp;
    int m_fd = -1; // the reserved file, locked until committed or dropped
    bool m_committed = false;
    bool m_targetInUse = false;
};
