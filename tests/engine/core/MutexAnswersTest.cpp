// The placement checks answer yes/no through a lesson-indexed path; with a
// diagnostics sink attached they take the worded path. Both must give the same
// answer for any table, whatever the lesson ids and however the groups were
// added.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "engine/rules/ClassManager.h"

using namespace engine;

namespace
{

// Days and periods count from 1, so a table is sized kDays + 1 by kPeriods + 1 and its row 0 and
// column 0 stay empty. Three days of four periods give 12 slots a table.
constexpr int kDays = 3, kPeriods = 4;

// A store together with the ids registered in it. Lessons is the pool that later draws for groups,
// rules, tables and candidates come from, so it has to match what Store was given.
struct TSchool {
    TClassManager Store;
    std::vector<int32_t> Lessons;
};

// Draws a random subset in ascending order. The size is lo + rng() % (hi - lo + 1), capped at the
// pool: lo 2 and hi 5 give 2 to 5 lessons, but a pool of four never yields more than 4. hi must
// not be below lo, since hi = lo - 1 would divide by zero. Ids repeat only if the pool repeats
// them.
std::vector<int32_t> Pick(std::mt19937 &rng, const std::vector<int32_t> &from, size_t lo, size_t hi)
{
    std::vector<int32_t> out = from;
    // Shuffling comes before the cut, otherwise the subset would always be the first ids of the
    // pool.
    std::shuffle(out.begin(), out.end(), rng);
    out.resize(std::min(out.size(), lo + rng() % (hi - lo + 1)));
    std::sort(out.begin(), out.end());
    return out;
}

// Returns n {day, period} pairs inside the table's range. The same pair may be drawn twice, so a
// rule can be given repeated slots.
std::vector<TByteArray> Slots(std::mt19937 &rng, int n)
{
    std::vector<TByteArray> out;
    for (int i = 0; i < n; ++i)
        out.push_back(TByteArray{uint8_t(1 + rng() % kDays), uint8_t(1 + rng() % kPeriods)});
    return out;
}

// Spreads the ids over classes of three, so twelve ids fill classes 1 to 4. It must run before any
// groups or rules are drawn, because those draw from s.Lessons, set at the end.
void Register(TSchool &s, const std::vector<int32_t> &ids)
{
    s.Store.SetSessionCounts(kDays, kPeriods, 0, 0, 0, 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        // Index 7 gives 7 / 3 = 2, hence class 3. AddClass is therefore called again with the same
        // class id for each further lesson of that class.
        const int32_t classId = 1 + int32_t(i / 3);
        s.Store.AddClass(classId, "高一", std::to_string(classId) + "班");
        s.Store.AddClassHours(classId, "高一", std::to_string(classId) + "班", ids[i], 2, 0, 0);
    }
    s.Lessons = ids;
}

// Adds n groups of 2 to 5 lessons. Each draw is independent, so groups may overlap or repeat and
// one lesson can belong to several.
void AddGroups(TSchool &s, std::mt19937 &rng, const std::vector<int32_t> &among, int n)
{
    const int32_t kinds[1] = {2};
    for (int i = 0; i < n; ++i)
        s.Store.AddMutexGroup(kinds, Pick(rng, among, 2, 5));
}

// Adds one rule of each slot, pair and weekday form, with rule ids 1 to 7. The two sides of a rule
// are drawn independently and may share a lesson.
void AddExclusions(TSchool &s, std::mt19937 &rng)
{
    const auto &l = s.Lessons;
    s.Store.AddGlobalPairRule(Pick(rng, l, 1, 2), Pick(rng, l, 1, 2), 1, 2012);
    s.Store.AddSlotRule(Pick(rng, l, 2, 4), Slots(rng, 4), 2, 2013);
    s.Store.AddGroupSlotRule(Pick(rng, l, 1, 3), Pick(rng, l, 1, 3), Slots(rng, 3), 3, 2014);
    s.Store.AddSlotGroupsRule(Pick(rng, l, 2, 3), Slots(rng, 2), Slots(rng, 2), 4, 2015);
    // Day 2 is left out, so the weekday rules meet both days they cover and a day they don't.
    const int32_t days[2] = {1, 3};
    s.Store.AddWeekdayRule(Pick(rng, l, 2, 3), days, 5, 2016);
    s.Store.AddMutexWeekGroup(Pick(rng, l, 1, 2), Pick(rng, l, 1, 2), days, 6, 2017);
    // The last argument selects the school-wide form, which also counts lessons at the same
    // period; the call above uses the default.
    s.Store.AddMutexWeekGroup(Pick(rng, l, 1, 2), Pick(rng, l, 1, 2), days, 7, 2018, true);
}

// Fills each slot with 0 to 4 lessons. Slots are drawn independently, so some stay empty and a
// lesson can stand in several slots of one day, which the weekday and linked-slot rules look at.
TTimeTable RandomTable(std::mt19937 &rng, const std::vector<int32_t> &lessons)
{
    TTimeTable table(kDays + 1, std::vector<TIntSet>(kPeriods + 1));
    for (int d = 1; d <= kDays; ++d)
        for (int p = 1; p <= kPeriods; ++p)
            for (int32_t l : Pick(rng, lessons, 0, 4))
                table[size_t(d)][size_t(p)].Add(l);
    return table;
}

// The occupants FindSlotCulprit names as keeping the lesson out on their
// own, against asking the check for each occupant in turn; counts its kinds.
void ExpectCulpritHolds(const TClassManager &rs, const TTimeTable &t, int32_t lesson, int d, int p,
                        int (&kinds)[4])
{
    using TKind = TClassManager::TSlotCulprit::TKind;
    const TClassManager::TSlotCulprit c = rs.FindSlotCulprit(t, lesson, d, p);
    // Kind serves as the index into the four counters, so its enumerators have to stay within 0 to
    // 3.
    ++kinds[c.Kind];
    const TIntSet &slot = t[size_t(d)][size_t(p)];
    if (c.Kind == TKind::One) {
        EXPECT_TRUE(slot.Contains(c.Culprit)) << lesson << " at " << d << "," << p;
    }
    // Exempts one occupant at a time. None must clear with each, Blocked with none, and One with
    // the named occupant alone. The remaining kind makes no promise and is only counted; an empty
    // slot asserts nothing here.
    for (int32_t v : slot) {
        const int32_t beside[1] = {v};
        const bool clears = !rs.HasMutexConflictBeside(t, lesson, beside, d, p);
        if (c.Kind == TKind::None) {
            EXPECT_TRUE(clears) << lesson << " beside " << v << " at " << d << "," << p;
        } else if (c.Kind == TKind::Blocked) {
            EXPECT_FALSE(clears) << lesson << " beside " << v << " at " << d << "," << p;
        } else if (c.Kind == TKind::One) {
            EXPECT_EQ(clears, v == c.Culprit) << lesson << " beside " << v << " at " << d << "," << p;
        }
    }
}

// Every check on every slot of many tables, both ways; counts the conflicts
// found so a run that finds none (or only conflicts) shows.
void ExpectSameAnswers(TSchool &s, std::mt19937 &rng, int &conflicts, int &checks, int (&culprits)[4])
{
    TClassManager &rs = s.Store;
    // Runs a check with a sink that discards its text, since attaching one is enough to switch
    // paths. Without the reset to nullptr, later plain calls would take the worded path too and
    // the comparison would prove nothing.
    auto worded = [&rs](auto &&check) {
        rs.LogSink = [](const std::string &) {};
        const bool answer = check();
        rs.LogSink = nullptr;
        return answer;
    };
    // 40 tables of 12 slots make 480 checks per call.
    for (int round = 0; round < 40; ++round) {
        const TTimeTable t = RandomTable(rng, s.Lessons);
        for (int d = 1; d <= kDays; ++d)
            for (int p = 1; p <= kPeriods; ++p) {
                // Both lists may be empty and may overlap each other or the slot's occupants, so
                // those inputs are compared as well.
                const std::vector<int32_t> some = Pick(rng, s.Lessons, 0, 4);
                std::vector<int32_t> together = Pick(rng, s.Lessons, 0, 3);
                const int32_t one = s.Lessons[rng() % s.Lessons.size()];
                // Out parameters the calls require; only the boolean answers are compared here.
                int32_t kind, ruleId;
                std::string message;
                const bool a = rs.HasMutexConflict(t, some, d, p);
                EXPECT_EQ(a, rs.CheckSlotMutex(t, some, d, p, kind, ruleId, message)) << d << "," << p;
                const std::vector<int32_t> single{one};
                // A single candidate has its own worded entry point, CheckMutexAt, so it is
                // compared apart from the list form.
                EXPECT_EQ(rs.HasMutexConflict(t, single, d, p),
                          rs.CheckMutexAt(t, one, d, p, kind, ruleId, message));
                // The macro's arguments may be evaluated in either order. That does no harm,
                // because worded removes its sink before it returns.
                EXPECT_EQ(rs.HasMutexConflictBeside(t, one, together, d, p),
                          worded([&] { return rs.HasMutexConflictBeside(t, one, together, d, p); }));
                EXPECT_EQ(rs.HasMutexConflictBeside(t, some, together, d, p),
                          worded([&] { return rs.HasMutexConflictBeside(t, some, together, d, p); }));
                EXPECT_EQ(rs.HasGroupMutexConflict(t, some, d, p),
                          worded([&] { return rs.HasGroupMutexConflict(t, some, d, p); }));
                EXPECT_EQ(rs.CheckExistingMutex(t, d, p),
                          worded([&] { return rs.CheckExistingMutex(t, d, p); }));
                ExpectCulpritHolds(rs, t, one, d, p, culprits);
                // Only the first comparison's answer is counted, adding 1 when it is true.
                conflicts += a;
                ++checks;
            }
    }
}

// An id list needs at least eight entries, because the test takes the fifth to eighth as its
// middle lessons.
struct TIdCase {
    const char *name;
    std::vector<int32_t> ids;
};

} // namespace

