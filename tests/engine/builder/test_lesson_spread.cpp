// Spreading a finished week: a lesson standing twice on a day while it has
// a day of its own left moves there, into a free cell or by trading cells
// with another lesson of its class; every period stays placed and no rule
// is broken. Where the school allows a course twice a day, or the rules
// leave the lesson too few days, nothing moves.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "BuilderSchool.h"
#include "engine/builder/LessonSpread.h"
#include "engine/search/Fitness.h"
#include "engine/search/LessonUnits.h"

using namespace buildertest;

namespace
{

const TPeriodType kRegular[1] = {ptRegular};

struct TCase {
    const char *Name;
    int Periods; // a day, over five days, one class
    // lesson -> periods a week; teachers of their own
    std::vector<std::pair<int32_t, int32_t>> Lessons;
    std::vector<std::vector<int32_t>> Rows; // day by day
    std::function<void(TClassManager &)> Rules;
    int32_t ClumpsBefore;
    int32_t ClumpsAfter;
};

const TCase kCases[] = {
    {"a single period goes to a free cell of a day without the lesson",
     2,
     {{1, 3}, {2, 2}},
     {{1, 1}, {1, 0}, {2, 0}, {2, 0}, {0, 0}},
     nullptr,
     1,
     0},
    {"a single period trades cells with a lesson that is short of a day of its own",
     2,
     {{1, 3}, {2, 5}, {3, 2}},
     {{1, 1}, {1, 2}, {2, 3}, {2, 3}, {2, 2}},
     nullptr,
     2,
     0},
    {"the school allows a course twice a day",
     2,
     {{1, 3}, {2, 2}},
     {{1, 1}, {1, 0}, {2, 0}, {2, 0}, {0, 0}},
     [](TClassManager &s) { s.DailyDuplicateCourse = true; },
     0,
     0},
    {"the teacher is free on two days for three periods",
     2,
     {{1, 3}, {2, 2}},
     {{1, 1}, {1, 0}, {2, 0}, {2, 0}, {0, 0}},
     [](TClassManager &s) {
         const int32_t lesson[1] = {1};
         for (int d = 3; d <= 5; ++d)
             for (int p = 1; p <= 2; ++p)
                 s.AddForbiddenLessons(d, p, lesson, 1, 1006);
     },
     0,
     0},
    // 课1 may take neither the free cells nor 星期五; 课2, which could make
    // way for it, may take neither 星期一 nor the free cells (and, with four
    // days for five periods, counts no clump of its own)
    {"no cell of a day without the lesson keeps every rule",
     2,
     {{1, 3}, {2, 5}},
     {{1, 1}, {1, 2}, {2, 0}, {2, 0}, {2, 2}},
     [](TClassManager &s) {
         const int32_t one[1] = {1}, two[1] = {2};
         for (int d = 3; d <= 4; ++d) {
             s.AddForbiddenLessons(d, 2, one, 1, 1006);
             s.AddForbiddenLessons(d, 2, two, 2, 1006);
         }
         for (int p = 1; p <= 2; ++p) {
             s.AddForbiddenLessons(5, p, one, 1, 1006);
             s.AddForbiddenLessons(1, p, two, 2, 1006);
         }
     },
     1,
     1},
};

class LessonSpread : public ::testing::TestWithParam<TCase>
{
};

} // namespace

TEST_P(LessonSpread, MovesOnlyWhatAFreeDayAndTheRulesAllow)
{
    const TCase &c = GetParam();
    TClassManager store;
    RegularWeek(store, 5, c.Periods, 1);
    int32_t planned = 0;
    for (const auto &[lesson, hours] : c.Lessons) {
        RegularLesson(store, lesson, 1, 100 + lesson, hours);
        planned += hours;
    }
    if (c.Rules)
        c.Rules(store);
    TIndividual ind(&store);
    for (size_t d = 0; d < c.Rows.size(); ++d)
        PlaceRow(ind, int32_t(d) + 1, c.Rows[d]);
    ASSERT_EQ(PlacedCells(ind), planned);
    ASSERT_EQ(CountClumps(ind, kRegular), c.ClumpsBefore);
    const int32_t fitness = CalcFitness(ind);

    EXPECT_EQ(SpreadLessons(ind, kRegular), c.ClumpsBefore - c.ClumpsAfter);
    EXPECT_EQ(CountClumps(ind, kRegular), c.ClumpsAfter);
    EXPECT_EQ(PlacedCells(ind), planned);
    EXPECT_LE(CalcFitness(ind), fitness);
    for (const auto &[lesson, hours] : c.Lessons)
        EXPECT_EQ(ind.CountLessonTypeSlots(lesson, ptRegular), hours) << lesson;
}

INSTANTIATE_TEST_SUITE_P(Weeks, LessonSpread, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase> &info) {
                             return "case" + std::to_string(info.index);
                         });
