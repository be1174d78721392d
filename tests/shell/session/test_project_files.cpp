// New, save-as, backups and the recent-file list on real files.
#include "SessionFixture.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/notice/ViewNotice.h"
#include "core/remote/RemoteApi.h"
#include "core/settings/Settings.h"
#include "shell/pages/QPages.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/Lookups.h"
#include "shell/session/MenuCommands.h"
#include "shell/session/RecentFiles.h"
#include "shell/session/frmRecentFile.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

namespace
{
// Whole content of a file, for comparing it before and after an operation; an empty array when it
// cannot be opened.
QByteArray bytesOf(const QString &p)
{
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

class ProjectFiles : public SessionFixture
{
};

// Makes a project under a name without extension, then puts a plain file in its place and asks for
// the same name twice, first cancelling the overwrite and then agreeing to it.
TEST_F(ProjectFiles, NewAddsTheExtensionAndCancelKeepsAnExistingFile)
{
    const QString abc = dir.filePath(QStringLiteral("abc"));
    // Sets the path that the file dialogs answer with. It holds for the later calls too, so all
    // three ask for "abc" without an extension.
    chooseInDialogs(abc);
    QString made;
    ASSERT_TRUE(NewProjectFile(made, false));
    EXPECT_EQ(made, abc + QStringLiteral(".qvx"));
    EXPECT_TRUE(IsSQLiteFile(made));

    // The project gives way to a plain file of the same full name. As "abc" itself does not exist,
    // the overwrite question below can come up only if the extension is added before looking for
    // an existing file.
    QFile::remove(made);
    QFile f(made);
    f.open(QIODevice::WriteOnly);
    f.write("keep me");
    f.close();
    // What the message box returns when asked; here the user declines to overwrite.
    answer = ID::CANCEL;
    EXPECT_FALSE(NewProjectFile(made, false));
    EXPECT_EQ(bytesOf(made), QByteArray("keep me"));
    EXPECT_TRUE(shown.value(0).contains(QStringLiteral("已经存在，是否要覆盖")));

    // Overwritten only after a dated copy of the old file was kept.
    answer = ID::OK;
    ASSERT_TRUE(NewProjectFile(made, false));
    EXPECT_TRUE(IsSQLiteFile(made));
    // The copy is named after the file's base name and a date. Its content must be the old "keep
    // me", which shows that it was taken before the new project was written.
    const QStringList backups = QDir(AppPaths::backupFolder()).entryList({QStringLiteral("abc-*.qvx.bak")});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(bytesOf(QDir(AppPaths::backupFolder()).filePath(backups.first())), QByteArray("keep me"));
}

// The open project's own file may not be made anew underneath its connection: the call is refused,
// the connection stays and the bytes stay as they were.
TEST_F(ProjectFiles, NewRefusesThePathOfTheOpenProject)
{
    chooseInDialogs(path);
    const QByteArray before = bytesOf(path);
    QString made;
    EXPECT_FALSE(NewProjectFile(made, true));
    EXPECT_TRUE(dc->ProjectConnection(1)->Connected());
    EXPECT_EQ(bytesOf(path), before);
}

// The order of the steps carries the proof: one department is added before the copy is made and
// one after. The open project must then count 2 and the copy 1, so the second row went to the
// original alone.
TEST_F(ProjectFiles, SaveAsWritesAQvxCopyAndKeepsTheOriginalOpen)
{
    exec(QStringLiteral("insert into school_department(id,name) values(1001,'初中部');"));
    chooseInDialogs(dir.filePath(QStringLiteral("abc")));
    ASSERT_TRUE(SaveProjectAs());
    const QString copy = dir.filePath(QStringLiteral("abc.qvx"));
    EXPECT_TRUE(IsSQLiteFile(copy));
    EXPECT_EQ(CurrentProjectFile(), path);
    ASSERT_TRUE(dc->ProjectConnection(1)->Connected());
    exec(QStringLiteral("insert into school_department(id,name) values(1002,'高中部');"));
    EXPECT_EQ(count(QStringLiteral("school_department")), 2);
    // count() reads through connection 1, so the original has to be closed and the copy opened in
    // its place before the copy's rows can be counted.
    dc->CloseProjectDatabase(1);
    QString msg;
    ASSERT_TRUE(dc->OpenProjectDatabase(copy, 1, msg)) << msg.toStdString();
    EXPECT_EQ(count(QStringLiteral("school_department")), 1);
}

TEST_F(ProjectFiles, SaveAsOverExistingFileCancelLeavesIt)
{
    const QString target = dir.filePath(QStringLiteral("other.qvx"));
    QFile f(target);
    f.open(QIODevice::WriteOnly);
    f.write("other");
    f.close();
    chooseInDialogs(target);
    answer = ID::CANCEL;
    EXPECT_FALSE(SaveProjectAs());
    EXPECT_EQ(bytesOf(target), QByteArray("other"));
    EXPECT_TRUE(dc->ProjectConnection(1)->Connected());
}

// Three backups in a row under one name must leave three files. The first free name has just the
// date in it, and the further copies have to find other names instead of replacing it.
TEST_F(ProjectFiles, BackupsOfOneDayKeepEveryCopy)
{
    QString msg;
    ASSERT_TRUE(BackupProjectFile(path, QStringLiteral("课表"), msg)) << msg.toStdString();
    ASSERT_TRUE(BackupProjectFile(path, QStringLiteral("课表"), msg)) << msg.toStdString();
    ASSERT_TRUE(BackupProjectFile(path, QStringLiteral("课表"), msg)) << msg.toStdString();
    const QStringList copies = QDir(AppPaths::backupFolder()).entryList({QStringLiteral("课表-*.qvx.bak")});
    EXPECT_EQ(copies.size(), 3);
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(copies.contains(QStringLiteral("课表-%1.qvx.bak").arg(day)));
    // A file that does not exist needs no copy.
    EXPECT_TRUE(BackupProjectFile(dir.filePath(QStringLiteral("none.qvx")), QStringLiteral("none"), msg));
}

TEST_F(ProjectFiles, ExitBackupClosesTheProjectAndAFailureIsShownNotFatal)
{
    // The project is open here, so this call both saves a copy and closes the connection. It must
    // show no message, since the one message counted at the end belongs to the failing call.
    AutoBackupProject();
    EXPECT_FALSE(dc->ProjectConnection(1)->Connected());
    EXPECT_EQ(QDir(AppPaths::backupFolder()).entryList({QStringLiteral("课表-*.qvx.bak")}).size(), 1);

    // A backup folder that cannot be made (a file stands in its place).
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder setting counts only while this switch is "1". With it on, the backup has to make
    // "blocked/sub", which cannot be done because "blocked" is a plain file.
    TLocalSettings::SetStr(QStringLiteral("asautobak"), QStringLiteral("1"));
    TLocalSettings::SetStr(QStringLiteral("asbackuppath"), blocker.fileName() + QStringLiteral("/sub"));
    AutoBackupProject();
    // Switched off before the ASSERT, which would leave the test at once on failure and the switch
    // on.
    TLocalSettings::SetStr(QStringLiteral("asautobak"), QStringLiteral("0"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("课表文件备份失败")));
}

// Checks the pure naming first, with a fixed day and time, then how the backup folder is chosen
// from the two settings.
TEST_F(ProjectFiles, BackupNameKeepsOneSeparatorAndFallsBackToTheDataFolder)
{
    const QDate day(2024, 3, 1);
    const QTime t(9, 8, 7);
    // The folder ends in a slash and the result must not have two. Nothing of that name exists
    // yet, so the date is enough and the time does not show in the name.
    EXPECT_EQ(BackupCopyPath(dir.path() + QStringLiteral("/"), QStringLiteral("abc"), day, t),
              dir.path() + QStringLiteral("/abc-2024-03-01.qvx.bak"));
    // Switched on, but with a path of blanks only, which counts as no path at all.
    TLocalSettings::SetStr(QStringLiteral("asautobak"), QStringLiteral("1"));
    TLocalSettings::SetStr(QStringLiteral("asbackuppath"), QStringLiteral("  "));
    EXPECT_EQ(BackupFolderPath(), AppPaths::backupFolder());
    TLocalSettings::SetStr(QStringLiteral("asbackuppath"), dir.path() + QStringLiteral("/bak/"));
    EXPECT_EQ(BackupFolderPath(), dir.path() + QStringLiteral("/bak"));
    // The path set above is still there; with the switch off it is ignored and the data folder is
    // used again.
    TLocalSettings::SetStr(QStringLiteral("asautobak"), QStringLiteral("0"));
    EXPECT_EQ(BackupFolderPath(), AppPaths::backupFolder());
}

// Uses A, then B, then A again. The second use of A must move its row to the top instead of adding
// one: two rows, A with sequence 1 and B with 2. The quote in B's name would end a string in SQL
// if it were put there unescaped.
TEST_F(ProjectFiles, RecentFilesKeepOneRowPerFileInOrderOfUse)
{
    const QString a = dir.filePath(QStringLiteral("A.qvx")), b = dir.filePath(QStringLiteral("B's.qvx"));
    ASSERT_TRUE(AddRecentFile(a));
    ASSERT_TRUE(AddRecentFile(b));
    ASSERT_TRUE(AddRecentFile(a));
    TQMemTable rows;
    LoadRecentFiles(rows, QStringLiteral("1=1"));
    ASSERT_EQ(rows.RecordCount(), 2);
    rows.First();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("filename"))->AsString(), a);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("sequence"))->AsInteger(), 1);
    rows.Next();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("filename"))->AsString(), b);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("sequence"))->AsInteger(), 2);
}

