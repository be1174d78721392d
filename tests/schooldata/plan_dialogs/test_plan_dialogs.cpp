// The plan-line dialog, the class-hours editor (lines, refusals, save and
// continue, edit and copy through the launcher) and the copy dialog, each
// driven as a user would, offscreen.
#include "../plan/PlanFixture.h"

#include "controls/GridComboBox.h"
#include "controls/grid/DataGrid.h"
#include "core/gridmodel/MemTreeModel.h"
#include "grids/launch/ClassHoursLaunchers.h"
#include "schooldata/plan/CopyClassHours.h"
#include "schooldata/plan/CourseClassHoursInfo.h"
#include "schooldata/plan/CourseTeacherPlaceInfo.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

namespace
{
// Drives the three plan dialogs through their own buttons, inputs and models, and then reads the
// tables to see what was stored. A dialog opened by another dialog or by a launcher is answered by
// a callback that is registered with AnswerNext before the click or call that opens it. Message
// texts and boxes are collected in the messages member, so a test clears them when only its next
// press should count. The copy dialog rebuilds its class list after a tick changes, so tests wait
// for RebuildPending() to end before reading the list.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class PlanDialogs : public PlanFixture
{
protected:
    // The editor is shown and not executed, so the test keeps control and can press its buttons
    // one by one. The caller owns the dialog.
    std::unique_ptr<Tfrmcourseclasshoursinfo> editor()
    {
        std::unique_ptr<Tfrmcourseclasshoursinfo> e(CreateForm<Tfrmcourseclasshoursinfo>());
        e->show();
        return e;
    }
    // Answers the next line dialog with a line (or leaves it by cancel).
    static void answerLine(const TPlanLine &l, bool ok = true)
    {
        // The line and the flag are captured by value because the callback runs after answerLine
        // has returned.
        AnswerNext<Tfrmcourseteacherplaceinfo>([l, ok](Tfrmcourseteacherplaceinfo *d) {
            if (!ok) {
                d->btncancel->click();
                return;
            }
            // SetLine only fills the inputs. The OK button then runs the dialog's own checks, so
            // an incomplete line would leave it open.
            d->SetLine(l);
            d->btnok->click();
        });
    }
    // Takes a row counted from 0, while the record number of the table starts at 1. The tick has
    // to be posted before the delete button can rely on it.
    static void tickRow(Tfrmcourseclasshoursinfo &e, int row)
    {
        const int col = e.dsline->FieldIndex(S("checked"));
        e.dsline->SetRecNo(row + 1);
        e.dsline->Edit();
        e.dsline->Field(col)->SetAsInteger(1);
        e.dsline->Post();
    }
    // The place is left out on purpose: a line is shown as course, teacher and week, for example
    // "语文/张三/1".
    static QStringList courses(const Tfrmcourseclasshoursinfo &e)
    {
        QStringList out;
        for (const TPlanLine &l : e.Lines())
            out << l.CourseName + S("/") + l.TeacherName + S("/") + QString::number(l.WeekNum);
        return out;
    }
    // A plan row as the plan list holds it.
    void planRow(int id, TQMemTable &row)
    {
        QString msg;
        // The query is built up on the shared api object, so whatever an earlier query left there
        // is cleared first.
        api.ClearQuery();
        api.AddQueryWhere(S("id=%1").arg(id));
        api.AddQueryModel(S("course.class.hours.1"));
        api.AddQueryFields(S("id,class_id,class_name,class_complete_name,grade_name,course_all_name,sequence,"
                             "weekly_class_hours,continuous_count,continuous_qty,morning_weekly_class_hours,"
                             "morning_continuous_count,morning_continuous_qty,evening_weekly_class_hours,"
                             "evening_continuous_count,evening_continuous_qty"));
        // A failed ASSERT leaves only this helper, not the calling test, and it needs a void
        // function. That is why the row comes back through a parameter.
        ASSERT_TRUE(api.Query({&row}, msg, false)) << msg.toStdString();
        ASSERT_EQ(row.RecordCount(), 1);
    }
};
} // namespace