TEST(MutexAnswers, SameWithAndWithoutDiagnostics)
{
    // The lists stress how ids are indexed: values on both sides of multiples of 64, wide gaps,
    // and INT32_MAX itself, where computing one past the largest id would overflow. The last list
    // is also unsorted.
    const std::vector<TIdCase> cases = {
        {"ids of a project", {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012}},
        {"ids around word edges", {1, 63, 64, 65, 127, 128, 129, 191, 192, 255, 256, 257}},
        {"ids far apart",
         {5, 70, 900, 100001, 100002, 100003, 1500000, 1500001, 3000000, 3000001, 3000002, 3000003}},
        {"ids at the top of the range",
         {7, 8, 9, 10, INT32_MAX - 5, INT32_MAX - 4, INT32_MAX - 3, INT32_MAX - 2, INT32_MAX - 1, INT32_MAX,
          11, 12}},
    };
    for (const TIdCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Seeding again for each case keeps its draws independent of the cases before it.
        std::mt19937 rng(17);
        TSchool s;
        Register(s, c.ids);
        // Groups first over the middle lessons only, so the later ones name
        // ids below and above any seen so far.
        const std::vector<int32_t> middle(c.ids.begin() + 4, c.ids.begin() + 8);
        AddGroups(s, rng, middle, 3);
        AddExclusions(s, rng);
        int conflicts = 0, checks = 0;
        int culprits[4] = {};
        ExpectSameAnswers(s, rng, conflicts, checks, culprits);
        // These groups arrive after checks have already run, so the second pass shows that answers
        // follow rules added later.
        AddGroups(s, rng, s.Lessons, 8);
        ExpectSameAnswers(s, rng, conflicts, checks, culprits);
        // Two passes make 960 checks, so more than 96 must conflict and at least one must not.
        EXPECT_GT(conflicts, checks / 10);
        EXPECT_LT(conflicts, checks);
        // every answer but "ask each" comes up
        using TKind = TClassManager::TSlotCulprit::TKind;
        EXPECT_GT(culprits[TKind::None], 0);
        EXPECT_GT(culprits[TKind::Blocked], 0);
        EXPECT_GT(culprits[TKind::One], 0);
    }
}

