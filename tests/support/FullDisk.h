#pragma once
// Disks that fill up while a file is written.
//
// TFullDisk stands in for the disk of every whole-file write while it
// lives: it takes at most `piece` bytes a write and `room` bytes in all, so
// a write that crosses the end stores part of its bytes without an error.
// TSmallDisk mounts a tmpfs of its own where the test runs as root and
// mounts are allowed (Mounted() says whether it did).
#include "core/util/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <sys/mount.h>
#include <sys/statvfs.h>

class TFullDisk
{
public:
    explicit TFullDisk(qint64 room, qint64 piece = 64 * 1024) : m_left(std::make_shared<qint64>(room))
    {
        SetDiskRoom([left = m_left, piece](qint64 wanted) {
            const qint64 n = std::min({wanted, *left, piece});
            *left -= n;
            return n;
        });
    }
    ~TFullDisk() { SetDiskRoom({}); }
    TFullDisk(const TFullDisk &) = delete;
    TFullDisk &operator=(const TFullDisk &) = delete;

private:
    std::shared_ptr<qint64> m_left;
};

class TSmallDisk
{
public:
    explicit TSmallDisk(qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = m_dir.isValid() && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                                               0, options.constData()) == 0;
    }
    ~TSmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk &) = delete;
    TSmallDisk &operator=(const TSmallDisk &) = delete;

    bool Mounted() const { return m_mounted; }
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }
    qint64 Free() const
    {
        struct statvfs s {
        };
        if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &s) != 0)
            return -1;
        return qint64(s.f_bavail) * qint64(s.f_frsize);
    }
    // Fills the disk until about `left` bytes are free.
    void FillLeaving(qint64 left)
    {
        QFile filler(FilePath(QStringLiteral("filler")));
        filler.open(QIODevice::Append);
        const qint64 more = Free() - left;
        if (more > 0)
            filler.write(QByteArray(int(more), 'x'));
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