TEST_F(PlanDialogs, LineDialogRefusesWithoutCourseAndTeacherAndForgetsClearedKeys)
{
    std::unique_ptr<Tfrmcourseteacherplaceinfo> d(CreateForm<Tfrmcourseteacherplaceinfo>());
    d->show();
    EXPECT_EQ(d->windowTitle(), S("课程教师信息"));
    // Public courses are not offered; the week choice starts on every week.
    EXPECT_EQ(names(*d->dscourse), (QStringList{S("语文"), S("数学"), S("英语")}));
    EXPECT_EQ(d->cbbweeknum->count(), 3);
    EXPECT_EQ(d->cbbweeknum->itemText(0), S("  "));
    EXPECT_EQ(d->cbbweeknum->itemText(1), S("单周"));
    EXPECT_EQ(d->cbbweeknum->currentData().toInt(), 0);

    d->btnok->click();
    // Both refusals arrive in one message, one bullet for each missing input.
    EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("课程名称不能为空，操作被取消")) +
                                          BulletLine(S("教师名称不能为空，操作被取消"))});
    EXPECT_TRUE(d->isVisible());

    // A choice, then each text cleared: its key goes with it.
    d->SetLine(line(3001, 4001, 6001, 2));
    EXPECT_EQ(d->Line().PlaceId, 6001);
    d->cbbplace->setText(QString());
    EXPECT_EQ(d->Line().PlaceId, 0);
    d->cbbteacher->setText(QString());
    EXPECT_EQ(d->Line().TeacherId, 0);
    // The group belongs to the chosen teacher, so clearing the teacher clears it too.
    EXPECT_TRUE(d->Line().TeacherGroupName.isEmpty());
    d->cbbcourse->setText(QString());
    // Earlier messages are dropped so that the size of 1 below counts this press alone.
    messages.Texts.clear();
    d->btnok->click();
    EXPECT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(d->isVisible());

    // A place is optional.
    d->SetLine(line(3002, 4002));
    messages.Texts.clear();
    d->btnok->click();
    EXPECT_TRUE(messages.Texts.isEmpty());
    // The dialog closes as accepted, and its line can still be read afterwards.
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const TPlanLine l = d->Line();
    EXPECT_EQ(l.CourseName, S("数学"));
    EXPECT_EQ(l.TeacherGroupName, S("理科组"));
    EXPECT_EQ(l.PlaceId, 0);
    EXPECT_TRUE(l.PlaceName.isEmpty());
    EXPECT_EQ(l.WeekNum, 0);
}

TEST_F(PlanDialogs, LineDialogTakesTheRowChosenInADropDown)
{
    // The typed letters match only this code and not the teacher's name, so the list must search
    // the code as well.
    exec(S("update course_teacher set pycode='ls' where id=4002"));
    std::unique_ptr<Tfrmcourseteacherplaceinfo> d(CreateForm<Tfrmcourseteacherplaceinfo>());
    d->show();
    // Key events need a focused input, and focus needs an active window, which an offscreen window
    // does not get by itself.
    QApplication::setActiveWindow(d.get());
    d->cbbteacher->setFocus();
    QTest::keyClicks(d->cbbteacher, S("ls"));
    ASSERT_TRUE(d->cbbteacher->IsDropDown());
    // Down moves to the first match and Return takes it. Typing alone does not choose a teacher.
    QTest::keyClick(d->cbbteacher, Qt::Key_Down);
    QTest::keyClick(d->cbbteacher, Qt::Key_Return);
    EXPECT_EQ(d->cbbteacher->text(), S("李四"));
    const TPlanLine l = d->Line();
    EXPECT_EQ(l.TeacherId, 4002);
    // The test never enters a group; it comes with the chosen teacher row.
    EXPECT_EQ(l.TeacherGroupId, 5002);
    EXPECT_EQ(l.TeacherGroupName, S("理科组"));
}

TEST_F(PlanDialogs, EditorAddsEditsAndDeletesLines)
{
    auto e = editor();
    EXPECT_EQ(e->windowTitle(), S("班级课表信息"));
    answerLine(line(3001, 4001, 0, 1));
    e->btnnew->click();
    answerLine(line(3002, 4002, 6001, 2));
    e->btnnew->click();
    // The same course and teacher again, even with another place and week.
    answerLine(line(3001, 4001, 6002, 0));
    e->btnnew->click();
    // Cancelled: nothing.
    answerLine(line(3003, 4003), false);
    e->btnnew->click();
    // Four presses leave two lines: the third was a repeat of the first pair and the fourth was
    // cancelled.
    EXPECT_EQ(courses(*e), (QStringList{S("语文/张三/1"), S("数学/李四/2")}));
    EXPECT_EQ(e->dsline->RowValue(1, e->dsline->FieldIndex(S("week_name"))).toString(), S("双周"));

    // Editing a line to another line's pair is allowed.
    e->dsline->SetRecNo(2);
    answerLine(line(3001, 4001, 0, 2));
    e->btnedit->click();
    // Adding refuses a repeated course and teacher, but editing doesn't, so the pair now stands
    // twice with weeks 1 and 2.
    EXPECT_EQ(courses(*e), (QStringList{S("语文/张三/1"), S("语文/张三/2")}));

    // Nothing ticked: nothing goes; the ticked row itself goes.
    e->btndelete->click();
    // The current row is not taken as a choice; only ticked rows are deleted.
    EXPECT_EQ(e->Lines().size(), 2);
    tickRow(*e, 1);
    e->btndelete->click();
    EXPECT_EQ(courses(*e), QStringList{S("语文/张三/1")});
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(e.get(), S("schooldata_plan_hours_editor"))));
}

