#pragma once
// Disks that fill up while a file is written.
//
// TFullDisk stands in for the disk of every whole-file write while it
// lives: it takes at most `piece` bytes a write and `room` bytes in all, so
// a write that crosses the end stores part of its bytes without an error.
// TSmallDisk mounts a tmpfs of its own where the test runs as root and
// mounts are allowed (Mounted() says whether it did).
#include "core/db/UniConnection.h"
#include "core/util/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A connection's database moved onto a small disk of its own for the life
// of the object (Ready() says whether it could be), and back to its own file,
// as it was, after. Fill() leaves the disk full: SQLite's next write that
// needs room (the journal of a commit) fails as on a full disk.
class TDatabaseOnSmallDisk
{
public:
    explicit TDatabaseOnSmallDisk(TUniConnection &con, qint64 bytes = 32 * 1024 * 1024)
        : m_con(con), m_disk(bytes), m_home(con.Database())
    {
        if (!m_disk.Mounted())
            return;
        m_con.Disconnect();
        const QString there = m_disk.FilePath(QFileInfo(m_home).fileName());
        m_ready = QFile::copy(m_home, there);
        m_con.SetDatabase(m_ready ? there : m_home);
        m_ready = m_con.Connect() && m_ready;
    }
    ~TDatabaseOnSmallDisk()
    {
        if (!m_disk.Mounted())
            return;
        m_con.Disconnect();
        m_con.SetDatabase(m_home);
        m_con.Connect();
    }
    TDatabaseOnSmallDisk(const TDatabaseOnSmallDisk &) = delete;
    TDatabaseOnSmallDisk &operator=(const TDatabaseOnSmallDisk &) = delete;

    bool Ready() const { return m_ready; }
    void Fill() { m_disk.FillLeaving(0); }

private:
    TUniConnection &m_con;
    TSmallDisk m_disk;
    QString m_home;
    bool m_ready = false;
};
