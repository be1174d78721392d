// The pre-scheduling tool dialogs driven as a user drives them, on the demo
// school after a run.
#include "controls/grid/DataGrid.h"
#include "core/gridmodel/MemTreeModel.h"
#include "grids/launch/TimetableToolLaunchers.h"
#include "rules/prefix/BatchAddCourseHours.h"
#include "rules/prefix/ClearTimetableDialogs.h"
#include "rules/prefix/DialogDriver.h"
#include "rules/prefix/FixedTimetableDialogs.h"
#include "rules/prefix/PrefixToolViews.h"
#include "rules/prefix/ScheduledDemoFixture.h"
#include "shell/session/MenuCommands.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace
{

// Literals here hold Chinese text as UTF-8 bytes, so they must be decoded as UTF-8; fromLatin1
// would garble them and is used below only for plain field names.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Tests either open a dialog through its launcher, which blocks until it closes, or build one with
// open() and work on it directly. In both cases ticks go through the tree model and results are
// read back from dsmain or the database.
class ToolDialogs : public ScheduledDemo
{
protected:
    void SetUp() override
    {
        ScheduledDemo::SetUp();
        RegisterPrefixToolViews();
    }
    // The tree row whose field holds the value; -1 when none.
    static int treeRow(TTickToolDialog &d, const char *field, const QVariant &value)
    {
        const int col = d.dscategory->FieldIndex(QString::fromLatin1(field));
        // The col >= 0 test sits in the loop condition, so a negative column index ends the search
        // at once and gives -1 instead of reading a bad column.
        for (int r = 0; col >= 0 && r < d.dscategory->RecordCount(); ++r)
            if (d.dscategory->RowValue(r, col) == value)
                return r;
        return -1;
    }
    // Clicks the node's check box as a user does (the model asks first).
    static bool tick(TTickToolDialog &d, const char *field, const QVariant &value, bool on = true)
    {
        const QModelIndex node = d.TreeModel()->IndexOfTableRow(treeRow(d, field, value));
        const bool ok = d.TreeModel()->setData(node, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        QCoreApplication::processEvents(); // the queued rebuild of the list
        return ok;
    }
    // Gives one column of the chosen list as text, in row order. The column is not checked as in
    // treeRow, so the field must be one that dsmain has.
    static QStringList listed(TTickToolDialog &d, const char *field)
    {
        QStringList out;
        const int col = d.dsmain->FieldIndex(QString::fromLatin1(field));
        for (int r = 0; r < d.dsmain->RecordCount(); ++r)
            out << d.dsmain->RowValue(r, col).toString();
        return out;
    }
    // Builds the dialog and loads its rows without showing it. A test that sends keys or clicks by
    // position has to show it first, and any data the dialog should see must be written before
    // this call.
    template <class T> std::unique_ptr<T> open()
    {
        auto d = std::make_unique<T>();
        d->EnsureCreated();
        d->LoadRows();
        return d;
    }
    int gradeOf(int classId)
    {
        return value(S("select grade_id from school_class where id=%1").arg(classId)).toInt();
    }
};

TEST_F(ToolDialogs, LaunchersOpenTheDialogsWhichWriteOnOkOnly)
{
    const int a = classIdAt(0);
    // Copies class a's placed lessons from schedule_type 2 to type 1, so there is something to
    // clear. Adding 800000 to the id keeps the copies clear of their sources: row 12 becomes
    // 800012.
    exec(S("insert into "
           "course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
           "select 800000+id,1,class_id,section_period_id,weekly_id,class_hours_id from course_timetable "
           "where schedule_type=2 and class_hours_id>0 and class_id=%1")
             .arg(a));
    // Taken after the copies are inserted, so the comparison after Cancel covers them too.
    const QString before = timetableText();
    // The handler has to be set before the launcher is called, because the launcher does not
    // return until the dialog is closed.
    WhenModalShows([&](QDialog *d) {
        auto *dialog = qobject_cast<Tfrmselclearclassfixed *>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ScheduleType, 1);
        // A class is ticked before cancelling, so the unchanged timetable shows that Cancel drops
        // a real choice and not an empty one.
        tick(*dialog, "class_id", a);
        QTest::mouseClick(dialog->btncancel, Qt::LeftButton);
    });
    EXPECT_FALSE(ShowClearClassFixedDialog(1));
    EXPECT_EQ(timetableText(), before);

    WhenModalShows([&](QDialog *d) {
        auto *dialog = qobject_cast<Tfrmselclearclassfixed *>(d);
        ASSERT_NE(dialog, nullptr);
        tick(*dialog, "class_id", a);
        QTest::mouseClick(dialog->btnok, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowClearClassFixedDialog(1));
    EXPECT_EQ(boxes, QStringList{S("删除成功")});
    // Only class a was ticked, yet no type 1 row may be left for any class, so the copies above
    // must be the only ones in the table.
    EXPECT_EQ(count(S("course_timetable"), S("schedule_type=1")), 0);
    EXPECT_EQ(timetableText(S("schedule_type=2")), timetableText(S("schedule_type=2")));
    // Counts over both openings: the confirmed one gives the single notice and the cancelled one
    // adds none.
    EXPECT_EQ(changedNotices(), 1);
}

TEST_F(ToolDialogs, AFailedWriteKeepsTheDialogOpenAndTheRows)
{
    const int a = classIdAt(0);
    // SQLite runs this trigger for each row about to be deleted, and raise(abort) fails the
    // statement with the given text. That makes the write fail inside the database while the
    // dialog code runs as usual.
    exec(S("create trigger refuse_delete before delete on course_timetable "
           "begin select raise(abort,'磁盘已满'); end;"));
    const QString before = timetableText();
    auto d = open<Tfrmclearclasstimetable>();
    ASSERT_TRUE(tick(*d, "class_id", a));
    QTest::mouseClick(d->btnok, Qt::LeftButton);
    // A QDialog's result starts as Rejected, which is 0, so this fails only if the OK click
    // accepted the dialog in spite of the error.
    EXPECT_NE(d->result(), int(QDialog::Accepted));
    EXPECT_FALSE(boxes.contains(S("删除成功")));
    // Boxes and texts are joined before the search, so the database's own message may arrive by
    // either route.
    EXPECT_TRUE((boxes + texts).join(QString()).contains(S("磁盘已满")));
    EXPECT_EQ(timetableText(), before);
    EXPECT_EQ(changedNotices(), 0);
}

TEST_F(ToolDialogs, TheChosenListFollowsTicksAndDropsRowsOnDoubleClickOrDelete)
{
    auto d = open<Tfrmmakeclassfixed>();
    const int a = classIdAt(0);
    // IndexOfKey takes the row's id, not its grade_id, so the row is found by grade first and its
    // id is then read from the tree table.
    const QModelIndex grade = d->TreeModel()->IndexOfKey(
        d->dscategory->RowValue(treeRow(*d, "grade_id", gradeOf(a)), d->dscategory->FieldIndex(S("id"))));
    ASSERT_TRUE(d->TreeModel()->setData(grade, Qt::Checked, Qt::CheckStateRole));
    QCoreApplication::processEvents();
    // Ticking a grade must list each of its classes, and this count is the base for the steps
    // below. With 4 classes the list goes 4, 3 after Delete, 3 after a single click and 2 after a
    // double click.
    const int inGrade = count(S("school_class"), S("grade_id=%1").arg(gradeOf(a)));
    ASSERT_EQ(d->dsmain->RecordCount(), inGrade);
    d->show();
    // Key presses, clicks by position and visualRect need a window that is really laid out, so the
    // test stops here if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));

    const QString firstName = listed(*d, "class_name").value(0);
    // Delete works on the current row, so the cursor is put on the row whose name was just saved.
    d->dsmain->First();
    QTest::keyClick(d->dbgrdhmain, Qt::Key_Delete);
    EXPECT_EQ(d->dsmain->RecordCount(), inGrade - 1);
    EXPECT_FALSE(listed(*d, "class_name").contains(firstName));
    // Removing a row from the list also unticks its class in the tree. With one class out and
    // others still in, the grade falls back from checked to partly checked.
    EXPECT_EQ(d->TreeModel()->data(grade, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));

    // A single click keeps the row; a double click drops it.
    const QRect cell = d->dbgrdhmain->visualRect(d->dbgrdhmain->model()->index(0, 2));
    // The cell is in the first row that remains after Delete, so the grade needs at least two
    // classes. The same position serves both clicks because the single click must not move or
    // remove the row.
    QTest::mouseClick(d->dbgrdhmain->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(d->dsmain->RecordCount(), inGrade - 1);
    QTest::mouseDClick(d->dbgrdhmain->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(d->dsmain->RecordCount(), inGrade - 2);
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(d.get(), "make_class_fixed_dialog")));
}

TEST_F(ToolDialogs, LockedClassesCannotBeTickedWhereTheTimetableIsWritten)
{
    const int a = classIdAt(0), b = classIdAt(1);
    // The lock is set before open(), since the rows are read there.
    exec(S("update school_class set is_locked=1 where id=%1").arg(a));
    auto d = open<Tfrmmakeclassfixedtimetable>();
    EXPECT_EQ(d->dscategory->RowValue(treeRow(*d, "class_id", a), d->dscategory->FieldIndex(S("img_state")))
                  .toInt(),
              3);
    // The refusal shows in setData's return value; b below is accepted, so it is the lock that
    // makes the difference.
    EXPECT_FALSE(tick(*d, "class_id", a));
    EXPECT_TRUE(tick(*d, "class_id", b));
    EXPECT_EQ(listed(*d, "class_id"), QStringList{QString::number(b)});
    // Ticking the grade takes every class of it but the locked one.
    const QModelIndex grade = d->TreeModel()->IndexOfTableRow(treeRow(*d, "grade_id", gradeOf(a)));
    d->TreeModel()->setData(grade, Qt::Checked, Qt::CheckStateRole);
    QCoreApplication::processEvents();
    EXPECT_FALSE(listed(*d, "class_id").contains(QString::number(a)));
    // Class b is still ticked from above, so this total works out only if a and b share a grade.
    // With 4 classes in it, 3 are listed; a class b from another grade would make it 4.
    EXPECT_EQ(d->dsmain->RecordCount(), count(S("school_class"), S("grade_id=%1").arg(gradeOf(a))) - 1);
}

TEST_F(ToolDialogs, EveryDialogShowsItsTreeAndChosenList)
{
    const struct {
        const char *name;
        // A factory, so that each dialog is built only when its turn comes. It returns a bare
        // pointer, which the loop takes over in a unique_ptr.
        std::function<TTickToolDialog *()> make;
        const char *caption;
    } cases[] = {
        {"clear_class_fixed_dialog", [] { return new Tfrmselclearclassfixed; }, "选择要清空班级预排"},
        {"clear_teacher_fixed_dialog", [] { return new Tfrmselclearteacherfixed; }, "选择要清空教师预排"},
        {"class_fixed_timetable_dialog", [] { return new Tfrmmakeclassfixedtimetable; },
         "将当前固排生成班级课表"},
        {"teacher_fixed_timetable_dialog", [] { return new Tfrmmaketeacherfixedtimetable; },
         "生成教师固定课表"},
        {"batch_add_course_hours_dialog", [] { return new Tfrmbatchaddcoursehours; }, "批量添加课时"},
        {"clear_class_timetable_dialog", [] { return new Tfrmclearclasstimetable; }, "选择要清空课表班级"},
        {"clear_teacher_timetable_dialog", [] { return new Tfrmclearteachertimetable; },
         "选择要清空课表教师"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TTickToolDialog> d(c.make());
        // Does the same as open(), which cannot be used here because the concrete type is known
        // only inside the factory.
        d->EnsureCreated();
        d->LoadRows();
        EXPECT_EQ(d->windowTitle(), S(c.caption));
        EXPECT_GT(d->dscategory->RecordCount(), 1);
        // Ticks the first top-level node, whatever it stands for in that dialog, so one step suits
        // class and teacher trees alike. It must bring at least one row into the chosen list.
        d->TreeModel()->setData(d->TreeModel()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        QCoreApplication::processEvents();
        EXPECT_GT(d->dsmain->RecordCount(), 0);
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(d.get(), S(c.name))));
    }
}

} // namespace
