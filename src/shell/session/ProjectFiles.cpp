#include "shell/session/ProjectFiles.h"

#include "core/AppPaths.h"
#include "core/db/OpenFileIdentity.h"
#include "core/db/TemplateProject.h"
#include "core/notice/Messages.h"
#include "core/notice/ViewNotice.h"
#include "core/service/DBControl.h"
#include "core/settings/Settings.h"
#include "core/startup/QuitOnSignal.h"
#include "core/ui/FileDialogs.h"
#include "core/util/ReplaceHold.h"
#include "core/util/WholeFile.h"
#include "shell/session/LoginDialog.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace
{
QString g_currentFile;
TProjectFileDialogs g_dialogs;
std::function<void()> g_afterOpened;
std::function<bool(const QString &)> g_loginRunner;

const QString kFilter = QStringLiteral("课表文件(*.qvx)");
const QString kExt = QStringLiteral(".qvx");

QString askSave(const QString &caption)
{
    if (g_dialogs.SaveFile)
        return g_dialogs.SaveFile(caption);
    return AskSavePath(nullptr, caption, QString(), kFilter, false);
}

QString askOpen(const QString &caption)
{
    if (g_dialogs.OpenFile)
        return g_dialogs.OpenFile(caption);
    return AskOpenPath(nullptr, caption, kFilter);
}

QString withExtension(const QString &path)
{
    return path.endsWith(kExt) ? path : path + kExt;
}

// True when the user declines to overwrite an existing file.
bool overwriteDeclined(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    return ConfirmDeclined(
        QStringLiteral("课表文件[%1]，已经存在，是否要覆盖，请确认？").arg(ProjectDisplayName(path)), 0);
}

bool samePath(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// The whole file into a new file renamed over the target only when every
// byte of it was written: a cut copy never replaces the target, nor does
// any copy replace a file another program holds. `shown` names the source
// in a message (a descriptor's path means nothing to the user).
bool copyWhole(const QString &source, const QString &target, QString &msg, const QString &shown = QString())
{
    QString why;
    switch (CopyFileWhole(source, target, why)) {
    case TCopyResult::Copied:
        return true;
    case TCopyResult::ReadFailed:
        msg = QStringLiteral("无法读取文件[%1]：%2").arg(shown.isEmpty() ? source : shown, why);
        return false;
    case TCopyResult::DiskFull:
        msg = ProjectDiskFullText(target);
        return false;
    case TCopyResult::TargetInUse:
        msg = ProjectInUseText(target);
        return false;
    case TCopyResult::WriteFailed:
        break;
    }
    msg = QStringLiteral("无法写入文件[%1]：%2").arg(target, why);
    return false;
}

// A file a running copy of the program has open is refused before the
// overwrite question; the copy or the new file checks it again as it
// replaces the file.
bool refusedInUse(const QString &target)
{
    if (!TReplaceHold(target).InUse())
        return false;
    ShowMessageBox(ProjectInUseText(target), QString(), MB::ICONWARNING);
    return true;
}

// The open project whose file another program replaced or removed: its
// content is read through the descriptor the program still holds.
bool openProjectLost()
{
    TDBControl *dc = TDBControl::Current();
    return dc && dc->ProjectFileLost(1);
}

QString lostProjectDescriptor()
{
    TDBControl *dc = TDBControl::Current();
    return dc ? dc->ProjectFileDescriptor(1) : QString();
}

// The exit backup of a project whose file was replaced or removed: what
// the program has open is kept, never the file now at its path, and the
// user is told where it went.
void backupLostProject(const QString &path)
{
    QString text;
    const QString folder = BackupFolderPath();
    const QString from = lostProjectDescriptor();
    QString msg;
    if (from.isEmpty()) {
        text = QStringLiteral("课表文件已被其他程序替换或删除，无法备份：%1")
                   .arg(QDir::toNativeSeparators(path));
    } else if (!QDir().mkpath(folder)) {
        text = QStringLiteral("课表文件已被其他程序替换或删除，无法创建备份目录[%1]").arg(folder);
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        const QString backup = BackupCopyPath(folder, ProjectDisplayName(path), now.date(), now.time());
        text = copyWhole(from, backup, msg, path)
                   ? QStringLiteral("课表文件已被其他程序替换或删除：%1\n退出前打开的课表已备份为：%2")
                         .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backup))
                   : QStringLiteral("课表文件已被其他程序替换或删除，备份失败：%1").arg(msg);
    }
    if (TerminationRequested())
        qWarning("%s", qPrintable(text));
    else
        ShowMessageBox(text, QString(), MB::ICONWARNING);
}
} // namespace

