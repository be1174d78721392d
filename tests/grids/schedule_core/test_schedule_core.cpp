// The working timetable: both loads, what they leave out, placing, writing
// cells, saving the whole timetable, remaining hours and both clears.
#include "CoreFixture.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"
#include "core/remote/RemoteApi.h"

using namespace engine;

namespace
{

// A class or teacher row as the views hand it to the clears.
void fillObjectRow(TQMemTable &t, const QString &idField, const QString &nameField, const QString &lockField,
                   int id, const QString &name, int locked)
{
    // The caller picks the field names, so one helper serves both the class rows (class_id,
    // class_complete_name, class_is_locked) and the teacher rows (teacher_id, name,
    // teacher_is_locked).
    t.AddField(idField, ftInteger);
    t.AddField(nameField, ftWideString, 64);
    t.AddField(lockField, ftInteger);
    t.Open();
    // A negative id leaves the table open but empty, which is how the tests ask for "no row
    // selected". Id 0 still appends a row, so it exercises a different path.
    if (id >= 0)
        t.AppendRecord({id, name, locked});
}

} // namespace

// Adds nothing to CoreFixture; it gives these tests a suite name of their own.
class ScheduleCoreTest : public CoreFixture
{
};

// A cell's gene is a lesson id when positive, 0 when the cell is free, -1 when it is marked for
// the whole school and -2 when it is marked for its class. The checks here and in the later tests
// rely on that encoding.
TEST_F(ScheduleCoreTest, LoadTimetablePlacesScheduledRowsAndReportsTheOnesLeftOut)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    // Every scheduled row in the week is in the working timetable, but the
    // two on marked slots.
    EXPECT_EQ(geneAt(*core, Class1, Am1, 1), Chinese1);
    EXPECT_EQ(geneAt(*core, Class2, Am1, 1), Chinese2);
    EXPECT_EQ(geneAt(*core, Class1, Pm1, 3), Chinese1);
    EXPECT_EQ(geneAt(*core, Class1, Am3, 2), Math1);
    EXPECT_EQ(geneAt(*core, Class3, Am1, 1), English3);
    EXPECT_EQ(geneAt(*core, Class4, Reading, 2), Chinese4);
    EXPECT_EQ(geneAt(*core, Class4, Pm1, 1), Meeting4);
    EXPECT_EQ(geneAt(*core, Class2, Am1, 2), Math2);
    // Fixed-only rows feed the fixed-slot store, not the timetable.
    EXPECT_EQ(geneAt(*core, Class2, Am3, 1), 0);
    // The rule store addresses a slot by weekday and position in the day, not by period id. 上午第3节
    // has id 203 but position 3, because 早读 is 1 and 上午第1节 is 2.
    EXPECT_TRUE(core->RuleStore().IsFixedAt(Chinese2, 1, 3));
    // The marks: school-wide on Friday 下午第2节, class 1 on Thursday 上午第4节.
    EXPECT_EQ(geneAt(*core, Class2, Pm2, 5), -1);
    EXPECT_EQ(geneAt(*core, Class1, Pm2, 5), -1);
    EXPECT_EQ(geneAt(*core, Class1, Am4, 4), -2);
    // The Thursday mark belongs to class 1, so the same slot of class 2 must stay free.
    EXPECT_EQ(geneAt(*core, Class2, Am4, 4), 0);

    // Each left-out row becomes class-period-weekday=lesson, so 2001-204-4=6002 reads as class
    // 2001, period 204, Thursday, lesson 6002.
    QStringList dropped;
    for (const TDroppedRow &d : core->DroppedRows()) {
        EXPECT_EQ(d.ScheduleType, 2);
        EXPECT_FALSE(d.Reason.isEmpty());
        dropped << QStringLiteral("%1-%2-%3=%4")
                       .arg(d.ClassId)
                       .arg(d.SectionPeriodId)
                       .arg(d.WeeklyId)
                       .arg(d.ClassHoursId);
    }
    // Sorting keeps the comparison independent of the order in which the load reports the rows.
    dropped.sort();
    EXPECT_EQ(dropped, QStringList({QStringLiteral("2001-204-4=6002"), QStringLiteral("2001-302-5=6001")}));
    // The reason is the engine's: the marked cell counts as taken.
    EXPECT_TRUE(core->DroppedRows().first().Reason.contains(QStringLiteral("已排")))
        << core->DroppedRows().first().Reason.toStdString();
    // Compares the whole sets, so a lesson missing from a cell that is not spot-checked above
    // would show as well.
    EXPECT_EQ(sorted(storedLessons(*core, 2)), sorted(workingLessons(*core)));
}

