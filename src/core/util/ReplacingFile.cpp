#include "core/util/ReplacingFile.h"

#include "core/util/ReplaceHold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kRandomChars = 6; // QTemporaryFile's "XXXXXX"

bool IsHiddenTemp(const QString &entry, const QString &name)
{
    const QString prefix = QLatin1Char('.') + name + QLatin1Char('.');
    if (!entry.startsWith(prefix) || entry.size() != prefix.size() + kRandomChars)
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i)
        if (!entry[i].isLetterOrNumber() || entry[i].unicode() > 0x7F)
            return false;
    return true;
}

// An interrupted write's file: the hidden one, the older "<name>.part", or
// the journal SQLite kept beside either while it wrote a project there.
bool IsLeftover(const QString &entry, const QString &name)
{
    QString file = entry;
    if (file.endsWith(QLatin1String("-journal")))
        file.chop(8);
    return file == name + QStringLiteral(".part") || IsHiddenTemp(file, name);
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether a running write holds the file: its own lock (flock), or the
// record locks of SQLite writing a project into it.
bool Held(int fd)
{
    struct flock probe {
    };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    probe.l_pid = 0;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK)
        return true;
    return ::flock(fd, LOCK_EX | LOCK_NB) != 0;
}

// Removes a leftover only when no running write holds its lock, and only
// while the name is still the file that was found free. A journal goes
// with its file: while that is held, the journal is the write's own.
void RemoveIfUnheld(const QString &path, const QString &owner)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    int ownerFd = -1;
    if (!owner.isEmpty())
        ownerFd =
            ::open(QFile::encodeName(owner).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat held {
    }, named{};
    if (!Held(fd) && (ownerFd < 0 || !Held(ownerFd)) && ::fstat(fd, &held) == 0 &&
        ::lstat(name.constData(), &named) == 0 && SameFile(held, named))
        ::unlink(name.constData());
    if (ownerFd >= 0)
        ::close(ownerFd);
    ::close(fd);
}

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

void RemoveWriteLeftovers(const QString &target)
{
    const QFileInfo fi(target);
    const QDir folder = fi.absoluteDir();
    const QString name = fi.fileName();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Journals first: each is looked at while its file is still there.
    for (const QString &entry : entries)
        if (entry.endsWith(QLatin1String("-journal")) && IsLeftover(entry, name))
            RemoveIfUnheld(folder.filePath(entry), folder.filePath(entry.chopped(8)));
    for (const QString &entry : entries)
        if (!entry.endsWith(QLatin1String("-journal")) && IsLeftover(entry, name))
            RemoveIfUnheld(folder.filePath(entry), QString());
}

TReplacingFile::TReplacingFile(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
{
    RemoveWriteLeftovers(m_target);
}

TReplacingFile::~TReplacingFile()
{
    if (!m_committed && StillOurs())
        QFile::remove(m_temp);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TReplacingFile::Open(QString &error)
{
    const QFileInfo fi(m_target);
    QTemporaryFile temp(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        error = temp.errorString();
        return false;
    }
    m_temp = temp.fileName();
    // Kept open (the lock lasts while one descriptor of it is open) and
    // locked, so that another write of the same target sees it is in use.
    m_fd = ::fcntl(temp.handle(), F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0) {
        error = ErrnoText();
        QFile::remove(m_temp);
        m_temp.clear();
        return false;
    }
    ::flock(m_fd, LOCK_EX | LOCK_NB); // where locks are not kept, Commit still checks the file
    return true;
}

bool TReplacingFile::StillOurs() const
{
    if (m_fd < 0 || m_temp.isEmpty())
        return false;
    struct stat held {
    }, named{};
    return ::fstat(m_fd, &held) == 0 && ::lstat(QFile::encodeName(m_temp).constData(), &named) == 0 &&
           SameFile(held, named);
}

bool TReplacingFile::Commit(QString &error)
{
    if (m_fd < 0) {
        error = QStringLiteral("临时文件未创建");
        return false;
    }
    if (::fdatasync(m_fd) != 0) {
        error = ErrnoText();
        return false;
    }
    // What the writer wrote went into the file reserved: the name must still
    // be that file, or the rename would put another (or nothing) over the
    // target.
    if (!StillOurs()) {
        error = QStringLiteral("临时文件在写入时被删除或替换，原文件未改动");
        return false;
    }
    struct stat held {
    };
    if (::fstat(m_fd, &held) != 0 || held.st_size <= 0) {
        error = QStringLiteral("写入的内容为空，原文件未改动");
        return false;
    }
    // Held from before the rename until after it: nobody opens the old
    // file in between, and one another program holds stays as it is.
    const TReplaceHold hold(m_target);
    if (hold.InUse()) {
        m_targetInUse = true;
        error = FileInUseText(m_target);
        return false;
    }
    const QFileInfo old(m_target);
    QFile::setPermissions(m_temp, old.exists() ? old.permissions()
                                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                     QFile::ReadOther);
    // rename() replaces the target in one step; QFile::rename would not
    // overwrite it.
    if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0) {
        error = ErrnoText();
        return false;
    }
    m_committed = true;
    return true;
}
