#include "core/util/ReplaceHold.h"

#include "core/util/ProjectFileCheck.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct flock wholeFile(short type)
{
    struct flock lock {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end and beyond
    lock.l_pid = 0;
    return lock;
}
} // namespace

TReplaceHold::TReplaceHold(const QString &target)
{
    const QByteArray path = QFile::encodeName(target);
    struct stat st {
    };
    if (target.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // Asked without opening the file: closing a descriptor of it would drop
    // every record lock this process holds on it (an open project's).
    if (!LockHolderOf(target).isEmpty()) {
        m_inUse = true;
        return;
    }
    m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0)
        return; // unreadable: what /proc/locks said is all there is to know
    // A lock of the open file description conflicts with SQLite's record
    // locks of any process, this one's too. A read lock is enough: an
    // opener of a project takes a write lock at once and is refused.
    struct flock read = wholeFile(F_RDLCK);
    bool held = ::fcntl(m_fd, F_OFD_SETLK, &read) == 0;
    if (held) {
        // A reader holding a read lock of its own (an opener half way) is in
        // use too.
        struct flock probe = wholeFile(F_WRLCK);
        held = ::fcntl(m_fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
    }
    held = held && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    if (!held) {
        m_inUse = true;
        ::close(m_fd);
        m_fd = -1;
    }
}

TReplaceHold::~TReplaceHold()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString FileInUseText(const QString &path)
{
    return QStringLiteral("文件正由另一个程序使用，未覆盖：%1").arg(QDir::toNativeSeparators(path));
}

QString ProjectInUseText(const QString &path)
{
    return QStringLiteral("课表文件正由另一个程序使用，未覆盖：%1").arg(QDir::toNativeSeparators(path));
}
