// Spreading a finished week: a lesson standing twice on a day while it has
// a day of its own left (or, with more periods than days, a day without it)
// moves there (a single period, else a whole block),
// into a free cell, by trading cells with another lesson of its class, or
// through a lesson of another class that shares its teacher; every period
// stays placed and no rule is broken. Where the school allows a course twice a day, or the rules
// leave the lesson too few days, nothing moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "BuilderSchool.h"
#include "engine/builder/LessonSpread.h"
#include "engine/search/Fitness.h"
#include "engine/search/LessonUnits.h"

using namespace buildertest;

namespace
{

const TPeriodType kRegular[1] = {ptRegular};

struct TLessonSpec {
    int32_t Lesson;
    int32_t Hours;
    int32_t Class = 1;
    int32_t Teacher = 0; // 0: a teacher of its own
};

struct TCase {
    const char *Name;
    int Days;
    int Periods; // a day
    std::vector<TLessonSpec> Lessons;
    std::vector<std::vector<std::vector<int32_t>>> Rows; // class by class, day by day
    std::function<void(TClassManager &)> Rules;
    int32_t ClumpsBefore;
    int32_t ClumpsAfter;
};

// A week of seven days of fourteen periods, every cell filled. In each of
// classes 1 to 4, 课k001 stands twice on 星期一 and once on 星期二 and may
// also take 星期三 and 星期四, whose lessons may stand nowhere else: it
// cannot be spread, and each cell it tries asks where that cell's lesson
// could go, the answer always a closed cell. In classes 5 and 6, 课5001 and
// 课6001 share a teacher, as in the case above where the lesson of another
// class makes way, their lessons kept to the first two periods of 星期一 and
// 星期二. The checks the wider moves may spend together reach 课5001 only
// when closed cells cost none.
TCase SpreadAfterManyClosedCells()
{
    constexpr int kDays = 7, kPeriods = 14, kClasses = 6;
    TCase c{"a lesson of another class makes way after many lessons that cannot move",
            kDays,
            kPeriods,
            {},
            std::vector<std::vector<std::vector<int32_t>>>(
                kClasses, std::vector<std::vector<int32_t>>(kDays, std::vector<int32_t>(kPeriods, 0))),
            nullptr,
            8,
            4};
    // lessons kept to their cells, and to days and periods
    std::vector<std::pair<int32_t, std::vector<std::pair<int, int>>>> open;
    for (int k = 1; k <= kClasses; ++k) {
        std::vector<std::vector<int32_t>> &rows = c.Rows[size_t(k - 1)];
        const int32_t base = 1000 * k;
        if (k <= 4) {
            c.Lessons.push_back({base + 1, 3, k});
            rows[0][0] = rows[0][1] = rows[1][0] = base + 1;
            std::vector<std::pair<int, int>> days;
            for (int d = 0; d < 4; ++d)
                for (int p = 0; p < kPeriods; ++p)
                    days.emplace_back(d, p);
            open.emplace_back(base + 1, days);
        } else {
            // rows {{1, 1}, {3, 3}} and {{4, 4}, {2, 2}} of the case above
            const int32_t mine = base + 1, other = base + 2;
            c.Lessons.push_back({mine, 2, k, 9});
            c.Lessons.push_back({other, 2, k});
            const bool first = k == 5;
            rows[0][0] = rows[0][1] = first ? mine : other;
            rows[1][0] = rows[1][1] = first ? other : mine;
            for (int32_t l : {mine, other})
                open.push_back({l, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}});
        }
        int32_t next = base + 10;
        for (int d = 0; d < kDays; ++d)
            for (int p = 0; p < kPeriods; ++p)
                if (rows[size_t(d)][size_t(p)] == 0) {
                    rows[size_t(d)][size_t(p)] = next;
                    c.Lessons.push_back({next, 1, k});
                    open.push_back({next++, {{d, p}}});
                }
    }
    c.Rules = [open](TClassManager &s) {
        for (const auto &[lesson, cells] : open)
            for (int d = 0; d < kDays; ++d)
                for (int p = 0; p < kPeriods; ++p)
                    if (std::find(cells.begin(), cells.end(), std::make_pair(d, p)) == cells.end()) {
                        const int32_t one[1] = {lesson};
                        s.AddForbiddenLessons(d + 1, p + 1, one, 1, 1006);
                    }
    };
    return c;
}

