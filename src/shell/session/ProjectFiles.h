#pragma once
// The open project file and the commands that create, switch, copy and back
// up project files. Every switch goes through a fresh login.
#include <QDate>
#include <QString>
#include <QTime>

#include <functional>

// Path of the open (or last chosen) project file; empty when none.
QString CurrentProjectFile();
void SetCurrentProjectFile(const QString &path);
// True while a project is open (a file chosen in the login dialog is not).
bool ProjectOpen();
// The file name without its folder and without ".qvx".
QString ProjectDisplayName(const QString &path);

// True when the file is a regular file of at least 38 bytes whose first 38
// bytes hold "SQLite". Never opens a FIFO or a device.
bool IsSQLiteFile(const QString &path);

// The save and open dialogs of project files ("课表文件(*.qvx)"); tests
// replace them. Each answers the chosen path, empty on Cancel.
struct TProjectFileDialogs {
    std::function<QString(const QString &caption)> SaveFile;
    std::function<QString(const QString &caption)> OpenFile;
};
void SetProjectFileDialogs(TProjectFileDialogs dialogs); // empty members: the real dialogs

// What runs after a successful login from a project switch (the main
// window's after-open step); nothing until the main window sets it.
void SetAfterProjectOpened(std::function<void()> fn);
// The login dialog as the switch commands show it; ShowLogin until replaced.
void SetLoginRunner(std::function<bool(const QString &presetFile)> fn);

// The folder backups go to: "asbackuppath" (trimmed) when "asautobak" is on
// and the path is not empty, else the data folder's 备份.
QString BackupFolderPath();
// <folder>/<name>-yyyy-mm-dd.qvx.bak; when that exists already, the same
// with "-hhmmss" after the date, so a day's earlier copy is kept.
QString BackupCopyPath(const QString &folder, const QString &name, const QDate &day, const QTime &time);
// Copies an existing file to its backup name; true when nothing needed to
// be done or the copy was written whole. A failure (a disk that fills up
// among them) is answered in msg and leaves no backup file.
bool BackupProjectFile(const QString &path, const QString &name, QString &msg);
// At exit: closes the project and backs it up; a failure is shown and never
// stops the exit.
void AutoBackupProject();

void CloseProject();
bool ReopenProjectDatabase();

// Save dialog, ".qvx" added, overwrite asked; the open project's own path is
// refused; the old file is backed up before the template replaces it (a
// failure leaves the old file, and the open project open). closeCurrent:
// the menu command.
bool NewProjectFile(QString &path, bool closeCurrent);
bool ChooseProjectFile(QString &path);
void NewProjectCommand();
void OpenProjectCommand();
// Copies the open project (closed meanwhile) to a chosen .qvx file and
// always reopens the original. False when nothing was copied.
bool SaveProjectAs();
void OpenProjectFolder();
void LogOff();
void LogOffAndLogin(const QString &path);

// Opens a folder or a document with the desktop's program.
bool OpenWithDesktop(const QString &path);
// Shows the folder in the desktop's file manager; where none can show it,
// says where the folder is (the path can be selected and copied).
void ShowFolder(const QString &folder);