// The flag tells two kinds of menu apart: with no recent files, the submenu (false) shows a
// marker, while the popup (true) gets nothing.
TEST_F(ProjectFiles, RecentMenuShowsEmptyMarkerOrAtMostTwentyEntries)
{
    QMenu sub, popup;
    BuildRecentMenu(&sub, false, {});
    ASSERT_EQ(sub.actions().size(), 1);
    EXPECT_EQ(sub.actions().first()->text(), QStringLiteral("空"));
    BuildRecentMenu(&popup, true, {});
    EXPECT_TRUE(popup.actions().isEmpty());

    // Adds 25 entries, more than the menu shows. The first is the real project and the other 24 do
    // not exist; adding `path` again afterwards brings it back from last place to first.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(AddRecentFile(i == 0 ? path : dir.filePath(QStringLiteral("f%1.qvx").arg(i))));
    AddRecentFile(path);
    QString clicked;
    BuildRecentMenu(&sub, false, [&](QAction *a) { clicked = RecentMenuPath(a); });
    const QList<QAction *> items = sub.actions();
    // One management item and 20 files. The management item has index 0, so the index of each file
    // item equals the number in its text: "#1 " at 1 and "#20 " at 20.
    ASSERT_EQ(items.size(), 21);
    EXPECT_TRUE(IsRecentManagementItem(items.first()));
    EXPECT_TRUE(items.at(1)->text().startsWith(QStringLiteral("#1 ") + path + QStringLiteral(" ->> ")));
    EXPECT_TRUE(items.at(1)->isEnabled());
    // Next after `path` comes a file that is not on disk. It is still listed, but marked as
    // missing and disabled.
    EXPECT_TRUE(items.at(2)->text().endsWith(QStringLiteral(",文件不存在")));
    EXPECT_FALSE(items.at(2)->isEnabled());
    EXPECT_TRUE(items.at(20)->text().startsWith(QStringLiteral("#20 ")));
    // Triggering the item runs the callback given above, and the path read back from the action
    // must be the bare path, without the number and the rest of the text.
    items.at(1)->trigger();
    EXPECT_EQ(clicked, path);

    BuildRecentMenu(&popup, true, {});
    BuildRecentMenu(&popup, true, {});
    EXPECT_EQ(popup.actions().size(), 22); // separator, management item, 20 files: rebuilt, not added
}

