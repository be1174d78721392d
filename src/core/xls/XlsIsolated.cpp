/*
 * Runs the .xls reader as a child process, collects its standard output through a pipe and turns
 * that into a filled workbook or a message. ReadXlsIsolated uses TChild in a fixed order: Start,
 * ReadAll to the end of the output, Reap for the exit status, and only then decoding. One deadline
 * spans reading and waiting, and an early return leaves it to TChild's destructor to kill and
 * collect the child. The program override sits behind a mutex and the in-process switch is atomic,
 * as callers may be on different threads.
 */
#include "core/xls/XlsIsolated.h"

#include "core/xls/XLWorkbook.h"
#include "core/xls/XlsChildStream.h"
#include "core/xls/XlsReader.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace
{

const QString kProgramName = QStringLiteral("courseschedule-xlsread");

// A static inside a function is built on first use, so the lock is ready even for a call made
// during static initialization.
std::mutex &ProgramLock()
{
    static std::mutex m;
    return m;
}

QString &ProgramOverride()
{
    static QString path;
    return path;
}

std::atomic<bool> g_inProcess{false};

QString Garbled()
{
    return QStringLiteral("读取工作簿时出错，不是可读的工作簿文件");
}

QString TimedOut(int timeoutMs)
{
    // Rounded up to whole seconds: 20000 gives 20, 1500 gives 2, and a limit of 200 ms reads as 1
    // rather than 0.
    return QStringLiteral("读取工作簿超过%1秒仍未完成，已停止，不是可读的工作簿文件")
        .arg((timeoutMs + 999) / 1000);
}

// The running reader, started with its output on a pipe; killed and waited
// for when it is left behind.
class TChild
{
public:
    ~TChild()
    {
        if (fd >= 0)
            ::close(fd);
        // Start and Reap put `pid` back to -1 when there is no child to collect. That matters
        // here: kill with -1 would signal every process the user may signal, and a collected pid
        // may already belong to another process.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            // Waiting after the kill keeps the child from staying behind as a zombie.
            Reap(-1);
        }
    }

    bool Start(const QString &program, const QString &fileName, qint64 memoryBytes)
    {
        int fds[2];
        // Close-on-exec keeps both ends out of programs that other threads start meanwhile; a
        // write end held there would keep ReadAll from seeing the end of the output.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        // `argv` points into these three arrays, so they must live until posix_spawn returns. The
        // reader gets the file as its first argument and the memory limit in decimal bytes as its
        // second.
        const QByteArray prog = QFile::encodeName(program);
        const QByteArray file = QFile::encodeName(fileName);
        const QByteArray memory = QByteArray::number(memoryBytes);
        char *argv[] = {const_cast<char *>(prog.constData()), const_cast<char *>(file.constData()),
                        const_cast<char *>(memory.constData()), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attr;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // The copy at descriptor 1 does not inherit close-on-exec, so it stays open in the reader.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
        // Must follow the dup2 above: actions run in order, and this one would close the pipe end
        // before it was copied.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
        // Threads of this program may block or catch signals; the reader
        // starts with none blocked and every handler at its default.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        // Without these flags the mask and the default set above are ignored.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        const int rc = posix_spawn(&pid, prog.constData(), &actions, &attr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ::close(fds[1]);
        // This side's write end is closed by now; while it was open, read would never report the
        // end of the output.
        if (rc != 0) {
            // A failed posix_spawn leaves `pid` unspecified, and the destructor would act on it.
            pid = -1;
            ::close(fds[0]);
            return false;
        }
        fd = fds[0];
        return true;
    }

    // Done means the output has ended, not that the reader has exited or succeeded.
    enum Outcome { Done, TooLarge, Late, Failed };

    // Reads everything the reader writes, up to `maxBytes`, before the deadline.
    Outcome ReadAll(QByteArray &out, qint64 maxBytes, const QDeadlineTimer &deadline)
    {
        char buf[65536];
        for (;;) {
            const qint64 left = deadline.remainingTime();
            if (left == 0)
                return Late;
            pollfd p{fd, POLLIN, 0};
            // Waits a second at most, then the loop looks at the deadline again.
            const int n = ::poll(&p, 1, int(qMin<qint64>(left, 1000)));
            if (n < 0 && errno != EINTR)
                return Failed;
            if (n <= 0)
                continue;
            // Also reached when the writer hangs up: poll reports that as an event, and read then
            // returns 0.
            const ssize_t got = ::read(fd, buf, sizeof buf);
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return Failed;
            }
            if (got == 0)
                return Done;
            // Tested before the append, so `out` never grows past `maxBytes`; exactly `maxBytes`
            // is still accepted.
            if (out.size() + got > maxBytes)
                return TooLarge;
            out.append(buf, qsizetype(got));
        }
    }

    // Waits for the reader's exit until the deadline (-1: without end).
    // True with its wait status once it has ended.
    bool Reap(qint64 deadlineMs, int *status = nullptr)
    {
        // `deadlineMs` is a span counted from this call, not a point in time.
        QDeadlineTimer deadline(deadlineMs);
        int st = 0;
        // Pauses double up to a ceiling: 1, 2, 4, 8, 16, then 20 ms, so a quick exit is noticed at
        // once and a slow one costs little polling.
        for (int pause = 1;; pause = qMin(pause * 2, 20)) {
            const pid_t r = ::waitpid(pid, &st, deadlineMs < 0 ? 0 : WNOHANG);
            if (r == pid) {
                pid = -1;
                if (status)
                    *status = st;
                return true;
            }
            // Nothing left to wait for under this pid, so it is forgotten and not signalled later.
            if (r < 0 && errno != EINTR) {
                pid = -1;
                return false;
            }
            if (r == 0) {
                // `pid` stays set here, so the destructor still kills the reader.
                if (deadline.hasExpired())
                    return false;
                ::usleep(useconds_t(pause) * 1000);
            }
        }
    }

    pid_t pid = -1;
    int fd = -1;
};

} // namespace

