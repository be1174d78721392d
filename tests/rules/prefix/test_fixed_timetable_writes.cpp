// The fixed-timetable tools' writes on the demo school after a run.
#include "rules/prefix/ClearTimetableWrites.h"
#include "rules/prefix/FixedTimetableWrites.h"
#include "rules/prefix/ScheduledDemoFixture.h"

#include <functional>

namespace
{

// Plants fixed lessons by SQL, calls one of the tools and compares counts or text snapshots of
// course_timetable from before and after. In that table schedule_type 1 marks fixed rows and 2
// marks the scheduled timetable, and a class_hours_id of 0 is an empty cell. Classes, teachers and
// lessons are picked by query from the demo school, so the tests depend on its shape and guard
// their picks with ASSERT lines. The outcome a tool returns tells a write from a refusal, and the
// probe page's notice count shows whether open views were told.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

class FixedTimetableWrites : public ScheduledDemo
{
protected:
    // Copies the class's scheduled lessons into fixed lessons.
    void fixAll(int classId)
    {
        // The copy's id is the source id plus 800000, so row 12 becomes 800012 and stays clear of
        // the scheduled ids as long as those are below 800000. A second call for the same class
        // would produce the same ids again. Empty cells (class_hours_id 0) are not copied.
        exec(S("insert into "
               "course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
               "select 800000+id,1,class_id,section_period_id,weekly_id,class_hours_id from course_timetable "
               "where schedule_type=2 and class_hours_id>0 and class_id=%1")
                 .arg(classId));
    }
    int cells(int scheduleType, const QString &where)
    {
        // The condition is pasted behind "and", so it must not be empty, and an "or" inside it
        // needs its own parentheses.
        return count(S("course_timetable"), S("schedule_type=%1 and %2").arg(scheduleType).arg(where));
    }
    int lessonAt(int scheduleType, int classId, int period, int weekday)
    {
        // toInt() also turns a null or invalid value into 0, so 0 means that no lesson stands
        // there, not that a row with an empty cell exists.
        return value(S("select class_hours_id from course_timetable where schedule_type=%1 and class_id=%2 "
                       "and section_period_id=%3 and weekly_id=%4")
                         .arg(scheduleType)
                         .arg(classId)
                         .arg(period)
                         .arg(weekday))
            .toInt();
    }
    TRemoteApi api;
};

TEST_F(FixedTimetableWrites, ClearingAClassLeavesItsTimetableAndOtherClassesFixedLessons)
{
    const int a = classIdAt(0), b = classIdAt(1);
    // Both classes get fixed lessons, so that b can show whether clearing a reaches too far.
    fixAll(a);
    fixAll(b);
    const QString scheduled = timetableText(S("schedule_type=2"));
    const QString fixedOfB = timetableText(S("schedule_type=1 and class_id=%1").arg(b));
    // Without this guard the later count of 0 would also hold if a never had fixed lessons.
    ASSERT_GT(cells(1, S("class_id=%1").arg(a)), 0);

    // An empty class list must be refused before the write: a's rows are still there and no notice
    // has gone out.
    const TToolOutcome refused = ClearClassFixedRows(api, 1, {});
    EXPECT_EQ(refused.Refusals, QStringList{S("至少勾选一个要生成固排的班级")});
    EXPECT_GT(cells(1, S("class_id=%1").arg(a)), 0);
    EXPECT_EQ(changedNotices(), 0);

    const TToolOutcome done = ClearClassFixedRows(api, 1, {a});
    EXPECT_TRUE(done.Written);
    EXPECT_EQ(cells(1, S("class_id=%1").arg(a)), 0);
    // The snapshots are compared as text because a count would miss a lesson that moved to another
    // slot or was swapped for another.
    EXPECT_EQ(timetableText(S("schedule_type=1 and class_id=%1").arg(b)), fixedOfB);
    EXPECT_EQ(timetableText(S("schedule_type=2")), scheduled);
    // The count is still 1 after two calls, so the refused one added nothing.
    EXPECT_EQ(changedNotices(), 1);
}

TEST_F(FixedTimetableWrites, ClearingATeacherRemovesSharedLessonsAndRefusesInOrder)
{
    // A lesson of the first class taught by two teachers.
    const int a = classIdAt(0);
    // Ordering by id makes the pick repeatable from run to run.
    const int shared =
        value(S("select class_hours_id from course_timetable where schedule_type=2 and class_id=%1 "
                "and class_hours_id>0 order by id limit 1")
                  .arg(a))
            .toInt();
    const int first =
        value(S("select teacher_id from course_class_hours_line where order_id=%1").arg(shared)).toInt();
    // The second teacher must differ from the first and have a lesson standing in a class other
    // than a, so that ticking them can touch more than the shared lesson.
    const int second =
        value(S("select teacher_id from course_class_hours_line where teacher_id<>%1 and order_id in "
                "(select class_hours_id from course_timetable where class_id<>%2) limit 1")
                  .arg(first)
                  .arg(a))
            .toInt();
    ASSERT_GT(shared, 0);
    ASSERT_GT(second, 0);
    // The new line copies course and place and changes just the teacher. From here on the lesson
    // has a line for each of the two teachers under the same order_id.
    exec(S("insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) "
           "select order_id,course_id,%1,place_id from course_class_hours_line where order_id=%2")
             .arg(second)
             .arg(shared));
    fixAll(a);
    for (int c = 1; c < 4; ++c)
        fixAll(classIdAt(c));
    // The shared lesson is left out of both counts because it is checked by itself. With 120 fixed
    // cells of other lessons, 9 of them the second teacher's, 111 must remain after the clearing.
    const int othersBefore = cells(1, S("class_hours_id<>%1").arg(shared));
    // The teacher's lessons are matched with "in" and not with a join, so a cell counts once even
    // when its lesson has several lines.
    const int secondsOwn = value(S("select count(*) from course_timetable t where schedule_type=1 and "
                                   "class_hours_id<>%1 and class_hours_id in (select order_id from "
                                   "course_class_hours_line where teacher_id=%2)")
                                     .arg(shared)
                                     .arg(second))
                               .toInt();

    // Whole lists are compared, so the order of the lines counts too. An empty selection has no
    // fixed lessons either and therefore gets both lines, while an id with no fixed lesson gets
    // just the first.
    const struct {
        const char *name;
        QList<int> teachers;
        QStringList lines;
    } refusals[] = {
        {"none ticked", {}, {S("该无教师固排，操作被取消"), S("至少勾选一个要生成固排的教师")}},
        {"no fixed lesson", {999999}, {S("该无教师固排，操作被取消")}},
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClearTeacherFixedRows(api, 1, c.teachers).Refusals, c.lines);
    }

