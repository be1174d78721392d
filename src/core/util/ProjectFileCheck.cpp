/*
 * Examines a project file from outside, without opening it. One part sorts a path into a kind of
 * problem and words it for the user; the other finds which process holds a lock on the file by
 * matching its device and inode against the kernel's lock table. Both start from stat(), which
 * follows symbolic links, so a link is judged by what it points to.
 */
#include "core/util/ProjectFileCheck.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

TPathProblem CheckProjectPath(const QString &file)
{
    if (file.isEmpty())
        return TPathProblem::Missing;
    const QByteArray path = QFile::encodeName(file);
    struct stat st {
    };
    // EACCES here means a folder on the way may not be searched; every other failure of stat()
    // counts as missing.
    if (::stat(path.constData(), &st) != 0)
        return errno == EACCES ? TPathProblem::Unreadable : TPathProblem::Missing;
    if (S_ISDIR(st.st_mode))
        return TPathProblem::Folder;
    if (!S_ISREG(st.st_mode))
        return TPathProblem::NotAFile;
    if (::access(path.constData(), R_OK) != 0)
        return TPathProblem::Unreadable;
    return TPathProblem::None;
}

QString PathProblemText(TPathProblem problem, const QString &file)
{
    const QString name = QDir::toNativeSeparators(file);
    switch (problem) {
    case TPathProblem::None:
        return QString();
    case TPathProblem::Missing:
        return QStringLiteral("课表文件不存在：%1").arg(name);
    case TPathProblem::Folder:
        return QStringLiteral("所选路径是文件夹，不是课表文件：%1").arg(name);
    case TPathProblem::NotAFile:
        return QStringLiteral("所选路径不是普通文件（可能是管道或设备），无法作为课表文件打开：%1").arg(name);
    case TPathProblem::Unreadable:
        return QStringLiteral("没有读取课表文件的权限：%1").arg(name);
    }
    return QString();
}

QString LockHolderOf(const QString &file)
{
    // Read from /proc/locks rather than probed with fcntl(): opening and
    // closing the file here would drop every record lock this process holds
    // on it, including those of an open project connection.
    struct stat st {
    };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QString();
    // Spelled as the kernel writes it, so that texts can be compared: device numbers in hex with
    // at least two digits, the inode in decimal. Major 8, minor 1, inode 5678 give "08:01:5678".
    const QString id = QStringLiteral("%1:%2:%3")
                           .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(quint64(st.st_ino));
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool ours = false;
    const qint64 self = ::getpid();
    for (const QByteArray &raw : locks.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 1073741824 1073741825"
        const QStringList f = QString::fromLatin1(raw).simplified().split(QLatin1Char(' '));
        // Field 4 is the process and field 5 the file. A line for a waiting lock has an extra "->"
        // near its start, which moves the process number into field 5, so waiters do not match.
        if (f.size() < 6 || f.at(5).compare(id, Qt::CaseInsensitive) != 0)
            continue;
        const qint64 pid = f.at(4).toLongLong();
        // Our own lock is only remembered: another process further down the table is the more
        // useful answer and wins.
        if (pid == self) {
            ours = true;
            continue;
        }
        // Locks of an open file description are listed with process -1, so no program can be named
        // for them.
        if (pid <= 0)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        QString program;
        if (comm.open(QIODevice::ReadOnly))
            program = QString::fromLocal8Bit(comm.readAll()).trimmed();
        // The process may have ended since the table was read; its number is still reported.
        if (program.isEmpty())
            program = QStringLiteral("另一个程序");
        return QStringLiteral("%1（进程 %2）").arg(program).arg(pid);
    }
    return ours ? QStringLiteral("本程序") : QString();
}
