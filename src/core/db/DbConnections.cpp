#include "core/db/DbConnections.h"

#include "core/AppPaths.h"
#include "core/db/DbNotice.h"
#include "core/db/ProjectKeyDerivation.h"
#include "core/db/SideDatabases.h"
#include "core/db/StatementStop.h"
#include "core/db/TemplateMigration.h"
#include "core/startup/QuitOnSignal.h"
#include "core/task/QwThread.h"
#include "core/util/KeySettings.h"
#include "core/util/ProjectFileCheck.h"
#include "core/util/ReplaceHold.h"
#include "core/util/ReplacingFile.h"
#include "core/util/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace
{

// Flushes a file or a folder (its entries) to the disk.
bool syncToDisk(const QString &path, bool folder)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Refuses a path that is not a readable regular file, or too short to hold
// a database, before anything opens it (a FIFO would block the open).
bool plausibleProjectFile(const QString &file, QString &msg)
{
    const TPathProblem problem = CheckProjectPath(file);
    if (problem != TPathProblem::None) {
        msg = PathProblemText(problem, file);
        return false;
    }
    if (QFileInfo(file).size() < 512) {
        msg = QStringLiteral("非法的课表文件：%1").arg(QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

// The user's message for a project file SQLite would not open.
QString openFailureText(const TUniConnection &con, const QString &file, const QString &dbMsg)
{
    const QString name = QDir::toNativeSeparators(file);
    switch (con.OpenFailure()) {
    case TOpenFailure::NotADatabase: {
        // The plain header still tells a newer file format from a file that is not ours.
        QFile f(file);
        const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(20) : QByteArray();
        if (head.size() == 20 && head.startsWith("SQLite format 3") && quint8(head.at(19)) > 2)
            return QStringLiteral("课表文件的格式不受支持（可能由更新版本的程序保存），无法打开：%1")
                .arg(name);
        return QStringLiteral("非法的课表文件（不是课表数据库，或密钥不符）：%1").arg(name);
    }
    case TOpenFailure::Corrupt:
        return QStringLiteral("课表文件已损坏，无法打开：%1").arg(name);
    case TOpenFailure::Busy: {
        const QString holder = LockHolderOf(file);
        if (holder == QLatin1String("本程序"))
            return QStringLiteral("课表文件已在本程序中打开，不能再次打开：%1").arg(name);
        if (!holder.isEmpty())
            return QStringLiteral("课表文件正被 %1 使用，无法打开：%2").arg(holder, name);
        return QStringLiteral("课表文件正被其他程序或本程序的另一个副本使用，无法打开：%1").arg(name);
    }
    case TOpenFailure::CannotRead:
        return QStringLiteral("没有读取课表文件的权限，或文件无法打开：%1").arg(name);
    case TOpenFailure::Unsupported:
        return QStringLiteral("课表文件的格式不受支持（可能由更新版本的程序保存），无法打开：%1").arg(name);
    case TOpenFailure::Io:
        return QStringLiteral("读取课表文件失败，无法打开：%1").arg(name);
    case TOpenFailure::ReadOnly:
    case TOpenFailure::None:
    case TOpenFailure::Other:
        break;
    }
    return dbMsg;
}

// Why a project file opened read-only: a save would fail later, so the open
// is refused naming the cause.
QString readOnlyText(const QString &file)
{
    const QString name = QDir::toNativeSeparators(file);
    const QFileInfo fi(file);
    if (!fi.isWritable())
        return QStringLiteral("没有写入课表文件的权限，无法打开：%1").arg(name);
    if (!QFileInfo(fi.absolutePath()).isWritable())
        return QStringLiteral("课表文件所在的文件夹不允许写入，无法打开：%1").arg(name);
    return QStringLiteral("课表文件的文件头已损坏，只能只读，无法打开：%1").arg(name);
}

// A "-journal" beside a project is rolled back into it at the first read.
// When it is the file's own interrupted write that is right; when it came
// from elsewhere it destroys the project. So the file is copied aside first
// and put back when the opened file then fails its checks.
class TJournalGuard
{
public:
    explicit TJournalGuard(const QString &file) : m_file(file)
    {
        if (!QFileInfo::exists(file + QStringLiteral("-journal")))
            return;
        // Held by this process (the other slot): that journal is its own, and
        // opening the file here to copy it would drop the holder's locks.
        if (LockHolderOf(file) == QLatin1String("本程序"))
            return;
        m_copy = file + QStringLiteral(".before-journal");
        QFile::remove(m_copy);
        QString why;
        if (CopyFileWhole(file, m_copy, why) != TCopyResult::Copied) {
            QFile::remove(m_copy);
            m_copy.clear();
            m_failed = true;
            return;
        }
        // Put back in the file's place, it keeps the file's permissions.
        QFile::setPermissions(m_copy, QFileInfo(file).permissions());
    }
    ~TJournalGuard()
    {
        if (!m_copy.isEmpty())
            QFile::remove(m_copy);
    }
    TJournalGuard(const TJournalGuard &) = delete;
    TJournalGuard &operator=(const TJournalGuard &) = delete;

    bool Active() const { return !m_copy.isEmpty(); }
    // The copy could not be made: the file must not be opened.
    bool Failed() const { return m_failed; }
    // Puts the copy back (the connection is closed) and sets the journal
    // that did the damage aside, so the next open does not repeat it.
    bool Restore()
    {
        if (m_copy.isEmpty())
            return false;
        // Another copy of the program that opened the file meanwhile keeps
        // it as it is.
        const TReplaceHold hold(m_file);
        if (hold.InUse())
            return false;
        const QString journal = m_file + QStringLiteral("-journal");
        if (QFileInfo::exists(journal)) {
            QFile::remove(journal + QStringLiteral(".stray"));
            QFile::rename(journal, journal + QStringLiteral(".stray"));
        }
        const bool ok =
            std::rename(QFile::encodeName(m_copy).constData(), QFile::encodeName(m_file).constData()) == 0;
        if (ok)
            m_copy.clear();
        return ok;
    }

private:
    QString m_file;
    QString m_copy;
    bool m_failed = false;
};

} // namespace

TDbConnections::TDbConnections()
{
    m_project1 = std::make_unique<TUniConnection>(QStringLiteral("asProject1"));
    m_project2 = std::make_unique<TUniConnection>(QStringLiteral("asProject2"));
    m_temp = std::make_unique<TUniConnection>(QStringLiteral("asTempCon"));

    m_programFolder = AppPaths::root() + QLatin1Char('/');
    // The folder and keys of this start, also for a side database opened later.
    m_dataFolder = AppPaths::dataFolder(); // created when missing
    m_sideKey = KeySettings::ProjectKey().toUtf8();
    m_reportKey = KeySettings::ReportKey().toUtf8();

    m_public.Connection = std::make_unique<TUniConnection>(QStringLiteral("asPublic"));
    m_config = std::make_unique<TUniConnection>(QStringLiteral("asConfig"));
    OpenConfigDatabase();
    m_report.Connection = std::make_unique<TUniConnection>(QStringLiteral("asReport"));

    m_template = std::make_unique<TUniConnection>(QStringLiteral("asTemplate"));
}

TDbConnections::~TDbConnections()
{
    // The optimize statement needs an open project; after a cancelled login
    // there is none and nothing is run.
    if (m_project1 && m_project1->Connected())
        CloseProjectDatabase(1);
    if (m_project2 && m_project2->Connected())
        CloseProjectDatabase(2);
}

bool TDbConnections::LoadProjectModel(TUniConnection *, int, QString &)
{
    return true;
}

TUniConnection *TDbConnections::SideConnection(const QString &name) const
{
    if (name == QLatin1String("asConfig"))
        return m_config.get();
    if (name == QLatin1String("asPublic"))
        return PublicConnection();
    if (name == QLatin1String("asTemplate"))
        return m_template.get();
    if (name == QLatin1String("asReport"))
        return ReportConnection();
    if (name == QLatin1String("asTempCon"))
        return m_temp.get();
    return nullptr;
}

// ---- side databases ----------------------------------------------------------

bool TDbConnections::openSide(TUniConnection &con, const QString &file, TCipher cipher, const QByteArray &key,
                              const QStringList &script)
{
    QDir().mkpath(m_dataFolder); // removed since the start: made again
    const QString path = m_dataFolder + QLatin1Char('/') + file;
    con.Disconnect();
    con.SetCipher(cipher, key);
    con.SetExclusive(false); // shared: a second program may read the side databases
    con.SetCreateMissing(true);
    const bool made = !QFileInfo::exists(path);
    if (made && !buildSide(con, path, script.join(QLatin1Char('\n'))))
        return false;
    con.SetDatabase(path);
    QString msg;
    if (!con.Connect(&msg)) {
        DbNotice::Show(msg);
        return false;
    }
    // A file made just now holds its tables. An older one gets those it
    // lacks, in one transaction; its auto_vacuum mode is not set again:
    // after the first table that can no longer change, yet the statement
    // would still rewrite the file's first page at every start.
    if (made)
        return true;
    QStringList tables;
    for (const QString &statement : script)
        if (!statement.startsWith(QLatin1String("pragma auto_vacuum"), Qt::CaseInsensitive))
            tables << statement;
    bool ok = con.ExecScript(
        QStringLiteral("BEGIN;\n") + tables.join(QLatin1Char('\n')) + QStringLiteral("\nCOMMIT;"), &msg);
    if (!ok)
        con.Exec(QStringLiteral("ROLLBACK;"));
    if (!ok && msg.isEmpty())
        msg = QStringLiteral("无法打开数据库文件 %1").arg(QDir::toNativeSeparators(path));
    if (!ok) {
        DbNotice::Show(msg);
        return false;
    }
    return true;
}

// A missing side database is made under a name of its own without a
// journal or a sync per step, synced once and then renamed into place: the
// file is never seen half made, and a start cut short leaves only the aside
// file, made again next time. The script's auto_vacuum mode comes first,
// before any page is written.
bool TDbConnections::buildSide(TUniConnection &con, const QString &path, const QString &script)
{
    const QString aside = path + QStringLiteral(".new");
    QFile::remove(aside);
    {
        QFile f(aside);
        if (!f.open(QIODevice::WriteOnly)) {
            DbNotice::Show(
                QStringLiteral("无法创建文件 %1：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
            return false;
        }
    }
    con.SetDatabase(aside);
    QString msg;
    bool ok = con.Connect(&msg) &&
              con.ExecScript(QStringLiteral("PRAGMA synchronous=OFF;\nPRAGMA journal_mode=OFF;\nBEGIN;\n") +
                                 script + QStringLiteral("\nCOMMIT;"),
                             &msg);
    con.Disconnect();
    ok = ok && syncToDisk(aside, false);
    // Another program may have made the file meanwhile: that one is used.
    if (ok && !QFile::rename(aside, path) && !QFileInfo::exists(path))
        ok = false;
    QFile::remove(aside);
    if (ok)
        syncToDisk(QFileInfo(path).absolutePath(), true);
    if (!ok)
        DbNotice::Show(msg.isEmpty() ? QStringLiteral("无法创建文件 %1").arg(QDir::toNativeSeparators(path))
                                     : msg);
    return ok;
}

TUniConnection *TDbConnections::lazySide(TLazySide &side, bool (TDbConnections::*open)()) const
{
    if (!side.Ready.load(std::memory_order_acquire)) {
        std::lock_guard hold(side.Lock);
        if (!side.Tried) {
            side.Tried = true;
            (const_cast<TDbConnections *>(this)->*open)();
            side.Ready.store(true, std::memory_order_release);
        }
    }
    return side.Connection.get();
}

bool TDbConnections::openLazy(TLazySide &side, bool (TDbConnections::*open)())
{
    std::lock_guard hold(side.Lock);
    side.Tried = true;
    const bool ok = (this->*open)();
    side.Ready.store(true, std::memory_order_release);
    return ok;
}

TUniConnection *TDbConnections::PublicConnection() const
{
    return lazySide(m_public, &TDbConnections::openPublic);
}

TUniConnection *TDbConnections::ReportConnection() const
{
    return lazySide(m_report, &TDbConnections::openReport);
}

bool TDbConnections::OpenPublicDatabase()
{
    return openLazy(m_public, &TDbConnections::openPublic);
}

bool TDbConnections::openPublic()
{
    return openSide(*m_public.Connection, SideDatabases::PublicFileName(), TCipher::Rc4, m_sideKey,
                    SideDatabases::PublicScript());
}

bool TDbConnections::OpenConfigDatabase()
{
    return openSide(*m_config, SideDatabases::ConfigFileName(), TCipher::Rc4, m_sideKey,
                    SideDatabases::ConfigScript());
}

bool TDbConnections::OpenReportDatabase()
{
    return openLazy(m_report, &TDbConnections::openReport);
}

bool TDbConnections::openReport()
{
    return openSide(*m_report.Connection, SideDatabases::ReportFileName(), TCipher::Aes256Cbc, m_reportKey,
                    SideDatabases::ReportScript());
}

// ---- project database --------------------------------------------------------

void TDbConnections::ConfigureProjectConnection(TUniConnection &con, const QString &fileName)
{
    con.SetDatabase(fileName);
    // The key derived once per installation, handed over raw: deriving it
    // costs a tenth of a second at every open.
    const QByteArray raw = InstallationProjectRawKey();
    con.SetCipher(TCipher::ProjectAes256, raw.isEmpty() ? KeySettings::ProjectKey().toUtf8() : raw,
                  KeySettings::ProjectSalt().toUtf8());
    con.SetExclusive(true);
    con.SetFullSync(true);
    con.SetJournalDelete(true);
    con.SetCreateMissing(false);
    // Only an open (the login's) opens the file: a data call after close must
    // not reopen it behind the user's back, on whatever thread makes it.
    con.SetOpenOnDemand(false);
}

TUniConnection *TDbConnections::ProjectConnection(int slot) const
{
    if (slot == 1)
        return m_project1.get();
    if (slot == 2)
        return m_project2.get();
    return nullptr;
}

bool TDbConnections::OpenProjectDatabase(const QString &fileName, int slot)
{
    QString msg;
    if (OpenProjectDatabase(fileName, slot, msg))
        return true;
    if (!msg.isEmpty())
        DbNotice::Show(msg);
    return false;
}

bool TDbConnections::OpenProjectDatabase(const QString &fileName, int slot, QString &msg)
{
    msg.clear();
    TUniConnection *con = ProjectConnection(slot);
    if (!con)
        return false;
    con->Disconnect();
    TOpenFileIdentity &opened = slot == 1 ? m_opened1 : m_opened2;
    opened = TOpenFileIdentity();
    con->SetWriteCheck({});
    if (!plausibleProjectFile(fileName, msg))
        return false;
    TJournalGuard guard(fileName);
    if (guard.Failed()) {
        msg = QStringLiteral("课表文件旁有未完成的日志文件（-journal），且无法先备份课表文件，已取消打开：%1")
                  .arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    // The open's statements (the integrity check of a large file takes
    // minutes) end early when its task or the program is asked to stop.
    std::optional<TStatementStop> stop;
    // The handler is set and cleared under the connection's lock, as every
    // other use of its handle.
    auto releaseStop = [&] {
        if (!stop)
            return;
        const TUniConnection::Guard held(*con);
        stop->Release();
    };
    // After a failed check a stray journal's damage is undone; the message
    // says so, since the file is back as it was but still cannot be used.
    auto refuseRestoring = [&](const QString &text) {
        const bool stopped = stop && stop->Stopped();
        releaseStop();
        con->Disconnect();
        msg =
            stopped
                ? QStringLiteral("已停止打开课表文件，文件未改动：%1").arg(QDir::toNativeSeparators(fileName))
                : text;
        if (guard.Active() && guard.Restore())
            msg += QStringLiteral(
                "\n课表文件旁残留的日志文件（-journal）不属于该文件，已将课表文件恢复为打开前的内容。");
        return false;
    };

    ConfigureProjectConnection(*con, fileName);
    QString m;
    if (!con->Connect(&m)) {
        // Another holder's journal is its own write in progress: never touch
        // the file then.
        if (con->OpenFailure() == TOpenFailure::Busy) {
            msg = openFailureText(*con, fileName, m);
            return false;
        }
        if (con->OpenFailure() == TOpenFailure::ReadOnly)
            return refuseRestoring(readOnlyText(fileName));
        return refuseRestoring(openFailureText(*con, fileName, m));
    }
    if (con->ReadOnly())
        return refuseRestoring(readOnlyText(fileName));
    // Which file was opened, before anything writes: from now on each write
    // first asks whether the path still names it.
    opened = TOpenFileIdentity::Of(*con, fileName);
    if (!opened.Valid) {
        con->Disconnect();
        msg = QStringLiteral("课表文件在打开时被其他程序替换或删除，请重新打开：%1")
                  .arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    con->SetWriteCheck([file = opened](QString &why) {
        if (!file.Lost())
            return true;
        why = LostProjectText(file.Path);
        return false;
    });
    // A newer program's file may hold what this one does not know: it is
    // refused before anything here writes to it.
    const int version = ProjectTemplateVersion(*con, &m);
    if (version > CurrentTemplateVersion())
        return refuseRestoring(
            QStringLiteral("课表文件由更新版本的程序保存（文件版本 %1，本程序版本 %2），无法打开：%3")
                .arg(version)
                .arg(CurrentTemplateVersion())
                .arg(QDir::toNativeSeparators(fileName)));
    {
        const TUniConnection::Guard held(*con);
        stop.emplace(con->Handle(), [] { return TQwthread::StopRequestedHere() || TerminationRequested(); });
    }

    if (!con->Exec(QStringLiteral("PRAGMA foreign_keys = ON;"), &m))
        return refuseRestoring(m);
    TSqlRows rows;
    if (!con->QueryRows(QStringLiteral("PRAGMA integrity_check;"), rows, &m)) {
        const QString db = con->LastDbText();
        if (db.contains(QLatin1String("malformed")) || db.contains(QLatin1String("corrupt")))
            return refuseRestoring(
                QStringLiteral("课表文件已损坏，无法打开：%1").arg(QDir::toNativeSeparators(fileName)));
        return refuseRestoring(m);
    }
    if (rows.Rows.size() != 1 || rows.Rows.first().value(0).toString() != QLatin1String("ok")) {
        QStringList lines;
        for (int i = 0; i < rows.Rows.size() && i < 5; ++i)
            lines << rows.Rows.at(i).value(0).toString();
        return refuseRestoring(
            QStringLiteral("课表文件已损坏，无法打开：%1").arg(lines.join(QLatin1Char('\n'))));
    }
    // What the open itself writes (the template update, the model's id
    // counters) goes to the file in one transaction: one journal cycle with
    // its syncs, and a refused open leaves the file as it was.
    if (!con->StartTransaction(&m))
        return refuseRestoring(m);
    // Files of an older template are brought up to date before anything reads them.
    if (!MigrateProjectTemplate(*con, m))
        return refuseRestoring(QStringLiteral("课表文件升级失败，无法打开：%1")
                                   .arg(m.isEmpty() ? QDir::toNativeSeparators(fileName) : m));
    if (!LoadProjectModel(con, slot, m))
        return refuseRestoring(m.isEmpty() ? QStringLiteral("课表文件缺少模型数据，无法打开") : m);
    if (!con->Commit(&m))
        return refuseRestoring(m);
    releaseStop();
    // What a write of this path cut short by a kill left beside it (a new
    // project's hidden file and its journal) goes, unless a write holds it.
    RemoveWriteLeftovers(fileName);
    return true;
}

void TDbConnections::SetProjectConnected(bool value, int slot)
{
    TUniConnection *con = ProjectConnection(slot);
    if (!con)
        return;
    if (!value) {
        con->Disconnect();
        return;
    }
    QString msg;
    if (!con->Database().isEmpty() && !con->Connected() && !con->Connect(&msg))
        DbNotice::Show(msg);
}

void TDbConnections::CloseProjectDatabase(int slot)
{
    TUniConnection *con = ProjectConnection(slot);
    if (!con)
        return;
    // A file replaced or removed meanwhile gets nothing more written.
    if (con->Connected() && !ProjectFileLost(slot))
        con->Exec(QStringLiteral("PRAGMA optimize;"));
    con->Disconnect();
    con->SetWriteCheck({});
    (slot == 1 ? m_opened1 : m_opened2) = TOpenFileIdentity();
}

bool TDbConnections::ProjectFileLost(int slot) const
{
    const TUniConnection *con = ProjectConnection(slot);
    return con && con->Connected() && (slot == 1 ? m_opened1 : m_opened2).Lost();
}

QString TDbConnections::ProjectFileDescriptor(int slot) const
{
    const TUniConnection *con = ProjectConnection(slot);
    if (!con || !con->Connected())
        return QString();
    return (slot == 1 ? m_opened1 : m_opened2).DescriptorPath();
}
