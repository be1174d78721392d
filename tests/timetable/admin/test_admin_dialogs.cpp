// The class lock, local settings and data reset dialogs on the small
// school, driven as a user would, with the stores behind them.
#include "timetable/TimetableFixture.h"

#include "controls/grid/DataGrid.h"
#include "core/data/QMemTable.h"
#include "core/db/LocalSQL.h"
#include "core/gridmodel/MemTreeModel.h"
#include "core/notice/Messages.h"
#include "grids/launch/TimetableToolLaunchers.h"
#include "shell/registry/ViewRegistry.h"
#include "shell/session/MenuCommands.h"
#include "support/FullDisk.h"
#include "support/Screenshot.h"
#include "timetable/admin/LocalSettingsStore.h"
#include "timetable/admin/SettingDialogs.h"
#include "timetable/admin/frminitdata.h"
#include "timetable/admin/frmlocalsetting.h"
#include "timetable/admin/frmsettingclasslockstate.h"
#include "timetable/export/FolderEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace
{
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

class AdminDialogs : public TimetableFixture
{
protected:
    // The base fixture is set up before the windows are replaced, and TearDown undoes the two in
    // the reverse order.
    void SetUp() override
    {
        TimetableFixture::SetUp();
        // Both handlers capture this and append to members, so they must be replaced before the
        // fixture goes away. The first records message boxes in messages, the second records text
        // windows in texts.
        SetMessageWindows({[this](const QString &t, const QString &, int flags) {
                               messages << t;
                               // The mask keeps the low four bits, which hold the button set, so
                               // icon bits cannot spoil the comparison. A yes/no box gets the
                               // test's answer, while a plain notice gets OK whatever answer
                               // holds.
                               return (flags & 0x0F) == MB::YESNO ? answer : ID::OK;
                           },
                           [this](const QString &t, const QString &) { texts << t; }});
    }
    void TearDown() override
    {
        SetMessageWindows({});
        TimetableFixture::TearDown();
    }
    // Takes the dialog over and hands it back, so the caller keeps ownership. show() returns at
    // once where exec() would block, which leaves the test in charge of every click.
    template <class T> std::unique_ptr<T> show(std::unique_ptr<T> d)
    {
        d->show();
        // Delivers the pending show and layout events, so that visibility checks, mouse clicks and
        // grabs meet a laid-out dialog.
        QCoreApplication::processEvents();
        return d;
    }
    std::unique_ptr<Tfrmsettingclasslockstate> lockDialog()
    {
        std::unique_ptr<Tfrmsettingclasslockstate> d(CreateForm<Tfrmsettingclasslockstate>());
        // The rows are loaded before the dialog is shown, because the tests look up tree nodes
        // straight after this call.
        d->LoadRows();
        return show(std::move(d));
    }
    // Ticks the tree node whose field holds the value, as a click would.
    static void tick(Tfrmsettingclasslockstate &d, const char *field, int value)
    {
        // A value such as grade_id 1001 is not the tree's own key. The row's id is looked up
        // first, and IndexOfKey then turns that id into a model index.
        const QVariant key = d.dscategory->Lookup(QString::fromLatin1(field), {value}, QStringLiteral("id"));
        d.TreeModel()->setData(d.TreeModel()->IndexOfKey(key), Qt::Checked, Qt::CheckStateRole);
        // The class list is rebuilt explicitly after the model write, since the tests read dsmain
        // as their next step.
        d.RebuildSelection();
    }
    // Keeps the row order and any repeated row, so comparing the result with a literal list checks
    // order and duplicates as well.
    static QStringList names(const TQMemTable &t)
    {
        QStringList out;
        for (int r = 0; r < t.RecordCount(); ++r)
            out << t.RowValue(r, t.FieldIndex(QStringLiteral("class_name"))).toString();
        return out;
    }
    // Asks the local database rather than TLocalSettings, so a test sees what was written and not
    // what is merely held in memory.
    QString localValue(const QString &key)
    {
        TQMemTable t;
        QString msg;
        EXPECT_TRUE(LocalOpenSQL(t, QStringLiteral("select keyvalue from localsetting where keyname=:k"), msg,
                                 QStringLiteral("asConfig"), {{QStringLiteral("k"), key}}))
            << msg.toStdString();
        // Anything but exactly one row yields a marker such as "<0 rows>" or "<2 rows>". A missing
        // or doubled key therefore fails with a telling text and cannot pass for an empty value.
        return t.RecordCount() == 1 ? t.RowValue(0, 0).toString()
                                    : QStringLiteral("<%1 rows>").arg(t.RecordCount());
    }

    QStringList messages, texts;
    // Goes to yes/no boxes only. A test that wants a refusal sets it before the click that raises
    // the question.
    int answer = ID::YES;
};

// The two ticks overlap on class 2001, yet the list must hold two rows and the database two locked
// classes.
TEST_F(AdminDialogs, GradeTickLocksItsClassesOnce)
{
    auto d = lockDialog();
    EXPECT_EQ(d->windowTitle(), S("设置班级课表锁定状态"));
    EXPECT_TRUE(d->rbLock->isChecked());
    EXPECT_FALSE(d->chkContinue->isVisible());
    tick(*d, "grade_id", 1001); // the grade's node ticks both classes
    tick(*d, "class_id", 2001); // already listed through its grade
    EXPECT_EQ(names(*d->dsmain), (QStringList{S("1班"), S("2班")}));
    Screenshot::save(d.get(), QStringLiteral("class_lock_state"));
    EXPECT_TRUE(Screenshot::notBlank(d->grab().toImage()));
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    // The success notice is the only box: locking asks for no confirmation.
    EXPECT_EQ(messages, QStringList{S("设置成功")});
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(count(QStringLiteral("school_class"), QStringLiteral("is_locked=1")), 2);
}

TEST_F(AdminDialogs, UnlockTouchesTheChosenClassOnly)
{
    // Both classes start locked, so that unlocking one can be told from unlocking all: 2001 must
    // end at 0 while 2002 keeps its 1.
    exec(QStringLiteral("update school_class set is_locked=1"));
    auto d = lockDialog();
    tick(*d, "class_id", 2001);
    d->rbUnlock->setChecked(true);
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("select is_locked from school_class where id=2001")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select is_locked from school_class where id=2002")).toInt(), 1);
}

TEST_F(AdminDialogs, EmptyLockListIsRefusedAndDeleteRemovesAClass)
{
    auto d = lockDialog();
    tick(*d, "class_id", 2002);
    // The Delete key below needs a row to act on, so the test stops here if the list is empty.
    ASSERT_EQ(d->dsmain->RecordCount(), 1);
    d->dbgrdhmain->setFocus();
    QTest::keyClick(d->dbgrdhmain, Qt::Key_Delete);
    EXPECT_EQ(d->dsmain->RecordCount(), 0);
    // Deleting from the list must also untick the node. Were the two to disagree, a later rebuild
    // of the list could bring the class back.
    const QVariant key = d->dscategory->Lookup(QStringLiteral("class_id"), {2002}, QStringLiteral("id"));
    EXPECT_EQ(d->TreeModel()->IndexOfKey(key).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    // This refusal arrives through the text window, not the message box, and leaves the dialog
    // open with nothing locked.
    EXPECT_EQ(texts, QStringList{S("● 至少勾选一个要设置的班级\r\n")});
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(count(QStringLiteral("school_class"), QStringLiteral("is_locked=1")), 0);
}

TEST_F(AdminDialogs, LocalSettingsRoundTripWithAwkwardFolders)
{
    // a quote, a semicolon and a line break inside the folder
    const QString folder = dir.filePath(S("it's; bak\nup"));
    TLocalSettingValues v;
    v.TaskMin = true;
    v.AutoBackup = true;
    v.BackupPath = folder;
    ASSERT_EQ(CheckBackupFolder(v), QString()); // not there yet, but its parent is writable
    ApplyLocalSettingValues(v);
    // This key is not among the values filled in above; it shows that the save writes what the
    // settings hold beyond the dialog's own fields.
    TLocalSettings::SetStr(QStringLiteral("asother"), QStringLiteral("x"));
    QString msg;
    ASSERT_TRUE(SaveLocalSettingsToConfig(msg)) << msg.toStdString();
    ASSERT_TRUE(SaveLocalSettingsToConfig(msg)) << msg.toStdString(); // the second run updates
    EXPECT_EQ(localValue(QStringLiteral("asbackuppath")), folder);
    EXPECT_EQ(localValue(QStringLiteral("aschktaskmin")), QStringLiteral("1"));
    // ScheduleDebug was never set above, and still a "0" is stored: an option that is off is
    // written out, not left away.
    EXPECT_EQ(localValue(QStringLiteral("asscheduledebug")), QStringLiteral("0"));
    EXPECT_EQ(localValue(QStringLiteral("asother")), QStringLiteral("x"));
    // The path in memory is blanked first, so the folder compared at the end can only have come
    // back from the database through Load().
    TLocalSettings::SetStr(QStringLiteral("asbackuppath"), QString());
    ASSERT_TRUE(TLocalSettings::Load());
    EXPECT_EQ(ReadLocalSettingValues().BackupPath, folder);
}

TEST_F(AdminDialogs, BackupFolderCheck)
{
    // An ordinary file stands where a folder is wanted. It can neither serve as a folder nor hold
    // one beneath it, and that is so even for a user whom permission bits would not stop.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // An empty folder passes with the backup on, and so does new/deeper, where two levels are
    // still to be created below a writable folder.
    const struct {
        bool on;
        QString folder;
        bool usable;
    } cases[] = {
        {true, dir.path(), true},
        {true, dir.filePath(QStringLiteral("new/deeper")), true},
        {true, QString(), true},
        {true, blocker.fileName(), false},
        {true, blocker.fileName() + QStringLiteral("/sub"), false},
        {false, blocker.fileName() + QStringLiteral("/sub"), true}, // backup off: never checked
    };
    for (const auto &c : cases) {
        TLocalSettingValues v;
        v.AutoBackup = c.on;
        v.BackupPath = c.folder;
        // An empty result means the folder can be used; otherwise the text names the folder
        // exactly as it was given.
        EXPECT_EQ(CheckBackupFolder(v),
                  c.usable ? QString() : QStringLiteral("自动备份:%1目录不可用").arg(c.folder))
            << c.folder.toStdString();
    }
}

TEST_F(AdminDialogs, LocalSettingsDialogSavesOrRefuses)
{
    // A known start of backup off and no folder is saved to the database, so that the "0" found
    // after the refusal proves that nothing was written.
    TLocalSettings::SetInt(QStringLiteral("asautobak"), 0);
    TLocalSettings::SetStr(QStringLiteral("asbackuppath"), QString());
    QString msg;
    ASSERT_TRUE(SaveLocalSettingsToConfig(msg));
    std::unique_ptr<Tfrmlocalsetting> d(CreateForm<Tfrmlocalsetting>());
    d = show(std::move(d));
    EXPECT_EQ(d->windowTitle(), S("系统设置"));
    EXPECT_FALSE(d->chkautobak->isChecked());
    Screenshot::save(d.get(), QStringLiteral("local_settings"));
    EXPECT_TRUE(Screenshot::notBlank(d->grab().toImage()));

    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    d->chkautobak->setChecked(true);
    d->btnbakpath->setText(blocker.fileName());
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{QStringLiteral("自动备份:%1目录不可用").arg(blocker.fileName())});
    // The box is ticked on screen by now, but the refused save has left the stored value alone.
    EXPECT_EQ(localValue(QStringLiteral("asautobak")), QStringLiteral("0"));
    EXPECT_TRUE(d->isVisible());

    messages.clear();
    const QString folder = dir.filePath(S("a'b;c"));
    // The rejected file name is still in the field. It is cleared, and the new folder is typed key
    // by key into the inner line edit, the way a user enters it.
    d->btnbakpath->Edit->clear();
    QTest::keyClicks(d->btnbakpath->Edit, folder);
    d->chkscheduledebug->setChecked(true);
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{S("保存成功")});
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(localValue(QStringLiteral("asbackuppath")), folder);
    EXPECT_EQ(localValue(QStringLiteral("asautobak")), QStringLiteral("1"));
    EXPECT_EQ(localValue(QStringLiteral("asscheduledebug")), QStringLiteral("1"));
}