    // The second teacher's ticking clears the shared lesson for both.
    const int firstOnly =
        value(S("select count(*) from course_timetable where schedule_type=1 and class_hours_id in "
                "(select order_id from course_class_hours_line where teacher_id=%1) "
                "and class_hours_id not in (select order_id from course_class_hours_line "
                "where teacher_id=%2)")
                  .arg(first)
                  .arg(second))
            .toInt();
    // Ticking the second teacher is enough to remove the shared lesson, because the lesson has a
    // line for them; the first teacher is not passed at all.
    const TToolOutcome done = ClearTeacherFixedRows(api, 1, {second});
    EXPECT_TRUE(done.Written);
    EXPECT_EQ(cells(1, S("class_hours_id=%1").arg(shared)), 0);
    EXPECT_EQ(cells(1, S("class_hours_id<>%1").arg(shared)), othersBefore - secondsOwn);
    // The same query as for firstOnly, run again: lessons the first teacher does not share with
    // the second must survive.
    EXPECT_EQ(
        value(
            S("select count(*) from course_timetable where schedule_type=1 and class_hours_id in "
              "(select order_id from course_class_hours_line where teacher_id=%1) "
              "and class_hours_id not in (select order_id from course_class_hours_line where teacher_id=%2)")
                .arg(first)
                .arg(second))
            .toInt(),
        firstOnly);
}