// The fixed load takes the rows of schedule_type 1. Cells that hold a lesson in the scheduled rows
// alone, such as Monday 上午第1节 of classes 1 and 3, must therefore come out as 0.
TEST_F(ScheduleCoreTest, LoadFixedTimetablePlacesTheFixedRowsOnly)
{
    auto core = loadCore(ScheduleMode::Fixed);
    EXPECT_EQ(geneAt(*core, Class2, Am3, 1), Chinese2);
    EXPECT_EQ(geneAt(*core, Class4, Pm1, 1), Meeting4);
    EXPECT_EQ(geneAt(*core, Class1, Am3, 2), Math1);
    EXPECT_EQ(geneAt(*core, Class1, Am1, 1), 0);
    EXPECT_EQ(geneAt(*core, Class3, Am1, 1), 0);
    EXPECT_TRUE(core->DroppedRows().isEmpty());
    EXPECT_EQ(sorted(storedLessons(*core, 1)), sorted(workingLessons(*core)));
}

// When a cell carries both marks, the class mark must be the one stored: -2 replaces -1 whichever
// mark is applied first.
TEST_F(ScheduleCoreTest, ForbiddenToTheClassWinsOverSchoolWide)
{
    // Class 2 marked on Friday 下午第2节 too (school-wide there already), and
    // every slot of Monday school-wide and for class 2.
    exec(QStringLiteral(
        "insert into course_disable(id,name,disable_type) values(9001,'2班',1002);"
        "insert into course_disable_object(order_id,class_id) values(9001,2002);"
        "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule) values"
        " (9001,302,5,1),(9001,101,1,1),(9001,201,1,1),(9001,203,1,1),(9001,204,1,1),(9001,301,1,1),(9001,"
        "302,1,1);"
        "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule) values"
        " (1,101,1,1),(1,201,1,1),(1,203,1,1),(1,204,1,1),(1,301,1,1),(1,302,1,1);"));
    auto core = loadCore(ScheduleMode::Scheduled);
    EXPECT_EQ(geneAt(*core, Class2, Pm2, 5), -2);
    // Class 1 has the school-wide mark alone on this slot, so it keeps -1. This shows that the -2
    // above comes from the new order for class 2002.
    EXPECT_EQ(geneAt(*core, Class1, Pm2, 5), -1);
    // These six are the periods of a working day. Class 2 has both marks on each Monday slot and
    // class 4 has the school-wide one, so the two columns must differ throughout.
    for (int period : {Reading, Am1, Am3, Am4, Pm1, Pm2}) {
        EXPECT_EQ(geneAt(*core, Class2, period, 1), -2) << period;
        EXPECT_EQ(geneAt(*core, Class4, period, 1), -1) << period;
    }
    // Monday's lessons are all left out now, each with its reason.
    int mondayDrops = 0;
    // The filter on Monday is needed because the Thursday and Friday rows of class 1 are still
    // left out, as in the plain load.
    for (const TDroppedRow &d : core->DroppedRows())
        if (d.WeeklyId == 1) {
            ++mondayDrops;
            EXPECT_FALSE(d.Reason.isEmpty());
        }
    // One lesson for each class: classes 1 to 3 lose 上午第1节 and class 4 loses 下午第1节.
    EXPECT_EQ(mondayDrops, 4); // 6001, 6003, 6004, 6007
}

// A mark outranks a fixed row too: the cell keeps -2 and the lesson goes to the left-out list
// instead of overwriting the mark.
TEST_F(ScheduleCoreTest, FixedLessonOnASlotForbiddenToItsClassIsLeftOut)
{
    exec(QStringLiteral("insert into course_disable(id,name,disable_type) values(9001,'4班',1002);"
                        "insert into course_disable_object(order_id,class_id) values(9001,2004);"
                        "insert into course_disable_line(order_id,section_period_id,weekly_id,is_schedule) "
                        "values(9001,301,1,1);"));
    auto core = loadCore(ScheduleMode::Fixed);
    EXPECT_EQ(geneAt(*core, Class4, Pm1, 1), -2);
    // An ASSERT, because first() on the next line needs a list that is not empty.
    ASSERT_EQ(core->DroppedRows().size(), 1);
    const TDroppedRow &d = core->DroppedRows().first();
    // The expected row borrows d.Reason, so the comparison covers the type, class, lesson, period
    // and weekday but not the wording. The wording only has to be non-empty.
    EXPECT_EQ(d, (TDroppedRow{1, Class4, Meeting4, Pm1, 1, d.Reason}));
    EXPECT_FALSE(d.Reason.isEmpty());
}

