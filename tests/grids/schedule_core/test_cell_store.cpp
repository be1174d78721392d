// The cell store of a timetable grid: periods and weekdays, conversions,
// the cells and their records, lesson texts, forbidden marks, the writes of
// single changes and the lock state.
#include "CoreFixture.h"

#include "core/data/QField.h"
#include "core/data/QMemTable.h"

using namespace engine;

// Holds what the cell store tests add to CoreFixture: one extra period row that only some of them
// want. Tests that don't call addLunchBreak run on the plain fixture school.
class CellStoreTest : public CoreFixture
{
protected:
    // A break the period list loads (no section number): 午休 between
    // 上午 and 下午.
    static constexpr int Lunch = 1250;
    // Call it before loadCore, as both tests that use it do, so that the core and the period list
    // see the same periods.
    void addLunchBreak()
    {
        // The id is written out in the SQL, so it has to stay equal to Lunch. With time_type 3 and
        // section_index 0 the row lands ahead of the afternoon periods, although 1250 is larger
        // than the id of 下午第1节 (301): the list order does not follow the ids.
        exec(QStringLiteral(
            "insert into school_section_period(id,name,time_type,section_index,is_course,active) "
            "values(1250,'午休',3,0,0,1);"));
    }
};

// Works on bare TScheduleGridData values, without school or store. It separates three parts of a
// cell: the slot (period and weekday), the lessons, and the marks with the rule. Each operation
// treats these parts differently.
TEST(ScheduleGridDataTest, ClearAddAssignAndSwap)
{
    // Every mark and the rule are set, so that a later check can tell a copied mark from a cleared
    // one.
    TScheduleGridData a;
    a.SectionPeriodId = 201;
    a.WeeklyId = 1;
    a.ClassHoursId = 6001;
    a.IsMarkedLesson = a.IsSwapRefused = a.IsMerged = a.IsFixed = a.IsCross = true;
    a.RuleKind = 1001;
    a.RuleText = QStringLiteral("全校禁排");
    // The first argument is the position in Lessons. A taken position refuses the new lesson and
    // keeps the old one, and gaps are allowed: 6001 at 0 and 6003 at 2 leave 1 empty.
    EXPECT_TRUE(a.AddLesson(0, 6001));
    EXPECT_FALSE(a.AddLesson(0, 6003)); // the position is taken
    EXPECT_TRUE(a.AddLesson(2, 6003));

    // b starts with its own slot and with IsFixed set. After the assignment without the slot it
    // keeps 301 on weekday 3, takes the lessons of a, and has lost its mark.
    TScheduleGridData b;
    b.SectionPeriodId = 301;
    b.WeeklyId = 3;
    b.IsFixed = true;
    TScheduleGridData::Assign(a, b, false);
    EXPECT_EQ(b.SectionPeriodId, 301);
    EXPECT_EQ(b.ClassHoursId, 6001);
    EXPECT_EQ(b.Lessons, (std::map<int, int>{{0, 6001}, {2, 6003}}));
    EXPECT_FALSE(b.IsFixed); // cleared, not copied
    EXPECT_EQ(b.RuleKind, 0);
    TScheduleGridData c;
    // With the last argument true the slot travels too, so c becomes a cell for period 201 on
    // weekday 1.
    TScheduleGridData::Assign(a, c, true);
    EXPECT_EQ(c.SectionPeriodId, 201);
    EXPECT_EQ(c.WeeklyId, 1);

    TScheduleGridData d;
    d.SectionPeriodId = 204;
    d.WeeklyId = 4;
    d.ClassHoursId = 6002;
    d.AddLesson(0, 6002);
    // Only the lessons change places. Slot, marks and rule stay where they were: a remains the
    // fixed cell at 201 with rule 1001 and now holds 6002, while d takes both lessons of a and
    // stays on weekday 4.
    TScheduleGridData::Swap(a, d);
    EXPECT_EQ(a.ClassHoursId, 6002);
    EXPECT_EQ(a.Lessons, (std::map<int, int>{{0, 6002}}));
    EXPECT_EQ(a.SectionPeriodId, 201);
    EXPECT_TRUE(a.IsFixed);
    EXPECT_EQ(a.RuleKind, 1001);
    EXPECT_EQ(d.Lessons.size(), 2u);
    EXPECT_EQ(d.WeeklyId, 4);

    // The slot survives Clear, so a cleared cell still matches the key it is stored under.
    a.Clear();
    EXPECT_EQ(a.SectionPeriodId, 201);
    EXPECT_EQ(a.WeeklyId, 1);
    EXPECT_EQ(a.ClassHoursId, 0);
    EXPECT_TRUE(a.Lessons.empty());
    EXPECT_FALSE(a.IsMarkedLesson || a.IsSwapRefused || a.IsMerged || a.IsFixed || a.IsCross);
    EXPECT_EQ(a.RuleKind, 0);
    EXPECT_TRUE(a.RuleText.isEmpty());
}