QString XlsReaderProgram()
{
    {
        // The inner block drops the lock before the file system is asked.
        std::lock_guard<std::mutex> lock(ProgramLock());
        if (!ProgramOverride().isEmpty())
            return ProgramOverride();
    }
    // Installed or built, the reader sits beside the program.
    const QString beside =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2) +
        QLatin1Char('/') + kProgramName;
    // The link is resolved to the real file and its name cut off: /opt/app/bin/main leads to
    // /opt/app/bin/courseschedule-xlsread.
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef CS_XLS_READER_BUILD_PATH
    // Tests and benchmarks run from their own folders of the build.
    const QString built = QString::fromUtf8(CS_XLS_READER_BUILD_PATH);
    if (QFileInfo(built).isExecutable())
        return built;
#endif
    // Returned even though it cannot be run, so the message about the failed start names the
    // expected place.
    return beside;
}

void SetXlsReaderProgram(const QString &path)
{
    std::lock_guard<std::mutex> lock(ProgramLock());
    ProgramOverride() = path;
}

void SetXlsReadInProcess(bool inProcess)
{
    g_inProcess = inProcess;
}

bool ReadXlsIsolated(const QString &fileName, TXLWorkbook &book, QString &msg, const TXlsReadLimits &limits)
{
    book.Clear();
    // `limits` has no effect on this path.
    if (g_inProcess)
        return ReadXlsFile(fileName, book, msg);
    const QDeadlineTimer deadline(limits.timeoutMs);
    const QString program = XlsReaderProgram();
    TChild child;
    if (!child.Start(program, fileName, limits.memoryBytes)) {
        msg = QStringLiteral("无法启动读取.xls工作簿的程序[%1]，工作簿未读取").arg(program);
        return false;
    }
    QByteArray answer;
    const TChild::Outcome outcome = child.ReadAll(answer, limits.answerBytes, deadline);
    if (outcome == TChild::TooLarge) {
        msg = QStringLiteral("工作簿内容超过%1MB，无法读取").arg(limits.answerBytes / (1024 * 1024));
        return false;
    }
    if (outcome == TChild::Late) {
        msg = TimedOut(limits.timeoutMs);
        return false;
    }
    int status = 0;
    // A reader can close its output and keep running, so the exit has its own wait. qMax keeps a
    // negative value from Reap, which would then wait without end; 0 still checks once.
    if (outcome != TChild::Done || !child.Reap(qMax<qint64>(deadline.remainingTime(), 0), &status)) {
        msg = outcome == TChild::Done ? TimedOut(limits.timeoutMs) : Garbled();
        return false;
    }
    // The system sends SIGXCPU to a process that has used up its processor time, so this is told
    // as a timeout and not as a broken file.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
        msg = TimedOut(limits.timeoutMs);
        return false;
    }
    // Only a reader that ended normally has said all it had to say.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        msg = Garbled();
        return false;
    }
    switch (DecodeXlsAnswer(answer, book, msg)) {
    case TXlsAnswer::Workbook:
        return true;
    // `msg` already holds the reader's own message, and `book` is empty.
    case TXlsAnswer::Refused:
        return false;
    case TXlsAnswer::Garbled:
        break;
    }
    book.Clear();
    msg = Garbled();
    return false;
}