QString CurrentProjectFile()
{
    return g_currentFile;
}

void SetCurrentProjectFile(const QString &path)
{
    g_currentFile = path;
}

QString ProjectDisplayName(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    name.remove(kExt);
    return name;
}

bool IsSQLiteFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() < 38)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(38).contains("SQLite");
}

void SetProjectFileDialogs(TProjectFileDialogs dialogs)
{
    g_dialogs = std::move(dialogs);
}

void SetAfterProjectOpened(std::function<void()> fn)
{
    g_afterOpened = std::move(fn);
}

void SetLoginRunner(std::function<bool(const QString &)> fn)
{
    g_loginRunner = std::move(fn);
}

QString BackupFolderPath()
{
    if (TLocalSettings::GetBool(QStringLiteral("asautobak"))) {
        QString folder = TLocalSettings::GetStr(QStringLiteral("asbackuppath")).trimmed();
        while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
            folder.chop(1);
        if (!folder.isEmpty())
            return folder;
    }
    return AppPaths::backupFolder();
}

QString BackupCopyPath(const QString &folder, const QString &name, const QDate &day, const QTime &time)
{
    const QDir dir(folder);
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    QString path = dir.filePath(QStringLiteral("%1-%2%3.bak").arg(name, date, kExt));
    if (!QFileInfo::exists(path))
        return path;
    const QString stamp = date + QLatin1Char('-') + time.toString(QStringLiteral("hhmmss"));
    path = dir.filePath(QStringLiteral("%1-%2%3.bak").arg(name, stamp, kExt));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2-%3%4.bak").arg(name, stamp).arg(n).arg(kExt));
    return path;
}

