// The generator's tight variants: each one tightens the school the way it
// says, and the counts that feasibility needs still hold, read back from the
// rule store: every class and every teacher stands within its free cells of
// each type and its double periods within the places its half-days give,
// merged pairs share a teacher and free cells, double periods fit their
// lessons.
#include "engine/rules/ClassManager.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/rules/RuleKinds.h"
#include "engine/sample/SchoolGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using engine::TClassManager;

constexpr int kTypes[] = {engine::ptMorningReading, engine::ptRegular, engine::ptNightStudy};

struct TSchool {
    TClassManager store;
    schoolgen::TSchoolSummary summary;
    explicit TSchool(const schoolgen::TSchoolParams &p) { summary = schoolgen::GenerateSchool(p, store); }
};

schoolgen::TSchoolParams Variant(int classes, uint32_t seed, const char *variants)
{
    schoolgen::TSchoolParams p = schoolgen::LargeSchool(seed);
    p.Classes = classes;
    p.ClassesPerGrade = classes <= 12 ? 6 : 12;
    if (*variants) {
        EXPECT_TRUE(schoolgen::SetTightVariants(p, variants)) << variants;
    }
    return p;
}

int Hours(const TClassManager &s, int32_t lesson, int type)
{
    int32_t h = 0;
    s.GetLessonTypeHours(lesson, type, h);
    return h;
}

// Cells of a type not forbidden to the whole school.
int TypeCells(const TClassManager &s, int type)
{
    int n = 0;
    for (int d = 1; d <= s.DayCount; ++d)
        for (int p = s.GetFirstPeriodIndex(type); p >= 1 && p <= s.GetLastPeriodIndex(type); ++p)
            n += s.IsSchoolForbidden(d, p) ? 0 : 1;
    return n;
}

// Periods by type and double periods: what a class or teacher stands, or the
// room it has for them.
struct TLoad {
    std::map<int, int> Periods; // by type
    int Blocks = 0;
};

// What a class or teacher stands: a merged group's lessons stand as one, and
// a teacher of a chain of two classes stands it as a double period.
TLoad Standing(const TClassManager &s, const std::vector<int32_t> &lessons, bool teacher)
{
    TLoad load;
    std::set<int32_t> groups, chains;
    for (int32_t l : lessons) {
        int32_t g = 0;
        if (teacher && s.TryGetLessonCrossGroup(l, g) && chains.insert(g).second)
            load.Blocks += s.FindCrossGroup(g)->RegularChains;
        if (s.TryGetLessonMergedGroup(l, g) && !groups.insert(g).second)
            continue;
        for (int t : kTypes)
            load.Periods[t] += Hours(s, l, t);
        engine::TConsecutiveReq req;
        if (s.TryGetConsecutiveReq(l, req))
            load.Blocks += req.RegularBlocks;
    }
    return load;
}

// The open cells by type, and the double periods that fit them inside a
// morning, an afternoon or an evening.
template <typename Open> TLoad Room(const TClassManager &s, Open open)
{
    TLoad room;
    for (int d = 1; d <= s.DayCount; ++d) {
        for (int t : kTypes)
            for (int p = s.GetFirstPeriodIndex(t); p >= 1 && p <= s.GetLastPeriodIndex(t); ++p)
                room.Periods[t] += open(d, p) ? 1 : 0;
        for (int part : {engine::ptMorning, engine::ptAfternoon, engine::ptEvening}) {
            int run = 0;
            for (int p = s.GetFirstPeriodIndex(part); p >= 1 && p <= s.GetLastPeriodIndex(part); ++p) {
                run = open(d, p) ? run + 1 : 0;
                if (run == 2) {
                    ++room.Blocks;
                    run = 0;
                }
            }
        }
    }
    return room;
}