// Follows the two axes of the grid: which rows are loaded, where each axis starts in each
// orientation, and how ids turn into grid indexes and back. It needs only Core, the loaded rows
// and a layout, and no cells.
TEST_F(CellStoreTest, PeriodsWeekdaysAndConversionsInBothOrientations)
{
    addLunchBreak();
    auto core = loadCore(ScheduleMode::Scheduled);
    TScheduleCellData data;
    data.Core = core.get();
    EXPECT_TRUE(data.LoadPeriods());
    EXPECT_TRUE(data.LoadWeekdays(false));
    // 早读, 上午 1 3 4, 午休, 下午 1 2: breaks with a section number are
    // left out.
    QList<int> ids;
    for (const TWeekGridPeriod &p : data.PeriodRows())
        ids << p.Id;
    EXPECT_EQ(ids, (QList<int>{Reading, Am1, Am3, Am4, Lunch, Pm1, Pm2}));
    EXPECT_FALSE(ids.contains(202));         // inactive
    // Weekday rows cover the whole week whatever the active flag says, which is why the loop below
    // can expect index start + 6 to resolve.
    EXPECT_EQ(data.WeekdayRows().size(), 7); // inactive weekend days too
    EXPECT_EQ(data.Periods().RecordCount(), data.PeriodRows().size());

    // One layout with the axis starts it must give. With dateCol true, weekdays begin after the
    // fixed columns and periods after the fixed rows; with false the two are exchanged.
    struct Orientation {
        bool dateCol;
        int fixedCols, fixedRows, periodStart, weekdayStart;
    };
    // The first two layouts give the same starts, 1 and 2, from opposite settings. The third, with
    // 3 fixed columns and 2 fixed rows, moves both starts to 2 and 3, so a start that ignored the
    // layout would show.
    for (const Orientation o :
         {Orientation{true, 2, 1, 1, 2}, Orientation{false, 1, 2, 1, 2}, Orientation{true, 3, 2, 2, 3}}) {
        data.SetLayout(o.dateCol, o.fixedCols, o.fixedRows);
        EXPECT_EQ(data.PeriodAxisStart(), o.periodStart);
        EXPECT_EQ(data.WeekdayAxisStart(), o.weekdayStart);
        int index = -1, id = 0;
        ASSERT_TRUE(data.FindPeriodIndex(Lunch, index));
        // 午休 is the fifth row, so it sits four after the start: index 5 in the first two layouts
        // and 6 in the third.
        EXPECT_EQ(index, o.periodStart + 4);
        // The id is filled in even though the answer is false, so a caller has to go by the result
        // and not by a nonzero id.
        EXPECT_FALSE(data.PeriodIdAt(index, id)); // a break is no teaching period
        EXPECT_EQ(id, int(Lunch));
        ASSERT_TRUE(data.FindPeriodIndex(Am3, index));
        EXPECT_TRUE(data.PeriodIdAt(index, id));
        EXPECT_EQ(id, Am3);
        // The indexes just outside the axis on either side. With seven rows starting at 1, index 0
        // is a header and 8 is the first one past the end.
        EXPECT_FALSE(data.PeriodIdAt(o.periodStart - 1, id));
        EXPECT_FALSE(data.PeriodIdAt(o.periodStart + int(ids.size()), id));
        ASSERT_TRUE(data.FindWeekdayIndex(3, index));
        EXPECT_EQ(index, o.weekdayStart + 2);
        EXPECT_TRUE(data.WeekdayIdAt(index, id));
        EXPECT_EQ(id, 3);
        EXPECT_TRUE(data.WeekdayIdAt(o.weekdayStart + 6, id)); // Sunday, inactive, still a row
        EXPECT_FALSE(data.WeekdayIdAt(o.weekdayStart + 7, id));
        EXPECT_FALSE(data.WeekdayIdAt(o.weekdayStart - 1, id));
        EXPECT_FALSE(data.FindWeekdayIndex(9, index));
        EXPECT_FALSE(data.FindPeriodIndex(202, index));
        int w = 0, p = 0;
        // The weekday index comes out first and the period index second, whichever of them is the
        // column. An id without a row on either axis makes the lookup fail.
        EXPECT_TRUE(data.FindCellIndexes(Pm1, 2, w, p));
        EXPECT_EQ(w, o.weekdayStart + 1);
        EXPECT_FALSE(data.FindCellIndexes(202, 2, w, p));
    }
    int timeType = 0;
    // True is kept for teaching periods. 午休 answers false but still reports its time type, as with
    // PeriodIdAt above.
    EXPECT_TRUE(data.GetPeriodInfo(Pm1, timeType));
    EXPECT_EQ(timeType, 3);
    EXPECT_FALSE(data.GetPeriodInfo(Lunch, timeType));
    EXPECT_EQ(timeType, 3);
    EXPECT_FALSE(data.GetPeriodInfo(Break, timeType));
    EXPECT_FALSE(data.GetPeriodInfo(202, timeType));

    EXPECT_EQ(data.GetSlotCaption(Am3, 2), QStringLiteral("星期二上午第3节"));
    EXPECT_TRUE(data.GetSlotCaption(202, 2).isEmpty());
    EXPECT_TRUE(data.GetSlotCaption(Am3, 9).isEmpty());

    // Loading again replaces the rows instead of adding to them: had weekdays 1 to 7 remained, the
    // check for ids above 7 would fail.
    EXPECT_TRUE(data.LoadWeekdays(true));
    ASSERT_FALSE(data.WeekdayRows().isEmpty());
    for (const TWeekGridWeekday &w : data.WeekdayRows())
        EXPECT_GT(w.Id, 7);
}

