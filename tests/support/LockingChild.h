#pragma once
// Another process holding the write locks SQLite takes on a file it writes
// (a running copy of the program writing a project), until destroyed.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class LockingChild
{
public:
    explicit LockingChild(const QString &file)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0)
            return;
        const QByteArray path = QFile::encodeName(file);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls here: take the locks, say so,
            // wait to be released.
            const int fd = ::open(path.constData(), O_RDWR);
            struct flock lk {
            };
            lk.l_type = F_WRLCK;
            lk.l_whence = SEEK_SET;
            lk.l_start = 0x40000000;
            lk.l_len = 512 + 2;
            const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &lk) == 0) ? 1 : 0;
            [[maybe_unused]] auto n = ::write(ready[1], &ok, 1);
            char c;
            n = ::read(m_release[0], &c, 1);
            ::_exit(0);
        }
        char ok = 0;
        m_holding = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LockingChild()
    {
        if (m_pid > 0) {
            const char c = 1;
            [[maybe_unused]] auto n = ::write(m_release[1], &c, 1);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_release[0]);
        ::close(m_release[1]);
    }
    LockingChild(const LockingChild &) = delete;
    LockingChild &operator=(const LockingChild &) = delete;

    // The child took the locks and holds them.
    bool Holding() const { return m_holding; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
    bool m_holding = false;
};
