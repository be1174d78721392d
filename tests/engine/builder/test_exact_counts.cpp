// The counting constraints of the exact stage, checked against every
// assignment of a few literals: each one-way or negated counter must still
// allow exactly the assignments its bound allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/search/ExactClauses.h"

using engine::TExactClauses;

namespace
{

using TWrite = std::function<void(TExactClauses &, const std::vector<int32_t> &lits)>;

// Every assignment of n fresh literals: solvable exactly where `allowed`
// says, the literals fixed by assumptions on one solver.
// `prepare`, when given, readies the clauses before anything is written.
void ExpectAllows(int n, const TWrite &write, const std::function<bool(int trueCount, int mask)> &allowed,
                  const std::string &what, const std::function<void(TExactClauses &)> &prepare = {})
{
    TExactClauses c;
    if (prepare)
        prepare(c);
    std::vector<int32_t> lits;
    for (int i = 0; i < n; ++i)
        lits.push_back(c.NewVar());
    write(c, lits);
    const auto far = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int mask = 0; mask < (1 << n); ++mask) {
        std::vector<int32_t> assumed;
        int count = 0;
        for (int i = 0; i < n; ++i) {
            const bool on = (mask >> i) & 1;
            count += on ? 1 : 0;
            assumed.push_back(on ? lits[size_t(i)] : -lits[size_t(i)]);
        }
        const bool solved = c.Solve(assumed, 100000, far, {}) == TExactClauses::TAnswer::Solved;
        EXPECT_EQ(solved, allowed(count, mask)) << what << " n=" << n << " mask=" << mask;
    }
}

} // namespace

// At most one, pairwise for a few literals and along a ladder for more;
// with a guard (the first literal here) only where the guard holds.
TEST(ExactCountsTest, AtMostOneHoldsWhereItsGuardDoes)
{
    for (const int n : {3, 6, 10, 11}) {
        ExpectAllows(
            n, [](TExactClauses &c, const std::vector<int32_t> &l) { c.AtMostOne(std::span(l).subspan(1)); },
            [](int count, int mask) { return count - (mask & 1) <= 1; }, "unguarded");
        ExpectAllows(
            n,
            [](TExactClauses &c, const std::vector<int32_t> &l) {
                c.AtMostOne(std::span(l).subspan(1), l.front());
            },
            [](int count, int mask) { return (mask & 1) == 0 || count - 1 <= 1; }, "guarded");
    }
}

TEST(ExactCountsTest, BoundsAllowExactlyTheAssignmentsTheySay)
{
    for (int n = 0; n <= 6; ++n)
        for (int k = -1; k <= n + 1; ++k) {
            const std::string at = " k=" + std::to_string(k);
            ExpectAllows(
                n, [k](TExactClauses &c, const std::vector<int32_t> &l) { c.AtMost(l, k); },
                [k](int count, int) { return count <= k; }, "AtMost" + at);
            ExpectAllows(
                n, [k](TExactClauses &c, const std::vector<int32_t> &l) { c.AtLeast(l, k); },
                [k, n](int count, int) { return count >= k && k <= n; }, "AtLeast" + at);
            ExpectAllows(
                n, [k](TExactClauses &c, const std::vector<int32_t> &l) { c.Exactly(l, k); },
                [k](int count, int) { return count == k; }, "Exactly" + at);
        }
    // the ladder past eight literals
    for (int n : {2, 9, 11})
        ExpectAllows(
            n, [](TExactClauses &c, const std::vector<int32_t> &l) { c.AtMostOne(l); },
            [](int count, int) { return count <= 1; }, "AtMostOne");
}

// Between's lower bound holds only where its `when` literal does; nearly
// full counts go by the literals left false.
TEST(ExactCountsTest, BetweenKeepsBothBoundsAndTiesTheLowerOneToWhen)
{
    for (int n = 1; n <= 6; ++n)
        for (int least = 0; least <= n + 1; ++least)
            for (int most = 0; most <= n + 1; ++most) {
                const std::string at = " least=" + std::to_string(least) + " most=" + std::to_string(most);
                ExpectAllows(
                    n,
                    [&](TExactClauses &c, const std::vector<int32_t> &l) {
                        c.Between(std::span(l).subspan(1), least, most, std::span(l).first(1));
                    },
                    [&](int count, int mask) {
                        const bool when = mask & 1;
                        const int counted = count - (when ? 1 : 0);
                        const int low = std::min(least, most);
                        if (low > n - 1 && when)
                            return false;
                        return counted <= most && (!when || counted >= low);
                    },
                    "Between" + at);
            }
}