// A full disk is no wrong field: it is said in a box, in the program's
// words, and the settings stay as they were saved, in memory too.
TEST_F(AdminDialogs, LocalSettingsOnAFullDiskAreRefusedInABoxAndStayAsSaved)
{
    // Saved while there is still room, so the value to fall back on is 0 both in memory and in the
    // database.
    TLocalSettings::SetInt(QStringLiteral("asscheduledebug"), 0);
    QString msg;
    ASSERT_TRUE(SaveLocalSettingsToConfig(msg)) << msg.toStdString();
    std::unique_ptr<Tfrmlocalsetting> d(CreateForm<Tfrmlocalsetting>());
    d = show(std::move(d));
    TDatabaseOnSmallDisk disk(*dc->ConfigConnection());
    if (!disk.Ready())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The disk is filled only once the dialog is open, so it is the save behind the click that
    // runs out of space.
    disk.Fill();
    d->chkscheduledebug->setChecked(true);
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{S("保存设置失败：磁盘空间不足，设置未改动")});
    EXPECT_TRUE(texts.isEmpty()) << texts.join(S("\n")).toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(localValue(QStringLiteral("asscheduledebug")), QStringLiteral("0"));
    EXPECT_FALSE(ReadLocalSettingValues().ScheduleDebug);
}