TEST_F(ScheduleCoreTest, TwoRowsForOneClassAndSlotKeepTheFirst)
{
    // 英语 of class 3 twice more: on its own slot again (the same lesson) and
    // a second lesson of class 3 on that slot.
    exec(QStringLiteral(
        "insert into course_class_hours(id,class_id,course_all_name,teacher_all_name,weekly_class_hours) "
        "values"
        " (6090,2003,'数学','李老师',5);"
        "insert into course_class_hours_line(order_id,course_id,teacher_id,place_id) "
        "values(6090,3002,4002,0);"
        "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values"
        " (2,2003,201,1,6090);"));
    // Two separate loads must agree, since the row that wins a contested slot may not change from
    // one load to the next.
    for (int round = 0; round < 2; ++round) {
        auto core = loadCore(ScheduleMode::Scheduled);
        EXPECT_EQ(geneAt(*core, Class3, Am1, 1), English3);
        bool found = false;
        for (const TDroppedRow &d : core->DroppedRows())
            if (d.ClassHoursId == 6090) {
                found = true;
                // The slot in the text is [weekday,position]: 1 is Monday and 2 is 上午第1节, which
                // comes after 早读 in the day. The period id 201 does not appear.
                EXPECT_EQ(d.Reason, QStringLiteral("时间槽[1,2]已排"));
            }
        // Without this the loop would pass even if the second lesson vanished without being
        // reported.
        EXPECT_TRUE(found);
    }
}

// Both loads run on one core, so anything left from the first would show after the second. A load
// that fails must leave the working timetable as it was, which means nothing may be emptied before
// the read has succeeded.
TEST_F(ScheduleCoreTest, SecondLoadReplacesEverythingAndAFailedLoadChangesNothing)
{
    auto core = std::make_unique<TScheduleCore>();
    ASSERT_TRUE(core->LoadTimetable());
    ASSERT_TRUE(core->LoadFixedTimetable());
    // The first load put 语文 of class 1 here. The fixed rows have nothing in this cell, so 0 proves
    // that the old content was dropped and not merged.
    EXPECT_EQ(geneAt(*core, Class1, Am1, 1), 0);
    EXPECT_EQ(geneAt(*core, Class2, Am3, 1), Chinese2);
    // A copy, not a reference, since it has to keep the state from before the failing load.
    const std::vector<int32_t> before = core->Individual().Genes;
    // A read that fails: the timetable table is gone.
    exec(QStringLiteral("alter table course_timetable rename to course_timetable_gone;"));
    {
        // Collects whatever the failing read shows to the user, for the length of this block.
        TShownMessages shown;
        EXPECT_FALSE(core->LoadTimetable());
    }
    EXPECT_EQ(core->Individual().Genes, before);
    EXPECT_EQ(geneAt(*core, Class2, Am3, 1), Chinese2);
}

// PlaceLesson takes no class, because the lesson id determines whose row is written. Its answer is
// a bool plus a reason, and the reason may be empty on a refusal: an unknown lesson, period or
// weekday and a break give none.
TEST_F(ScheduleCoreTest, PlaceLessonAnswersWithTheEnginesReason)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    struct Case {
        const char *name;
        int lesson, periodId, weeklyId;
        bool placed;
        QString reason;
    };
    // The cases share one core and run in order. Marked cells give the same text as taken ones,
    // because a mark occupies the cell: [5,6] is Friday, sixth position, 下午第2节.
    const Case cases[] = {
        {"free slot", English3, Am3, 1, true, {}},
        {"taken slot", English3, Am1, 1, false, QStringLiteral("时间槽[1,2]已排")},
        {"school-wide mark", English3, Pm2, 5, false, QStringLiteral("时间槽[5,6]已排")},
        {"unknown lesson", 9999, Am3, 1, false, {}},
        {"unknown period", English3, 202, 1, false, {}},
        {"unknown weekday", English3, Am3, 6, false, {}},
        {"break", English3, Break, 1, false, {}},
        {"no 早读 hours", English3, Reading, 1, false, QStringLiteral("早读无课时可排")},
    };
    for (const Case &c : cases) {
        // Starting from a leftover text shows that each call sets the reason itself, clearing it
        // on success and on refusals that have no text.
        QString reason = QStringLiteral("old");
        EXPECT_EQ(core->PlaceLesson(c.lesson, c.periodId, c.weeklyId, reason), c.placed) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
    EXPECT_EQ(geneAt(*core, Class3, Am3, 1), English3);
    // A forbidden rule names itself.
    QString reason;
    // The slot is free, so the refusal can only come from a rule. Just the prefix is checked, as
    // the rest of the text names the rule.
    EXPECT_FALSE(core->PlaceLesson(Math1, Am1, 3, reason));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("已禁排:"))) << reason.toStdString();
    // A refused lesson must leave the cell untouched.
    EXPECT_EQ(geneAt(*core, Class1, Am1, 3), 0);
}