const TCase kCases[] = {
    {"a single period goes to a free cell of a day without the lesson",
     5,
     2,
     {{1, 3}, {2, 2}},
     {{{1, 1}, {1, 0}, {2, 0}, {2, 0}, {0, 0}}},
     nullptr,
     1,
     0},
    {"a single period trades cells with a lesson that is short of a day of its own",
     5,
     2,
     {{1, 3}, {2, 5}, {3, 2}},
     {{{1, 1}, {1, 2}, {2, 3}, {2, 3}, {2, 2}}},
     nullptr,
     2,
     0},
    {"the school allows a course twice a day",
     5,
     2,
     {{1, 3}, {2, 2}},
     {{{1, 1}, {1, 0}, {2, 0}, {2, 0}, {0, 0}}},
     [](TClassManager &s) { s.DailyDuplicateCourse = true; },
     0,
     0},
    {"the teacher is free on two days for three periods",
     5,
     2,
     {{1, 3}, {2, 2}},
     {{{1, 1}, {1, 0}, {2, 0}, {2, 0}, {0, 0}}},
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
     5,
     2,
     {{1, 3}, {2, 5}},
     {{{1, 1}, {1, 2}, {2, 0}, {2, 0}, {2, 2}}},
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
    // 课1's two blocks share 星期一; a single period of them may not leave
    {"a whole block goes to a free day",
     3,
     5,
     {{1, 4}, {2, 1}},
     {{{1, 1, 2, 1, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
     [](TClassManager &s) { s.AddConsecutiveReq(1, 2, 2, 0, 0, 0, 0); },
     1,
     0},
    // 课1 lacks 星期三, where 课4 may not leave and 课2's block holds the
    // rest: the block moves whole to 星期一, the period it meets there to
    // the free cell
    {"a single period takes a cell of another lesson's block, which moves whole",
     3,
     3,
     {{1, 3}, {2, 2}, {3, 1}, {4, 1}, {5, 1}},
     {{{1, 1, 0}, {5, 1, 3}, {2, 2, 4}}},
     [](TClassManager &s) {
         s.AddConsecutiveReq(2, 1, 2, 0, 0, 0, 0);
         const int32_t four[1] = {4};
         for (int d = 1; d <= 2; ++d)
             for (int p = 1; p <= 3; ++p)
                 s.AddForbiddenLessons(d, p, four, 1, 1006);
     },
     1,
     0},
    // 课1 and 课2 share a teacher who is busy with 课2 in every cell of the
    // day 课1 lacks: 课2 trades cells in its own class as 课1 does in its
    {"a lesson of another class with the same teacher makes way",
     2,
     2,
     {{1, 2, 1, 9}, {3, 2, 1}, {2, 2, 2, 9}, {4, 2, 2}},
     {{{1, 1}, {3, 3}}, {{4, 4}, {2, 2}}},
     nullptr,
     4,
     0},
    // as above, but 课4 may not leave 星期一, so 课2 keeps 星期二 and the
    // teacher stays busy there
    {"the lesson of another class cannot make way",
     2,
     2,
     {{1, 2, 1, 9}, {3, 2, 1}, {2, 2, 2, 9}, {4, 2, 2}},
     {{{1, 1}, {3, 3}}, {{4, 4}, {2, 2}}},
     [](TClassManager &s) {
         const int32_t four[1] = {4};
         for (int p = 1; p <= 2; ++p)
             s.AddForbiddenLessons(2, p, four, 1, 1006);
     },
     3,
     3},
    // 课1 has six periods for five days (at most two a day) and stands on
    // three; 课2, four for five, on two: every day takes 课1 once, 课2 one a day
    {"a lesson of more periods than days fills every day before it takes one twice",
     5,
     2,
     {{1, 6}, {2, 4}},
     {{{1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}}},
     nullptr,
     4,
     0},
    SpreadAfterManyClosedCells(),
};

void PrintTo(const TCase &c, std::ostream *os)
{
    *os << c.Name;
}

class LessonSpread : public ::testing::TestWithParam<TCase>
{
};

} // namespace

TEST_P(LessonSpread, MovesOnlyWhatAFreeDayAndTheRulesAllow)
{
    const TCase &c = GetParam();
    TClassManager store;
    RegularWeek(store, c.Days, c.Periods, int(c.Rows.size()));
    int32_t planned = 0;
    std::map<int32_t, std::vector<int32_t>> taught; // teacher -> lessons
    for (const TLessonSpec &l : c.Lessons) {
        const int32_t teacher = l.Teacher > 0 ? l.Teacher : 100 + l.Lesson;
        RegularLesson(store, l.Lesson, l.Class, teacher, l.Hours);
        taught[teacher].push_back(l.Lesson);
        planned += l.Hours;
    }
    const int32_t everyWeek[1] = {2};
    for (const auto &[teacher, lessons] : taught)
        if (lessons.size() > 1)
            store.AddMutexGroup(everyWeek, lessons);
    if (c.Rules)
        c.Rules(store);
    TIndividual ind(&store);
    for (size_t k = 0; k < c.Rows.size(); ++k)
        for (size_t d = 0; d < c.Rows[k].size(); ++d)
            PlaceRow(ind, int32_t(d) + 1, c.Rows[k][d]);
    ASSERT_EQ(PlacedCells(ind), planned);
    ASSERT_EQ(CountClumps(ind, kRegular), c.ClumpsBefore);
    const int32_t fitness = CalcFitness(ind);
    const std::vector<int32_t> week = ind.Genes;

    EXPECT_EQ(SpreadLessons(ind, kRegular), c.ClumpsBefore - c.ClumpsAfter);
    EXPECT_EQ(CountClumps(ind, kRegular), c.ClumpsAfter);
    EXPECT_EQ(PlacedCells(ind), planned);
    EXPECT_LE(CalcFitness(ind), fitness);
    EXPECT_EQ(CalcFitness(ind), 0);
    for (const TLessonSpec &l : c.Lessons)
        EXPECT_EQ(ind.CountLessonTypeSlots(l.Lesson, ptRegular), l.Hours) << l.Lesson;
    if (c.ClumpsAfter == c.ClumpsBefore) {
        EXPECT_EQ(ind.Genes, week);
    }
}

INSTANTIATE_TEST_SUITE_P(Weeks, LessonSpread, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase> &info) {
                             return "case" + std::to_string(info.index);
                         });
