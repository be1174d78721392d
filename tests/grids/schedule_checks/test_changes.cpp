// The changes the checks guard: the chosen lesson put into a cell and taken
// out again, and two cells swapped with the merged group's write order.
#include "CheckCases.h"
#include "ScheduleFixture.h"

#include <gtest/gtest.h>

namespace
{

using F = ScheduleFixture;

std::map<int, int> LessonsOf(const TScheduleGridData &cell)
{
    return cell.Lessons;
}

TEST_F(ScheduleFixture, DoubleClickPutsTheChosenLessonInAndTakesItOut)
{
    for (int mode : {ScheduleMode::Fixed, ScheduleMode::Scheduled}) {
        auto core = loadCore(mode);
        auto data = makeStore(*core, mode, ScheduleObject::Class, Class2);
        data->SetChosenLesson(Chinese2);
        int w = 0, p = 0;
        indexesOf(*data, Pm1, 2, w, p);
        int periodId = 0;
        TScheduleGridData before, after;
        QString message = QStringLiteral("stale");
        ASSERT_TRUE(data->PlaceChosenLesson(w, p, periodId, before, after, message)) << message.toStdString();
        EXPECT_TRUE(message.isEmpty());
        EXPECT_EQ(periodId, int(Pm1));
        EXPECT_EQ(before.ClassHoursId, 0);
        EXPECT_TRUE(before.Lessons.empty());
        EXPECT_EQ(after.ClassHoursId, int(Chinese2));
        EXPECT_EQ(LessonsOf(after), (std::map<int, int>{{0, Chinese2}}));
        EXPECT_EQ(after.SectionPeriodId, int(Pm1));
        EXPECT_EQ(after.WeeklyId, 2);
        EXPECT_EQ(geneAt(*core, Class2, Pm1, 2), int(Chinese2));
        EXPECT_EQ(cellOf(*data, Pm1, 2)->ClassHoursId, int(Chinese2));

        // Again: out, the "已排完" test does not apply.
        ASSERT_TRUE(data->PlaceChosenLesson(w, p, periodId, before, after, message)) << message.toStdString();
        EXPECT_EQ(before.ClassHoursId, int(Chinese2));
        EXPECT_EQ(after.ClassHoursId, 0);
        EXPECT_TRUE(after.Lessons.empty());
        EXPECT_EQ(geneAt(*core, Class2, Pm1, 2), 0);
        EXPECT_EQ(cellOf(*data, Pm1, 2)->ClassHoursId, 0);
    }
}

TEST_F(ScheduleFixture, ARefusedDoubleClickChangesNothing)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Class, Class1);
    data->SetChosenLesson(Chinese1);
    int w = 0, p = 0;
    indexesOf(*data, Am3, 2, w, p);
    const auto genes = core->Individual().Genes;
    int periodId = 0;
    TScheduleGridData before, after;
    before.ClassHoursId = after.ClassHoursId = -7;
    QString message;
    EXPECT_FALSE(data->PlaceChosenLesson(w, p, periodId, before, after, message));
    EXPECT_EQ(message.toStdString(), "【星期二上午第3节】已排【初一(1)班】课程【李老师数学】，操作被取消");
    EXPECT_EQ(periodId, int(Am3));
    EXPECT_EQ(before.ClassHoursId, -7);
    EXPECT_EQ(after.ClassHoursId, -7);
    EXPECT_EQ(core->Individual().Genes, genes);
    EXPECT_EQ(cellOf(*data, Am3, 2)->ClassHoursId, int(Math1));

    // No cell at the indexes, no chosen lesson: nothing happens.
    EXPECT_FALSE(data->PlaceChosenLesson(99, 99, periodId, before, after, message));
    data->SetChosenLesson(0);
    EXPECT_FALSE(data->ToggleChosenLesson(*cellOf(*data, Pm1, 2)));
    EXPECT_EQ(core->Individual().Genes, genes);
}

