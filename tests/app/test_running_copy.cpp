// Two copies of the program on one project file: the built program, run as
// a child with a home of its own, holds the school's file open as a user's
// copy does; this copy's 新建课表 and 另存课表 over it, and every writer that
// renames a file into place, are refused and leave the file byte for byte.
#include "core/util/ProjectFileCheck.h"
#include "core/util/ReplaceHold.h"
#include "core/util/ReplacingFile.h"
#include "core/util/WholeFile.h"
#include "shell/session/SessionFixture.h"

#include "ProgramSandbox.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace
{
QByteArray digestOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList backupsOf(const QString &name)
{
    return QDir(BackupFolderPath()).entryList({name + QStringLiteral("-*.qvx.bak")});
}

// The built program logged in on `file` (its own home), until destroyed.
class RunningCopy
{
public:
    explicit RunningCopy(const QString &file)
    {
        m_process.setProcessEnvironment(m_box.env());
        m_process.start(ProgramSandbox::ProgramPath(), {file, QStringLiteral("--login")});
        m_started = m_process.waitForStarted();
    }
    ~RunningCopy() { End(); }
    bool Started() const { return m_started; }
    QString Errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }
    // Logged in and idle: its project connection holds the file's lock, the
    // main window's after-open step has run (the file association is
    // written right after it), and the file has stopped changing.
    bool WaitUntilIdleOn(const QString &file)
    {
        const QString associated = m_box.home.path() + QStringLiteral("/config/mimeapps.list");
        if (!ProgramSandbox::WaitFor(
                [&] { return !LockHolderOf(file).isEmpty() && QFileInfo::exists(associated); }, 30000))
            return false;
        QByteArray last;
        int unchanged = 0;
        return ProgramSandbox::WaitFor(
            [&] {
                const QByteArray now = digestOf(file) + digestOf(file + QStringLiteral("-journal"));
                unchanged = now == last ? unchanged + 1 : 0;
                last = now;
                return unchanged >= 6;
            },
            20000);
    }
    void End()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    ProgramSandbox::TSandbox m_box;
    QProcess m_process;
    bool m_started = false;
};

class RunningCopyFile : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        ASSERT_TRUE(school.isValid());
        schoolFile = school.filePath(QStringLiteral("学校.qvx"));
        QString msg;
        ASSERT_TRUE(CreateProjectFromTemplate(schoolFile, msg)) << msg.toStdString();
    }

    QTemporaryDir school; // the folder of the file both copies use
    QString schoolFile;
};
} // namespace

TEST_F(RunningCopyFile, EveryRoadOverTheFileOfARunningCopyIsRefusedAndLeavesItByteForByte)
{
    RunningCopy other(schoolFile);
    ASSERT_TRUE(other.Started());
    ASSERT_TRUE(other.WaitUntilIdleOn(schoolFile))
        << "the running copy did not open the file: " << other.Errors().toStdString();

    const QString refusal = ProjectInUseText(schoolFile);
    struct Road {
        const char *name;
        std::function<bool(QString &msg)> run; // true: the file was replaced
    };
    const Road roads[] = {
        {"新建课表",
         [&](QString &msg) {
             chooseInDialogs(schoolFile);
             QString made;
             const bool ok = NewProjectFile(made, false);
             msg = shown.value(shown.size() - 1);
             return ok;
         }},
        {"另存课表",
         [&](QString &msg) {
             chooseInDialogs(schoolFile);
             const bool ok = SaveProjectAs();
             msg = shown.value(shown.size() - 1);
             return ok;
         }},
        // The writers under them, as a race past the first question meets them.
        {"new project written over it",
         [&](QString &msg) { return CreateProjectFromTemplate(schoolFile, msg); }},
        {"whole copy over it",
         [&](QString &msg) {
             // Not from the open project: reading it here would drop its locks.
             const QString source = dir.filePath(QStringLiteral("copy.bin"));
             QFile f(source);
             f.open(QIODevice::WriteOnly);
             f.write("copy");
             f.close();
             const TCopyResult r = CopyFileWhole(source, schoolFile, msg);
             EXPECT_EQ(r, TCopyResult::TargetInUse);
             return r == TCopyResult::Copied;
         }},
        {"file renamed into place (exports)",
         [&](QString &msg) {
             TReplacingFile file(schoolFile);
             if (!file.Open(msg))
                 return false;
             QFile out(file.TempName());
             out.open(QIODevice::WriteOnly);
             out.write("export");
             out.close();
             return file.Commit(msg);
         }},
    };
    const QByteArray before = digestOf(schoolFile);
    const QStringList folder = entriesOf(school.path());
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        shown.clear();
        QString msg;
        EXPECT_FALSE(road.run(msg));
        EXPECT_TRUE(msg.contains(QStringLiteral("正由另一个程序使用，未覆盖"))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QDir::toNativeSeparators(schoolFile))) << msg.toStdString();
        EXPECT_EQ(digestOf(schoolFile), before);
        EXPECT_EQ(entriesOf(school.path()), folder);
    }
    // The program's own roads say it in the project's words, before any
    // question or backup.
    shown.clear();
    chooseInDialogs(schoolFile);
    QString made;
    EXPECT_FALSE(NewProjectFile(made, false));
    EXPECT_EQ(shown, QStringList{refusal});
    EXPECT_TRUE(backupsOf(QStringLiteral("学校")).isEmpty());
    // This copy's own project stays open.
    EXPECT_TRUE(ProjectOpen());

    // Once the other copy has ended, the same 另存课表 replaces the file.
    other.End();
    ASSERT_TRUE(LockHolderOf(schoolFile).isEmpty());
    shown.clear();
    chooseInDialogs(schoolFile);
    EXPECT_TRUE(SaveProjectAs()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(digestOf(schoolFile), before);
    EXPECT_TRUE(IsSQLiteFile(schoolFile));
}