TEST_F(AdminDialogs, DataResetKeepsPublicCoursesAndPlanLines)
{
    std::unique_ptr<Tfrminitdata> d(CreateForm<Tfrminitdata>());
    d = show(std::move(d));
    EXPECT_EQ(d->windowTitle(), S("初始化数据"));
    Screenshot::save(d.get(), QStringLiteral("init_data"));
    EXPECT_TRUE(Screenshot::notBlank(d->grab().toImage()));
    // Counted before any deletion, as the figure that the lines must still have after the reset.
    const int lines = count(QStringLiteral("course_class_hours_line"));

    // The same dialog is confirmed three times: with nothing chosen, with a choice that is then
    // declined, and with that choice accepted.
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    EXPECT_EQ(texts, QStringList{S("● 至少选择一项要清理的数据\r\n")});

    d->chkcourse->setChecked(true);
    d->chkteacher->setChecked(true);
    answer = ID::NO;
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    // The question lists the kinds in an order of its own: courses were ticked first here, yet
    // teachers are named first.
    EXPECT_EQ(messages, QStringList{S("将删除所选数据：教师、课程。此操作不可撤销，是否继续?")});
    EXPECT_EQ(count(QStringLiteral("course_teacher")), 2); // declined: nothing deleted
    EXPECT_TRUE(d->isVisible());

    messages.clear();
    answer = ID::YES;
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    // Entry 0 is the question asked again and entry 1 the notice. value() gives an empty string if
    // the second is missing, where operator[] would run past the end.
    EXPECT_EQ(messages.value(1), S("初始化成功"));
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(count(QStringLiteral("course_teacher")), 0);
    EXPECT_EQ(value(QStringLiteral("select group_concat(id) from (select id from course_course order by id)"))
                  .toString(),
              QStringLiteral("3009,3010"));
    EXPECT_EQ(count(QStringLiteral("course_class_hours_line")), lines); // no reference check
    // Classes and places were not ticked, so their rows must all be there still.
    EXPECT_EQ(count(QStringLiteral("school_class")), 2);
    EXPECT_EQ(count(QStringLiteral("course_place")), 1);
    // the plan's names were rebuilt from lines whose teachers and courses are gone
    EXPECT_EQ(
        value(QStringLiteral("select teacher_all_name from course_class_hours where id=6001")).toString(),
        QString());
}

