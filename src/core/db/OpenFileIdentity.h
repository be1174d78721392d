#pragma once
// The file a project connection opened, told apart from what its path names
// later: another program may replace or remove the file while it is open,
// and what the connection wrote then would go to a file nobody sees.
#include <QString>

class TUniConnection;

struct TOpenFileIdentity {
    QString Path;
    quint64 Device = 0;
    quint64 Inode = 0;
    bool Valid = false;

    // The file at `path` right after `connection` opened it; not valid when
    // the path already names another file than the one SQLite opened.
    static TOpenFileIdentity Of(TUniConnection &connection, const QString &path);
    // The path names another file now, or none.
    bool Lost() const;
    // "/proc/self/fd/<n>" of a descriptor this process holds on the file,
    // through which it can still be read; empty when there is none.
    QString DescriptorPath() const;
};

// The user's message when a project's file was replaced or removed under
// the running program: nothing more is written to it.
QString LostProjectText(const QString &path);