// On a teacher grid a slot may hold the lessons of a merged pair: taking one
// out leaves the other, in the working timetable and in the cell.
TEST_F(ScheduleFixture, TakingOutOneLessonOfAMergedSlotKeepsTheOther)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Teacher, Zhang);
    TScheduleGridData *cell = cellOf(*data, Am1, 1);
    ASSERT_EQ(LessonsOf(*cell), (std::map<int, int>{{0, Chinese1}, {1, Chinese2}}));
    data->SetChosenLesson(Chinese2);
    int w = 0, p = 0;
    indexesOf(*data, Am1, 1, w, p);
    int periodId = 0;
    TScheduleGridData before, after;
    QString message;
    ASSERT_TRUE(data->PlaceChosenLesson(w, p, periodId, before, after, message)) << message.toStdString();
    EXPECT_EQ(geneAt(*core, Class2, Am1, 1), 0);
    EXPECT_EQ(geneAt(*core, Class1, Am1, 1), int(Chinese1));
    EXPECT_EQ(LessonsOf(after), (std::map<int, int>{{0, Chinese1}}));
    EXPECT_EQ(after.ClassHoursId, int(Chinese1));

    // And back in beside its partner: members of one group never clash.
    ASSERT_TRUE(data->PlaceChosenLesson(w, p, periodId, before, after, message)) << message.toStdString();
    EXPECT_EQ(geneAt(*core, Class2, Am1, 1), int(Chinese2));
    EXPECT_EQ(LessonsOf(after), (std::map<int, int>{{0, Chinese1}, {1, Chinese2}}));
}

struct TSwapResult {
    int SourcePeriod = 0, TargetPeriod = 0, SourceWeekly = 0, TargetWeekly = 0;
    int SourceLesson = 0, TargetLesson = 0;
    TScheduleGridData SourceBefore, TargetBefore;
    bool Swapped = false;
};

TSwapResult SwapSlots(TScheduleCellData &data, int sourcePeriod, int sourceWeekly, int targetPeriod,
                      int targetWeekly)
{
    int sw = 0, sp = 0, tw = 0, tp = 0;
    EXPECT_TRUE(data.FindCellIndexes(sourcePeriod, sourceWeekly, sw, sp));
    EXPECT_TRUE(data.FindCellIndexes(targetPeriod, targetWeekly, tw, tp));
    TSwapResult r;
    r.Swapped = data.SwapAt(sw, sp, tw, tp, r.SourcePeriod, r.TargetPeriod, r.SourceWeekly, r.TargetWeekly,
                            r.SourceLesson, r.TargetLesson, r.SourceBefore, r.TargetBefore);
    return r;
}

TEST_F(ScheduleFixture, SwapExchangesTheLessonsInTheTimetableAndTheCells)
{
    for (int mode : {ScheduleMode::Fixed, ScheduleMode::Scheduled}) {
        auto core = loadCore(mode);
        core->SetCellValue(Class1, Pm1, 3, Chinese1);
        core->SetCellValue(Class1, Am4, 1, Math1);
        auto data = makeStore(*core, mode, ScheduleObject::Class, Class1);
        const TSwapResult r = SwapSlots(*data, Pm1, 3, Am4, 1);
        ASSERT_TRUE(r.Swapped) << mode;
        EXPECT_EQ(r.SourcePeriod, int(Pm1));
        EXPECT_EQ(r.SourceWeekly, 3);
        EXPECT_EQ(r.TargetPeriod, int(Am4));
        EXPECT_EQ(r.TargetWeekly, 1);
        EXPECT_EQ(r.SourceLesson, int(Chinese1));
        EXPECT_EQ(r.TargetLesson, int(Math1));
        EXPECT_EQ(r.SourceBefore.ClassHoursId, int(Chinese1));
        EXPECT_EQ(r.TargetBefore.ClassHoursId, int(Math1));
        EXPECT_EQ(geneAt(*core, Class1, Pm1, 3), int(Math1));
        EXPECT_EQ(geneAt(*core, Class1, Am4, 1), int(Chinese1));
        EXPECT_EQ(cellOf(*data, Pm1, 3)->ClassHoursId, int(Math1));
        EXPECT_EQ(LessonsOf(*cellOf(*data, Am4, 1)), (std::map<int, int>{{0, Chinese1}}));

        // Refused: nothing moves (the school-wide forbidden Friday slot).
        const auto genes = core->Individual().Genes;
        EXPECT_FALSE(SwapSlots(*data, Am4, 1, Pm2, 5).Swapped);
        EXPECT_EQ(core->Individual().Genes, genes);
        EXPECT_EQ(cellOf(*data, Am4, 1)->ClassHoursId, int(Chinese1));
    }
}

