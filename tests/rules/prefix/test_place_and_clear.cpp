// Batch placing of class courses and the clearing of timetables, on the demo
// school after a run.
#include "core/gridmodel/MemTreeModel.h"
#include "rules/prefix/BatchAddCourseHours.h"
#include "rules/prefix/ClearTimetableDialogs.h"
#include "rules/prefix/ClearTimetableWrites.h"
#include "rules/prefix/ScheduledDemoFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace
{

// Works the batch placing and clearing dialogs by ticking tree nodes, choosing in combo boxes and
// clicking buttons, and also calls the class clearing function directly. The results are read from
// the captured texts and boxes, the dialog's result code and the rows of course_timetable, where
// schedule_type 1 is fixed and 2 is scheduled. Tests find tree nodes by a field value in
// dscategory, and the record count of dsmain tells how many entries are ticked. A dialog has to go
// through EnsureCreated before its controls are used.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class PlaceAndClear : public ScheduledDemo
{
protected:
    // Gives the first row in table order whose field equals the value, so a value that repeats on
    // several rows finds the topmost. An unknown field (column -1) skips the loop and gives -1,
    // just like a value that is not found.
    static int treeRow(TTickToolDialog &d, const char *field, const QVariant &value)
    {
        const int col = d.dscategory->FieldIndex(QString::fromLatin1(field));
        for (int r = 0; col >= 0 && r < d.dscategory->RecordCount(); ++r)
            if (d.dscategory->RowValue(r, col) == value)
                return r;
        return -1;
    }
    // Ticks through the model as a click on the check box would, and returns false when the model
    // refuses, which is how the lock test sees a locked class. Pending events are run first, so
    // that work queued by the tick is done before the caller looks at dsmain.
    static bool tick(TTickToolDialog &d, const char *field, const QVariant &value)
    {
        const QModelIndex node = d.TreeModel()->IndexOfTableRow(treeRow(d, field, value));
        const bool ok = d.TreeModel()->setData(node, Qt::Checked, Qt::CheckStateRole);
        QCoreApplication::processEvents();
        return ok;
    }
    // findData gives -1 for an id the box does not hold, which leaves the box without a choice.
    static void choose(QComboBox *box, int id) { box->setCurrentIndex(box->findData(id)); }
    // Two scheduled lessons of the class with their first slots.
    QList<QVariantList> twoLessons(int classId)
    {
        // The two minimums are taken separately, so together they need not be a real cell: a
        // lesson at period 3 on day 1 and period 1 on day 4 gives period 1 and day 1. A caller
        // that needs a real cell takes the period and looks up a weekday for it.
        return rows(
            S("select class_hours_id,min(section_period_id),min(weekly_id) from course_timetable where "
              "schedule_type=2 and class_id=%1 and class_hours_id>0 group by class_hours_id "
              "order by class_hours_id limit 2")
                .arg(classId));
    }
    QString lessonText(int lesson, const char *field)
    {
        // The field goes into the SQL as a column name, so it must be a column of
        // course_class_hours.
        return value(S("select %1 from course_class_hours where id=%2")
                         .arg(QString::fromLatin1(field))
                         .arg(lesson))
            .toString();
    }
    TRemoteApi api;
};

TEST_F(PlaceAndClear, BatchPlacingRefusesAnIncompleteChoiceWithAllItsLines)
{
    Tfrmbatchaddcoursehours d;
    d.EnsureCreated();
    ASSERT_GT(d.cbbweekly->count(), 1);
    // Nothing is chosen in advance, so a forgotten weekday cannot pass as a choice.
    EXPECT_EQ(d.cbbweekly->currentIndex(), -1);
    // With just the weekday chosen, the period and the lessons are still missing, which should
    // bring two lines.
    d.cbbweekly->setCurrentIndex(1);
    QTest::mouseClick(d.btnok, Qt::LeftButton);
    // The list has a single entry: both lines arrive joined in one window, not in one window each.
    EXPECT_EQ(texts, QStringList{BulletLine(S("请先选择节次，当前操作被取消")) +
                                 BulletLine(S("请勾选班级课程，当前操作被取消"))});
    EXPECT_EQ(count(S("course_timetable"), S("schedule_type=1")), 0);

    // Enter in the search box moves to the first matching node, ticks nothing.
    d.edttext->setText(S("数学"));
    QTest::keyClick(d.edttext, Qt::Key_Return);
    EXPECT_TRUE(d.DBTree->currentIndex().data().toString().contains(S("数学")));
    EXPECT_EQ(d.dsmain->RecordCount(), 0);
    EXPECT_EQ(texts.size(), 1); // Enter there is no OK

    // "勾选" by two course names ticks exactly the lessons named so.
    d.edttext->setText(S(" 语文；数学 "));
    QTest::mouseClick(d.btnSelcheck, Qt::LeftButton);
    const int course = d.dsmain->FieldIndex(S("course_name"));
    ASSERT_GT(d.dsmain->RecordCount(), 0);
    // The loop shows that no wrong lesson was ticked; the count after it shows that none was left
    // out.
    for (int r = 0; r < d.dsmain->RecordCount(); ++r) {
        const QString name = d.dsmain->RowValue(r, course).toString();
        EXPECT_TRUE(name.contains(S("语文")) || name.contains(S("数学"))) << name.toStdString();
    }
    EXPECT_EQ(d.dsmain->RecordCount(), count(S("course_class_hours"), S("course_all_name like '%语文%' or "
                                                                        "course_all_name like '%数学%'")));
    d.edttext->clear();
    QTest::mouseClick(d.btnSelcheck, Qt::LeftButton);
    // An empty search text is answered by a message box and not by the text window. value(0) gives
    // an empty string if no box came, so the check fails without a crash.
    EXPECT_EQ(boxes.value(0), S("请选输入勾选的课程名称,（多课程，请用逗号或分号隔开如：语文,数学）"));
}

TEST_F(PlaceAndClear, TickingByAGradeOrClassNameTicksTheLessonsItHolds)
{
    // The join makes sure that the grade has at least one class.
    const QString grade = value(S("select g.name from school_grade g join school_class c on c.grade_id=g.id "
                                  "order by g.sequence,g.id limit 1"))
                              .toString();
    const QString cls = value(S("select name from school_class order by sequence,id limit 1")).toString();
    ASSERT_FALSE(grade.isEmpty());
    ASSERT_FALSE(cls.isEmpty());
    for (const QString &text : {grade, cls}) {
        SCOPED_TRACE(text.toStdString());
        // A new dialog for each text, so that the ticks of the grade pass do not count in the
        // class pass.
        Tfrmbatchaddcoursehours d;
        d.EnsureCreated();
        d.show();
        d.edttext->setText(text);
        QTest::mouseClick(d.btnSelcheck, Qt::LeftButton);
        // Every lesson under a node whose name holds the text.
        const QString q = QString(text).replace(S("'"), S("''"));
        // instr matches the text literally, where like would treat % and _ as wildcards. It also
        // finds parts of names, so a text of 1班 would count 11班 too. The department is joined from
        // the left, and coalesce keeps grades without one in the count.
        const int expected =
            value(S("select count(*) from course_class_hours h join school_class c on c.id=h.class_id "
                    "join school_grade g on g.id=c.grade_id left join school_department t on t.id=g.dept_id "
                    "where instr(h.course_all_name,'%1')>0 or instr(c.name,'%1')>0 or instr(g.name,'%1')>0 "
                    "or instr(coalesce(t.name,''),'%1')>0")
                      .arg(q))
                .toInt();
        EXPECT_GT(expected, 0);
        EXPECT_EQ(d.dsmain->RecordCount(), expected);
        // A name nothing holds leaves the ticks as they are.
        d.edttext->setText(S("无此名称"));
        QTest::mouseClick(d.btnSelcheck, Qt::LeftButton);
        EXPECT_EQ(d.dsmain->RecordCount(), expected);
    }
}

TEST_F(PlaceAndClear, BatchPlacingPlacesTheFirstLessonOfAClassAndNamesTheRefusedOne)
{
    const int a = classIdAt(0);
    const QList<QVariantList> two = twoLessons(a);
    ASSERT_EQ(two.size(), 2);
    const int first = two[0][0].toInt(), second = two[1][0].toInt();
    const int period = two[0][1].toInt();
    // Looks up a weekday on which the run itself placed this lesson at that period, so the slot is
    // one the scheduler has already used for it.
    const int weekday =
        value(S("select weekly_id from course_timetable where schedule_type=2 and class_id=%1 and "
                "class_hours_id=%2 and section_period_id=%3 limit 1")
                  .arg(a)
                  .arg(first)
                  .arg(period))
            .toInt();
    Tfrmbatchaddcoursehours d;
    d.EnsureCreated();
    // Both lessons belong to the same class and aim at the same slot, so there is room for one of
    // them.
    ASSERT_TRUE(tick(d, "class_hours_id", first));
    ASSERT_TRUE(tick(d, "class_hours_id", second));
    choose(d.cbbweekly, weekday);
    choose(d.cbbsection, period);
    QTest::mouseClick(d.btnok, Qt::LeftButton);

    // One placed lesson is enough for the dialog to close as accepted, even though the other was
    // refused.
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    // group_concat joins the ids of the fixed rows, so equality with a single number proves both
    // that there is one row and which lesson it holds.
    EXPECT_EQ(value(S("select group_concat(class_hours_id) from course_timetable where schedule_type=1"))
                  .toString(),
              QString::number(first));
    ASSERT_EQ(texts.size(), 1);
    // The expected text stops at the opening bracket. What stands inside is not checked, just the
    // beginning and the end of the line.
    const QString refusal =
        S("请%1 %2 %3【")
            .arg(className(a), lessonText(second, "teacher_all_name"), lessonText(second, "course_all_name"));
    EXPECT_TRUE(texts[0].startsWith(S("已固排1个课时，以下课时未能放置："))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(S("● ") + refusal)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith(S("】，当前操作被取消\r\n"))) << texts[0].toStdString();
    EXPECT_EQ(changedNotices(), 1);

    // The slot is now taken: a lesson of the class alone is refused, nothing
    // is written and the dialog stays open.
    texts.clear();
    Tfrmbatchaddcoursehours again;
    again.EnsureCreated();
    ASSERT_TRUE(tick(again, "class_hours_id", second));
    choose(again.cbbweekly, weekday);
    choose(again.cbbsection, period);
    QTest::mouseClick(again.btnok, Qt::LeftButton);
    EXPECT_NE(again.result(), int(QDialog::Accepted));
    EXPECT_EQ(value(S("select group_concat(class_hours_id) from course_timetable where schedule_type=1"))
                  .toString(),
              QString::number(first));
    ASSERT_EQ(texts.size(), 1);
    // With nothing placed, the text starts directly with the refused lesson and has no line about
    // placed hours before it.
    EXPECT_TRUE(texts[0].startsWith(S("● ") + refusal)) << texts[0].toStdString();
}

TEST_F(PlaceAndClear, ClearingAClassTakesOnlyTheChosenKindsOfPeriods)
{
    const int a = classIdAt(0);
    // Empty cells are copied too. The fixed rows stand at the same slots as the scheduled ones, so
    // a clearing that ignored schedule_type would show.
    exec(S("insert into "
           "course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
           "select 800000+id,1,class_id,section_period_id,weekly_id,class_hours_id from course_timetable "
           "where schedule_type=2 and class_id=%1")
             .arg(a));
    const QString fixed = timetableText(S("schedule_type=1"));
    const QString others = timetableText(S("class_id<>%1").arg(a));
    // arg(a) fills %1 and leaves %2 open, so each later arg puts in the condition on the period's
    // type.
    const QString ofType = S("schedule_type=2 and class_id=%1 and section_period_id in (select id from "
                             "school_section_period where %2)")
                               .arg(a);
    const int regular = count(S("course_timetable"), ofType.arg(S("time_type between 2 and 4")));
    ASSERT_GT(regular, 0);
    // The class needs periods outside types 2 to 4 as well, or the check that they survive would
    // have nothing to look at.
    ASSERT_GT(count(S("course_timetable"), ofType.arg(S("time_type in (1,5)"))), 0);

    // Each missing choice brings its own line, so leaving out both classes and periods brings two,
    // with the classes first.
    const struct {
        const char *name;
        QList<int> classes;
        TPeriodKinds kinds;
        QStringList refusals;
    } refused[] = {
        {"nothing chosen",
         {},
         {false, false, false},
         {S("至少勾选一个要清除课表的班级"), S("请选择清空时段，操作被取消")}},
        {"no period kind", {a}, {false, false, false}, {S("请选择清空时段，操作被取消")}},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClearClassTimetableRows(api, c.classes, c.kinds).Refusals, c.refusals);
    }

    // The middle flag alone takes the periods of time_type 2 to 4 and must leave types 1 and 5
    // standing.
    ASSERT_TRUE(ClearClassTimetableRows(api, {a}, {false, true, false}).Written);
    EXPECT_EQ(count(S("course_timetable"), ofType.arg(S("time_type between 2 and 4"))), 0);
    EXPECT_GT(count(S("course_timetable"), ofType.arg(S("time_type in (1,5)"))), 0);
    // Empty braces take the defaults of the period kinds, which is not the same as three times
    // false: that was refused above, while this clears the rest.
    ASSERT_TRUE(ClearClassTimetableRows(api, {a}, {}).Written);
    // The count does not filter on class_hours_id, so the rows have to be gone and not merely set
    // to 0.
    EXPECT_EQ(count(S("course_timetable"), S("schedule_type=2 and class_id=%1").arg(a)), 0);
    EXPECT_EQ(timetableText(S("schedule_type=1")), fixed);
    EXPECT_EQ(timetableText(S("class_id<>%1").arg(a)), others);
    // One notice for each of the two writes and none for the refused calls.
    EXPECT_EQ(changedNotices(), 2);
}