TEST_F(FixedTimetableWrites, GeneratingTheTimetableReplacesTheSlotAndKeepsTheLessonsCount)
{
    const int a = classIdAt(0), b = classIdAt(1);
    // A lesson L of the class and a slot where another lesson M stands.
    const QVariantList l =
        rows(S("select class_hours_id,count(*) from course_timetable where schedule_type=2 and "
               "class_id=%1 and class_hours_id>0 group by class_hours_id having count(*)>=2 "
               "order by class_hours_id limit 1")
                 .arg(a))
            .value(0);
    // value(0) on an empty result gives an empty row, so this stops the test before ids of 0 are
    // used. The lesson needs at least two cells in order to gain one and give up another.
    ASSERT_FALSE(l.isEmpty());
    const int lesson = l.value(0).toInt(), lessonCount = l.value(1).toInt();
    // The slot is the class's earliest cell, by weekday and then period id, that holds a different
    // lesson, so generating has to displace something.
    const QVariantList slot =
        rows(S("select section_period_id,weekly_id,class_hours_id from course_timetable where "
               "schedule_type=2 and class_id=%1 and class_hours_id>0 and class_hours_id<>%2 "
               "order by weekly_id,section_period_id limit 1")
                 .arg(a)
                 .arg(lesson))
            .value(0);
    ASSERT_FALSE(slot.isEmpty());
    const int period = slot.value(0).toInt(), weekday = slot.value(1).toInt(), other = slot.value(2).toInt();
    const int otherCount = cells(2, S("class_hours_id=%1").arg(other));
    // The cell given up: L's last one by weekday, then period, of the slot's
    // kind (早读, 正课 or 晚修), which the plan counts apart.
    const QString kind = S("(case when %1 in (2,3,4) then 2 else %1 end)");
    // The kind expression maps time_type 2, 3 and 4 to 2 and leaves other values alone. A slot of
    // type 3 therefore matches a cell of type 4 (2=2) but not one of type 5 (5 against 2). The
    // descending order with limit 1 then picks the latest matching cell.
    const QVariantList last =
        rows(S("select t.section_period_id,t.weekly_id from course_timetable t join "
               "school_section_period p on p.id=t.section_period_id join school_section_period q "
               "on q.id=%3 where t.schedule_type=2 and t.class_id=%1 and t.class_hours_id=%2 and %4=%5 "
               "order by t.weekly_id desc,p.time_type desc,p.section_index desc limit 1")
                 .arg(a)
                 .arg(lesson)
                 .arg(period)
                 .arg(kind.arg(S("p.time_type")), kind.arg(S("q.time_type"))))
            .value(0);
    ASSERT_FALSE(last.isEmpty());
    // This fixed row puts L on the slot where M still stands in the timetable, which is the
    // conflict that generating must settle.
    exec(S("insert into "
           "course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
           "values(900001,1,%1,%2,%3,%4)")
             .arg(a)
             .arg(period)
             .arg(weekday)
             .arg(lesson));
    // A fixed lesson of the other class that already stands at its slot.
    exec(S("insert into "
           "course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
           "select 800000+id,1,class_id,section_period_id,weekly_id,class_hours_id from course_timetable "
           "where schedule_type=2 and class_id=%1 and class_hours_id>0 limit 1")
             .arg(b));
    // Class b is generated as well, but its one fixed lesson already stands where it belongs, so
    // its timetable must come out identical.
    const QString classB = timetableText(S("schedule_type=2 and class_id=%1").arg(b));
    const QString others = timetableText(S("schedule_type=2 and class_id not in (%1,%2)").arg(a).arg(b));

    EXPECT_EQ(MakeClassFixedTimetable(api, {}).Refusals, QStringList{S("至少勾选一个要生成固排的班级")});
    // The class at index 2 has no fixed rows, which is refused with a different line than an empty
    // selection.
    EXPECT_EQ(MakeClassFixedTimetable(api, {classIdAt(2)}).Refusals,
              QStringList{S("该无班级固排，操作被取消")});

    const TToolOutcome done = MakeClassFixedTimetable(api, {a, b});
    ASSERT_TRUE(done.Written);
    // If L has 4 cells and M has 3, L takes the slot (5) and gives up its last cell (back to 4),
    // while M drops to 2. The cell L gave up must then read 0.
    EXPECT_EQ(lessonAt(2, a, period, weekday), lesson);
    EXPECT_EQ(cells(2, S("class_hours_id=%1").arg(lesson)), lessonCount);
    EXPECT_EQ(cells(2, S("class_hours_id=%1").arg(other)), otherCount - 1);
    EXPECT_EQ(lessonAt(2, a, last.value(0).toInt(), last.value(1).toInt()), 0);
    EXPECT_EQ(timetableText(S("schedule_type=2 and class_id=%1").arg(b)), classB);
    EXPECT_EQ(timetableText(S("schedule_type=2 and class_id not in (%1,%2)").arg(a).arg(b)), others);
    EXPECT_EQ(changedNotices(), 1);
}