TEST_F(PlanDialogs, EditorShowsEveryRefusalOnceAndWritesNothing)
{
    auto e = editor();
    answerLine(line(3001, 4001));
    e->btnnew->click();
    ASSERT_EQ(e->Lines().size(), 1);
    // A second line without teacher (as a line of an older plan may be).
    TPlanLine noTeacher = line(3002, 0);
    // The line goes in through AddLine because the line dialog would refuse it without a teacher.
    ASSERT_TRUE(e->AddLine(noTeacher));
    e->btnok->click();
    // The editor finds all three problems in one pass: no class, no teacher in the second line,
    // and no hours of any kind. They share one message.
    EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("班级名称不能为空，操作被取消")) +
                                          BulletLine(S("行:2 教师必须要设置，操作被取消")) +
                                          BulletLine(S("正课，早读，晚修课时不能所有为零，操作被取消"))});
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(count(S("course_class_hours")), 0);
}

TEST_F(PlanDialogs, AFailedSaveKeepsTheDialogOpenWithItsInput)
{
    // Inserting a line fails from here on, while inserting the record itself would still work.
    exec(S("create trigger refuse_lines before insert on course_class_hours_line "
           "begin select raise(abort,'拒绝'); end;"));
    auto e = editor();
    e->ChooseClass(801, S("七年级1班"), S("七年级"));
    answerLine(line(3001, 4001));
    e->btnnew->click();
    e->edtweeklyclasshours->setValue(3);
    e->btnok->click();
    // The error may come as a box or as a text, and either is accepted.
    EXPECT_FALSE(messages.Boxes.isEmpty() && messages.Texts.isEmpty()); // the data layer said why
    EXPECT_TRUE(e->isVisible());
    EXPECT_FALSE(e->RecordAdded);
    EXPECT_EQ(e->ClassKey(), 801);
    EXPECT_EQ(e->Lines().size(), 1);
    EXPECT_EQ(e->edtweeklyclasshours->value(), 3);
    // The record must go together with its failed lines, otherwise a plan without lines would
    // remain.
    EXPECT_EQ(count(S("course_class_hours")), 0);
}

TEST_F(PlanDialogs, SaveAndContinueKeepsLinesAndHoursAndClearsTheClass)
{
    auto e = editor();
    EXPECT_TRUE(e->chkContinue->isVisible());
    // With no plan rows stored yet, the proposed order starts at 1.
    EXPECT_EQ(e->edtsequence->value(), 1);
    e->ChooseClass(801, S("七年级1班"), S("七年级"));
    EXPECT_EQ(e->lblgradeinfo->text(), S("七年级"));
    answerLine(line(3001, 4001));
    e->btnnew->click();
    e->edtweeklyclasshours->setValue(5);
    e->edtcontinuouscount->setValue(1);
    e->edtcontinuousqty->setValue(2);
    e->chkContinue->setChecked(true);
    e->btnok->click();
    ASSERT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(S("\n")).toStdString();
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->RecordAdded);
    EXPECT_EQ(count(S("course_class_hours")), 1);
    // The id is read now because the second save below writes another record.
    const int first = e->EditContext->CurrentId;
    EXPECT_EQ(texts(first), S("语文|张三|文科组||七年级1班 语文"));

    // The class is cleared so that pressing OK again can't store the same plan twice for it. The
    // lines and hours stay for the next class.
    EXPECT_EQ(e->ClassKey(), 0);
    EXPECT_TRUE(e->cbbclass->text().isEmpty());
    EXPECT_TRUE(e->lblgradeinfo->text().isEmpty());
    EXPECT_EQ(e->Lines().size(), 1);
    EXPECT_EQ(e->edtweeklyclasshours->value(), 5);
    // The order moves on by one after the save, from 1 to 2.
    EXPECT_EQ(e->edtsequence->value(), 2);
    e->btnok->click();
    EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("班级名称不能为空，操作被取消"))});

    // The next class gets the same plan.
    e->ChooseClass(802, S("七年级二班"), S("七年级"));
    // With the box unticked, OK saves and closes the dialog instead of waiting for another class.
    e->chkContinue->setChecked(false);
    e->btnok->click();
    EXPECT_EQ(e->result(), QDialog::Accepted);
    // Both classes hold the same hours, 5 with one block of 2, and differ only in class and order.
    EXPECT_EQ(column(S("select class_id,weekly_class_hours,continuous_count,continuous_qty,sequence from "
                       "course_class_hours order by id")),
              (QStringList{S("801|5|1|2|1"), S("802|5|1|2|2")}));
    EXPECT_EQ(misnamed(), 0);
}

