// The bit rows of the mutual-exclusion groups: as groups with ids below and
// above the rows so far widen them, every row keeps exactly its members, and
// the words a walk may keep to hold all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/rules/GroupMembership.h"

using namespace engine;

TEST(GroupMembership, RowsKeepTheirMembersAsTheyWiden)
{
    const std::vector<std::vector<int32_t>> groups = {
        {5000, 5001},          // the first sets the rows' base
        {4990, 5070},          // across a word boundary
        {100, 130},            // far below: the rows widen downwards
        {9000, 9100, 9300},    // far above: and upwards
        {64, 9999},            // one group over the whole range
        {5000, 5001, 5002, 1}, // id 1, below every word so far
    };
    TGroupMembership rows;
    for (const auto &g : groups)
        rows.AddGroup(g);
    ASSERT_TRUE(rows.IsActive());
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const auto &members = groups[gi];
        const int32_t group = int32_t(gi);
        for (int32_t id = 0; id <= 10100; ++id) {
            const bool member = std::find(members.begin(), members.end(), id) != members.end();
            ASSERT_EQ(rows.Contains(group, id), member) << "group " << gi << ", id " << id;
        }
        for (int32_t m : members) {
            const size_t word = size_t((int64_t(m) - rows.Base()) / 64);
            EXPECT_GE(word, rows.FirstWord(group)) << "group " << gi << ", id " << m;
            EXPECT_LT(word, rows.EndWord(group)) << "group " << gi << ", id " << m;
        }
        EXPECT_LE(rows.EndWord(group), rows.Words());
    }
}
