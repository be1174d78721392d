#pragma once
#include <QString>

// What is wrong with a path given as a project file, found without opening
// it: opening a FIFO or a device could block for ever or read a stream.
enum class TPathProblem {
    None,
    Missing,
    Folder,
    NotAFile,  // a FIFO, socket or device
    Unreadable // no read permission
};

TPathProblem CheckProjectPath(const QString &file);
// The user's message for a problem; empty for None.
QString PathProblemText(TPathProblem problem, const QString &file);

// Who holds SQLite's lock on the file, for the message that names it:
// "<program>（进程 <pid>）" for another process, "本程序" for this one, empty
// when nobody or nobody we can name.
QString LockHolderOf(const QString &file);