// The save writes what the working timetable holds, so a row that the load left out disappears
// from the database with the next save.
TEST_F(ScheduleCoreTest, AStoredRowInAKindOfPeriodWithoutHoursIsLeftOutAndNotSavedAgain)
{
    // 英语 of class 3 has no 早读 hours; a row puts it there on Wednesday.
    exec(QStringLiteral("insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,"
                        "class_hours_id) values(2,2003,101,3,6004);"));
    auto core = loadCore(ScheduleMode::Scheduled);
    EXPECT_EQ(geneAt(*core, Class3, Reading, 3), 0);
    QStringList reasons;
    for (const TDroppedRow &d : core->DroppedRows())
        if (d.ClassHoursId == English3)
            reasons << d.Reason;
    // Exactly one reason is expected, which also shows that the lesson's ordinary Monday row was
    // placed and not reported.
    EXPECT_EQ(reasons, QStringList{QStringLiteral("早读无课时可排")});
    ASSERT_TRUE(core->SaveTimetable());
    EXPECT_EQ(count(QStringLiteral("course_timetable"),
                    QStringLiteral("class_hours_id=6004 and section_period_id=101")),
              0);
    // The Monday row survives the save, so the stray row was dropped without taking the lesson's
    // valid one along.
    EXPECT_EQ(
        count(QStringLiteral("course_timetable"), QStringLiteral("class_hours_id=6004 and schedule_type=2")),
        1);
}

// SetCellValue bypasses the rules that PlaceLesson applies and accepts lesson ids, marks and 0
// alike. It refuses only when the class, period or weekday cannot be resolved to a cell.
TEST_F(ScheduleCoreTest, SetCellValueWritesAnyValueWithoutChecks)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    EXPECT_TRUE(core->SetCellValue(Class3, Am3, 1, English3));
    // No mark exists for this cell in the rules; the value is written all the same.
    EXPECT_TRUE(core->SetCellValue(Class3, Am4, 1, -2));
    EXPECT_TRUE(core->SetCellValue(Class1, Am1, 1, 0));
    EXPECT_EQ(geneAt(*core, Class3, Am3, 1), English3);
    EXPECT_EQ(geneAt(*core, Class3, Am4, 1), -2);
    EXPECT_EQ(geneAt(*core, Class1, Am1, 1), 0);
    // The occupancy indices follow.
    EXPECT_TRUE(core->Individual().IsLessonAt(English3, 1, 3));
    // Overwriting a lesson with 0 must also take it out of the index, or later checks would still
    // see it in the old slot. Position 2 is 上午第1节.
    EXPECT_FALSE(core->Individual().IsLessonAt(Chinese1, 1, 2));
    // The three calls below each have one bad coordinate: the period, the weekday, then the class.
    // None of them may change a gene.
    const std::vector<int32_t> before = core->Individual().Genes;
    EXPECT_FALSE(core->SetCellValue(Class3, 202, 1, English3));
    EXPECT_FALSE(core->SetCellValue(Class3, Am3, 99, English3));
    EXPECT_FALSE(core->SetCellValue(9999, Am3, 1, English3));
    EXPECT_EQ(core->Individual().Genes, before);
}