TEST_F(FixedTimetableWrites, TeacherGenerationSkipsLockedClassesAndNamesThem)
{
    // A teacher with lessons in two classes.
    const QVariantList t =
        rows(S("select l.teacher_id,min(h.class_id),max(h.class_id) from course_class_hours_line l "
               "join course_class_hours h on h.id=l.order_id group by l.teacher_id "
               "having count(distinct h.class_id)>=2 order by l.teacher_id limit 1"))
            .value(0);
    ASSERT_FALSE(t.isEmpty());
    // At least two distinct classes are required, so the smallest and the largest class id differ
    // and the locked class is never the open one.
    const int teacher = t.value(0).toInt(), locked = t.value(1).toInt(), open = t.value(2).toInt();
    const QString teachersLessons =
        S("class_hours_id in (select order_id from course_class_hours_line where teacher_id=%1)")
            .arg(teacher);
    // No fixed lesson yet: refused, nothing written.
    const QString untouched = timetableText();
    // Having scheduled lessons is not enough: the tool works from fixed rows, and the teacher has
    // none yet.
    EXPECT_EQ(MakeTeacherFixedTimetable(api, {teacher}).Refusals, QStringList{S("该无教师固排，操作被取消")});
    EXPECT_EQ(timetableText(), untouched);
    // Their scheduled cells become fixed and are emptied in the timetable.
    exec(
        S("insert into "
          "course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
          "select 800000+id,1,class_id,section_period_id,weekly_id,class_hours_id from course_timetable "
          "where schedule_type=2 and class_id in (%1,%2) and %3;"
          "update course_timetable set class_hours_id=0 where schedule_type=2 and class_id in (%1,%2) and %3;"
          "update school_class set is_locked=1 where id=%1")
            .arg(locked)
            .arg(open)
            .arg(teachersLessons));
    // Taken after the teacher's cells were emptied, so an unchanged text means that the locked
    // class was not filled again. In the SQL above the insert has to come before the update, which
    // sets to 0 the lessons that the insert reads.
    const QString lockedBefore = timetableText(S("schedule_type=2 and class_id=%1").arg(locked));
    const int fixedInOpen = cells(1, S("class_id=%1 and %2").arg(open).arg(teachersLessons));
    ASSERT_GT(fixedInOpen, 0);

    // The empty selection brings both lines, unlike the ticked teacher without fixed lessons
    // above.
    EXPECT_EQ(MakeTeacherFixedTimetable(api, {}).Refusals,
              (QStringList{S("该无教师固排，操作被取消"), S("至少勾选一个要生成固排的教师")}));

    const TToolOutcome done = MakeTeacherFixedTimetable(api, {teacher});
    ASSERT_TRUE(done.Written);
    // A locked class is reported as a note and not as a refusal, so the open class is still
    // written.
    EXPECT_EQ(done.Notes, QStringList{S("以下班级课表已锁定，未生成：%1").arg(className(locked))});
    EXPECT_EQ(timetableText(S("schedule_type=2 and class_id=%1").arg(locked)), lockedBefore);
    // The teacher's cells in the open class started at none, so matching the fixed count means
    // that the lessons have come back.
    EXPECT_EQ(cells(2, S("class_id=%1 and %2").arg(open).arg(teachersLessons)), fixedInOpen);
}

