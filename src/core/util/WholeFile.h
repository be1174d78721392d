#pragma once
// Files written whole or not at all. A write on a disk that fills up may
// store part of what it was given and answer that part without an error;
// taken for the end of the file, it lets a cut copy replace a good one.
// Here a short write is written again until every byte is stored, a write
// that stores nothing spoils the file, and only a file written whole,
// flushed and synced is renamed over its target: otherwise the target stays
// as it was. A target another program holds locked (a running copy's open
// project) is never replaced.
#include <QSaveFile>
#include <QString>

#include <functional>

class TWholeSaveFile : public QSaveFile
{
public:
    explicit TWholeSaveFile(const QString &target);

    // Opens the file beside the target, unbuffered so that each write is
    // checked as it is made. False with the reason.
    bool Open(QString &why);
    // Renames the file over the target when every write stored all its
    // bytes and the sync succeeded, and nobody else holds the target;
    // otherwise drops it. False with the reason.
    bool Commit(QString &why);
    // Writes all the bytes; a failure spoils the file (Commit answers it).
    bool Write(const char *data, qint64 size);
    bool Write(const QByteArray &bytes) { return Write(bytes.constData(), bytes.size()); }
    // A write stopped for want of room (short, or failed with ENOSPC).
    bool DiskFull() const { return m_diskFull; }
    // The target was in use and kept as it was.
    bool TargetInUse() const { return m_targetInUse; }

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    void fail(bool diskFull, const QString &why);

    bool m_failed = false;
    bool m_diskFull = false;
    bool m_targetInUse = false;
};

// Writes `bytes` as the whole of `target` through a TWholeSaveFile: an
// earlier file stays as it was unless every byte was stored. False with the
// reason.
bool WriteFileWhole(const QString &target, const QByteArray &bytes, QString &why);

enum class TCopyResult { Copied, ReadFailed, WriteFailed, DiskFull, TargetInUse };
// Copies the whole of `source` to `target` through a TWholeSaveFile; the
// reason of a failure in `why`.
TCopyResult CopyFileWhole(const QString &source, const QString &target, QString &why);

// The room the disk has, asked before each write of a TWholeSaveFile: how
// many of `wanted` bytes it takes (fewer: a short write; 0: the disk is
// full). Tests set it to stand for a disk that fills up; empty: all.
void SetDiskRoom(std::function<qint64(qint64 wanted)> room);

// The user's message when a project file or its backup was not saved for
// want of room.
QString ProjectDiskFullText(const QString &path);