// The problems found, one a line; empty when the counts hold. The store's
// classes get their cells beyond the plan forbidden first, as a run does.
std::string CountProblems(TClassManager &s)
{
    std::string text;
    auto note = [&text](const std::string &line) { text += line + "\n"; };
    s.FillSurplusCells();
    // a teacher has the cells where none of its lessons is forbidden
    auto lessonsRoom = [&s](const std::vector<int32_t> &lessons) {
        return Room(s, [&](int d, int p) {
            int32_t rule = 0, kind = 0;
            return std::none_of(lessons.begin(), lessons.end(),
                                [&](int32_t l) { return s.GetForbiddenReason(l, d, p, rule, kind); });
        });
    };
    std::map<int32_t, std::vector<int32_t>> classLessons;
    for (const auto &[lesson, entry] : s.GetLessonEntryMap()) {
        int32_t c = 0;
        s.TryGetLessonClass(lesson, c);
        classLessons[c].push_back(lesson);
    }
    std::vector<std::tuple<std::string, TLoad, TLoad>> owners; // who, standing, room
    for (const auto &[c, lessons] : classLessons)
        owners.emplace_back("class " + std::to_string(c), Standing(s, lessons, false),
                            Room(s, [&s, c = c](int d, int p) {
                                return !s.IsSchoolForbidden(d, p) && !s.IsClassForbidden(c, d, p);
                            }));
    for (const auto &[teacher, set] : s.TeacherLessons) {
        const std::vector<int32_t> lessons(set.begin(), set.end());
        owners.emplace_back("teacher " + std::to_string(teacher), Standing(s, lessons, true),
                            lessonsRoom(lessons));
    }
    for (const auto &[owner, load, room] : owners) {
        for (int t : kTypes)
            if (load.Periods.at(t) > room.Periods.at(t))
                note(owner + " type " + std::to_string(t) + ": " + std::to_string(load.Periods.at(t)) +
                     " periods in " + std::to_string(room.Periods.at(t)) + " cells");
        if (load.Blocks > room.Blocks)
            note(owner + ": " + std::to_string(load.Blocks) + " double periods in " +
                 std::to_string(room.Blocks) + " places");
    }

    for (int32_t id : s.MergedGroupOrder) {
        const engine::TMergedGroup *g = s.FindMergedGroup(id);
        std::set<std::vector<int32_t>> teacherSets;
        std::set<std::map<int, int>> rooms;
        for (int32_t l : g->Members) {
            const engine::TIntSet *ts = s.FindLessonTeachers(l);
            teacherSets.insert(ts ? std::vector<int32_t>(ts->begin(), ts->end()) : std::vector<int32_t>{});
            rooms.insert(lessonsRoom({l}).Periods);
        }
        if (teacherSets.size() != 1 || rooms.size() != 1)
            note("merged group " + std::to_string(id) + ": members differ in teachers or free cells");
    }

    for (const auto &[lesson, req] : s.ConsecutiveReqs)
        if (req.RegularBlocks * req.RegularBlockLength > Hours(s, lesson, engine::ptRegular))
            note("lesson " + std::to_string(lesson) + ": blocks longer than its hours");
    return text;
}

int CountBlocks(const TClassManager &s)
{
    int n = 0;
    for (const auto &[lesson, req] : s.ConsecutiveReqs)
        n += req.RegularBlocks;
    return n;
}

// Regular periods the teachers of regular lessons stand, over the regular
// cells they could stand in.
double RegularLoad(const TClassManager &s)
{
    int standing = 0, teachers = 0;
    for (const auto &[teacher, lessons] : s.TeacherLessons)
        if (const int n = Standing(s, {lessons.begin(), lessons.end()}, true).Periods[engine::ptRegular];
            n > 0) {
            standing += n;
            ++teachers;
        }
    return double(standing) / double(teachers * TypeCells(s, engine::ptRegular));
}

} // namespace

TEST(TightVariants, CountsThatFeasibilityNeedsHold)
{
    const char *const variants[] = {"", "teachers", "afternoon", "blocks", "merged", "all"};
    for (int classes : {12, 31, 72})
        for (uint32_t seed : {1u, 5u})
            for (const char *v : variants) {
                TSchool school(Variant(classes, seed, v));
                EXPECT_EQ(CountProblems(school.store), "")
                    << classes << " classes, seed " << seed << ", variants '" << v << "'";
            }
}

TEST(TightVariants, EachVariantTightensTheSchool)
{
    const TSchool plain(Variant(72, 1, ""));
    const TSchool teachers(Variant(72, 1, "teachers"));
    EXPECT_LT(teachers.summary.Teachers, plain.summary.Teachers * 2 / 3);
    // Chinese and English teachers are held back by the morning readings
    EXPECT_GT(RegularLoad(teachers.store), 1.5 * RegularLoad(plain.store))
        << RegularLoad(teachers.store) << " against " << RegularLoad(plain.store);
    EXPECT_EQ(teachers.summary.PlannedPeriods, plain.summary.PlannedPeriods);

    const TSchool afternoon(Variant(72, 1, "afternoon"));
    const TClassManager &a = afternoon.store;
    for (int p = a.GetFirstPeriodIndex(engine::ptAfternoon); p <= a.GetLastPeriodIndex(engine::ptAfternoon);
         ++p)
        EXPECT_TRUE(a.IsSchoolForbidden(3, p)) << p;
    // the plan gave up what the afternoon took, no more: it fills the free cells
    int regular = 0;
    for (const auto &[lesson, entry] : a.GetLessonEntryMap())
        regular += entry.RegularHours;
    EXPECT_EQ(regular, 72 * TypeCells(a, engine::ptRegular));

    const TSchool blocks(Variant(72, 1, "blocks"));
    EXPECT_GE(CountBlocks(blocks.store), 3 * CountBlocks(plain.store));

    const TSchool merged(Variant(72, 1, "merged"));
    EXPECT_GE(merged.store.MergedGroupOrder.size(), 4 * plain.store.MergedGroupOrder.size());
}