TEST_F(ScheduleCoreTest, SaveTimetableWritesEveryCellAndALaterLoadReadsTheLessonsBack)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    QString reason;
    ASSERT_TRUE(core->PlaceLesson(English3, Am3, 1, reason)) << reason.toStdString();
    // One lesson is added and one removed, so the saved rows differ from the loaded ones in both
    // directions.
    ASSERT_TRUE(core->SetCellValue(Class1, Pm1, 3, 0));
    // Saving replaces the rows of type 2 and has to leave the fixed rows of type 1 exactly as they
    // are.
    const QString fixedRows = dump(QStringLiteral("(select * from course_timetable where schedule_type=1)"));
    ASSERT_TRUE(core->SaveTimetable());
    // Every cell of the four classes, free and marked cells with 0, -1, -2.
    const TClassManager &store = core->RuleStore();
    // With four classes, five days and six periods this is 4 * 5 * 6 = 120 rows. The filter names
    // those periods and days so that rows outside the week are not counted.
    EXPECT_EQ(count(QStringLiteral("course_timetable"),
                    QStringLiteral("schedule_type=2 and section_period_id in (101,201,203,204,301,302) "
                                   "and weekly_id between 1 and 5")),
              4 * store.DayCount * store.PeriodsPerDay);
    EXPECT_EQ(
        count(QStringLiteral("course_timetable"),
              QStringLiteral("schedule_type=2 and class_id=2001 and section_period_id=204 and weekly_id=4 "
                             "and class_hours_id=-2")),
        1);
    // The school-wide mark is stored once per class, hence four rows for one slot.
    EXPECT_EQ(count(QStringLiteral("course_timetable"),
                    QStringLiteral("schedule_type=2 and section_period_id=302 and weekly_id=5 and "
                                   "class_hours_id=-1")),
              4);
    // This is the cell emptied above. A free cell is written as a row with 0, not left out.
    EXPECT_EQ(
        count(QStringLiteral("course_timetable"),
              QStringLiteral("schedule_type=2 and class_id=2001 and section_period_id=301 and weekly_id=3 "
                             "and class_hours_id=0")),
        1);
    EXPECT_EQ(dump(QStringLiteral("(select * from course_timetable where schedule_type=1)")), fixedRows);
    const QSet<QString> saved = workingLessons(*core);

    auto again = loadCore(ScheduleMode::Scheduled);
    // The first load left out two lessons on marked cells. The save stored -2 and -1 there
    // instead, so the second load has nothing to leave out, and rows holding 0 or a mark are not
    // reported as dropped.
    EXPECT_TRUE(again->DroppedRows().isEmpty());
    EXPECT_EQ(sorted(workingLessons(*again)), sorted(saved));
    // Comparing the raw genes covers the marks and free cells too, which the lesson sets do not
    // contain.
    EXPECT_EQ(again->Individual().Genes, core->Individual().Genes);
    EXPECT_EQ(sorted(storedLessons(*again, 2)), sorted(saved));
}

// With no classes there are no cells to write, and the save must answer false before it deletes
// anything. The timetable rows are kept in the setup, so a premature delete would change the dump.
TEST_F(ScheduleCoreTest, SaveTimetableWithoutClassesSendsNothing)
{
    exec(QStringLiteral("delete from course_class_hours; delete from course_class_hours_line;"
                        "delete from school_class;"));
    auto core = loadCore(ScheduleMode::Scheduled);
    EXPECT_EQ(core->RuleStore().GetClassCount(), 0);
    const QString before = dump(QStringLiteral("course_timetable"));
    QString msg;
    EXPECT_FALSE(core->SaveTimetable(&msg));
    EXPECT_EQ(dump(QStringLiteral("course_timetable")), before);
}

TEST_F(ScheduleCoreTest, FailedSaveLeavesRowsAndMemoryAsBefore)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    QString reason;
    // Memory now differs from the database, so a partial write would show in the dump and a
    // rollback of memory would show in the genes.
    ASSERT_TRUE(core->PlaceLesson(English3, Am3, 1, reason));
    const std::vector<int32_t> genes = core->Individual().Genes;
    const QString before = dump(QStringLiteral("course_timetable"));
    // From here on writes to the timetable fail with 磁盘已满, the text looked for below.
    failTimetableWrites();
    TShownMessages shown;
    QString msg;
    EXPECT_FALSE(core->SaveTimetable(&msg));
    EXPECT_EQ(dump(QStringLiteral("course_timetable")), before);
    EXPECT_EQ(core->Individual().Genes, genes);
    // The data layer's reason reaches the caller.
    EXPECT_TRUE(msg.contains(QStringLiteral("磁盘已满")) ||
                shown.Texts.join(QString()).contains(QStringLiteral("磁盘已满")))
        << msg.toStdString();
}