TEST_F(CellStoreTest, CellsByIdsAndByIndexes)
{
    addLunchBreak();
    auto core = loadCore(ScheduleMode::Scheduled);
    auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Class, Class1);
    // There is one cell per teaching slot, days times periods per day. The added 午休 row takes a
    // place on the axis but adds no cell.
    EXPECT_EQ(data->Cells().size(), size_t(core->RuleStore().DayCount * core->RuleStore().PeriodsPerDay));
    int w = 0, p = 0;
    indexesOf(*data, Am1, 1, w, p);
    TScheduleGridData *cell = data->GetCellAt(w, p);
    ASSERT_NE(cell, nullptr);
    // Both lookups return the same object, so a change made through the indexes is seen through
    // the ids.
    EXPECT_EQ(cell, data->FindCell(Am1, 1));
    EXPECT_EQ(cell->ClassHoursId, Chinese1);
    int periodId = 0, weeklyId = 0, lesson = 0;
    EXPECT_TRUE(data->GetCellIds(w, p, periodId, weeklyId, lesson));
    EXPECT_EQ(periodId, Am1);
    EXPECT_EQ(weeklyId, 1);
    EXPECT_EQ(lesson, Chinese1);
    // A break row has an index but no cell.
    indexesOf(*data, Lunch, 1, w, p);
    EXPECT_EQ(data->GetCellAt(w, p), nullptr);
    EXPECT_FALSE(data->GetCellIds(w, p, periodId, weeklyId, lesson));
    EXPECT_FALSE(data->CellExists(Lunch, 1));
    EXPECT_EQ(data->FindCell(Lunch, 1), nullptr);
    EXPECT_EQ(data->GetCellAt(-1, 1), nullptr);

    // AddCell keeps the first cell of a slot.
    auto other = std::make_unique<TScheduleGridData>();
    other->ClassHoursId = 42;
    // The store takes the pointer over, but the slot already has a cell, so the newcomer with
    // lesson 42 is dropped and pointers to the first cell stay valid.
    data->AddCell(Am1, 1, std::move(other));
    EXPECT_EQ(data->FindCell(Am1, 1)->ClassHoursId, Chinese1);
    data->NewCell(Lunch, 1);
    ASSERT_TRUE(data->CellExists(Lunch, 1));
    EXPECT_EQ(data->FindCell(Lunch, 1)->SectionPeriodId, int(Lunch));
    // A cell at a break is still no cell of the grid.
    EXPECT_EQ(data->GetCellAt(w, p), nullptr);

    TScheduleGridData source;
    source.ClassHoursId = 6002;
    source.IsFixed = true;
    source.RuleKind = 2001;
    source.RuleText = QStringLiteral("互斥");
    source.AddLesson(0, 6002);
    // Lesson, marks and rule are copied, but the slot of the target is kept: source has no period
    // or weekday set, and copying those would break the match between cell and key.
    data->SetCellData(Am3, 1, source);
    const TScheduleGridData *set = data->FindCell(Am3, 1);
    EXPECT_EQ(set->ClassHoursId, 6002);
    EXPECT_TRUE(set->IsFixed);
    EXPECT_EQ(set->RuleKind, 2001);
    EXPECT_EQ(set->RuleText, QStringLiteral("互斥"));
    EXPECT_TRUE(set->Lessons.empty()); // the lessons are not the cell's data
    EXPECT_EQ(set->SectionPeriodId, Am3);
    data->SetCellData(202, 1, source); // no such cell: nothing
    EXPECT_FALSE(data->CellExists(202, 1));

    // Cells are emptied, not removed, and the one added at 午休 is among them. Each must still carry
    // the slot its key is built from.
    data->ClearCells();
    for (const auto &[key, c] : data->Cells()) {
        EXPECT_EQ(c->ClassHoursId, 0) << key.toStdString();
        EXPECT_EQ(key, ScheduleCellKey(c->SectionPeriodId, c->WeeklyId));
    }
    // A new layout throws all cells away, so the layout has to be set before cells are made or
    // filled, and pointers to cells do not outlive it.
    data->SetLayout(true, 2, 1);
    EXPECT_TRUE(data->Cells().empty());
}

