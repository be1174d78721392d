// A slot of many lessons whose lessons change one at a time between checks: the quick
// yes/no answer, for one candidate or several, must follow every change,
// whatever it remembered of the slot before, and match the worded answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/rules/ClassManager.h"

using namespace engine;

TEST(MutexCrowdedSlot, AnswersFollowEachChangeOfTheSlot)
{
    constexpr int kDays = 2, kPeriods = 2;
    TClassManager rs;
    rs.SetSessionCounts(kDays, kPeriods, 0, 0, 0, 0);
    // Ids over several words of a row, as in a real project.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 120; ++i)
        ids.push_back(1000 + i);
    for (size_t i = 0; i < ids.size(); ++i) {
        const int32_t classId = 1 + int32_t(i / 4);
        rs.AddClass(classId, "高一", std::to_string(classId) + "班");
        rs.AddClassHours(classId, "高一", std::to_string(classId) + "班", ids[i], 2, 0, 0);
    }
    std::mt19937 rng(5);
    const int32_t kinds[1] = {2};
    for (int g = 0; g < 40; ++g) {
        std::vector<int32_t> members = ids;
        std::shuffle(members.begin(), members.end(), rng);
        members.resize(2 + rng() % 4);
        std::sort(members.begin(), members.end());
        rs.AddMutexGroup(kinds, members);
    }

    // Two cells of 16 lessons each; every round swaps one lesson of one of
    // them for one from outside, adds one or takes one away.
    TTimeTable t(kDays + 1, std::vector<TIntSet>(kPeriods + 1));
    for (int p = 1; p <= 2; ++p) {
        std::vector<int32_t> some = ids;
        std::shuffle(some.begin(), some.end(), rng);
        for (size_t i = 0; i < 16; ++i)
            t[1][size_t(p)].Add(some[i]);
    }
    auto worded = [&rs](auto &&check) {
        rs.LogSink = [](const std::string &) {};
        const bool answer = check();
        rs.LogSink = nullptr;
        return answer;
    };
    int conflicts = 0, checks = 0;
    for (int round = 0; round < 300; ++round) {
        const int p = 1 + round % 2;
        TIntSet &cell = t[1][size_t(p)];
        const int32_t out = cell.Items()[rng() % cell.Count()];
        int32_t in = ids[rng() % ids.size()];
        while (cell.Contains(in))
            in = ids[rng() % ids.size()];
        if (round % 3 != 1 || cell.Count() > 20)
            cell.Remove(out);
        if (round % 3 != 2 || cell.Count() < 12)
            cell.Add(in);
        for (int k = 0; k < 6; ++k) {
            const int32_t one = ids[rng() % ids.size()];
            const std::vector<int32_t> together{ids[rng() % ids.size()]};
            const std::vector<int32_t> single{one};
            int32_t kind, ruleId;
            std::string message;
            const bool quick = rs.HasMutexConflict(t, single, 1, p);
            EXPECT_EQ(quick, rs.CheckMutexAt(t, one, 1, p, kind, ruleId, message)) << round << "," << one;
            EXPECT_EQ(rs.HasMutexConflictBeside(t, one, together, 1, p),
                      worded([&] { return rs.HasMutexConflictBeside(t, one, together, 1, p); }))
                << round << "," << one;
            // The occupants that alone keep it out, against asking for each.
            const TClassManager::TSlotCulprit culprit = rs.FindSlotCulprit(t, one, 1, p);
            for (int32_t v : cell) {
                const int32_t beside[1] = {v};
                const bool clears = !rs.HasMutexConflictBeside(t, one, beside, 1, p);
                if (culprit.Kind == TClassManager::TSlotCulprit::None)
                    EXPECT_TRUE(clears) << round << "," << one << "," << v;
                else if (culprit.Kind == TClassManager::TSlotCulprit::Blocked)
                    EXPECT_FALSE(clears) << round << "," << one << "," << v;
                else if (culprit.Kind == TClassManager::TSlotCulprit::One) {
                    EXPECT_EQ(clears, v == culprit.Culprit) << round << "," << one << "," << v;
                }
            }
            // Several candidates at once, as a merged group's members are
            // checked: against the slot's lessons other than themselves.
            std::vector<int32_t> several{one, ids[rng() % ids.size()], ids[rng() % ids.size()]};
            std::sort(several.begin(), several.end());
            several.erase(std::unique(several.begin(), several.end()), several.end());
            EXPECT_EQ(rs.HasGroupMutexConflict(t, several, 1, p),
                      worded([&] { return rs.HasGroupMutexConflict(t, several, 1, p); }))
                << round << "," << one;
            EXPECT_EQ(rs.HasMutexConflictBeside(t, several, together, 1, p),
                      worded([&] { return rs.HasMutexConflictBeside(t, several, together, 1, p); }))
                << round << "," << one;
            conflicts += quick;
            ++checks;
        }
    }
    EXPECT_GT(conflicts, checks / 10);
    EXPECT_LT(conflicts, checks);
}