// Starts with one entry whose file is missing and one whose file exists. The first button must
// remove just the missing one, which leaves a row for the test of deleting by tick.
TEST_F(ProjectFiles, RecentFileWindowDeletesMissingEntries)
{
    AddRecentFile(dir.filePath(QStringLiteral("gone.qvx")));
    AddRecentFile(path);
    std::unique_ptr<TfrmRecentFile> form(CreateForm<TfrmRecentFile>());
    form->show();
    EXPECT_EQ(form->dsmain->RecordCount(), 2);
    Screenshot::save(form.get(), QStringLiteral("session_recent_files"));
    EXPECT_TRUE(Screenshot::notBlank(form->grab().toImage()));
    form->btnDelFileNoExClick();
    EXPECT_EQ(form->dsmain->RecordCount(), 1);
    EXPECT_EQ(shown.value(0), QStringLiteral("删除不存在文件记录成功"));

    // Nothing ticked: nothing deleted; the ticked row goes.
    shown.clear();
    form->btnDelFileClick();
    EXPECT_EQ(form->dsmain->RecordCount(), 1);
    EXPECT_TRUE(shown.isEmpty());
    // Ticks the row through the dataset: it has to be in edit mode before the field is set, and
    // Post() stores the change before the button reads it.
    form->dsmain->First();
    form->dsmain->Edit();
    form->dsmain->FieldByName(QStringLiteral("checked"))->SetAsInteger(1);
    form->dsmain->Post();
    form->btnDelFileClick();
    EXPECT_EQ(shown.value(0), QStringLiteral("删除勾选文件记录成功"));
    EXPECT_TRUE(RecentFilesEmpty());
}