// Follows lesson 201 through two groups that are not adjacent in the order they were added, then
// through a cleared store.
TEST(MutexAnswers, LessonInSeveralGroups)
{
    TSchool s;
    Register(s, {201, 202, 203, 204, 205, 206});
    const int32_t kinds[1] = {2};
    // 201 shares a teacher with 202 and a room with 205.
    s.Store.AddMutexGroup(kinds, std::vector<int32_t>{201, 202});
    s.Store.AddMutexGroup(kinds, std::vector<int32_t>{203, 204});
    s.Store.AddMutexGroup(kinds, std::vector<int32_t>{201, 205});
    TTimeTable t(kDays + 1, std::vector<TIntSet>(kPeriods + 1));
    // 203 shares no group with 201, so only 205 can cause the conflict expected below.
    t[1][1].Add(203);
    t[1][1].Add(205);
    const std::vector<int32_t> lesson{201}, roomMate{205};
    EXPECT_TRUE(s.Store.HasMutexConflict(t, lesson, 1, 1));
    // Its room mate standing beside it by design, nothing else excludes it...
    EXPECT_FALSE(s.Store.HasMutexConflictBeside(t, 201, roomMate, 1, 1));
    // ...until its teacher's other lesson stands there too.
    t[1][1].Add(202);
    // Only 205 is exempt, so 202 now conflicts through the first group.
    EXPECT_TRUE(s.Store.HasMutexConflictBeside(t, 201, roomMate, 1, 1));
    // A store cleared and loaded again keeps nothing of the old groups.
    s.Store.Clear();
    Register(s, {201, 202, 203, 204, 205, 206});
    // The table still holds 202, 203 and 205, so a group surviving Clear would show up as a
    // conflict.
    EXPECT_FALSE(s.Store.HasMutexConflict(t, lesson, 1, 1));
}
