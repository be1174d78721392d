// Schools laid out from a planted week: the week the generator hands back is
// loaded as a timetable the way the builder loads one, and the engine's own
// checks must accept it: every placement passes the placement check in turn
// (a merged pair's through the group check), chains stand back to back, and
// the penalty is 0 with every planned period placed. Every kind of rule the
// variants add is present, so the checks have something to refuse.
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/sample/SchoolGenerator.h"
#include "engine/search/Fitness.h"
#include "engine/timetable/Individual.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

using engine::TClassManager;
using engine::TIndividual;

struct TPlantedCase {
    int Classes;
    uint32_t Seed;
    const char *Variants;
    bool ZeroSlack = false; // two teachers of three without a free cell
};

void PrintTo(const TPlantedCase &c, std::ostream *os)
{
    *os << c.Classes << " classes, seed " << c.Seed << ", variants '" << c.Variants << "'"
        << (c.ZeroSlack ? ", no slack" : "");
}

schoolgen::TSchoolParams Planted(const TPlantedCase &c)
{
    schoolgen::TSchoolParams p = schoolgen::LargeSchool(c.Seed);
    p.Classes = c.Classes;
    p.ClassesPerGrade = c.Classes <= 12 ? 6 : 12;
    if (*c.Variants) {
        EXPECT_TRUE(schoolgen::SetTightVariants(p, c.Variants));
    }
    p.PlantedTimetable = true;
    p.ZeroSlackTeachers = c.ZeroSlack;
    return p;
}

class PlantedWeek : public ::testing::TestWithParam<TPlantedCase>
{
};

TEST_P(PlantedWeek, EngineAcceptsThePlantedWeek)
{
    TClassManager store;
    const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(Planted(GetParam()), store);
    ASSERT_EQ(int(summary.Week.size()), summary.PlannedPeriods);
    store.FillSurplusCells(); // as a run does
    TIndividual ind(&store);
    engine::TScheduleWorker builder; // marks closed cells as it does before a build
    builder.RuleStore = &store;
    builder.MarkForbiddenCells(ind);
    std::string refused;
    for (const schoolgen::TPlantedPeriod &w : summary.Week) {
        int32_t group = 0;
        std::string reason;
        const bool merged = store.TryGetLessonMergedGroup(w.Lesson, group);
        // a merged pair is checked once, as the group, when its first member goes in
        const bool ok = merged ? ind.IsMergedGroupAt(w.Lesson, w.Day, w.Period) ||
                                     ind.CanPlaceGroupAt(group, w.Day, w.Period)
                               : ind.CanPlace(w.Lesson, w.Day, w.Period, reason, true, true);
        if (!ok)
            refused += store.GetLessonLabel(w.Lesson) + " day " + std::to_string(w.Day) + " period " +
                       std::to_string(w.Period) + ": " + (merged ? "group check" : reason) + "\n";
        ASSERT_TRUE(ind.PlaceLesson(w.Lesson, w.Day, w.Period, false));
    }
    EXPECT_EQ(refused, "");

    int chained = 0;
    for (const schoolgen::TPlantedPeriod &w : summary.Week) {
        int32_t group = 0;
        if (store.TryGetLessonCrossGroup(w.Lesson, group)) {
            ++chained;
            EXPECT_TRUE(ind.IsCrossClassGroupAt(w.Lesson, w.Day, w.Period))
                << store.GetLessonLabel(w.Lesson) << " day " << w.Day << " period " << w.Period;
        }
    }
    EXPECT_GT(chained, 0);
    const int32_t terms[] = {engine::SlotConflictPenalty(ind),  engine::PlanCountPenalty(ind),
                             engine::MergedGroupPenalty(ind),   engine::ConsecutiveBlockPenalty(ind),
                             engine::ForbiddenSlotPenalty(ind), engine::FixedConstraintPenalty(ind),
                             engine::PlaceCapacityPenalty(ind), engine::DailyLimitPenalty(ind),
                             engine::LimitRulePenalty(ind),     engine::RuleStorePenalty(ind)};
    for (size_t i = 0; i < std::size(terms); ++i)
        EXPECT_EQ(terms[i], 0) << "penalty term " << i;
    EXPECT_EQ(engine::CalcFitness(ind), 0);
}

// The rules the planted week has to meet are all there.
TEST_P(PlantedWeek, SchoolHasEveryKindOfRule)
{
    TClassManager store;
    const schoolgen::TSchoolSummary summary = schoolgen::GenerateSchool(Planted(GetParam()), store);
    EXPECT_FALSE(store.MergedGroupOrder.empty());
    EXPECT_FALSE(store.ConsecutiveReqs.empty());
    EXPECT_FALSE(store.PlaceNames.empty());
    EXPECT_FALSE(store.LimitDayCaps.empty());
    bool teacherOff = false, schoolOff = false;
    for (int d = 1; d <= store.DayCount; ++d)
        for (int p = 1; p <= store.PeriodsPerDay; ++p) {
            schoolOff = schoolOff || store.IsSchoolForbidden(d, p);
            for (const auto &[lesson, entry] : store.GetLessonEntryMap()) {
                int32_t rule = 0, kind = 0;
                teacherOff = teacherOff || (store.GetForbiddenReason(lesson, d, p, rule, kind) &&
                                            kind == engine::RuleKind::TeacherDisable);
            }
        }
    EXPECT_TRUE(teacherOff && schoolOff);
    EXPECT_GT(summary.Teachers, 0);
}

// Near-full teachers pack the planted week's periods of a course into few
// teachers, as the tight school's staffing does.
TEST(PlantedWeekGenerator, NearFullTeachersAreFewer)
{
    TClassManager plain, packed;
    const int all = schoolgen::GenerateSchool(Planted({72, 1, ""}), plain).Teachers;
    const int few = schoolgen::GenerateSchool(Planted({72, 1, "teachers"}), packed).Teachers;
    EXPECT_LT(few, all * 2 / 3) << few << " against " << all;
}

const TPlantedCase kPlantedCases[] = {
    {12, 1, ""},
    {12, 1, "all"},
    {31, 2, "all"},
    {72, 1, "all"},
    {36, 4, "teachers"},
    {36, 4, "afternoon"},
    {36, 4, "blocks"},
    {36, 4, "merged"},
    // the schools of the tight zero-slack job: nothing in them is impossible
    {12, 1, "all", true},
    {12, 2, "all", true},
    {12, 3, "all", true},
    {12, 4, "all", true},
    {12, 5, "all", true},
};
INSTANTIATE_TEST_SUITE_P(Schools, PlantedWeek, ::testing::ValuesIn(kPlantedCases));

TEST(PlantedWeekGenerator, SameSeedSameWeekAndOffByDefault)
{
    auto week = [](uint32_t seed) {
        TClassManager store;
        std::string text;
        for (const auto &w : schoolgen::GenerateSchool(Planted({24, seed, "all"}), store).Week)
            text +=
                std::to_string(w.Lesson) + "@" + std::to_string(w.Day) + "." + std::to_string(w.Period) + " ";
        return text;
    };
    EXPECT_EQ(week(7), week(7));
    EXPECT_NE(week(7), week(8));
    EXPECT_FALSE(schoolgen::TightSchool(72).PlantedTimetable);
    TClassManager plain;
    EXPECT_TRUE(schoolgen::GenerateSchool(schoolgen::TightSchool(12), plain).Week.empty());
}

} // namespace