TEST_F(CellStoreTest, LessonTextsAndCellRecordsOfClassAndTeacherGrids)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    auto classData = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Class, Class1);
    QString text;
    // The flag chooses between two lines and one. A class grid puts the course above the teacher;
    // the teacher grid further down puts the class above the course, since the grid's own object
    // needs no naming.
    EXPECT_TRUE(classData->LessonTextOf(Chinese1, true, text));
    EXPECT_EQ(text, QStringLiteral("语文\r\n张老师"));
    EXPECT_TRUE(classData->LessonTextOf(Chinese1, false, text));
    EXPECT_EQ(text, QStringLiteral("语文张老师"));
    // text still holds the previous lesson here, so the empty result shows that a failed lookup
    // clears it.
    EXPECT_FALSE(classData->LessonTextOf(9999, true, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(classData->LessonLabel(Math1, text));
    EXPECT_EQ(text, QStringLiteral("数学李老师"));

    auto teacherData = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Teacher, Zhang);
    EXPECT_TRUE(teacherData->LessonTextOf(Chinese1, true, text));
    EXPECT_EQ(text, QStringLiteral("初一(1)班\r\n语文"));

    // A teacher teaching the merged pair on Monday 上午第1节 shows both
    // classes and the course once.
    TScheduleGridData *pair = teacherData->FindCell(Am1, 1);
    ASSERT_NE(pair, nullptr);
    // Written out of order on purpose, but the map sorts by position, so 初一(1)班 is named before
    // 初一(2)班. The record's lesson id comes out as Chinese2, from the higher position, although
    // ClassHoursId is Chinese1.
    pair->Lessons = {{1, Chinese2}, {0, Chinese1}};
    pair->ClassHoursId = Chinese1;
    // With no lesson in the cell, the record shows the rule text in its place, with lesson id 0.
    TScheduleGridData *rule = teacherData->FindCell(Am3, 1);
    rule->RuleKind = 1006;
    rule->RuleText = QStringLiteral("张老师禁排");
    rule->ClassHoursId = 0;
    TScheduleGridData *unknown = teacherData->FindCell(Am4, 1);
    // The lesson without a record is passed over, and the known one after it supplies both id and
    // text.
    unknown->Lessons = {{0, 9999}, {1, Chinese4}};
    TQMemTable records;
    teacherData->BuildCellRecords(records);
    EXPECT_EQ(records.RecordCount(), int(teacherData->Cells().size()));
    QHash<QString, QPair<int, QString>> byKey;
    for (int r = 0; r < records.RecordCount(); ++r) {
        // Record numbers start at 1, hence r + 1.
        records.SetRecNo(r + 1);
        const int periodId = records.FieldByName(QStringLiteral("section_period_id"))->AsInteger();
        const int weeklyId = records.FieldByName(QStringLiteral("weekly_id"))->AsInteger();
        int w = 0, p = 0;
        ASSERT_TRUE(teacherData->FindCellIndexes(periodId, weeklyId, w, p));
        // The layout of makeStore puts weekdays across and periods down, so col is the weekday
        // index and row the period index.
        EXPECT_EQ(records.FieldByName(QStringLiteral("col"))->AsInteger(), w);
        EXPECT_EQ(records.FieldByName(QStringLiteral("row"))->AsInteger(), p);
        byKey.insert(ScheduleCellKey(periodId, weeklyId),
                     {records.FieldByName(QStringLiteral("class_hours_id"))->AsInteger(),
                      records.FieldByName(QStringLiteral("display_name"))->AsString()});
    }
    EXPECT_EQ(byKey.value(ScheduleCellKey(Am1, 1)),
              qMakePair(int(Chinese2), QStringLiteral("初一(1)班、初一(2)班\r\n语文")));
    EXPECT_EQ(byKey.value(ScheduleCellKey(Am3, 1)), qMakePair(0, QStringLiteral("张老师禁排")));
    EXPECT_EQ(byKey.value(ScheduleCellKey(Am4, 1)),
              qMakePair(int(Chinese4), QStringLiteral("初一(4)班\r\n语文")));
    EXPECT_EQ(byKey.value(ScheduleCellKey(Reading, 2)),
              qMakePair(int(Chinese4), QStringLiteral("初一(4)班\r\n语文")));
    EXPECT_EQ(byKey.value(ScheduleCellKey(Pm2, 2)), qMakePair(0, QString()));
}