bool BackupProjectFile(const QString &path, const QString &name, QString &msg)
{
    if (!QFileInfo(path).isFile())
        return true;
    const QString folder = BackupFolderPath();
    if (!QDir().mkpath(folder)) {
        msg = QStringLiteral("无法创建备份目录[%1]").arg(folder);
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    return copyWhole(path, BackupCopyPath(folder, name, now.date(), now.time()), msg);
}

void AutoBackupProject()
{
    const QString path = CurrentProjectFile();
    if (!path.isEmpty() && openProjectLost()) {
        backupLostProject(path); // read before the close lets the file go
        CloseProject();
        return;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    CloseProject();
    QString msg;
    if (BackupProjectFile(path, ProjectDisplayName(path), msg))
        return;
    const QString text = QStringLiteral("课表文件备份失败：%1").arg(msg);
    // Ending on a signal nobody is there to press OK: the text goes to the log.
    if (TerminationRequested())
        qWarning("%s", qPrintable(text));
    else
        ShowMessageBox(text, QString(), MB::ICONWARNING);
}

bool ProjectOpen()
{
    TDBControl *dc = TDBControl::Current();
    TUniConnection *c = dc ? dc->ProjectConnection(1) : nullptr;
    return c && c->Connected();
}

void CloseProject()
{
    if (TDBControl *dc = TDBControl::Current())
        dc->CloseProjectDatabase(1);
}

bool ReopenProjectDatabase()
{
    TDBControl *dc = TDBControl::Current();
    return dc && !CurrentProjectFile().isEmpty() && dc->OpenProjectDatabase(CurrentProjectFile(), 1);
}

bool NewProjectFile(QString &path, bool closeCurrent)
{
    const QString chosen = askSave(QStringLiteral("新建课表"));
    if (chosen.isEmpty())
        return false;
    const QString target = QFileInfo(withExtension(chosen)).absoluteFilePath();
    if (ProjectOpen() && samePath(target, CurrentProjectFile())) {
        ShowMessageBox(
            QStringLiteral("课表文件[%1]正在使用，不能覆盖，操作被取消").arg(ProjectDisplayName(target)));
        return false;
    }
    if (refusedInUse(target) || overwriteDeclined(target))
        return false;
    QString msg;
    // The old file is replaced only after a whole copy of it was kept, and
    // the project in use is closed only once the new file stands: a refusal
    // leaves it open as it was.
    if (!BackupProjectFile(target, ProjectDisplayName(target), msg) ||
        !CreateProjectFromTemplate(target, msg)) {
        ShowMessageBox(msg, QString(), MB::ICONWARNING);
        return false;
    }
    if (closeCurrent)
        CloseProject();
    path = target;
    return true;
}

bool ChooseProjectFile(QString &path)
{
    const QString chosen = askOpen(QStringLiteral("打开课表"));
    if (chosen.isEmpty())
        return false;
    path = QFileInfo(chosen).absoluteFilePath();
    return true;
}

void NewProjectCommand()
{
    QString path;
    if (NewProjectFile(path, true))
        LogOffAndLogin(path);
}

void OpenProjectCommand()
{
    QString path;
    if (ChooseProjectFile(path))
        LogOffAndLogin(path);
}

bool SaveProjectAs()
{
    const QString source = CurrentProjectFile();
    const bool lost = !source.isEmpty() && openProjectLost();
    if (source.isEmpty() || (!lost && !QFileInfo(source).isFile()))
        return false;
    const QString chosen = askSave(QStringLiteral("课表另存为"));
    if (chosen.isEmpty())
        return false;
    const QString target = QFileInfo(withExtension(chosen)).absoluteFilePath();
    // A file replaced or removed under the program may be saved back to its
    // own path: the file now there is not the one open.
    if (!lost && samePath(target, source)) {
        ShowMessageBox(
            QStringLiteral("课表文件[%1]正在使用，不能覆盖，操作被取消").arg(ProjectDisplayName(target)));
        return false;
    }
    if (refusedInUse(target) || overwriteDeclined(target))
        return false;
    QString msg;
    if (lost) {
        // Read through the descriptor still held; the project stays open
        // (closing it would let its file go) and writes nothing more.
        const QString from = lostProjectDescriptor();
        const bool copied = !from.isEmpty() && copyWhole(from, target, msg, source);
        if (copied)
            ShowMessageBox(
                QStringLiteral("课表文件已被其他程序替换或删除，当前课表已另存为：%1\n请打开该文件继续工作。")
                    .arg(QDir::toNativeSeparators(target)),
                QString(), MB::ICONINFORMATION);
        else
            ShowMessageBox(msg.isEmpty() ? LostProjectText(source) : msg, QString(), MB::ICONWARNING);
        return copied;
    }
    CloseProject();
    const bool copied = copyWhole(source, target, msg);
    ReopenProjectDatabase();
    if (!copied)
        ShowMessageBox(msg, QString(), MB::ICONWARNING);
    return copied;
}

void OpenProjectFolder()
{
    const QString path = CurrentProjectFile();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        ShowFolder(QFileInfo(path).absolutePath());
}

void LogOff()
{
    LogOffAndLogin(QString());
}

void LogOffAndLogin(const QString &path)
{
    CloseProject();
    const bool in = g_loginRunner ? g_loginRunner(path) : ShowLogin(path);
    if (in && g_afterOpened)
        g_afterOpened();
    PostToMainForm(PageCommand::CloseAllButFirst);
}

bool OpenWithDesktop(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ShowFolder(const QString &folder)
{
    if (!OpenWithDesktop(folder))
        ShowMessageBox(QStringLiteral("没有可以打开文件夹的程序，文件夹位置：\n%1")
                           .arg(QDir::toNativeSeparators(folder)),
                       QString(), MB::ICONINFORMATION);
}
