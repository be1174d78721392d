#pragma once
#include <QString>

// True when another holder has the file locked (an open project database,
// a workbook being written): a lock held through POSIX record locks or
// flock(), also by this process through another connection. False for a
// missing file or one nobody has locked. Also true when an office suite's
// lock file ".~lock.<name>#" lies beside it. Plain opens without a lock cannot
// be seen on Linux, where files carry no share modes.
bool IsFileInUse(const QString &fileName);

// Creates one directory level; False when it exists already or fails.
bool MakeDirectory(const QString &path);