TEST_F(CellStoreTest, MarkForbiddenCellsMarksSchoolWideAndClassSlots)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Class, Class1);
    // Collects only the cells with a rule, so comparing the whole map also proves that no other
    // slot was marked.
    auto kinds = [&data] {
        QMap<QString, int> marked;
        for (const auto &[key, cell] : data->Cells())
            if (cell->RuleKind)
                marked.insert(key, cell->RuleKind);
        return marked;
    };
    // Class id 0 asks for the school-wide slots alone; a real class id adds that class's own slots
    // with kind 1002.
    data->MarkForbiddenCells(0);
    EXPECT_EQ(kinds(), (QMap<QString, int>{{ScheduleCellKey(Pm2, 5), 1001}}));
    EXPECT_FALSE(data->FindCell(Pm2, 5)->RuleText.isEmpty());
    EXPECT_EQ(data->FindCell(Am1, 1)->ClassHoursId, 0); // cleared first
    data->MarkForbiddenCells(Class1);
    EXPECT_EQ(kinds(),
              (QMap<QString, int>{{ScheduleCellKey(Pm2, 5), 1001}, {ScheduleCellKey(Am4, 4), 1002}}));
    EXPECT_EQ(data->FindCell(Am4, 4)->RuleText,
              QString::fromStdString(core->RuleStore().GetClassSlotLabel(Class1, Am4, 4)));
    // The mark that 1班 had on Thursday 上午第4节 is gone, because each call starts from cleared cells.
    data->MarkForbiddenCells(Class2);
    EXPECT_EQ(kinds(), (QMap<QString, int>{{ScheduleCellKey(Pm2, 5), 1001}}));
}