TEST_F(PlanDialogs, LauncherEditsTheRowAndCopiesItToANewRecord)
{
    TPlanRecord r = record(801, {line(3001, 4001), line(3002, 4002, 6001)}, 4);
    r.Hours[3] = 2;
    r.Sequence = 3;
    const int id = save(r);
    // Kept with their ids, so the edit can be shown to leave the remaining line's row in place.
    const QStringList before = lines(id);
    TQMemTable row;
    planRow(id, row);

    // Edit: the editor shows the row; a line removed, the hours changed.
    AnswerNext<Tfrmcourseclasshoursinfo>([](Tfrmcourseclasshoursinfo *e) {
        // Continuing makes sense for new records only, so the box is hidden during an edit.
        EXPECT_FALSE(e->chkContinue->isVisible());
        EXPECT_EQ(e->ClassKey(), 801);
        EXPECT_EQ(e->cbbclass->text(), S("七年级1班"));
        EXPECT_EQ(e->edtmorningweeklyclasshours->value(), 2);
        EXPECT_EQ(e->edtsequence->value(), 3);
        EXPECT_EQ(e->Lines().size(), 2);
        // Row 1 is the second line, 数学 by 李四, the only one with a place.
        tickRow(*e, 1);
        e->btndelete->click();
        e->edtweeklyclasshours->setValue(6);
        e->btnok->click();
    });
    int saved = 0;
    // The call opens the editor and returns after the callback above has closed it. On success it
    // passes the id of the saved record back.
    ASSERT_TRUE(EditClassHoursRecord(&row, saved, false));
    EXPECT_EQ(saved, id);
    EXPECT_EQ(lines(id), before.mid(0, 1));
    // The texts are built again from the remaining line, so 数学, its teacher and its place are gone
    // from each of them.
    EXPECT_EQ(texts(id), S("语文|张三|文科组||七年级1班 语文"));
    EXPECT_EQ(value(S("select weekly_class_hours from course_class_hours where id=%1").arg(id)).toInt(), 6);

    // Copy: the same values and lines under a new id and the next order.
    planRow(id, row);
    AnswerNext<Tfrmcourseclasshoursinfo>([](Tfrmcourseclasshoursinfo *e) {
        // The copy proposes the order after the highest one in use: 3 + 1 = 4.
        EXPECT_EQ(e->edtsequence->value(), 4);
        e->ChooseClass(803, S("七年级3班"), S("七年级"));
        e->btnok->click();
    });
    int copied = 0;
    ASSERT_TRUE(EditClassHoursRecord(&row, copied, true));
    EXPECT_NE(copied, id);
    EXPECT_EQ(texts(copied), S("语文|张三|文科组||七年级3班 语文"));
    EXPECT_EQ(lines(copied).size(), 1);
    // Saving the copy must leave the source's line as it is, with the same id.
    EXPECT_EQ(lines(id), before.mid(0, 1));

    // Cancelled: false, the id untouched.
    AnswerNext<Tfrmcourseclasshoursinfo>([](Tfrmcourseclasshoursinfo *e) { e->btncancel->click(); });
    // A negative start value can't be confused with a record id, so any write to the variable
    // would show.
    int untouched = -5;
    EXPECT_FALSE(EditClassHoursRecord(&row, untouched, false));
    EXPECT_EQ(untouched, -5);
}