// A sum of counters of disjoint literals counts them all, cut where asked.
TEST(ExactCountsTest, SumOfCountersCountsAllTheirLiterals)
{
    const std::vector<std::vector<int>> splits = {{1}, {2, 3}, {1, 0, 2}, {2, 2, 1, 1}, {0, 0}, {6}};
    for (const std::vector<int> &split : splits) {
        int n = 0;
        for (int s : split)
            n += s;
        for (int most = 1; most <= n + 1; ++most)
            for (int bound = 0; bound <= n; ++bound) {
                ExpectAllows(
                    n,
                    [&](TExactClauses &c, const std::vector<int32_t> &l) {
                        std::vector<std::vector<int32_t>> parts;
                        size_t from = 0;
                        for (int s : split) {
                            parts.push_back(c.Count(std::span(l).subspan(from, size_t(s)), most));
                            from += size_t(s);
                        }
                        const std::vector<int32_t> sum = c.Sum(parts, most);
                        // "at least bound" through the sum's own literal
                        if (bound > 0) {
                            if (bound <= int(sum.size()))
                                c.Add({sum[size_t(bound - 1)]});
                            else
                                c.Add(std::span<const int32_t>());
                        }
                        // and "at most bound" where the cut lets it say so
                        if (bound < int(sum.size()))
                            c.Add({-sum[size_t(bound)]});
                    },
                    [&](int count, int) {
                        if (bound > std::min(n, most))
                            return false;
                        return count >= bound && (bound >= most || count <= bound);
                    },
                    "Sum of " + std::to_string(split.size()) + " parts, most=" + std::to_string(most) +
                        " bound=" + std::to_string(bound));
            }
    }
}

// Clauses cut by what is known as they are written keep their meaning: a
// bound over free literals beside one that always holds and one a unit
// made false allows what it allowed, the known ones counted as they stand.
TEST(ExactCountsTest, ClausesCutByKnownLiteralsKeepTheirMeaning)
{
    const auto simplify = [](TExactClauses &c) { c.SimplifyAsWritten(); };
    for (int n = 1; n <= 4; ++n)
        for (int k = 0; k <= n + 2; ++k) {
            const std::string at = " k=" + std::to_string(k);
            // the free literals, True, and a literal written false
            auto withKnown = [](TExactClauses &c, const std::vector<int32_t> &l) {
                std::vector<int32_t> all = l;
                const int32_t off = c.NewVar();
                c.Add({-off});
                all.push_back(c.True());
                all.push_back(off);
                EXPECT_TRUE(c.KnownTrue(all[all.size() - 2]));
                EXPECT_TRUE(c.KnownTrue(-off));
                return all;
            };
            ExpectAllows(
                n, [&](TExactClauses &c, const std::vector<int32_t> &l) { c.AtMost(withKnown(c, l), k); },
                [k](int count, int) { return count + 1 <= k; }, "AtMost" + at, simplify);
            ExpectAllows(
                n, [&](TExactClauses &c, const std::vector<int32_t> &l) { c.AtLeast(withKnown(c, l), k); },
                [k](int count, int) { return count + 1 >= k; }, "AtLeast" + at, simplify);
            ExpectAllows(
                n,
                [&](TExactClauses &c, const std::vector<int32_t> &l) {
                    const std::vector<int32_t> all = withKnown(c, l);
                    c.Between(all, k, k, std::vector<int32_t>{c.True()});
                },
                [k, n](int count, int) { return count + 1 == k && k <= n + 2; }, "Between" + at, simplify);
        }
}

// A solve begun on a guess, held for some of its work or all of it, answers
// as one without: the guess of every literal true is wrong for two of six.
TEST(ExactCountsTest, SolveBegunOnAGuessAnswersAsWithout)
{
    const auto far = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (const int64_t held : {int64_t(1), int64_t(5), int64_t(1000)})
        for (const bool possible : {true, false}) {
            TExactClauses c;
            std::vector<int32_t> lits;
            for (int i = 0; i < 6; ++i)
                lits.push_back(c.NewVar());
            c.Exactly(lits, 2);
            if (!possible)
                c.AtLeast(std::span(lits).first(3), 3);
            c.Prefer(lits, held);
            const TExactClauses::TAnswer answer = c.Solve({}, 1000, far, {});
            const std::string at = "held=" + std::to_string(held);
            if (!possible) {
                EXPECT_EQ(answer, TExactClauses::TAnswer::NoAnswer) << at;
                continue;
            }
            ASSERT_EQ(answer, TExactClauses::TAnswer::Solved) << at;
            EXPECT_EQ(std::count_if(lits.begin(), lits.end(), [&](int32_t lit) { return c.IsTrue(lit); }), 2)
                << at;
        }
}
