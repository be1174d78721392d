// The exact last stage: the part of the week that holds the periods left
// out is solved as a whole, the rest held as it stands. It completes weeks
// no single move can, keeps blocks whole and merged groups together, and
// leaves the timetable as it was when the freed part has no answer or the
// run is cancelled.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BuilderSchool.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/rules/RuleKinds.h"
#include "engine/search/BlockRepair.h"
#include "engine/search/BrokenBlocks.h"
#include "engine/search/ExactClauses.h"
#include "engine/search/ExactStage.h"
#include "engine/search/Fitness.h"
#include "engine/search/LessonUnits.h"
#include "engine/search/TightTeachers.h"

using namespace engine;
using namespace buildertest;

namespace
{

constexpr TPeriodType kRegularOnly[1] = {ptRegular};

// Teachers are never in two classes at once.
void TeacherGroups(TClassManager &store, const std::map<int32_t, std::vector<int32_t>> &lessons)
{
    const int32_t everyWeek[1] = {2};
    for (const auto &[teacher, list] : lessons)
        store.AddMutexGroup(everyWeek, list);
}

struct TStageRun {
    std::vector<std::string> Lines;
    TExactStageOptions Options;
    TStageRun()
    {
        Options.Log = [this](const std::string &line) { Lines.push_back(line); };
    }
    bool Logged(const std::string &part) const
    {
        for (const std::string &l : Lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// One day of four periods, four classes, four teachers: teacher t teaches
// lesson 10c + t, one period in each class c, so no teacher has a cell to
// spare (a Latin square). Lesson 41 may not stand in period 4 nor 42 in
// period 3. Classes 1 to 3 stand as rows 1 2 3 4 / 2 1 4 3 / 3 4 1 2 and
// class 4 holds 4 3 in its first periods: its last two cells are left for
// 42 and 41, each refused there, so the week is complete only when the
// other classes move too. Lesson 11 stands fixed in period 1.
struct TLatinWeek {
    TClassManager store;
    TIndividual ind{nullptr};

    TLatinWeek()
    {
        RegularWeek(store, 1, 4, 4);
        std::map<int32_t, std::vector<int32_t>> byTeacher;
        for (int32_t c = 1; c <= 4; ++c)
            for (int32_t t = 1; t <= 4; ++t) {
                RegularLesson(store, 10 * c + t, c, t, 1);
                byTeacher[t].push_back(10 * c + t);
            }
        TeacherGroups(store, byTeacher);
        const int32_t l41[1] = {41}, l42[1] = {42};
        store.AddForbiddenLessons(1, 4, l41, 1, 1006);
        store.AddForbiddenLessons(1, 3, l42, 2, 1006);
        store.AddFixedPlacements({TIntArray{11, 1, 1}});
        ind.Initialize(&store);
        EXPECT_TRUE(ind.PlaceLesson(11, 1, 1, true));
        PlaceRow(ind, 1, {0, 12, 13, 14});
        PlaceRow(ind, 1, {22, 21, 24, 23});
        PlaceRow(ind, 1, {33, 34, 31, 32});
        PlaceRow(ind, 1, {44, 43, 0, 0});
        ind.Fitness = CalcFitness(ind);
    }
};

} // namespace

TEST(ExactStageTest, CompletesAWeekWhereEveryClassMustMove)
{
    TLatinWeek week;
    ASSERT_GT(week.ind.Fitness, 0);
    for (int32_t p = 3; p <= 4; ++p) {
        EXPECT_FALSE(week.ind.CanPlace(41, 1, p, true, true));
        EXPECT_FALSE(week.ind.CanPlace(42, 1, p, true, true));
    }
    ASSERT_EQ(CountMissingPeriods(week.ind, kRegularOnly), 2);
    TStageRun run;
    EXPECT_EQ(RunExactStage(week.ind, kRegularOnly, run.Options), 2);
    EXPECT_EQ(CalcFitness(week.ind), 0);
    EXPECT_EQ(week.ind.Fitness, 0);
    EXPECT_EQ(CountMissingPeriods(week.ind, kRegularOnly), 0);
    EXPECT_EQ(PlacedCells(week.ind), 16);
    // the fixed lesson kept its cell, the refused cells stayed refused
    EXPECT_EQ(week.ind.GetGene(1, 1, 1), 11);
    EXPECT_NE(week.ind.GetGene(4, 1, 4), 41);
    EXPECT_NE(week.ind.GetGene(4, 1, 3), 42);
    EXPECT_TRUE(run.Logged("精确排课多排入2节"));
}

// Two days of four periods, two classes. Teacher 9 teaches both classes
// together (lessons 1 and 2, merged group 50) one double; teacher 5 teaches
// a double of its own in each class (lessons 15 and 25); lessons 16 and 26
// fill the rest, at most two periods a day. Nothing is placed yet.
TEST(ExactStageTest, PlacesWholeBlocksAndMergedGroupsTogether)
{
    TClassManager store;
    RegularWeek(store, 2, 4, 2);
    RegularLesson(store, 1, 1, 9, 2);
    RegularLesson(store, 2, 2, 9, 2);
    RegularLesson(store, 15, 1, 5, 2);
    RegularLesson(store, 25, 2, 5, 2);
    RegularLesson(store, 16, 1, 6, 4);
    RegularLesson(store, 26, 2, 7, 4);
    TeacherGroups(store, {{9, {1, 2}}, {5, {15, 25}}});
    const int32_t merged[2] = {1, 2};
    store.AddMergedGroup(50, 0, 1, 2, 0, 0, 0, 0, 0, 0, merged);
    store.AddConsecutiveReq(15, 1, 2, 0, 0, 0, 0);
    store.AddConsecutiveReq(25, 1, 2, 0, 0, 0, 0);
    TIndividual ind(&store);
    ind.Fitness = CalcFitness(ind);
    ASSERT_EQ(CountMissingPeriods(ind, kRegularOnly), 16);

    TStageRun run;
    EXPECT_EQ(RunExactStage(ind, kRegularOnly, run.Options), 16);
    EXPECT_EQ(CalcFitness(ind), 0);
    EXPECT_TRUE(FindBrokenBlocks(ind).empty());
    EXPECT_EQ(CountLessonBlocks(ind, 15, ptRegular, 2), 1);
    EXPECT_EQ(CountLessonBlocks(ind, 25, ptRegular, 2), 1);
    for (int32_t d = 1; d <= 2; ++d)
        for (int32_t p = 1; p <= 4; ++p) {
            EXPECT_EQ(ind.GetGene(1, d, p) == 1, ind.GetGene(2, d, p) == 2) << d << "/" << p;
            EXPECT_LE(ind.CountLessonDaySlots(16, d), 2);
        }
}

// One day of three periods, two classes: teacher 1 teaches lesson 1 in
// class 1 and then lesson 2 in class 2, back to back (a chain of classes);
// lessons 11 and 21 fill the rest. Nothing is placed yet.
TEST(ExactStageTest, PlacesAChainOfClassesBackToBack)
{
    TClassManager store;
    RegularWeek(store, 1, 3, 2);
    RegularLesson(store, 1, 1, 1, 1);
    RegularLesson(store, 2, 2, 1, 1);
    RegularLesson(store, 11, 1, 2, 2);
    RegularLesson(store, 21, 2, 3, 2);
    TeacherGroups(store, {{1, {1, 2}}});
    const int32_t chain[2] = {1, 2};
    store.AddCrossClassGroup(60, 1, 0, 0, chain);
    TIndividual ind(&store);
    ind.Fitness = CalcFitness(ind);

    TStageRun run;
    EXPECT_EQ(RunExactStage(ind, kRegularOnly, run.Options), 6);
    EXPECT_EQ(CalcFitness(ind), 0);
    int32_t first = 0, second = 0;
    for (int32_t p = 1; p <= 3; ++p) {
        first = ind.GetGene(1, 1, p) == 1 ? p : first;
        second = ind.GetGene(2, 1, p) == 2 ? p : second;
    }
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
}

// One day of three periods: teacher 1 teaches two periods in each of two
// classes, four periods in three cells. No part of the week has an
// answer: the timetable stays as it was.
struct TOverfullTeacher {
    TClassManager store;
    TIndividual ind{nullptr};

    TOverfullTeacher()
    {
        RegularWeek(store, 1, 3, 2);
        RegularLesson(store, 11, 1, 1, 2);
        RegularLesson(store, 12, 1, 2, 1);
        RegularLesson(store, 21, 2, 1, 2);
        RegularLesson(store, 22, 2, 3, 1);
        TeacherGroups(store, {{1, {11, 21}}});
        ind.Initialize(&store);
        PlaceRow(ind, 1, {11, 11, 12});
        PlaceRow(ind, 1, {22, 0, 21});
        ind.Fitness = CalcFitness(ind);
    }
};

TEST(ExactStageTest, LeavesTheTimetableAsItWasWhenNoPartHasAnAnswer)
{
    TOverfullTeacher school;
    const std::vector<int32_t> before = school.ind.Genes;
    const int32_t fitness = school.ind.Fitness;
    TStageRun run;
    bool impossible = false;
    run.Options.Impossible = &impossible;
    EXPECT_EQ(RunExactStage(school.ind, kRegularOnly, run.Options), 0);
    EXPECT_EQ(school.ind.Genes, before);
    EXPECT_EQ(school.ind.Fitness, fitness);
    EXPECT_TRUE(run.Logged("全部班级无解"));
    // nothing was held, so no later try can do better
    EXPECT_TRUE(impossible);
}

// Two days of three periods, two classes without a spare cell: teacher 1
// teaches three periods in each, but her last cell of the week is
// forbidden, so one of her periods fits nowhere. Nothing is placed yet: the
// week has no complete answer, and the stage places every other period.
TEST(ExactStageTest, PlacesAllButThePeriodAnOverFullTeacherCannotTake)
{
    TClassManager store;
    RegularWeek(store, 2, 3, 2);
    RegularLesson(store, 11, 1, 1, 3);
    RegularLesson(store, 12, 1, 2, 3);
    RegularLesson(store, 21, 2, 1, 3);
    RegularLesson(store, 22, 2, 3, 3);
    TeacherGroups(store, {{1, {11, 21}}});
    const int32_t hers[2] = {11, 21};
    store.AddForbiddenLessons(2, 3, hers, 1, 1006);
    TIndividual ind(&store);
    ind.Fitness = CalcFitness(ind);
    ASSERT_EQ(CountMissingPeriods(ind, kRegularOnly), 12);

    TStageRun run;
    bool impossible = false;
    run.Options.Impossible = &impossible;
    EXPECT_EQ(RunExactStage(ind, kRegularOnly, run.Options), 11);
    EXPECT_EQ(CountMissingPeriods(ind, kRegularOnly), 1);
    EXPECT_EQ(PlacedCells(ind), 11);
    EXPECT_TRUE(impossible);
    EXPECT_TRUE(run.Logged("全部班级无解"));
    // the forbidden cell and every other rule kept
    EXPECT_NE(ind.GetGene(1, 2, 3), 11);
    EXPECT_NE(ind.GetGene(2, 2, 3), 21);
    EXPECT_EQ(SlotConflictPenalty(ind), 0);
    EXPECT_EQ(RuleStorePenalty(ind), 0);
    EXPECT_EQ(DailyLimitPenalty(ind), 0);
}

// One day of three periods, two classes: class 1 plans lessons 11 and 12
// (two periods each) and class 2 lessons 21 (two) and 22 (one); teacher 1
// teaches 11 and 21, four periods in three cells. One period of 11 left
// out settles both the class and the teacher. The search's week leaves 12
// and 21 short instead: lowered one goal at a time from it, the week gives
// up two periods, where one is all any week must give up.
TEST(ExactStageTest, GivesUpOnlyThePeriodsNoWeekHolds)
{
    TClassManager store;
    RegularWeek(store, 1, 3, 2);
    RegularLesson(store, 11, 1, 1, 2);
    RegularLesson(store, 12, 1, 2, 2);
    RegularLesson(store, 21, 2, 1, 2);
    RegularLesson(store, 22, 2, 3, 1);
    TeacherGroups(store, {{1, {11, 21}}});
    TIndividual ind(&store);
    PlaceRow(ind, 1, {11, 11, 12});
    PlaceRow(ind, 1, {0, 0, 21}, false);
    ind.Fitness = CalcFitness(ind);
    ASSERT_EQ(CountMissingPeriods(ind, kRegularOnly), 3);

    TStageRun run;
    bool optimal = false;
    run.Options.Optimal = &optimal;
    EXPECT_EQ(RunExactStage(ind, kRegularOnly, run.Options), 2);
    EXPECT_EQ(CountMissingPeriods(ind, kRegularOnly), 1);
    EXPECT_EQ(ind.CountLessonTypeSlots(11, ptRegular), 1);
    EXPECT_TRUE(optimal);
    EXPECT_EQ(SlotConflictPenalty(ind), 0);
}

// The same week where the pre-run check proves the one period lost (as it
// does for blocks no free half-day holds): the whole week at full goals is
// not written only to find it has no answer, what the answer gives up is
// bounded no lower once it leaves out only that period, and a week already
// there is not solved at all.
TEST(ExactStageTest, TakesThePeriodsThePreRunCheckProvesLostAsKnown)
{
    TClassManager store;
    RegularWeek(store, 1, 3, 2);
    RegularLesson(store, 11, 1, 1, 2);
    RegularLesson(store, 12, 1, 2, 2);
    RegularLesson(store, 21, 2, 1, 2);
    RegularLesson(store, 22, 2, 3, 1);
    TeacherGroups(store, {{1, {11, 21}}});
    std::vector<int32_t> least(size_t(kPeriodTypeCount), 0);
    least[size_t(ptRegular)] = 1;

    TIndividual ind(&store);
    PlaceRow(ind, 1, {11, 11, 12});
    PlaceRow(ind, 1, {0, 0, 21}, false);
    ind.Fitness = CalcFitness(ind);
    TStageRun run;
    bool optimal = false;
    run.Options.Optimal = &optimal;
    run.Options.LeastMissing = least;
    EXPECT_EQ(RunExactStage(ind, kRegularOnly, run.Options), 2);
    EXPECT_EQ(CountMissingPeriods(ind, kRegularOnly), 1);
    EXPECT_TRUE(optimal);
    EXPECT_EQ(SlotConflictPenalty(ind), 0);
    EXPECT_FALSE(run.Logged("精确排课第")) << run.Lines.front();
    EXPECT_TRUE(run.Logged("少排1节后有解"));

    // the answer again: it leaves out only the period known lost
    TStageRun again;
    bool optimalAgain = false;
    again.Options.Optimal = &optimalAgain;
    again.Options.LeastMissing = least;
    EXPECT_EQ(RunExactStage(ind, kRegularOnly, again.Options), 0);
    EXPECT_TRUE(optimalAgain);
    EXPECT_TRUE(again.Logged("无须求解"));
    EXPECT_EQ(CountMissingPeriods(ind, kRegularOnly), 1);
}

// One class, four days of two periods: lesson 11 has five periods at most
// one a day, so the pre-run check finds room for four of them. It stands on
// three days, lesson 12 fills four cells. The lesson the check names goes
// into the stage like any other, up to the room it has.
TEST(ExactStageTest, PlacesALessonThePreRunCheckFindsShortUpToItsRoom)
{
    TClassManager store;
    RegularWeek(store, 4, 2, 1);
    RegularLesson(store, 11, 1, 1, 5);
    RegularLesson(store, 12, 1, 2, 4);
    store.LessonDailyMax[11] = 1;
    TIndividual ind(nullptr);
    ind.Initialize(&store);
    for (int32_t d = 1; d <= 3; ++d)
        PlaceRow(ind, d, {12, 11});
    PlaceRow(ind, 4, {12});
    ind.Fitness = CalcFitness(ind);
    TPeriodTypeSet regular;
    regular.Include(ptRegular);
    const std::vector<TPlanShortfall> shortfalls = FindPlanShortfalls(store, regular);
    ASSERT_EQ(shortfalls.size(), 1u);
    ASSERT_EQ(shortfalls[0].LessonId, 11);
    ASSERT_EQ(shortfalls[0].Missing(), 1);

    TStageRun run;
    EXPECT_EQ(RunExactStage(ind, kRegularOnly, run.Options), 1);
    EXPECT_EQ(ind.CountLessonTypeSlots(11, ptRegular), 4);
    EXPECT_EQ(ind.CountLessonTypeSlots(12, ptRegular), 4);
    for (int32_t d = 1; d <= 4; ++d)
        EXPECT_EQ(ind.CountLessonDaySlots(11, d), 1) << d;
}

TEST(ExactStageTest, DoesNothingWhenCancelledOrWithoutWork)
{
    {
        TLatinWeek week;
        const std::vector<int32_t> before = week.ind.Genes;
        week.store.Cancel();
        TStageRun run;
        bool impossible = false;
        run.Options.Impossible = &impossible;
        EXPECT_EQ(RunExactStage(week.ind, kRegularOnly, run.Options), 0);
        EXPECT_EQ(week.ind.Genes, before);
        EXPECT_TRUE(run.Logged("精确排课已取消"));
        EXPECT_FALSE(impossible);
    }
    {
        TLatinWeek week;
        const std::vector<int32_t> before = week.ind.Genes;
        TStageRun run;
        run.Options.Conflicts = 0;
        EXPECT_EQ(RunExactStage(week.ind, kRegularOnly, run.Options), 0);
        EXPECT_EQ(week.ind.Genes, before);
        EXPECT_TRUE(run.Lines.empty());
    }
}

// A complete week gives the stage nothing to do.
TEST(ExactStageTest, LeavesACompleteWeekAlone)
{
    TLatinWeek week;
    ASSERT_EQ(RunExactStage(week.ind, kRegularOnly, TExactStageOptions{}), 2);
    const std::vector<int32_t> done = week.ind.Genes;
    TStageRun run;
    EXPECT_EQ(RunExactStage(week.ind, kRegularOnly, run.Options), 0);
    EXPECT_EQ(week.ind.Genes, done);
    EXPECT_TRUE(run.Lines.empty());
}

// A teacher the placement check lets teach two classes at once (no rule
// keeps her lessons apart) has more periods than cells: the stage does not
// count her cells as filled one lesson at a time, and finds the week.
TEST(ExactStageTest, DoesNotCountTheCellsOfATeacherWhoMayTeachTwoClassesAtOnce)
{
    TClassManager store;
    RegularWeek(store, 1, 2, 2);
    RegularLesson(store, 11, 1, 1, 2);
    RegularLesson(store, 21, 2, 1, 1);
    RegularLesson(store, 22, 2, 2, 1);
    TIndividual ind(nullptr);
    ind.Initialize(&store);
    ind.Fitness = CalcFitness(ind);
    ASSERT_EQ(CountMissingPeriods(ind, kRegularOnly), 4);
    TStageRun run;
    EXPECT_EQ(RunExactStage(ind, kRegularOnly, run.Options), 4);
    EXPECT_EQ(CountMissingPeriods(ind, kRegularOnly), 0);
    EXPECT_EQ(PlacedCells(ind), 4);
}

// Two days of two periods, two classes: lessons 11 (1班) and 21 (2班), one
// period each, may not stand on one day (a rule over the whole school);
// 12 and 22 fill the rest. The search's week has both on Monday and a
// period of 12 and of 22 left out: the stage's week completes the classes
// and keeps 11 and 21 apart.
TEST(ExactStageTest, KeepsASchoolWideWeekdayRuleBetweenClasses)
{
    TClassManager store;
    RegularWeek(store, 2, 2, 2);
    RegularLesson(store, 11, 1, 1, 1);
    RegularLesson(store, 12, 1, 3, 3);
    RegularLesson(store, 21, 2, 2, 1);
    RegularLesson(store, 22, 2, 4, 3);
    const int32_t a[1] = {11}, b[1] = {21}, days[2] = {1, 2};
    store.AddMutexWeekGroup(a, b, days, 7, RuleKind::TeacherGroupWeeklyMutex, true);
    TIndividual ind(nullptr);
    ind.Initialize(&store);
    PlaceRow(ind, 1, {11, 12});
    PlaceRow(ind, 1, {21, 22});
    PlaceRow(ind, 2, {12, 0});
    PlaceRow(ind, 2, {22, 0});
    ind.Fitness = CalcFitness(ind);
    ASSERT_GT(SlotConflictPenalty(ind), 0);
    ASSERT_EQ(CountMissingPeriods(ind, kRegularOnly), 2);
    TStageRun run;
    RunExactStage(ind, kRegularOnly, run.Options);
    EXPECT_EQ(CountMissingPeriods(ind, kRegularOnly), 0);
    EXPECT_EQ(SlotConflictPenalty(ind), 0);
    for (int32_t d = 1; d <= 2; ++d)
        EXPECT_FALSE(ind.CountLessonDaySlots(11, d) > 0 && ind.CountLessonDaySlots(21, d) > 0) << d;
}

// Three days of two periods, six classes. 课11 (teacher 1) stands twice on
// 星期一 in 1班, whose one free cell is 星期三's second; teacher 1 teaches
// 课21 in 2班 in every cell of 星期二 and 星期三, so 课11 has a day of its
// own only when 课21 makes way into 2班's free cell on 星期一. The teachers
// of 1班's other lessons (2 and 3) teach a period in each of 3班 to 6班 too,
// whose other cells hold two lessons of their own. 课21, four periods for
// three days, stands on two: a clump of its own, gone where it makes way.
struct TSpreadWeek {
    TClassManager store;
    TIndividual ind{nullptr};

    explicit TSpreadWeek(bool fixedTwentyOne)
    {
        RegularWeek(store, 3, 2, 6);
        std::map<int32_t, std::vector<int32_t>> byTeacher;
        auto lesson = [&](int32_t id, int32_t classId, int32_t teacher, int32_t hours) {
            RegularLesson(store, id, classId, teacher, hours);
            byTeacher[teacher].push_back(id);
        };
        lesson(11, 1, 1, 2);
        lesson(12, 1, 2, 2);
        lesson(13, 1, 3, 1);
        lesson(21, 2, 1, 4);
        lesson(22, 2, 4, 1);
        for (int32_t c = 3; c <= 6; ++c) {
            lesson(10 * c + 1, c, 2, 1);
            lesson(10 * c + 2, c, 3, 1);
            lesson(10 * c + 3, c, 10 * c + 3, 2);
            lesson(10 * c + 4, c, 10 * c + 4, 2);
        }
        TeacherGroups(store, byTeacher);
        // 课21 fixed by hand where it stands
        if (fixedTwentyOne)
            for (int32_t d = 2; d <= 3; ++d)
                for (int32_t p = 1; p <= 2; ++p)
                    store.AddFixedPlacements({TIntArray{21, d, p}});
        ind.Initialize(&store);
        const std::vector<std::vector<std::vector<int32_t>>> rows = {
            {{11, 11}, {12, 13}, {12, 0}},  {{22, 0}, {21, 21}, {21, 21}},  {{31, 32}, {33, 34}, {33, 34}},
            {{42, 41}, {43, 44}, {43, 44}}, {{53, 54}, {52, 51}, {53, 54}}, {{63, 64}, {63, 64}, {62, 61}}};
        for (const auto &classRows : rows)
            for (size_t d = 0; d < classRows.size(); ++d)
                PlaceRow(ind, int32_t(d) + 1, classRows[d]);
        ind.Fitness = CalcFitness(ind);
    }
};

// The classes of every teacher of 1班's lessons are more than the step's
// share of work may free; the classes of teacher 1, whose lesson keeps 课11
// from a day of its own, are not: they are solved, and the clump goes.
TEST(ExactSpreadTest, FreesTheClassesOfTheTeacherThatKeepsALessonFromADayOfItsOwn)
{
    TSpreadWeek week(false);
    ASSERT_EQ(CountClumps(week.ind, kRegularOnly), 2);
    ASSERT_EQ(CountMissingPeriods(week.ind, kRegularOnly), 0);
    const int32_t fitness = week.ind.Fitness;
    TExactStageOptions options;
    options.Conflicts = 3;
    EXPECT_EQ(SpreadByExactStage(week.ind, kRegularOnly, options), 2);
    EXPECT_EQ(CountClumps(week.ind, kRegularOnly), 0);
    EXPECT_EQ(CountMissingPeriods(week.ind, kRegularOnly), 0);
    EXPECT_LE(CalcFitness(week.ind), fitness);
}

// On one conflict of work the part that takes the clump apart has more
// freed cells than the step's share settles: it is not written out, the
// solver is not asked and the week stays as it is.
TEST(ExactSpreadTest, LeavesAPartTooLargeForItsWorkUnsolved)
{
    TSpreadWeek week(false);
    ASSERT_EQ(CountClumps(week.ind, kRegularOnly), 2);
    const std::vector<int32_t> genes = week.ind.Genes;
    int64_t work = 0;
    TExactStageOptions options;
    options.Conflicts = 1;
    options.Work = &work;
    EXPECT_EQ(SpreadByExactStage(week.ind, kRegularOnly, options), 0);
    EXPECT_EQ(week.ind.Genes, genes);
    EXPECT_EQ(work, 0);
}

// Four classes of three days of two periods, each with three lessons of two
// periods and teachers of their own; each class's first lesson stands twice
// on 星期一. The four classes' cells are more than the step's share of work
// may free at once, one class's are not: each class is spread alone.
TEST(ExactSpreadTest, SpreadsClassByClassWhenTheWeekIsTooLargeToFreeAtOnce)
{
    TClassManager store;
    RegularWeek(store, 3, 2, 4);
    for (int32_t c = 1; c <= 4; ++c)
        for (int32_t l = 1; l <= 3; ++l)
            RegularLesson(store, 10 * c + l, c, 10 * c + l, 2);
    TIndividual ind(&store);
    for (int32_t c = 1; c <= 4; ++c) {
        PlaceRow(ind, 1, {10 * c + 1, 10 * c + 1});
        for (int32_t d = 2; d <= 3; ++d)
            PlaceRow(ind, d, {10 * c + 2, 10 * c + 3});
    }
    ind.Fitness = CalcFitness(ind);
    ASSERT_EQ(CountClumps(ind, kRegularOnly), 4);
    const int32_t fitness = ind.Fitness;

    TExactStageOptions options;
    options.Conflicts = 3;
    EXPECT_EQ(SpreadByExactStage(ind, kRegularOnly, options), 4);
    EXPECT_EQ(CountClumps(ind, kRegularOnly), 0);
    EXPECT_EQ(CountMissingPeriods(ind, kRegularOnly), 0);
    EXPECT_LE(CalcFitness(ind), fitness);
}

// With 课21 fixed by hand no part of the week gives 课11 a day of its own:
// the step asks the solver nothing and the week stays as it is.
TEST(ExactSpreadTest, LeavesTheWeekAloneWhenNoPartCanTakeTheClumpApart)
{
    TSpreadWeek week(true);
    ASSERT_EQ(CountClumps(week.ind, kRegularOnly), 2);
    const std::vector<int32_t> genes = week.ind.Genes;
    int64_t work = 0;
    TExactStageOptions options;
    options.Work = &work;
    EXPECT_EQ(SpreadByExactStage(week.ind, kRegularOnly, options), 0);
    EXPECT_EQ(week.ind.Genes, genes);
    EXPECT_EQ(work, 0);
}

// One class, three days of four periods: 课1's four periods stand in
// doubles and single periods, 课2 to 课5 fill the rest, two periods each.
// 课1 starts with two units on 星期一; spread, each unit takes a day of its
// own and its doubles stay whole.
TEST(ExactSpreadTest, SpreadsALessonOfDoublesAndSinglesKeepingItsDoublesWhole)
{
    struct TCase {
        int32_t Doubles;
        std::vector<std::vector<int32_t>> Rows;
    };
    const TCase cases[] = {
        {1, {{1, 1, 1, 2}, {1, 3, 4, 5}, {2, 3, 4, 5}}},
        {2, {{1, 1, 1, 1}, {2, 3, 4, 5}, {2, 3, 4, 5}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Doubles);
        TClassManager store;
        RegularWeek(store, 3, 4, 1);
        RegularLesson(store, 1, 1, 1, 4);
        for (int32_t l = 2; l <= 5; ++l)
            RegularLesson(store, l, 1, l, 2);
        store.AddConsecutiveReq(1, c.Doubles, 2, 0, 0, 0, 0);
        TIndividual ind(&store);
        for (size_t d = 0; d < c.Rows.size(); ++d)
            PlaceRow(ind, int32_t(d) + 1, c.Rows[d]);
        ind.Fitness = CalcFitness(ind);
        ASSERT_GT(CountClumps(ind, kRegularOnly), 0);

        TExactStageOptions options;
        EXPECT_GT(SpreadByExactStage(ind, kRegularOnly, options), 0);
        EXPECT_EQ(CountClumps(ind, kRegularOnly), 0);
        EXPECT_EQ(CountMissingPeriods(ind, kRegularOnly), 0);
        EXPECT_TRUE(FindBrokenBlocks(ind).empty());
        EXPECT_EQ(CountLessonBlocks(ind, 1, ptRegular, 2), c.Doubles);
        for (int32_t d = 1; d <= 3; ++d)
            EXPECT_LE(ind.CountLessonDaySlots(1, d), 2) << d;
    }
}

// A teacher is without a cell to spare when her periods fill every cell her
// lessons may take; a merged group counts once, a forbidden cell not at all.
TEST(TightTeachersTest, CountsTheCellsATeacherMayTakeAgainstHerPeriods)
{
    TLatinWeek latin;
    TTightTeachers all(latin.store, kRegularOnly);
    for (int32_t t = 1; t <= 4; ++t)
        EXPECT_TRUE(all.Contains(t, ptRegular)) << t;
    // lessons 41 and 42 are short and their teachers have no cell to spare
    EXPECT_TRUE(all.TeachAShortLesson(latin.ind));

    // one day of four periods: teacher 9 teaches a merged pair of two
    // periods, teacher 5 three periods in class 1 with one cell forbidden
    TClassManager store;
    RegularWeek(store, 1, 4, 2);
    RegularLesson(store, 1, 1, 9, 2);
    RegularLesson(store, 2, 2, 9, 2);
    const int32_t merged[2] = {1, 2};
    store.AddMergedGroup(50, 0, 1, 2, 0, 0, 0, 0, 0, 0, merged);
    RegularLesson(store, 15, 1, 5, 2);
    RegularLesson(store, 25, 2, 6, 2);
    const int32_t l15[1] = {15};
    store.AddForbiddenLessons(1, 1, l15, 1, 1006);
    store.AddForbiddenLessons(1, 2, l15, 1, 1006);
    TTightTeachers some(store, kRegularOnly);
    EXPECT_FALSE(some.Contains(9, ptRegular));
    EXPECT_TRUE(some.Contains(5, ptRegular));
    EXPECT_FALSE(some.Contains(6, ptRegular));
    TIndividual blank(&store);
    EXPECT_TRUE(some.TeachAShortLesson(blank));
    // with teacher 5's lesson in place, only teachers with cells to spare are short
    EXPECT_TRUE(blank.PlaceLesson(15, 1, 3, false));
    EXPECT_TRUE(blank.PlaceLesson(15, 1, 4, false));
    EXPECT_FALSE(some.TeachAShortLesson(blank));
}

// The solver says nothing on standard output, also where a clause is false
// as it is written: the stage speaks through the run's log alone.
TEST(ExactClausesTest, SolverKeepsQuiet)
{
    testing::internal::CaptureStdout();
    {
        TExactClauses clauses;
        const int32_t v = clauses.NewVar();
        clauses.Add({v});
        clauses.Add({-v});
        EXPECT_EQ(clauses.Solve({}, 1000, std::chrono::steady_clock::now() + std::chrono::minutes(1), {}),
                  TExactClauses::TAnswer::NoAnswer);
    }
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