// Remaining hours are planned minus placed, counted separately for morning, regular and evening
// periods, and written into the current row of the caller's table.
TEST_F(ScheduleCoreTest, UpdateRemainingHoursWritesTheUnplacedCountsIntoTheRow)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    TQMemTable t;
    t.AddField(QStringLiteral("class_hours_id"), ftInteger);
    t.AddField(QStringLiteral("morning_weekly_class_hours"), ftInteger);
    t.AddField(QStringLiteral("weekly_class_hours"), ftInteger);
    t.AddField(QStringLiteral("evening_weekly_class_hours"), ftInteger);
    t.Open();
    core->UpdateRemainingHours(t); // empty: nothing
    EXPECT_EQ(t.RecordCount(), 0);
    const int before = count(QStringLiteral("course_class_hours"));
    struct Case {
        int lesson, morning, regular, evening;
    };
    // 语文 of 4班: 5 regular and 1 早读 planned, its 早读 placed; 班会: 1
    // planned, 1 placed; 英语: 5 planned, 1 placed.
    const Case cases[] = {{Chinese4, 0, 5, 0}, {Meeting4, 0, 0, 0}, {English3, 0, 4, 0}};
    // Each row starts with 99 in all three fields, so a field that is not written cannot pass as a
    // correct 0. The appended row is the current one, and its class_hours_id selects the lesson.
    for (const Case &c : cases) {
        t.AppendRecord({c.lesson, 99, 99, 99});
        core->UpdateRemainingHours(t);
        EXPECT_EQ(t.FieldByName(QStringLiteral("morning_weekly_class_hours"))->AsInteger(), c.morning)
            << c.lesson;
        EXPECT_EQ(t.FieldByName(QStringLiteral("weekly_class_hours"))->AsInteger(), c.regular) << c.lesson;
        EXPECT_EQ(t.FieldByName(QStringLiteral("evening_weekly_class_hours"))->AsInteger(), c.evening)
            << c.lesson;
    }
    // More placed than planned counts below zero.
    QString reason;
    // SetCellValue is used because it does not check the hours left. 班会 has one planned and now
    // two placed, so 1 - 2 = -1.
    ASSERT_TRUE(core->SetCellValue(Class4, Am3, 3, Meeting4));
    t.AppendRecord({Meeting4, 0, 0, 0});
    core->UpdateRemainingHours(t);
    EXPECT_EQ(t.FieldByName(QStringLiteral("weekly_class_hours"))->AsInteger(), -1);
    EXPECT_EQ(count(QStringLiteral("course_class_hours")), before);
}