TEST_F(FixedTimetableWrites, FixingTheTimetableClearsOnlyTheTickedClassesWhenAsked)
{
    const int a = classIdAt(0), b = classIdAt(1);
    // Class b is not ticked below, so its fixed lessons must survive even the run that clears
    // first.
    fixAll(b);
    const QString fixedOfB = timetableText(S("schedule_type=1 and class_id=%1").arg(b));
    // A fixed lesson of a at a slot where a has nothing scheduled.
    const QVariantList cell =
        rows(S("select section_period_id,weekly_id,class_hours_id from course_timetable "
               "where schedule_type=2 and class_id=%1 and class_hours_id>0 limit 1")
                 .arg(a))
            .value(0);
    // One scheduled cell is turned into a fixed one at the same slot. Copying the timetable cannot
    // bring it back, so its presence afterwards tells whether the old rows were kept.
    exec(S("delete from course_timetable where schedule_type=2 and class_id=%1 and section_period_id=%2 and "
           "weekly_id=%3;"
           "insert into "
           "course_timetable(id,schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
           "values(900001,1,%1,%2,%3,%4)")
             .arg(a)
             .arg(cell.value(0).toInt())
             .arg(cell.value(1).toInt())
             .arg(cell.value(2).toInt()));
    // Counted after the delete, so the moved cell is not included.
    const int scheduledOfA = cells(2, S("class_id=%1 and class_hours_id>0").arg(a));

    EXPECT_EQ(MakeClassFixedRows(api, {}, false).Refusals,
              QStringList{S("至少勾选一个要生成固排课表的班级")});

    // The order matters: the second pass starts from the first one's result. With 30 scheduled
    // cells the kept pass ends at 31, and the clearing pass then drops the extra row and ends at
    // 30. The other way round, the extra row would be gone before the kept pass looked for it.
    for (bool clearFirst : {false, true}) {
        SCOPED_TRACE(clearFirst ? "cleared first" : "kept");
        const TToolOutcome done = MakeClassFixedRows(api, {a}, clearFirst);
        ASSERT_TRUE(done.Written) << done.Error.toStdString() << done.Refusals.join(S("|")).toStdString()
                                  << boxes.join(S("|")).toStdString() << texts.join(S("|")).toStdString()
                                  << notices.join(S("|")).toStdString();
        EXPECT_EQ(lessonAt(1, a, cell.value(0).toInt(), cell.value(1).toInt()),
                  clearFirst ? 0 : cell.value(2).toInt());
        EXPECT_EQ(cells(1, S("class_id=%1").arg(a)), scheduledOfA + (clearFirst ? 0 : 1));
        // New fixed rows must not carry over a lock or a sequence number. A null in either column
        // would not be counted here.
        EXPECT_EQ(cells(1, S("class_id=%1 and (is_locked<>0 or sequence<>0)").arg(a)), 0);
        EXPECT_EQ(timetableText(S("schedule_type=1 and class_id=%1").arg(b)), fixedOfB);
    }
}

TEST_F(FixedTimetableWrites, ToolsWriteNothingWhenTheLockStatesCannotBeRead)
{
    const int a = classIdAt(0);
    fixAll(a);
    // Empty scheduled cells: generating would fill them.
    exec(S("update course_timetable set class_hours_id=0 where schedule_type=2 and class_id=%1").arg(a));
    // The teacher has to be looked up before the table is renamed, together with the class id, so
    // that the cases have valid input.
    const int teacher =
        value(S("select l.teacher_id from course_class_hours_line l join course_class_hours h "
                "on h.id=l.order_id where h.class_id=%1 order by l.teacher_id limit 1")
                  .arg(a))
            .toInt();
    ASSERT_GT(teacher, 0);
    const QString before = timetableText();
    // Renaming the table makes reads of school_class fail, while course_timetable stays readable
    // for the snapshots. Nothing renames it back, because each test works on its own copy of the
    // project file.
    exec(S("alter table school_class rename to school_class_gone;"));
    // The cases capture their ids by value and take the api as an argument, so that one loop can
    // run tools with different signatures.
    const struct {
        const char *name;
        std::function<TToolOutcome(TRemoteApi &)> run;
    } cases[] = {
        {"generate for classes", [a](TRemoteApi &api) { return MakeClassFixedTimetable(api, {a}); }},
        {"clear classes", [a](TRemoteApi &api) { return ClearClassTimetableRows(api, {a}, TPeriodKinds()); }},
        {"clear teachers",
         [teacher](TRemoteApi &api) { return ClearTeacherTimetableRows(api, {teacher}, TPeriodKinds()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Captured texts pile up over the cases, so they are emptied before each run to keep the
        // size check at one.
        texts.clear();
        const TToolOutcome outcome = c.run(api);
        EXPECT_FALSE(outcome.Written);
        // A failed read is neither a write nor a refusal: the user sees the data layer's text, and
        // the outcome has no refusal line.
        EXPECT_TRUE(outcome.Refusals.isEmpty());
        ASSERT_EQ(texts.size(), 1); // the data layer's reason
        EXPECT_TRUE(texts.first().contains(S("school_class"))) << texts.first().toStdString();
        EXPECT_EQ(timetableText(), before);
    }
    // Checked once after the loop, so it covers the three failed calls together.
    EXPECT_EQ(changedNotices(), 0);
}

} // namespace
