// The builder puts a merged group on a day that keeps its teacher within
// the daily limit when one has room, and still places the group when none
// has: a group is never left out for a limit. The limit check counts a
// teacher's period once, however many members of a group stand in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/search/Fitness.h"
#include "engine/timetable/Individual.h"

#include "BuilderSchool.h"

using namespace engine;
using buildertest::RegularLesson;
using buildertest::RegularWeek;

namespace
{

struct TMergedLimitCase {
    const char *Name;
    int32_t Periods;            // regular periods a day, over 2 days
    int32_t Singles;            // the group's single periods
    int32_t BlockLength;        // one block of this length, 0 for none
    int32_t Limit;              // the teacher's most periods a day
    std::vector<int32_t> Fixed; // days on which lesson 3 stands fixed in period 1
    int32_t GroupDay;           // the day the group must take, 0 for either
    int32_t DailyPenalty;       // the daily-limit term afterwards
};

// Teacher 9 teaches classes 1 and 2 together (lessons 1 and 2, merged group
// 50) and class 3 alone (lesson 3, fixed in period 1 of the listed days).
// Lessons of at most one period a day, each with a teacher of its own, fill
// each class's week.
struct TMergedLimitSchool {
    TClassManager store;

    explicit TMergedLimitSchool(const TMergedLimitCase &c)
    {
        RegularWeek(store, 2, c.Periods, 3);
        const int32_t hours = c.Singles + c.BlockLength;
        const int32_t week = 2 * c.Periods;
        RegularLesson(store, 1, 1, 9, hours);
        RegularLesson(store, 2, 2, 9, hours);
        RegularLesson(store, 3, 3, 9, int32_t(c.Fixed.size()));
        Fill(1, week - hours);
        Fill(2, week - hours);
        Fill(3, week - int32_t(c.Fixed.size()));
        const int32_t every[1] = {2};
        const int32_t all[3] = {1, 2, 3};
        store.AddMutexGroup(every, all);
        const int32_t merged[2] = {1, 2};
        store.AddMergedGroup(50, c.Singles, c.BlockLength > 0 ? 1 : 0, c.BlockLength, 0, 0, 0, 0, 0, 0,
                             merged);
        std::vector<TIntArray> fixed;
        for (int32_t day : c.Fixed)
            fixed.push_back(TIntArray{3, day, 1});
        store.AddFixedPlacements(fixed);
        store.SetDayLimit(RuleKind::TeacherLimit, 9, 0, c.Limit);
    }

private:
    void Fill(int32_t classId, int32_t cells)
    {
        for (int32_t lesson = 10 * classId + 1; cells > 0; ++lesson) {
            const int32_t hours = std::min(cells, 2);
            RegularLesson(store, lesson, classId, 100 + lesson, hours);
            cells -= hours;
        }
    }
};

void PrintTo(const TMergedLimitCase &c, std::ostream *os)
{
    *os << c.Name;
}

class MergedLimitTest : public ::testing::TestWithParam<TMergedLimitCase>
{
};

} // namespace

TEST_P(MergedLimitTest, GroupStaysWithinTheTeachersDailyLimitWhereADayAllows)
{
    const TMergedLimitCase &c = GetParam();
    TMergedLimitSchool school(c);
    TScheduleWorker worker;
    worker.RuleStore = &school.store;
    const int32_t hours = c.Singles + c.BlockLength;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        RandSeed(seed);
        TIndividual ind(&school.store);
        worker.BuildIndividual(ind);
        worker.Repair(ind); // fills the classes' weeks around the group
        // the group stands whole: both members at the same cells
        for (int32_t d = 1; d <= 2; ++d) {
            EXPECT_EQ(ind.CountLessonDaySlots(1, d), ind.CountLessonDaySlots(2, d)) << "seed " << seed;
            if (c.GroupDay > 0 && d != c.GroupDay) {
                EXPECT_EQ(ind.CountLessonDaySlots(1, d), 0) << "seed " << seed << " day " << d;
            }
        }
        EXPECT_EQ(ind.CountLessonTypeSlots(1, ptRegular), hours) << "seed " << seed;
        EXPECT_EQ(ind.CountLessonTypeSlots(2, ptRegular), hours) << "seed " << seed;
        EXPECT_EQ(DailyLimitPenalty(ind), c.DailyPenalty) << "seed " << seed;
        EXPECT_EQ(CalcFitness(ind), c.DailyPenalty) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MergedLimitTest,
                         ::testing::Values(
                             // day 1 already holds the teacher's one period: the group takes day 2
                             TMergedLimitCase{"SingleAvoidsTheFullDay", 2, 1, 0, 1, {1}, 2, 0},
                             // a double period fits the limit of 2 only on the day without lesson 3
                             TMergedLimitCase{"BlockAvoidsTheFullDay", 3, 0, 2, 2, {1}, 2, 0},
                             // both days are full: the group is still placed, one period beyond
                             TMergedLimitCase{"SingleFallsBackWhenEveryDayIsFull", 2, 1, 0, 1, {1, 2}, 0, 30},
                             TMergedLimitCase{"BlockFallsBackWhenEveryDayIsFull", 3, 0, 2, 2, {1, 2}, 0, 30}),
                         [](const ::testing::TestParamInfo<TMergedLimitCase> &info) {
                             return std::string(info.param.Name);
                         });

TEST(MergedLimitCheckTest, SecondMemberAddsNoPeriodToTheTeachersDay)
{
    // Limit 2: lesson 3 on day 1 and the group's period make the teacher's
    // two periods; the second member stands beside the first in the same one.
    TMergedLimitSchool school(TMergedLimitCase{"AtTheLimit", 2, 1, 0, 2, {1}, 0, 0});
    TIndividual ind(&school.store);
    ASSERT_TRUE(ind.PlaceLesson(3, 1, 1, false));
    ASSERT_TRUE(ind.PlaceLesson(1, 1, 2, false));
    EXPECT_TRUE(ind.CanPlace(2, 1, 2, true, true));
    EXPECT_FALSE(ind.BreaksLimitsAt(2, 1, 2));
    // a period of its own would be a third
    TMergedLimitSchool other(TMergedLimitCase{"BeyondTheLimit", 2, 1, 0, 1, {1}, 0, 0});
    TIndividual beyond(&other.store);
    ASSERT_TRUE(beyond.PlaceLesson(3, 1, 1, false));
    EXPECT_TRUE(beyond.BreaksLimitsAt(1, 1, 2));
}
