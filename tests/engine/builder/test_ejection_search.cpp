// The ejection search places a merged group's missing periods where its
// classes' cells are taken, by pushing the lessons there out to other
// cells; it never moves a cell the school fixed, never lets a teacher stand
// in two lessons at once and never ends with fewer periods placed. The
// pre-run check counts the week the build will really use.
#include <gtest/gtest.h>

#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/sample/SchoolGenerator.h"
#include "engine/search/EjectionSearch.h"
#include "engine/search/Fitness.h"
#include "engine/timetable/Individual.h"

#include "BuilderSchool.h"

using namespace engine;
using buildertest::PlacedCells;
using buildertest::RegularLesson;
using buildertest::RegularWeek;

namespace
{

int32_t Placed(const TIndividual &ind, std::initializer_list<int32_t> lessons)
{
    int32_t n = 0;
    for (int32_t l : lessons)
        n += ind.CountLessonTypeSlots(l, ptRegular);
    return n;
}

// Two classes, 2 days x 2 periods, every week exactly full. Lessons 1 and 2
// are a merged group (teacher 9, 2 periods); class 1 has lesson 3 (fixed by
// the school on day 1 period 1), class 2 lesson 4. Lessons 3 and 4 stand so
// that the two classes have no free cell in common.
struct TFullWeeks {
    TClassManager store;
    TIndividual ind{nullptr};

    explicit TFullWeeks(int32_t teacherOf4)
    {
        RegularWeek(store, 2, 2, 2);
        RegularLesson(store, 1, 1, 9, 2);
        RegularLesson(store, 2, 2, 9, 2);
        RegularLesson(store, 3, 1, 7, 2);
        RegularLesson(store, 4, 2, teacherOf4, 2);
        const int32_t merged[2] = {1, 2};
        store.AddMergedGroup(50, 2, 0, 0, 0, 0, 0, 0, 0, 0, merged);
        const int32_t every[1] = {2};
        if (teacherOf4 == 7) {
            const int32_t same[2] = {3, 4};
            store.AddMutexGroup(every, same);
        }
        store.AddFixedPlacements({TIntArray{3, 1, 1}});
        ind.Initialize(&store);
        EXPECT_TRUE(ind.PlaceLesson(3, 1, 1, true));
        EXPECT_TRUE(ind.PlaceLesson(3, 2, 1, false));
        EXPECT_TRUE(ind.PlaceLesson(4, 1, 2, false));
        EXPECT_TRUE(ind.PlaceLesson(4, 2, 2, false));
    }
};

} // namespace

TEST(EjectionSearchTest, GroupTakesCellsThatLessonsOfBothClassesLeave)
{
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        TFullWeeks s(8);
        RandSeed(seed);
        EXPECT_EQ(PlaceByEjection(s.ind, ptRegular, 200), 4) << seed;
        EXPECT_EQ(Placed(s.ind, {1, 2, 3, 4}), 8) << seed;
        EXPECT_EQ(s.ind.GetGene(1, 1, 1), 3) << "the school's fixed cell moved, seed " << seed;
        const TTypeSlotMap *group = s.ind.TryGetMergedGroupSlots(50);
        ASSERT_NE(group, nullptr) << seed;
        ASSERT_NE(group->Find(ptRegular), nullptr) << seed;
        EXPECT_EQ(group->Find(ptRegular)->Count(), 2) << seed;
        EXPECT_EQ(SlotConflictPenalty(s.ind), 0) << seed;
    }
}

// With one teacher for lessons 3 and 4 no complete week exists: the search
// places what it can without a clash, and never ends below where it began.
TEST(EjectionSearchTest, NeverClashesNorEndsWithFewerPeriods)
{
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        TFullWeeks s(7);
        const int32_t before = Placed(s.ind, {1, 2, 3, 4});
        RandSeed(seed);
        const int32_t gained = PlaceByEjection(s.ind, ptRegular, 200);
        EXPECT_GE(gained, 0) << seed;
        EXPECT_EQ(Placed(s.ind, {1, 2, 3, 4}), before + gained) << seed;
        EXPECT_EQ(SlotConflictPenalty(s.ind), 0) << seed;
        EXPECT_EQ(s.ind.GetGene(1, 1, 1), 3) << seed;
        // the group stands whole or not at all
        EXPECT_EQ(Placed(s.ind, {1}), Placed(s.ind, {2})) << seed;
    }
}