TEST_F(PlaceAndClear, PeriodBoxesShowOnlyWhenTheSchoolHasSelfStudy)
{
    for (int selfStudy : {0, 1}) {
        SCOPED_TRACE(selfStudy);
        exec(S("update res_config set keyvalue='%1' where keyname in "
               "('asmorningsessioncountselfstudy','aseveningsessioncountselfstudy')")
                 .arg(selfStudy));
        // The counts were written straight into the table, so the settings are loaded again before
        // the dialog is built.
        TSettings::Load();
        Tfrmclearclasstimetable d;
        d.EnsureCreated();
        for (QCheckBox *box : {d.chkmorningselfstudy, d.chkregular, d.chkeveningselfstudy}) {
            // The dialog itself is never shown here, so isVisible() would be false for the boxes
            // in both passes. isVisibleTo tells whether a box would show along with the dialog.
            EXPECT_EQ(box->isVisibleTo(&d), selfStudy > 0) << box->text().toStdString();
            // The boxes stay checked even while hidden, so a school without self-study does not
            // run into the refusal for a missing period kind.
            EXPECT_TRUE(box->isChecked());
        }
    }
}

TEST_F(PlaceAndClear, LockingAGradeLocksItsClassesWhichThenCannotBeTicked)
{
    const int a = classIdAt(0);
    const int grade = value(S("select grade_id from school_class where id=%1").arg(a)).toInt();
    Tfrmclearclasstimetable d;
    d.EnsureCreated();
    // Locking acts on the current node and not on ticks; with the grade as the current node it
    // must reach the grade's classes and no others.
    d.DBTree->setCurrentIndex(d.TreeModel()->IndexOfTableRow(treeRow(d, "grade_id", grade)));
    QTest::mouseClick(d.btnlock, Qt::LeftButton);
    EXPECT_EQ(count(S("school_class"), S("grade_id=%1 and is_locked=0").arg(grade)), 0);
    EXPECT_EQ(count(S("school_class"), S("grade_id<>%1 and is_locked=1").arg(grade)), 0);
    // The dialog stays open, so the class's row in the tree must take on its new state without
    // being built again.
    EXPECT_EQ(
        d.dscategory->RowValue(treeRow(d, "class_id", a), d.dscategory->FieldIndex(S("img_state"))).toInt(),
        3);
    // The model refuses the tick, and nothing reaches dsmain.
    EXPECT_FALSE(tick(d, "class_id", a));
    EXPECT_EQ(d.dsmain->RecordCount(), 0);

    // Unlocking from the node with key 0 reaches the whole school, as the count of locked classes
    // shows.
    d.DBTree->setCurrentIndex(d.TreeModel()->IndexOfKey(0));
    QTest::mouseClick(d.btnunlock, Qt::LeftButton);
    EXPECT_EQ(count(S("school_class"), S("is_locked<>0")), 0);
    EXPECT_TRUE(tick(d, "class_id", a));
}

