#include "core/util/FileUtils.h"

#include "core/util/ProjectFileCheck.h"
#include "core/util/WholeFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool IsFileInUse(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    // A file with a lock of its own (this program's project connection
    // among them) is in use. Asked first, because opening and closing the
    // file below would drop every record lock this process holds on it.
    if (!LockHolderOf(fileName).isEmpty())
        return true;
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true; // it exists but cannot be opened for reading
    bool inUse = false;

    // Open-file-description locks conflict with classic record locks even of
    // the same process, so a database this program holds exclusively is seen.
    struct flock probe = WholeFileLock(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        inUse = true;

    if (!inUse) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            inUse = true;
        else
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    if (!inUse) {
        // Office suites keep no lock on the file itself but leave
        // ".~lock.<name>#" beside it while it is open.
        const QFileInfo info(fileName);
        inUse = QFileInfo::exists(info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() +
                                  QLatin1Char('#'));
    }
    return inUse;
}

bool MakeDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QDir().mkdir(path);
}
