/*
 * Checks the numbering that turns scattered ids into indexes counted from 0, and the map laid out
 * over such a numbering. The map also takes ids its numbering lacks, so the tests mix both kinds
 * and expect the same behaviour from them. Entries are compared by content, through copies,
 * erasures and a change of numbering.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/base/DenseIds.h"
#include "engine/base/DenseMap.h"
#include "engine/base/EngineSets.h"

using namespace engine;

namespace
{

std::shared_ptr<const TDenseIds> Numbering(std::vector<int32_t> ids)
{
    return std::make_shared<const TDenseIds>(std::move(ids));
}

// Copies into an ordered map, so that the comparisons do not depend on the order in which the
// dense map walks its entries.
std::map<int32_t, int> Entries(const TDenseMap<int> &map)
{
    std::map<int32_t, int> out;
    for (const auto &[id, value] : map)
        out[id] = value;
    return out;
}

} // namespace

TEST(DenseIds, NumbersInAscendingOrderWhateverTheSpread)
{
    // close ids, far-apart ids (no flat table fits them) and the cell markers
    const std::vector<std::vector<int32_t>> cases = {
        {1003, 1001, 1002, 1001},
        {2000000000, 7, 1000000, 123456789},
        {-2, -1, 100001, 100002, 100936},
    };
    for (const auto &ids : cases) {
        TDenseIds numbering(ids);
        // Sorted and without duplicates, this is the expected numbering: 1003, 1001, 1002, 1001
        // gives size 3, with 1001 at 0, 1002 at 1 and 1003 at 2.
        std::vector<int32_t> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        ASSERT_EQ(numbering.Size(), int32_t(sorted.size()));
        for (int32_t i = 0; i < numbering.Size(); ++i) {
            EXPECT_EQ(numbering.IdAt(i), sorted[size_t(i)]);
            EXPECT_EQ(numbering.IndexOf(sorted[size_t(i)]), i);
        }
        // 1004 and 2000000001 lie just past a numbered id. The two limits test the range check, as
        // INT32_MAX minus -2 does not fit in 32 bits.
        for (int32_t stranger : {0, -3, 5, 1004, 999999, 2000000001, INT32_MIN, INT32_MAX})
            if (!std::binary_search(sorted.begin(), sorted.end(), stranger)) {
                EXPECT_EQ(numbering.IndexOf(stranger), -1) << stranger;
            }
    }
    EXPECT_EQ(TDenseIds().IndexOf(0), -1);
}

TEST(DenseMap, NumberedAndUnnumberedIdsBehaveAlike)
{
    TDenseMap<int> map(Numbering({-1, 10, 20, 30}));
    EXPECT_TRUE(map.empty());
    map[30] = 3;
    map[-1] = 1;
    map[25] = 9; // not numbered: kept aside
    map[5] = 8;
    EXPECT_EQ(map.size(), 4u);
    // 20 has an index but was not written: a number alone makes no entry.
    EXPECT_EQ(map.count(20), 0u);
    EXPECT_EQ(map.at(25), 9);
    EXPECT_THROW(map.at(20), std::out_of_range);
    ASSERT_NE(map.find(30), map.end());
    EXPECT_EQ(map.find(30)->second, 3);
    EXPECT_EQ(map.find(20), map.end());
    EXPECT_EQ(map.find(6), map.end());
    EXPECT_EQ(Entries(map), (std::map<int32_t, int>{{-1, 1}, {5, 8}, {25, 9}, {30, 3}}));

    map.erase(map.find(30));
    EXPECT_TRUE(map.erase(25));
    EXPECT_FALSE(map.erase(25));
    EXPECT_EQ(Entries(map), (std::map<int32_t, int>{{-1, 1}, {5, 8}}));
    // an erased entry comes back fresh
    EXPECT_EQ(map[30], 0);
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
}

TEST(DenseMap, CopiesShareNothingAndCompareAcrossNumberings)
{
    TDenseMap<TSlotSet> a(Numbering({1, 2, 3}));
    for (int p = 1; p <= 12; ++p) // beyond the in-place room of a set
        a[2].Add(TTimeSlot(1, p));
    a[7].Add(TTimeSlot(2, 2));
    TDenseMap<TSlotSet> b = a;
    // One change to a numbered id and one to an id kept aside, as the copy must own its values in
    // both places.
    b[2].Remove(TTimeSlot(1, 5));
    b[7].Add(TTimeSlot(3, 3));
    EXPECT_EQ(a.at(2).Count(), 12);
    EXPECT_EQ(a.at(7).Count(), 1);
    EXPECT_FALSE(a == b);

    // the same entries over another numbering are equal, before and after a rebind
    TDenseMap<TSlotSet> c(Numbering({2, 7, 9}));
    c[7] = a.at(7);
    c[2] = a.at(2);
    EXPECT_TRUE(a == c);
    c.Rebind(Numbering({}));
    EXPECT_TRUE(a == c);
    EXPECT_EQ(c.at(2).Count(), 12);
}