// SaveCellChange writes the database only. Each step therefore changes the working timetable first
// with SetCellValue, then saves, then compares the two sets of lessons.
TEST_F(CellStoreTest, AcceptedChangesLeaveTheStoredRowsEqualToTheWorkingTimetable)
{
    for (int mode : {ScheduleMode::Fixed, ScheduleMode::Scheduled}) {
        SCOPED_TRACE(mode);
        auto core = loadCore(mode);
        auto data = makeStore(*core, mode, ScheduleObject::Class, Class3);
        ASSERT_EQ(sorted(storedLessons(*core, mode)), sorted(workingLessons(*core)));
        QString msg;
        // Placed on a free slot: a new row.
        ASSERT_TRUE(core->SetCellValue(Class3, Am3, 3, English3));
        EXPECT_TRUE(data->SaveCellChange(1, ScheduleAction::Place, Am3, 3, Am3, 3, English3, 0, &msg))
            << msg.toStdString();
        EXPECT_EQ(sorted(storedLessons(*core, mode)), sorted(workingLessons(*core)));
        // Counted after the insert, so that taking the lesson out can be shown to reuse the row
        // instead of deleting it or adding another.
        const int rows = count(QStringLiteral("course_timetable"));
        // Taken out: the same row, now 0.
        ASSERT_TRUE(core->SetCellValue(Class3, Am3, 3, 0));
        EXPECT_TRUE(data->SaveCellChange(1, ScheduleAction::Place, Am3, 3, Am3, 3, 0, English3));
        EXPECT_EQ(sorted(storedLessons(*core, mode)), sorted(workingLessons(*core)));
        EXPECT_EQ(count(QStringLiteral("course_timetable")), rows);
        // Undo of the take-out puts the old lesson back.
        ASSERT_TRUE(core->SetCellValue(Class3, Am3, 3, English3));
        // An undo passes the same lesson and old lesson as the change it reverses; Restore makes
        // the old one, English3, the value that is stored.
        EXPECT_TRUE(data->SaveCellChange(1, ScheduleAction::Restore, Am3, 3, Am3, 3, 0, English3));
        EXPECT_EQ(sorted(storedLessons(*core, mode)), sorted(workingLessons(*core)));
        // A move: both slots read back from the working timetable.
        ASSERT_TRUE(core->SetCellValue(Class3, Am3, 3, 0));
        ASSERT_TRUE(core->SetCellValue(Class3, Pm2, 4, English3));
        EXPECT_TRUE(data->SaveCellChange(2, ScheduleAction::Swap, Am3, 3, Pm2, 4, English3, 0));
        EXPECT_EQ(sorted(storedLessons(*core, mode)), sorted(workingLessons(*core)));
        EXPECT_EQ(count(QStringLiteral("course_timetable"),
                        QStringLiteral("schedule_type=%1 and class_id=2003 and section_period_id=203 and "
                                       "weekly_id=3 and class_hours_id=0")
                            .arg(mode)),
                  1);
        // A slot forbidden school-wide is stored as free.
        ASSERT_TRUE(core->SetCellValue(Class3, Pm2, 4, 0));
        ASSERT_TRUE(core->SetCellValue(Class3, Am4, 4, English3));
        // 下午第2节 on Thursday is not one of the two slots passed, so its stored row still holds
        // English3 although memory is already free. The Place call below brings that row into line
        // before the sets are compared again.
        EXPECT_TRUE(data->SaveCellChange(2, ScheduleAction::Swap, Pm2, 5, Am4, 4, English3, 0));
        EXPECT_EQ(count(QStringLiteral("course_timetable"),
                        QStringLiteral("schedule_type=%1 and class_id=2003 and section_period_id=302 and "
                                       "weekly_id=5 and class_hours_id=0")
                            .arg(mode)),
                  1);
        ASSERT_TRUE(data->SaveCellChange(1, ScheduleAction::Place, Pm2, 4, Pm2, 4, 0, English3));
        EXPECT_EQ(sorted(storedLessons(*core, mode)), sorted(workingLessons(*core)));
        // Rows of the other schedule type are never touched.
        const int other = mode == 1 ? 2 : 1;
        // 3班 starts with one row of the scheduled type and none of the fixed type, and these
        // counts must be the same after all the writes.
        EXPECT_EQ(count(QStringLiteral("course_timetable"),
                        QStringLiteral("schedule_type=%1 and class_id=2003").arg(other)),
                  other == 2 ? 1 : 0);
        // Puts the rows of 3班 back as they were for the mode just run. The insert's condition
        // holds only for mode 2, so the fixed mode ends with no row.
        exec(QStringLiteral("delete from course_timetable where class_id=2003 and schedule_type=%1;"
                            "insert into course_timetable(schedule_type,class_id,section_period_id,weekly_id,"
                            "class_hours_id) select 2,2003,201,1,6004 where %1=2;")
                 .arg(mode));
    }
}

