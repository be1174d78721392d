/*
 * Recognises a database file by device and inode instead of by its path. Of() takes the identity
 * while the connection is open, Lost() later compares it with what the path names, and
 * DescriptorPath() finds a way to a file that may have lost its name. Both later calls depend on
 * Valid, which Of() sets only after every check has passed.
 */
#include "core/db/OpenFileIdentity.h"

#include "core/db/UniConnection.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
bool statOf(const QString &path, struct stat &st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}
} // namespace

TOpenFileIdentity TOpenFileIdentity::Of(TUniConnection &connection, const QString &path)
{
    TOpenFileIdentity id;
    id.Path = path;
    struct stat st {
    };
    if (!statOf(path, st))
        return id;
    // SQLite compares the path with the file it holds open: asked after the
    // path was read, the two are known to be one file.
    int moved = 1;
    {
        const TUniConnection::Guard held(connection);
        // The connection stays locked while its handle is used. Without a handle, or when SQLite
        // can't answer, the identity stays invalid.
        if (!connection.Handle() ||
            sqlite3_file_control(connection.Handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
            return id;
    }
    if (moved)
        return id;
    id.Device = quint64(st.st_dev);
    id.Inode = quint64(st.st_ino);
    id.Valid = true;
    return id;
}

// An identity that was never established answers false, so false means "not known to be lost". A
// path that can't be read counts as lost, as does a different device or inode.
bool TOpenFileIdentity::Lost() const
{
    if (!Valid)
        return false;
    struct stat st {
    };
    return !statOf(Path, st) || quint64(st.st_dev) != Device || quint64(st.st_ino) != Inode;
}

// Looks through this process's open descriptors for a regular file with the same device and inode,
// and returns the first match.
QString TOpenFileIdentity::DescriptorPath() const
{
    if (!Valid)
        return QString();
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return QString();
    QString found;
    while (const dirent *entry = ::readdir(fds)) {
        const QString link = QStringLiteral("/proc/self/fd/") + QString::fromLatin1(entry->d_name);
        struct stat st {
        };
        // stat() follows the link to the file, also one no longer named.
        if (entry->d_name[0] != '.' && statOf(link, st) && S_ISREG(st.st_mode) &&
            quint64(st.st_dev) == Device && quint64(st.st_ino) == Inode) {
            found = link;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

QString LostProjectText(const QString &path)
{
    return QStringLiteral("课表文件已被其他程序替换或删除，本次修改未保存：%1\n"
                          "请用“另存课表”把当前课表保存到别处，或重新打开课表文件。")
        .arg(QDir::toNativeSeparators(path));
}
