/*
 * Writes go to a temporary file that takes the target's place only in Commit. TWholeSaveFile
 * overrides the write hook of QSaveFile, so its writes pass through writeData, and the first
 * failure is remembered in m_failed until Commit reports it. The order of calls is Open, the
 * writes, then Commit; WriteFileWhole and CopyFileWhole keep to it. g_room, guarded by g_roomLock,
 * is shared by all these files and limits how much a single write may store.
 */
#include "core/util/WholeFile.h"

#include "core/util/ReplaceHold.h"
#include "core/util/StorageWords.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace
{
std::mutex g_roomLock;
std::function<qint64(qint64)> g_room;

qint64 diskRoom(qint64 wanted)
{
    std::lock_guard hold(g_roomLock);
    // The answer is held to 0..wanted: for 1000 wanted bytes, 1500 becomes 1000 and -1 becomes 0.
    // g_room runs with the lock held, so it must not call SetDiskRoom itself.
    return g_room ? std::clamp<qint64>(g_room(wanted), 0, wanted) : wanted;
}

bool roomErrno(int code)
{
    return code == ENOSPC || code == EDQUOT;
}
} // namespace

void SetDiskRoom(std::function<qint64(qint64 wanted)> room)
{
    std::lock_guard hold(g_roomLock);
    g_room = std::move(room);
}

TWholeSaveFile::TWholeSaveFile(const QString &target) : QSaveFile(target) {}

bool TWholeSaveFile::Open(QString &why)
{
    if (QSaveFile::open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    why = errorString();
    return false;
}

void TWholeSaveFile::fail(bool diskFull, const QString &why)
{
    m_failed = true;
    m_diskFull = m_diskFull || diskFull;
    // A full disk in the user's words, whatever the file device said.
    setErrorString(diskFull ? StorageFailureText(TStorageFailure::DiskFull) : why);
}

qint64 TWholeSaveFile::writeData(const char *data, qint64 len)
{
    // Nothing may be stored after a lost piece, or the file would have a gap in it.
    if (m_failed)
        return -1;
    bool cut = false;
    // If the disk takes 600 of 1000 bytes, cut is set and the next round offers the other 400. An
    // error in that round then counts as a full disk, whatever the device calls it.
    for (qint64 done = 0; done < len;) {
        const qint64 wanted = len - done;
        const qint64 room = diskRoom(wanted);
        const qint64 n = room > 0 ? QSaveFile::writeData(data + done, room) : 0;
        if (n < 0) {
            // After a short write the next one names the cause; ENOSPC is
            // the file device's resource error.
            fail(cut || error() == QFileDevice::ResourceError, errorString());
            return -1;
        }
        if (n == 0) {
            fail(true, FileErrnoText(ENOSPC));
            return -1;
        }
        cut = cut || n < wanted;
        done += n;
    }
    return len;
}

bool TWholeSaveFile::Write(const char *data, qint64 size)
{
    if (write(data, size) == size)
        return true;
    // A write can be refused before it reaches writeData, as on a file that is not open. A cause
    // that writeData has already recorded is kept.
    if (!m_failed)
        fail(false, errorString());
    return false;
}

bool TWholeSaveFile::Commit(QString &why)
{
    if (!m_failed && !isOpen())
        fail(false, errorString());
    // Space is taken at the sync on some file systems: its failure counts
    // like a failed write.
    if (!m_failed && !flush())
        fail(error() == QFileDevice::ResourceError, errorString());
    if (!m_failed && ::fsync(handle()) != 0) {
        // Copied at once, because later calls may change errno.
        const int code = errno;
        fail(roomErrno(code), FileErrnoText(code));
    }
    if (m_failed) {
        why = errorString();
        cancelWriting();
        QSaveFile::commit(); // drops the file
        return false;
    }
    // Held from before the rename until after it: nobody opens the old
    // file in between.
    const TReplaceHold hold(fileName());
    if (hold.InUse()) {
        m_targetInUse = true;
        why = FileInUseText(fileName());
        cancelWriting();
        QSaveFile::commit(); // drops the file
        return false;
    }
    if (!QSaveFile::commit()) {
        why = errorString();
        return false;
    }
    return true;
}

bool WriteFileWhole(const QString &target, const QByteArray &bytes, QString &why)
{
    TWholeSaveFile file(target);
    if (!file.Open(why))
        return false;
    file.Write(bytes); // a failed write is answered by Commit
    return file.Commit(why);
}

TCopyResult CopyFileWhole(const QString &source, const QString &target, QString &why)
{
    // Opened before the target, so an unreadable source leaves no temporary file.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        why = in.errorString();
        return TCopyResult::ReadFailed;
    }
    TWholeSaveFile out(target);
    if (!out.Open(why))
        return TCopyResult::WriteFailed;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) {
            why = in.errorString();
            out.cancelWriting();
            return TCopyResult::ReadFailed;
        }
        if (n == 0)
            break;
        // The reason is left to Commit, which refuses a spoiled file.
        if (!out.Write(chunk.constData(), n))
            break;
    }
    if (!out.Commit(why)) {
        if (out.TargetInUse())
            return TCopyResult::TargetInUse;
        return out.DiskFull() ? TCopyResult::DiskFull : TCopyResult::WriteFailed;
    }
    return TCopyResult::Copied;
}

QString ProjectDiskFullText(const QString &path)
{
    return QStringLiteral("磁盘空间不足，课表文件未保存：%1").arg(QDir::toNativeSeparators(path));
}