// An empty table gives 1. With the sequences 3 and 7 the answer is 8, the largest plus one, and
// not 3, which the number of rows plus one would give.
TEST_F(ProjectFiles, NextSequenceNumberAnswersOneOnEmptyAndMaxPlusOne)
{
    TRemoteApi api;
    EXPECT_EQ(NextSequenceNumber(api, QStringLiteral("course.course"), QStringLiteral(" 1=1 ")), 1);
    exec(
        QStringLiteral("insert into course_course(id,name,sequence) values(3001,'语文',3),(3002,'数学',7);"));
    EXPECT_EQ(NextSequenceNumber(api, QStringLiteral("course.course"), QStringLiteral(" 1=1 ")), 8);
}

TEST_F(ProjectFiles, CourseLookupFillsTheDataset)
{
    exec(QStringLiteral("insert into course_course(id,name) values(3001,'语文'),(3002,'数学');"));
    TRemoteApi api;
    TQMemTable rows;
    LoadCourseLookup(api, rows, nullptr, QStringLiteral("1=1"), true);
    EXPECT_EQ(rows.RecordCount(), 2);
    // Loads into the same table again. One row afterwards, not three, shows that a load replaces
    // the earlier rows.
    LoadCourseLookup(api, rows, nullptr, QStringLiteral("id=3002"), true);
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("数学"));
}

TEST(SessionLookups, ExtractTextBetweenCases)
{
    struct Case {
        const char *text, *start, *end, *expected;
    };
    // A missing start or end marker gives an empty text, just like two markers with nothing
    // between. In "]a[bc]d]" the end is looked for after the start, so the leading bracket is
    // passed over and the first one after "bc" ends the text. The last case has the form of a
    // recent-file menu item.
    const Case cases[] = {
        {"a[x]b", "[", "]", "x"}, {"a[]b", "[", "]", ""},       {"a[xyz", "[", "]", ""},
        {"axyz]", "[", "]", ""},  {"]a[bc]d]", "[", "]", "bc"}, {"#1 p ->> t", " ", " ->>", "p"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractTextBetween(QString::fromUtf8(c.text), QString::fromUtf8(c.start),
                                     QString::fromUtf8(c.end)),
                  QString::fromUtf8(c.expected))
            << c.text;
}

// Uses two pages, the navigation at index 0 and an active view. With false as last argument the
// active view is left out, and since navigation does not count, nobody is left to notify; with
// true the view itself is reached.
TEST(SessionLookups, NotifyAllViewsSkipsNavigationAndActivePage)
{
    TQPages pages;
    SetViewPageHost(&pages);
    auto *nav = new QWidget, *caller = new QWidget;
    pages.AddPage(-1, nav, QStringLiteral("导航"), false);
    pages.AddPage(-1, caller, QStringLiteral("视图"), true);
    EXPECT_EQ(ActiveViewHandle(), caller);
    EXPECT_FALSE(NotifyAllViews(1027, 98, false));
    EXPECT_TRUE(NotifyAllViews(1027, 98, true));
    // With the navigation page selected there is no active view, so the handle is null although a
    // page is showing.
    pages.SelectPage(0);
    EXPECT_EQ(ActiveViewHandle(), nullptr);
    // Takes back the pointer to the local `pages` before that object goes away, and checks that
    // both calls cope without a host.
    SetViewPageHost(nullptr);
    EXPECT_EQ(ActiveViewHandle(), nullptr);
    EXPECT_FALSE(NotifyAllViews(1027, 98, true));
}

// Replaces the message windows with counters, so that a command that asks or tells anything shows
// up as a count above 0.
TEST(SessionMenu, UnknownIdsDoNothingAndExitClosesWithoutAsking)
{
    int shownCount = 0;
    TMessageWindows w;
    // The comma expression counts the call and then answers OK, so a question would be counted
    // without holding up the test.
    w.MessageBox = [&](const QString &, const QString &, int) { return ++shownCount, ID::OK; };
    w.TextWindow = [&](const QString &, const QString &) { ++shownCount; };
    SetMessageWindows(w);
    QWidget main;
    SetMainForm(&main);
    main.show();
    for (int id : {0, 100006, 99999, -1, 109501})
        RunMenuCommand(id);
    EXPECT_EQ(shownCount, 0);
    EXPECT_TRUE(main.isVisible());
    // This command must close the main window straight away: it is hidden afterwards and no
    // question was counted.
    RunMenuCommand(100089);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(shownCount, 0);
    // Both settings outlive the test, while `main` and the counter that the lambdas hold by
    // reference do not, so they have to be cleared here.
    SetMainForm(nullptr);
    SetMessageWindows({});
}