// The order matters: a missing row or class 0 ends silently, then a locked class is refused if the
// lock is checked, then the user is asked, and only then are rows deleted.
TEST_F(ScheduleCoreTest, ClearClassTimetableAsksThenDeletesTheClassRowsOfTheType)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    struct Case {
        const char *name;
        int classId;
        int locked;
        bool checkLock;
        int answer;
        bool deleted;
        QStringList boxes;
    };
    const QString ask1 = QStringLiteral("是否确认清除当前班级[初一(1)班]排课?");
    const QString ask3 = QStringLiteral("是否确认清除当前班级[初一(3)班]排课?");
    // The locked case would answer OK to a question, so its refusal can come from the lock alone.
    // The boxes list holds the exact texts shown, which also proves that a locked class is not
    // asked about.
    const Case cases[] = {
        {"no row", -1, 0, true, ID::OK, false, {}},
        {"class 0", 0, 0, true, ID::OK, false, {}},
        {"declined", Class1, 0, true, ID::CANCEL, false, {ask1}},
        {"locked",
         Class3,
         1,
         true,
         ID::OK,
         false,
         {QStringLiteral("当前班级[初一(3)班]班级课表已锁定，操作被取消")}},
        {"locked, no lock check", Class3, 1, false, ID::OK, true, {ask3}},
        {"accepted", Class1, 0, true, ID::OK, true, {ask1}},
    };
    const QString names[] = {QString(), QStringLiteral("初一(1)班"), QString(), QStringLiteral("初一(3)班")};
    for (const Case &c : cases) {
        TQMemTable t;
        const QString name = c.classId == Class1 ? names[1] : c.classId == Class3 ? names[3] : QString();
        fillObjectRow(t, QStringLiteral("class_id"), QStringLiteral("class_complete_name"),
                      QStringLiteral("class_is_locked"), c.classId, name, c.locked);
        // The cases without a valid class have no rows of their own, so they watch class 1 to show
        // that nothing was deleted.
        const int classId = c.classId > 0 ? c.classId : Class1;
        const int type2 = count(QStringLiteral("course_timetable"),
                                QStringLiteral("schedule_type=2 and class_id=%1").arg(classId));
        const int type1 = count(QStringLiteral("course_timetable"),
                                QStringLiteral("schedule_type=1 and class_id=%1").arg(classId));
        // Together with the fixed count above, this catches a delete that is too wide, by type or
        // by class.
        const int others =
            count(QStringLiteral("course_timetable"), QStringLiteral("class_id<>%1").arg(classId));
        // If the class had no rows to start with, the check for 0 after a delete would prove
        // nothing.
        ASSERT_GT(type2, 0) << c.name;
        TShownMessages shown;
        shown.Answer = c.answer;
        EXPECT_EQ(core->ClearClassTimetable(t, 2, c.checkLock), c.deleted) << c.name;
        EXPECT_EQ(shown.Boxes, c.boxes) << c.name;
        EXPECT_EQ(count(QStringLiteral("course_timetable"),
                        QStringLiteral("schedule_type=2 and class_id=%1").arg(classId)),
                  c.deleted ? 0 : type2)
            << c.name;
        EXPECT_EQ(count(QStringLiteral("course_timetable"),
                        QStringLiteral("schedule_type=1 and class_id=%1").arg(classId)),
                  type1)
            << c.name;
        EXPECT_EQ(count(QStringLiteral("course_timetable"), QStringLiteral("class_id<>%1").arg(classId)),
                  others)
            << c.name;
        // One row is enough: the next case for the class needs a non-zero count, and the failing
        // delete after the loop needs something to delete.
        if (c.deleted) // back for the next case
            exec(QStringLiteral(
                     "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,"
                     "class_hours_id) values(2,%1,201,1,%2);")
                     .arg(classId)
                     .arg(classId == Class1 ? Chinese1 : English3));
    }
    // The delete itself fails: the data layer's message, nothing deleted.
    failTimetableWrites();
    const QString before = dump(QStringLiteral("course_timetable"));
    TQMemTable t;
    fillObjectRow(t, QStringLiteral("class_id"), QStringLiteral("class_complete_name"),
                  QStringLiteral("class_is_locked"), Class1, names[1], 0);
    TShownMessages shown;
    // No answer is set here; the default accepts the question, so the call gets as far as the
    // delete.
    EXPECT_FALSE(core->ClearClassTimetable(t, 2, true));
    EXPECT_EQ(shown.Boxes.value(0), ask1);
    // The message may arrive as a box or as a plain text, so both are searched.
    EXPECT_TRUE((shown.Boxes + shown.Texts).join(QString()).contains(QStringLiteral("磁盘已满")));
    EXPECT_EQ(dump(QStringLiteral("course_timetable")), before);
}