TEST_F(AdminDialogs, LaunchersOpenTheDialogs)
{
    RegisterSettingDialogs();
    for (const char *name :
         {"Tfrmbatchexportsetting", "Tfrmsettingclasslockstate", "Tfrmlocalsetting", "Tfrminitdata"})
        EXPECT_TRUE(HasViewClass(QString::fromLatin1(name))) << name;
    QStringList titles;
    // The launchers block while their dialog is open, so the closer has to be queued before the
    // call. The zero timer fires inside the dialog's own event loop, notes the title of the active
    // modal window and rejects it.
    auto closeNext = [&titles] {
        QTimer::singleShot(0, [&titles] {
            QWidget *w = QApplication::activeModalWidget();
            // Leaves only the lambda, so a missing dialog is reported without a null pointer being
            // used.
            ASSERT_NE(w, nullptr);
            titles << w->windowTitle();
            static_cast<QDialog *>(w)->reject();
        });
    };
    closeNext();
    // A rejected dialog makes its launcher return false.
    EXPECT_FALSE(ShowClassLockStateDialog());
    closeNext();
    EXPECT_FALSE(ShowLocalSettings());
    closeNext();
    EXPECT_FALSE(ShowInitData());
    EXPECT_EQ(titles, (QStringList{S("设置班级课表锁定状态"), S("系统设置"), S("初始化数据")}));
    EXPECT_TRUE(messages.isEmpty());
}