// A drop onto a teacher's empty cell where the lesson's class has another
// teacher's lesson exchanges the two lessons of that class.
TEST_F(ScheduleFixture, SwapOnATeacherGridWritesBothSlotsForTheLessonsClass)
{
    auto core = loadCore(ScheduleMode::Fixed);
    core->SetCellValue(Class1, Pm1, 3, Chinese1);
    auto data = makeStore(*core, ScheduleMode::Fixed, ScheduleObject::Teacher, Zhang);
    const auto others = [&] {
        return std::vector<int>{geneAt(*core, Class2, Pm1, 3), geneAt(*core, Class2, Am3, 2),
                                geneAt(*core, Class4, Pm1, 3), geneAt(*core, Class4, Am3, 2)};
    };
    const auto before = others();
    const TSwapResult r = SwapSlots(*data, Pm1, 3, Am3, 2);
    ASSERT_TRUE(r.Swapped);
    EXPECT_EQ(r.SourceLesson, int(Chinese1));
    EXPECT_EQ(r.TargetLesson, int(Math1));
    EXPECT_EQ(geneAt(*core, Class1, Pm1, 3), int(Math1));
    EXPECT_EQ(geneAt(*core, Class1, Am3, 2), int(Chinese1));
    EXPECT_EQ(others(), before);
    // The teacher's grid: the lesson moved, the source is the teacher's no more.
    EXPECT_EQ(cellOf(*data, Am3, 2)->ClassHoursId, int(Chinese1));
    EXPECT_EQ(cellOf(*data, Pm1, 3)->ClassHoursId, 0);
}

// The merged pair is needed together once a week: which slot counts as the
// group's depends on whether its member leaves before or after it arrives.
class SwapWriteOrder : public ScheduleFixture
{
protected:
    void SetUp() override
    {
        ScheduleFixture::SetUp();
        exec(QStringLiteral("update course_class_merge set single_qty=1 where id=8001"));
    }
    static bool GroupAt(TScheduleCore &core, int periodId, int weeklyId)
    {
        int32_t day = 0, period = 0;
        EXPECT_TRUE(core.RuleStore().IdsToDayPeriod(weeklyId, periodId, day, period));
        return core.Individual().IsMergedGroupAt(Chinese1, day, period);
    }
};

// A's group stands at the source: the source is written first, so the group
// leaves its slot before A arrives beside its partner and the new slot is
// the group's.
TEST_F(SwapWriteOrder, SourceFirstWhenTheMovedLessonsGroupStandsThere)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    ASSERT_TRUE(GroupAt(*core, Am1, 1));
    core->SetCellValue(Class2, Pm1, 4, Chinese2);
    auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Class, Class1);
    const TSwapResult r = SwapSlots(*data, Am1, 1, Pm1, 4);
    ASSERT_TRUE(r.Swapped);
    EXPECT_EQ(r.TargetLesson, 0);
    EXPECT_EQ(geneAt(*core, Class1, Am1, 1), 0);
    EXPECT_EQ(geneAt(*core, Class1, Pm1, 4), int(Chinese1));
    EXPECT_TRUE(GroupAt(*core, Pm1, 4));
    EXPECT_FALSE(GroupAt(*core, Am1, 1));
}

// B's group stands at the target: the target is written first, so the group
// leaves it before B arrives beside its partner at the source.
TEST_F(SwapWriteOrder, TargetFirstWhenTheDisplacedLessonsGroupStandsThere)
{
    auto core = loadCore(ScheduleMode::Scheduled);
    core->SetCellValue(Class1, Pm1, 4, Math1);
    core->SetCellValue(Class2, Pm1, 4, Chinese2);
    auto data = makeStore(*core, ScheduleMode::Scheduled, ScheduleObject::Class, Class1);
    const TSwapResult r = SwapSlots(*data, Pm1, 4, Am1, 1);
    ASSERT_TRUE(r.Swapped);
    EXPECT_EQ(r.SourceLesson, int(Math1));
    EXPECT_EQ(r.TargetLesson, int(Chinese1));
    EXPECT_EQ(geneAt(*core, Class1, Am1, 1), int(Math1));
    EXPECT_EQ(geneAt(*core, Class1, Pm1, 4), int(Chinese1));
    EXPECT_TRUE(GroupAt(*core, Pm1, 4));
    EXPECT_FALSE(GroupAt(*core, Am1, 1));
}

} // namespace
