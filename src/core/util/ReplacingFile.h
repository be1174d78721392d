#pragma once
// A file written under a hidden name beside its target and renamed over it
// in one step when complete, for writers that open a path themselves (a
// writer of bytes uses QSaveFile). Until then the target is the old file; an
// interrupted write leaves only the hidden file, which the next write of the
// same target removes.
#include <QString>

class TReplacingFile
{
public:
    // Removes what interrupted writes of `target` left beside it: hidden
    // ".<name>.XXXXXX" files and "<name>.part".
    explicit TReplacingFile(const QString &target);
    ~TReplacingFile(); // the hidden file goes unless it was committed
    TReplacingFile(const TReplacingFile &) = delete;
    TReplacingFile &operator=(const TReplacingFile &) = delete;

    // Reserves the hidden name; false with the reason in `error`.
    bool Open(QString &error);
    QString TempName() const { return m_temp; }
    // Syncs the hidden file and renames it over the target, which keeps its
    // permissions (a new one is readable by all); false with the reason.
    bool Commit(QString &error);

private:
    QString m_target;
    QString m_temp;
    bool m_committed = false;
};