TEST(TightVariants, TightSchoolHasEveryVariant)
{
    const schoolgen::TSchoolParams p = schoolgen::TightSchool(150, 3);
    EXPECT_EQ(p.Classes, 150);
    EXPECT_EQ(p.Seed, 3u);
    EXPECT_TRUE(p.NearFullTeachers && p.ManyBlocks && p.ManyMergedPairs);
    EXPECT_GE(p.AfternoonOffDay, 1);
}

TEST(TightVariants, UnknownNameChangesNothing)
{
    schoolgen::TSchoolParams p = schoolgen::SmallSchool();
    EXPECT_FALSE(schoolgen::SetTightVariants(p, "teachers,weekends"));
    EXPECT_FALSE(p.NearFullTeachers);
    EXPECT_TRUE(schoolgen::SetTightVariants(p, "blocks,merged"));
    EXPECT_TRUE(p.ManyBlocks && p.ManyMergedPairs);
    EXPECT_FALSE(p.NearFullTeachers);
    EXPECT_EQ(p.AfternoonOffDay, 0);
}

// The lessons a shared teacher gains with the small classes keep her free
// afternoon, as a teacher's rule holds for all of her lessons once written.
TEST(TightVariants, SharedTeacherKeepsHerFreeAfternoonInEveryClass)
{
    int offTeachers = 0;
    for (uint32_t seed = 17; seed <= 24; ++seed) {
        schoolgen::TSchoolParams p = schoolgen::SmallSchool(seed);
        p.Classes = 23;
        p.SharedTeacherClasses = 9;
        const TSchool school(p);
        const TClassManager &s = school.store;
        for (const auto &[teacher, lessons] : s.TeacherLessons) {
            if (!lessons.Contains(200001))
                continue;
            std::set<std::vector<std::pair<int, int>>> offCells; // one entry when all lessons agree
            for (int32_t l : lessons) {
                std::vector<std::pair<int, int>> cells;
                for (int d = 1; d <= s.DayCount; ++d)
                    for (int per = 1; per <= s.PeriodsPerDay; ++per) {
                        int32_t rule = 0, kind = 0;
                        if (s.GetForbiddenReason(l, d, per, rule, kind) &&
                            kind == engine::RuleKind::TeacherDisable)
                            cells.push_back({d, per});
                    }
                offCells.insert(cells);
            }
            EXPECT_EQ(offCells.size(), 1u) << "seed " << seed << ", teacher " << teacher;
            offTeachers += offCells.begin()->empty() ? 0 : 1;
        }
    }
    EXPECT_GT(offTeachers, 0); // some seed gives the shared teacher a free afternoon
}

// A class rule closes its periods to the first classes only, every plan
// fitting them; a short lesson is named by the pre-run check for just the
// periods asked.
TEST(TightVariants, ClassRuleAndShortLessonShapeTheSchoolAsTheySay)
{
    schoolgen::TSchoolParams p = schoolgen::SmallSchool(1);
    p.Classes = 12;
    p.ClassRuleClasses = 5;
    p.ClassRulePeriods = {7, 8};
    TSchool ruled(p);
    for (int32_t c = 1001; c <= 1012; ++c)
        for (int d = 1; d <= 4; ++d) // Friday's afternoon is the school's
            for (int per : {6, 7, 8})
                EXPECT_EQ(ruled.store.IsClassForbidden(c, d, per), c <= 1005 && per != 6)
                    << "class " << c << " day " << d << " period " << per;
    EXPECT_EQ(CountProblems(ruled.store), "");

    for (int fewer : {1, 2, 3}) {
        p = schoolgen::SmallSchool(1);
        p.ShortLessonPeriods = fewer;
        const TSchool school(p);
        engine::TPeriodTypeSet types;
        for (int t : kTypes)
            types.Include(engine::TPeriodType(t));
        const std::vector<engine::TPlanShortfall> shortfalls =
            engine::FindPlanShortfalls(school.store, types);
        ASSERT_EQ(shortfalls.size(), 1u) << fewer;
        EXPECT_EQ(shortfalls[0].LessonId, 100002);
        EXPECT_EQ(shortfalls[0].Missing(), fewer);
    }
}