// Two kinds of failure: calls refused before anything is written, which stay silent, and a write
// the database rejects, which is reported. Neither may alter stored rows or the working timetable.
TEST_F(CellStoreTest, RefusedAndFailedWritesLeaveRowsAndMemoryAsBefore)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Class, Class3);
    // Placed in memory and deliberately not saved, so a call that wrote despite its refusal would
    // add a row and change the dump.
    ASSERT_TRUE(core->SetCellValue(Class3, Am3, 3, English3));
    const std::vector<int32_t> genes = core->Individual().Genes;
    const QString before = dump(QStringLiteral("course_timetable"));

    struct Case {
        const char *name;
        int mode, count, action, periodA, weeklyA, periodB, weeklyB, lesson, old;
    };
    const Case cases[] = {
        {"swap orders", ScheduleMode::TempSwap, 1, ScheduleAction::Place, Am3, 3, Am3, 3, English3, 0},
        {"swap orders, two cells", ScheduleMode::TempSwap, 2, ScheduleAction::Swap, Am3, 3, Am1, 1, English3,
         0},
        {"substitutes", ScheduleMode::Substitute, 1, ScheduleAction::Place, Am3, 3, Am3, 3, English3, 0},
        {"substitutes, undo", ScheduleMode::Substitute, 1, ScheduleAction::Restore, Am3, 3, Am3, 3, 0,
         English3},
        {"no mode", 0, 1, ScheduleAction::Place, Am3, 3, Am3, 3, English3, 0},
        {"unknown lesson", ScheduleMode::Scheduled, 1, ScheduleAction::Place, Am3, 3, Am3, 3, 9999, 0},
        {"no lesson", ScheduleMode::Scheduled, 1, ScheduleAction::Place, Am3, 3, Am3, 3, 0, 0},
        {"unknown slot A", ScheduleMode::Scheduled, 2, ScheduleAction::Swap, 202, 3, Am3, 3, English3, 0},
        {"unknown slot B", ScheduleMode::Scheduled, 2, ScheduleAction::Swap, Am3, 3, Break, 3, English3, 0},
    };
    for (const Case &c : cases) {
        data->ScheduleMode = c.mode;
        // Created anew for each case, so a message can be traced to the case that showed it.
        TShownMessages shown;
        EXPECT_FALSE(data->SaveCellChange(c.count, c.action, c.periodA, c.weeklyA, c.periodB, c.weeklyB,
                                          c.lesson, c.old))
            << c.name;
        EXPECT_EQ(dump(QStringLiteral("course_timetable")), before) << c.name;
        EXPECT_TRUE(shown.Boxes.isEmpty() && shown.Texts.isEmpty()) << c.name;
    }
    EXPECT_EQ(core->Individual().Genes, genes);

    // The write itself fails: the data layer says so, nothing is half-written.
    data->ScheduleMode = ScheduleMode::Scheduled;
    ASSERT_TRUE(core->SetCellValue(Class3, Pm1, 2, English3));
    const std::vector<int32_t> changed = core->Individual().Genes;
    // Only the insert for 下午第1节 (301) fails. In SQLite, raise(abort) undoes just the failing
    // statement, so a row already written for 上午第3节 would remain unless the whole save is rolled
    // back; the unchanged dump shows it is.
    exec(QStringLiteral("create trigger fail_second before insert on course_timetable "
                        "when new.section_period_id=301 begin select raise(abort,'磁盘已满'); end;"));
    TShownMessages shown;
    QString msg;
    EXPECT_FALSE(data->SaveCellChange(2, ScheduleAction::Swap, Am3, 3, Pm1, 2, English3, 0, &msg));
    EXPECT_EQ(dump(QStringLiteral("course_timetable")), before);
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_FALSE(shown.Boxes.isEmpty() && shown.Texts.isEmpty());
    // A failed save does not undo the change in memory: English3 still stands in both slots.
    // Taking it back is left to the caller.
    EXPECT_EQ(core->Individual().Genes, changed);
}