TEST_F(PlanDialogs, CopyDialogListsTicksWithoutTheSourceAndCopies)
{
    save(record(801, {line(3001, 4001, 6001)}, 5));
    std::unique_ptr<Tfrmcopyclasshours> d(CreateForm<Tfrmcopyclasshours>());
    // The source is set before the targets are loaded, so that its class can be left out of the
    // tree.
    d->SetSourceClass(801);
    d->LoadCopyTargets();
    d->setWindowTitle(S("复制班级[%1]的课时到其它班级").arg(S("七年级1班")));
    d->show();
    EXPECT_FALSE(d->chkContinue->isVisible());
    // An invalid QVariant means the lookup found no node for class 801.
    EXPECT_EQ(d->dscategory->Lookup(S("class_id"), {801}, S("id")), QVariant());
    EXPECT_EQ(names(*d->dscategory), (QStringList{S("全部"), S("初中部"), S("七年级"), S("2班"), S("3班")}));

    // Nothing ticked.
    d->btnok->click();
    EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("至少勾选一个要复制的班级"))});

    // The grade: the grade and its classes are listed (and the department,
    // whose only grade it is).
    const QModelIndex grade =
        d->TreeModel()->IndexOfKey(d->dscategory->Lookup(S("name"), {S("七年级")}, S("id")));
    // The tick is set through the model with the check-state role, as a click on the tree box
    // would do.
    d->TreeModel()->setData(grade, Qt::Checked, Qt::CheckStateRole);
    // The list follows the ticks with a delay, so reading it at once could still show the old
    // rows.
    ASSERT_TRUE(WaitUntil([&] { return !d->RebuildPending(); }));
    EXPECT_EQ(names(*d->dsmain, "class_name"), (QStringList{S("初中部"), S("七年级"), S("2班"), S("3班")}));
    // A listed class double-clicked away receives nothing.
    d->dsmain->SetRecNo(3);
    d->RemoveSelectedRow();
    // Only the class goes; its grade and department stay listed.
    EXPECT_EQ(names(*d->dsmain, "class_name"), (QStringList{S("初中部"), S("七年级"), S("3班")}));
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(d.get(), S("schooldata_plan_copy"))));

    // "连堂节数" copies the block length, "连堂次数" the number of blocks.
    exec(S("update course_class_hours set continuous_count=1, continuous_qty=2 where class_id=801"));
    d->chkteacher->setChecked(true);
    d->chkweekly->setChecked(true);
    // This box is ticked without its counterpart, so the two block columns below show which one it
    // controls.
    d->chkcontinuouscount->setChecked(true);
    messages.Texts.clear();
    d->btnok->click();
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(S("\n")).toStdString();
    EXPECT_EQ(messages.Boxes, QStringList{S("复制成功")});
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // Teacher 张三 and 5 weekly hours are copied. The place stays empty because it is not ticked,
    // the number of blocks is 0, and the block length is 2.
    EXPECT_EQ(column(S("select class_id,teacher_all_name,place_all_name,weekly_class_hours,continuous_count,"
                       "continuous_qty from course_class_hours where class_id<>801 order by id")),
              QStringList{S("803|张三||5|0|2")});
    // 2班 was taken off the list before OK, so nothing may be written for it.
    EXPECT_EQ(count(S("course_class_hours"), S("class_id=802")), 0);
}