TEST_F(PlaceAndClear, ClearingATeacherLeavesLockedClassesAndNamesThem)
{
    const QVariantList t =
        rows(S("select l.teacher_id,min(h.class_id),max(h.class_id) from course_class_hours_line l "
               "join course_class_hours h on h.id=l.order_id group by l.teacher_id "
               "having count(distinct h.class_id)>=2 order by l.teacher_id limit 1"))
            .value(0);
    ASSERT_FALSE(t.isEmpty());
    const int teacher = t.value(0).toInt(), locked = t.value(1).toInt(), open = t.value(2).toInt();
    // The lock is set before the dialog is created, so the dialog starts out with it.
    exec(S("update school_class set is_locked=1 where id=%1").arg(locked));
    const QString lessons =
        S("class_hours_id in (select order_id from course_class_hours_line where teacher_id=%1)")
            .arg(teacher);
    const QString lockedBefore = timetableText(S("class_id=%1").arg(locked));
    // The teacher must have scheduled lessons in the open class, or the final count of 0 would
    // prove nothing.
    ASSERT_GT(
        count(S("course_timetable"), S("schedule_type=2 and class_id=%1 and %2").arg(open).arg(lessons)), 0);

    Tfrmclearteachertimetable d;
    d.EnsureCreated();
    QTest::mouseClick(d.btnok, Qt::LeftButton);
    EXPECT_EQ(texts, QStringList{BulletLine(S("该无要清空课程教师，操作被取消")) +
                                 BulletLine(S("至少勾选一个要清除课表的教师"))});
    // Emptied so that the next comparison sees just what the second click brings.
    texts.clear();
    ASSERT_TRUE(tick(d, "teacher_id", teacher));
    QTest::mouseClick(d.btnok, Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    // The locked class is named in the text window while the success message goes to a box, so a
    // partly skipped clearing still counts as done.
    EXPECT_EQ(texts, QStringList{BulletLine(S("以下班级课表已锁定，未清除：%1").arg(className(locked)))});
    EXPECT_EQ(boxes, QStringList{S("删除成功")});
    // The snapshot has no filter on schedule_type, so it covers fixed and scheduled rows of the
    // locked class alike.
    EXPECT_EQ(timetableText(S("class_id=%1").arg(locked)), lockedBefore);
    EXPECT_EQ(
        count(S("course_timetable"), S("schedule_type=2 and class_id=%1 and %2").arg(open).arg(lessons)), 0);
}

} // namespace
