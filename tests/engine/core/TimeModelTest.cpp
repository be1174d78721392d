/*
 * Checks the small value rules the scheduler's tables rest on: slot order and hashing, the split
 * of a day into period types, lookups by type, seeded shuffling and rule labels. The layout tests
 * give a fresh TClassManager its session counts first, since each index and type range they query
 * follows from those counts. The shuffle test goes through the engine's shared random seed, so it
 * sets the seed itself before each run it compares. The other tests call free functions on literal
 * values and need no set-up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/EngineRandom.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/rules/TimeModel.h"

using namespace engine;

TEST(TimeModel, SlotOrderByDayThenPeriod)
{
    EXPECT_EQ(TTimeSlotComparer::Compare(TTimeSlot(2, 1), TTimeSlot(1, 5)), 1);
    EXPECT_EQ(TTimeSlotComparer::Compare(TTimeSlot(1, 5), TTimeSlot(1, 6)), -1);
    EXPECT_EQ(TTimeSlotComparer::Compare(TTimeSlot(3, 3), TTimeSlot(3, 3)), 0);
    // The period fills the high half and the day the low bits: day 3, period 2 gives 131072 ^ 3 =
    // 131075.
    EXPECT_EQ(TTimeSlot(3, 2).Hash(), (2u << 16) ^ 3u);
    // Given out of order on purpose: the text must come out sorted by day, then period.
    TSlotSet set{TTimeSlot(2, 1), TTimeSlot(1, 6), TTimeSlot(1, 5)};
    EXPECT_EQ(SlotSetText(&set), "[(1,5), (1,6), (2,1)]");
    EXPECT_EQ(SlotSetText(nullptr), "[nil]");
}

TEST(TimeModel, DayLayoutWithoutMorningReading)
{
    TClassManager s;
    s.SetSessionCounts(5, 4, 3, 0, 0, 0);
    TPeriodType t;
    ASSERT_TRUE(s.GetPeriodTypeOfIndex(1, t));
    EXPECT_EQ(t, ptRegular);
    EXPECT_EQ(s.GetFinePeriodType(1), ptMorning);
    // With no morning reading both ends are 0, which is no period, as indexes start at 1.
    EXPECT_EQ(s.GetFirstPeriodIndex(ptMorningReading), 0);
    EXPECT_EQ(s.GetLastPeriodIndex(ptMorningReading), 0);
    EXPECT_EQ(s.GetFirstPeriodIndex(ptNightStudy), 0);
}

TEST(TimeModel, DayLayoutOfElevenPeriods)
{
    TClassManager s;
    // Indexes run 1-2 morning reading, 3-6 morning, 7-9 afternoon, 10-11 night study.
    s.SetSessionCounts(5, 4, 3, 0, 2, 2); // MS 2, M 4, A 3, E 0, ES 2
    ASSERT_EQ(s.PeriodsPerDay, 11);
    struct Case {
        int index;
        bool isPeriod;
        TPeriodType coarse, fine;
    } cases[] = {
        {2, true, ptMorningReading, ptMorningReading},
        {3, true, ptRegular, ptMorning},
        {7, true, ptRegular, ptAfternoon},
        {10, true, ptNightStudy, ptNightStudy},
        {12, false, ptRegular, ptRegular},
        {0, false, ptRegular, ptRegular},
    };
    for (const Case &c : cases) {
        // For an index outside 1 to 11 only the false result counts, so t is not compared; the
        // fine type still answers ptRegular there.
        TPeriodType t = ptAny;
        EXPECT_EQ(s.GetPeriodTypeOfIndex(c.index, t), c.isPeriod) << c.index;
        if (c.isPeriod) {
            EXPECT_EQ(t, c.coarse) << c.index;
        }
        EXPECT_EQ(s.GetFinePeriodType(c.index), c.fine) << c.index;
    }
    // Regular spans morning to evening as one range, here 3 to 9.
    EXPECT_EQ(s.GetFirstPeriodIndex(ptRegular), 3);
    EXPECT_EQ(s.GetLastPeriodIndex(ptRegular), 9);
    EXPECT_EQ(s.GetFirstPeriodIndex(ptEvening), 10); // empty block: first above last
    EXPECT_EQ(s.GetLastPeriodIndex(ptEvening), 9);
    EXPECT_EQ(s.GetFirstPeriodIndex(ptNightStudy), 10);
    EXPECT_EQ(s.GetLastPeriodIndex(ptNightStudy), 11);
    EXPECT_EQ(s.GetFirstPeriodIndex(ptAny), 0);
    // Evening has no periods in this layout, so it is left out of the regular subtypes.
    TPeriodTypeList subs = s.GetRegularSubTypes();
    ASSERT_EQ(subs.Count, 2);
    EXPECT_EQ(subs.Items[0], ptMorning);
    EXPECT_EQ(subs.Items[1], ptAfternoon);
    TPeriodTypeSet active = s.GetActivePeriodTypes();
    EXPECT_TRUE(active.Contains(ptMorningReading) && active.Contains(ptRegular) &&
                active.Contains(ptNightStudy));
}

TEST(TimeModel, ValuesByCoarseType)
{
    TCourseEntry e{1, 5, 2};
    // Pairs of block count and length: regular 1 of 2, morning reading 3 of 4, night study 5 of 6.
    TConsecutiveReq r{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(GetEntryHours(ptMorningReading, e), 1);
    EXPECT_EQ(GetEntryHours(ptRegular, e), 5);
    EXPECT_EQ(GetEntryHours(ptNightStudy, e), 2);
    EXPECT_EQ(GetEntryHours(ptAfternoon, e), 0);
    EXPECT_EQ(GetReqBlocks(ptNightStudy, r), 5);
    EXPECT_EQ(GetReqBlockLength(ptMorningReading, r), 4);
    // A subtype falls back to the regular pair here, whereas GetEntryHours gives 0 for it.
    EXPECT_EQ(GetReqBlockLength(ptAfternoon, r), 2);
    EXPECT_EQ(GetPeriodTypeName(6), "未知时段");
    EXPECT_EQ(GetPeriodTypeName(5), "晚修");
    EXPECT_EQ(GetPeriodTypeName(200), "未知时段");
    EXPECT_EQ(TimeTypeToPeriodType(1), ptMorningReading);
    EXPECT_EQ(TimeTypeToPeriodType(3), ptRegular);
    EXPECT_EQ(TimeTypeToPeriodType(5), ptNightStudy);
    EXPECT_EQ(TimeTypeToPeriodType(9), ptRegular);
    EXPECT_EQ(GetShortfallWeight(ptRegular), 50);
    EXPECT_EQ(GetExcessWeight(ptNightStudy), 10);
    EXPECT_EQ(GetExcessWeight(ptAny), 5);
    EXPECT_EQ(TIntPairComparer::GetHashCode(TPair{2, 5}), (2 * 397) ^ 5);
}

TEST(TimeModel, ShuffleRepeatsWithTheSameSeed)
{
    TIntArray a, b;
    for (int i = 0; i < 20; ++i)
        a.push_back(i);
    b = a;
    RandSeed(12345);
    ShuffleIntArray(a);
    // The first shuffle moved the seed on, so it must be set again for both functions to draw the
    // same numbers.
    RandSeed(12345);
    ShuffleIntList(b);
    EXPECT_EQ(a, b);
    // Sorting back to 0..19 shows that no element was lost or doubled.
    TIntArray sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sorted[size_t(i)], i);
    TIntArray one{7};
    const uint32_t before = GetRandSeed();
    ShuffleIntArray(one); // nothing to shuffle, no draw
    EXPECT_EQ(GetRandSeed(), before);
}

TEST(RuleKinds, LabelsWithAndWithoutLineBreaks)
{
    std::string label;
    GetExclusionKindLabel(2101, true, label);
    EXPECT_EQ(label, "教师\r\n全局互斥");
    GetExclusionKindLabel(2101, false, label);
    EXPECT_EQ(label, "教师全局互斥");
    // These codes put no text of their own in: the label passed in stays, losing only its line
    // breaks when they are not wanted.
    struct Case {
        int code;
        const char *before, *after;
    } unchanged[] = {{3001, "x\r\ny", "xy"}, {0, "keep", "keep"}, {-2, "a\r\nb", "ab"}};
    for (const Case &c : unchanged) {
        label = c.before;
        GetExclusionKindLabel(c.code, false, label);
        EXPECT_EQ(label, c.after) << c.code;
    }
    // These labels hold no line break, so the flag changes nothing; starting from empty strings
    // shows that a label was written.
    for (int code : {1003, 1005}) {
        std::string one, two;
        GetExclusionKindLabel(code, true, one);
        GetExclusionKindLabel(code, false, two);
        EXPECT_EQ(one, two);
        EXPECT_FALSE(one.empty());
    }
}