// The teacher's rows are found through the lessons: 张老师 has 6001, 6003 and 6005, in three
// different classes, and all of their rows of the given type must go.
TEST_F(ScheduleCoreTest, ClearTeacherTimetableDeletesEveryRowOfTheTeachersLessons)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    auto row = [](TQMemTable &t, int id, const QString &name, int locked) {
        fillObjectRow(t, QStringLiteral("teacher_id"), QStringLiteral("name"),
                      QStringLiteral("teacher_is_locked"), id, name, locked);
    };
    const QString rowsOfZhang = QStringLiteral("class_hours_id in (6001,6003,6005) and schedule_type=2");
    ASSERT_GT(count(QStringLiteral("course_timetable"), rowsOfZhang), 0);
    {
        TQMemTable t;
        row(t, Zhang, QStringLiteral("张老师"), 1);
        TShownMessages shown;
        EXPECT_FALSE(core->ClearTeacherTimetable(t, 2, true));
        EXPECT_EQ(shown.Boxes, QStringList{QStringLiteral("当前教师[张老师]教师课表已锁定，操作被取消")});
        // The boxes add up over calls, so the lock message has to be removed before the next
        // comparison.
        shown.Boxes.clear();
        shown.Answer = ID::CANCEL;
        // The row is still locked, but with the lock check off the call goes on to the question,
        // and this time the user declines.
        EXPECT_FALSE(core->ClearTeacherTimetable(t, 2, false));
        EXPECT_EQ(shown.Boxes, QStringList{QStringLiteral("是否确认清除当前教师[张老师]排课?")});
        EXPECT_GT(count(QStringLiteral("course_timetable"), rowsOfZhang), 0);
    }
    {
        // 王老师's lessons are not fixed: nothing of type 1 to clear.
        TQMemTable t;
        row(t, Wang, QStringLiteral("王老师"), 0);
        TShownMessages shown;
        const QString before = dump(QStringLiteral("course_timetable"));
        // The question is accepted, yet the answer is false because no row matches. True means
        // that rows were really deleted.
        EXPECT_FALSE(core->ClearTeacherTimetable(t, 1, false));
        EXPECT_EQ(shown.Boxes, QStringList{QStringLiteral("是否确认清除当前教师[王老师]排课?")});
        EXPECT_EQ(dump(QStringLiteral("course_timetable")), before);
    }
    {
        TQMemTable t;
        row(t, Zhang, QStringLiteral("张老师"), 0);
        TShownMessages shown;
        // Includes the fixed row of 张老师's own lesson in class 2, which a clear of type 2 must not
        // touch.
        const int fixed = count(QStringLiteral("course_timetable"), QStringLiteral("schedule_type=1"));
        const int otherLessons = count(QStringLiteral("course_timetable"),
                                       QStringLiteral("class_hours_id not in (6001,6003,6005)"));
        EXPECT_TRUE(core->ClearTeacherTimetable(t, 2, true));
        EXPECT_EQ(count(QStringLiteral("course_timetable"), rowsOfZhang), 0);
        EXPECT_EQ(count(QStringLiteral("course_timetable"), QStringLiteral("schedule_type=1")), fixed);
        EXPECT_EQ(count(QStringLiteral("course_timetable"),
                        QStringLiteral("class_hours_id not in (6001,6003,6005)")),
                  otherLessons);
    }
    {
        TQMemTable t;
        // An empty table ends the call without a question.
        row(t, -1, QString(), 0);
        TShownMessages shown;
        EXPECT_FALSE(core->ClearTeacherTimetable(t, 2, true));
        EXPECT_TRUE(shown.Boxes.isEmpty());
    }
}

// A teacher clash does not keep a stored row out of the timetable, unlike a marked or taken cell.
// Both lessons are placed, and the clash is recorded beside them.
TEST_F(ScheduleCoreTest, AStoredTeacherClashIsLoadedAndMarkedOnBothSides)
{
    // 王老师 teaches 3班 英语 and, from now on, 4班 语文, both stored at
    // Tuesday 上午第1节.
    exec(QStringLiteral(
        "update course_class_hours_line set teacher_id=4003 where order_id=6005;"
        "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,class_hours_id) "
        "values"
        " (2,2003,201,2,6004),(2,2004,201,2,6005);"));
    auto core = loadCore(ScheduleMode::Scheduled);
    // Every stored row stands in the working timetable but those on marked cells.
    EXPECT_EQ(geneAt(*core, Class3, Am1, 2), English3);
    EXPECT_EQ(geneAt(*core, Class4, Am1, 2), Chinese4);
    EXPECT_EQ(sorted(storedLessons(*core, 2)), sorted(workingLessons(*core)));
    // The pair gives a single clash row, for the lesson of class 4. ClashAt, checked below,
    // answers for both lessons of the pair.
    ASSERT_EQ(core->ClashRows().size(), 1);
    const TDroppedRow &c = core->ClashRows().first();
    EXPECT_EQ(c, (TDroppedRow{2, Class4, Chinese4, Am1, 2, c.Reason}));
    EXPECT_FALSE(c.Reason.isEmpty());
    // Both lessons of the teacher are drawn as a clash there, no other one.
    EXPECT_FALSE(core->ClashAt(English3, Am1, 2).isEmpty());
    EXPECT_FALSE(core->ClashAt(Chinese4, Am1, 2).isEmpty());
    // 数学 of class 2 stands in this same slot but has no part in the clash. 英语 on Monday shows that
    // a clash belongs to its slot and not to the lesson as a whole.
    EXPECT_TRUE(core->ClashAt(Math2, Am1, 2).isEmpty());
    EXPECT_TRUE(core->ClashAt(English3, Am1, 1).isEmpty());
    // The rows left out on marked cells still count as placed.
    EXPECT_EQ(core->LeftOutCount(Math1, engine::ptRegular), 1);
    EXPECT_EQ(core->LeftOutCount(Math2, engine::ptRegular), 0);
}