// ObjectKind decides the table, the class or the teacher one, and the id picks the row. No cells
// or layout are needed. Each flag is read back from the database.
TEST_F(CellStoreTest, SetLockStateWritesTheShownClassOrTeacher)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    TScheduleCellData data;
    data.Core = core.get();
    struct Case {
        int kind, id;
        bool locked, written;
        const char *table;
    };
    const Case cases[] = {
        {ScheduleObject::Class, Class1, true, true, "school_class"},
        {ScheduleObject::Class, Class3, false, true, "school_class"},
        {ScheduleObject::Teacher, Zhao, true, true, "course_teacher"},
        {ScheduleObject::Teacher, Zhao, false, true, "course_teacher"},
    };
    for (const Case &c : cases) {
        data.ObjectKind = c.kind;
        EXPECT_EQ(data.SetLockState(c.id, c.locked), c.written);
        EXPECT_EQ(value(QStringLiteral("select is_locked from %1 where id=%2")
                            .arg(QString::fromLatin1(c.table))
                            .arg(c.id))
                      .toInt(),
                  c.locked ? 1 : 0)
            << c.table << c.id;
    }
    // Taken after the accepted writes, so the comparison covers only the two refused calls: one
    // without an object id and one without an object kind.
    const QString classes = dump(QStringLiteral("school_class"));
    const QString teachers = dump(QStringLiteral("course_teacher"));
    data.ObjectKind = ScheduleObject::Class;
    EXPECT_FALSE(data.SetLockState(0, true));
    data.ObjectKind = 0;
    EXPECT_FALSE(data.SetLockState(Class1, false));
    EXPECT_EQ(dump(QStringLiteral("school_class")), classes);
    EXPECT_EQ(dump(QStringLiteral("course_teacher")), teachers);
}

TEST_F(CellStoreTest, FireCellImageReachesTheHandlerWhenThereIsOne)
{
    TScheduleCellData data;
    data.FireCellImage(2, 1, 8, 2); // no handler: nothing
    QList<QList<int>> calls;
    data.OnCellImage = [&calls](int x, int y, int kind, int tag) { calls << QList<int>{x, y, kind, tag}; };
    data.FireCellImage(3, 4, 7, 2);
    // Exactly one call arrives, with the arguments in the order given. The earlier one, made
    // before there was a handler, was dropped and not kept for later.
    EXPECT_EQ(calls, (QList<QList<int>>{{3, 4, 7, 2}}));
}