// A search that goes back to its best state whenever it falls a little
// behind it (it does so many times over a built week of a tight school)
// keeps the week sound: no clash, no period counted twice, groups whole,
// never below where it began, its indexes in step with its cells.
TEST(EjectionSearchTest, GoingBackToTheBestKeepsTheWeekSound)
{
    TClassManager store;
    schoolgen::TSchoolParams params = schoolgen::LargeSchool(1);
    params.Classes = 12;
    schoolgen::SetTightVariants(params, "all");
    schoolgen::GenerateSchool(params, store);
    TScheduleWorker worker;
    worker.RuleStore = &store;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        TIndividual ind(&store);
        RandSeed(seed);
        worker.BuildIndividual(ind);
        const int32_t before = PlacedCells(ind);
        const int32_t gained = PlaceByEjection(ind, ptRegular, 3000, nullptr, 2);
        EXPECT_GE(gained, 0) << seed;
        EXPECT_EQ(PlacedCells(ind), before + gained) << seed;
        EXPECT_EQ(SlotConflictPenalty(ind), 0) << seed;
        EXPECT_EQ(MergedGroupPenalty(ind), 0) << seed;
        // the penalty of the week written afresh from its genes alone: the
        // search's returns left no index out of step with the cells
        TIndividual rewritten(&store);
        for (size_t i = 0; i < ind.Genes.size(); ++i)
            rewritten.SetGene(int32_t(i), ind.Genes[i], false);
        EXPECT_EQ(CalcFitness(rewritten), CalcFitness(ind)) << seed;
    }
}

// Look-ups shared across searches (filled by the earlier ones) leave every
// search's result as it is without them; those made for other rules are not
// used.
TEST(EjectionSearchTest, SharedLookUpsLeaveTheResultAsItIs)
{
    TFullWeeks s(8);
    TFullWeeks other(7);
    const std::shared_ptr<TEjectionCache> own = NewEjectionCache(s.store);
    const std::shared_ptr<TEjectionCache> foreign = NewEjectionCache(other.store);
    RandSeed(1);
    PlaceByEjection(other.ind, ptRegular, 200, foreign.get());
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        for (TEjectionCache *cache : {static_cast<TEjectionCache *>(nullptr), own.get(), foreign.get()}) {
            TIndividual ind;
            ind.CopyFrom(s.ind);
            RandSeed(seed);
            const int32_t gained = PlaceByEjection(ind, ptRegular, 200);
            TIndividual shared;
            shared.CopyFrom(s.ind);
            RandSeed(seed);
            EXPECT_EQ(PlaceByEjection(shared, ptRegular, 200, cache), gained) << seed;
            EXPECT_EQ(shared.Genes, ind.Genes) << seed;
        }
    }
}

// What the week really holds for a lesson: the build closes the cells a class
// has no hours for, but never those a lesson needs, a merged group's member
// may only use the cells open to every member, and a rule naming the lesson
// closes a cell to it alone.
TEST(PlanShortfallTest, CountsTheWeekTheBuildUses)
{
    enum TSchool { Surplus, Merged, Named };
    struct TCase {
        const char *Name;
        TSchool School;
        int32_t ExpectedRoom;
        size_t Named;
    };
    const TCase cases[] = {
        // 1 class, 2 days x 2: 2 hours at 1 a day keep a cell on each day
        {"surplus keeps a cell on each day", Surplus, 0, 0},
        // 2 classes, 1 day x 3: class 1 may not use period 1, class 2 not period 3
        {"members share one open cell", Merged, 1, 2},
        // 1 class, 1 day x 3: lesson 1 may not use period 1, lesson 2 may
        {"a rule closes a cell to the lesson it names", Named, 2, 1},
    };
    for (const TCase &c : cases) {
        TClassManager store;
        TPeriodTypeSet regular;
        regular.Include(ptRegular);
        if (c.School == Surplus) {
            RegularWeek(store, 2, 2, 1);
            RegularLesson(store, 1, 1, 7, 2);
            store.LessonDailyMax[1] = 1;
        } else if (c.School == Named) {
            RegularWeek(store, 1, 3, 1);
            RegularLesson(store, 1, 1, 7, 3);
            RegularLesson(store, 2, 1, 8, 3);
            store.LessonDailyMax[1] = store.LessonDailyMax[2] = 3;
            const int32_t one[1] = {1};
            store.AddForbiddenLessons(1, 1, one, 5, 1006);
        } else {
            RegularWeek(store, 1, 3, 2);
            RegularLesson(store, 1, 1, 7, 2);
            RegularLesson(store, 2, 2, 7, 2);
            const int32_t merged[2] = {1, 2};
            store.AddMergedGroup(50, 2, 0, 0, 0, 0, 0, 0, 0, 0, merged);
            store.AddClassForbiddenSlots(1, {TByteArray{1, 1}});
            store.AddClassForbiddenSlots(2, {TByteArray{1, 3}});
        }
        const std::vector<TPlanShortfall> found = FindPlanShortfalls(store, regular);
        ASSERT_EQ(found.size(), c.Named) << c.Name;
        for (const TPlanShortfall &s : found) {
            EXPECT_EQ(s.Room, c.ExpectedRoom) << c.Name;
            EXPECT_EQ(s.Missing(), 1) << c.Name;
        }
        // the check leaves the store as it found it: the build marks the cells
        EXPECT_FALSE(store.IsClassForbidden(1, 2, 2)) << c.Name;
    }
}