TEST_F(PlanDialogs, AClassDoubleClickedAwayStaysAwayWhenAnotherTickChanges)
{
    save(record(801, {line(3001, 4001, 6001)}, 5));
    std::unique_ptr<Tfrmcopyclasshours> d(CreateForm<Tfrmcopyclasshours>());
    d->SetSourceClass(801);
    d->LoadCopyTargets();
    d->show();
    TMemTreeModel &tree = *d->TreeModel();
    auto node = [&](const char *name) {
        // The node is looked up by name on each call, so no index is kept across a change of the
        // tree.
        return tree.IndexOfKey(d->dscategory->Lookup(S("name"), {S(name)}, S("id")));
    };
    tree.setData(node("七年级"), Qt::Checked, Qt::CheckStateRole);
    ASSERT_TRUE(WaitUntil([&] { return !d->RebuildPending(); }));
    // 2班 double-clicked away in the chosen list.
    d->dsmain->Locate(S("class_name"), S("2班"));
    // The record number counts from 1 and the model's rows from 0, hence the minus one.
    const QPoint at =
        d->dbgrdhmain->visualRect(d->dbgrdhmain->model()->index(d->dsmain->RecNo() - 1, 2)).center();
    // An item view receives mouse events through its viewport, and coordinates from visualRect
    // belong to that widget too.
    QTest::mouseClick(d->dbgrdhmain->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(d->dbgrdhmain->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(names(*d->dsmain, "class_name"), (QStringList{S("初中部"), S("七年级"), S("3班")}));
    // Taking a class off the list also unticks its node. Otherwise the next rebuild from the tree
    // would bring it back.
    EXPECT_EQ(node("2班").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // 3班 unticked and ticked again: the list follows the tree, without 2班.
    tree.setData(node("3班"), Qt::Unchecked, Qt::CheckStateRole);
    ASSERT_TRUE(WaitUntil([&] { return !d->RebuildPending(); }));
    tree.setData(node("3班"), Qt::Checked, Qt::CheckStateRole);
    ASSERT_TRUE(WaitUntil([&] { return !d->RebuildPending(); }));
    // The rebuild lists what is ticked now. With 2班 unticked, the grade and the department are no
    // longer listed, and 3班 stands alone.
    EXPECT_EQ(names(*d->dsmain, "class_name"), QStringList{S("3班")});
    EXPECT_EQ(node("2班").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    d->chkweekly->setChecked(true);
    d->btnok->click();
    EXPECT_EQ(messages.Boxes, QStringList{S("复制成功")});
    EXPECT_EQ(column(S("select class_id from course_class_hours where class_id<>801 order by class_id")),
              QStringList{S("803")});
}

TEST_F(PlanDialogs, AGradeWhoseClassesWereAllTakenOffTicksNoneOfThem)
{
    save(record(801, {line(3001, 4001, 6001)}, 5));
    std::unique_ptr<Tfrmcopyclasshours> d(CreateForm<Tfrmcopyclasshours>());
    d->SetSourceClass(801);
    d->LoadCopyTargets();
    d->show();
    TMemTreeModel &tree = *d->TreeModel();
    auto node = [&](const char *name) {
        return tree.IndexOfKey(d->dscategory->Lookup(S("name"), {S(name)}, S("id")));
    };
    tree.setData(node("七年级"), Qt::Checked, Qt::CheckStateRole);
    ASSERT_TRUE(WaitUntil([&] { return !d->RebuildPending(); }));
    // Both classes double-clicked away: the grade stays listed, they do not.
    for (const char *name : {"2班", "3班"}) {
        // Locate makes the named row current, and RemoveSelectedRow then works on that row.
        ASSERT_TRUE(d->dsmain->Locate(S("class_name"), S(name)));
        d->RemoveSelectedRow();
    }
    EXPECT_EQ(names(*d->dsmain, "class_name"), (QStringList{S("初中部"), S("七年级")}));
    // With no ticked class below them the grade and the department lose their ticks as well,
    // although both rows are still in the list.
    for (const char *name : {"2班", "3班", "七年级", "初中部"})
        EXPECT_EQ(node(name).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << name;
    // No class left to receive the plan.
    d->chkweekly->setChecked(true);
    // The two rows left are a department and a grade. Neither is a class, so the press is refused
    // just as if nothing had been ticked.
    d->btnok->click();
    EXPECT_EQ(messages.Texts, QStringList{BulletLine(S("至少勾选一个要复制的班级"))});
    EXPECT_TRUE(messages.Boxes.isEmpty());
    // Ticking the grade earlier must not reach its classes at this point, so only the source may
    // have plan rows.
    EXPECT_EQ(count(S("course_class_hours"), S("class_id<>801")), 0);
}

TEST_F(PlanDialogs, LineDialogLooksRight)
{
    std::unique_ptr<Tfrmcourseteacherplaceinfo> d(CreateForm<Tfrmcourseteacherplaceinfo>());
    d->SetLine(line(3002, 4002, 6001, 1));
    d->show();
    // This only shows that the filled dialog draws something; the picture is not compared with a
    // stored one.
    EXPECT_TRUE(Screenshot::notBlank(Screenshot::save(d.get(), S("schooldata_plan_line"))));
    // The casts give the inputs one common pointer type, which the loop over a braced list needs
    // when their classes differ. Each one must carry a name that a screen reader can announce.
    for (QWidget *w : {static_cast<QWidget *>(d->cbbcourse), static_cast<QWidget *>(d->cbbteacher),
                       static_cast<QWidget *>(d->cbbplace), static_cast<QWidget *>(d->cbbweeknum)})
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
}
