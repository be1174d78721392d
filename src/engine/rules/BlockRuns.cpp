/*
 * Decides which periods may form one block, counts the whole blocks among a lesson's cells and
 * turns missing blocks into a number of periods. CountWholeBlocks asks BlockJoins about each
 * neighbouring pair, and BrokenBlockPeriods works on plain counts such as the one it returns.
 * Nothing is kept between calls; the rule store supplies the period types, the break setting and
 * the daily maximum.
 */
#include "engine/rules/BlockRuns.h"

#include <algorithm>

#include "engine/rules/ClassManager.h"

namespace engine
{

bool BlockJoins(const TClassManager &rs, int32_t period, int32_t next)
{
    TPeriodType a, b;
    if (next != period + 1 || !rs.GetPeriodTypeOfIndex(period, a) || !rs.GetPeriodTypeOfIndex(next, b) ||
        a != b)
        return false;
    return rs.LastAmFirstPmConsecutive || rs.GetFinePeriodType(period) == rs.GetFinePeriodType(next);
}

bool RunStaysInBreaks(const TClassManager &rs, int32_t start, int32_t length)
{
    return length <= 1 || rs.LastAmFirstPmConsecutive ||
           rs.GetFinePeriodType(start) == rs.GetFinePeriodType(start + length - 1);
}

bool TryGetBuiltBlocks(const TClassManager &rs, int32_t lesson, TPeriodType type, int32_t &blocks,
                       int32_t &length)
{
    TConsecutiveReq req;
    if (!rs.TryGetConsecutiveReq(lesson, req))
        return false;
    blocks = GetReqBlocks(type, req);
    length = GetReqBlockLength(type, req);
    const int32_t most = rs.GetLessonDailyMax(lesson);
    return blocks > 0 && length >= 2 && (most <= 0 || length <= most);
}

int32_t CountWholeBlocks(const TClassManager &rs, std::span<const TTimeSlot> sorted, int32_t length,
                         std::vector<TTimeSlot> *loose, const TTimeSlot *without)
{
    if (length <= 0)
        return 0;
    int32_t blocks = 0;
    int32_t run = 0; // cells up to `last` not yet in a block
    TTimeSlot last;
    auto flush = [&] {
        // Hands over the leftovers in period order: last period 5 with run 2 gives periods 4 and
        // 5.
        for (int32_t k = run; loose && k > 0; --k)
            loose->emplace_back(last.Day, last.Period - k + 1);
        run = 0;
    };
    for (const TTimeSlot &s : sorted) {
        // Skipping the cell leaves a gap, so the periods on either side of it no longer join.
        if (without && s == *without)
            continue;
        if (run > 0 && (s.Day != last.Day || !BlockJoins(rs, last.Period, s.Period)))
            flush();
        last = s;
        // Blocks are cut from the front of the run: five joined cells at length 2 make two blocks
        // and leave the fifth loose.
        if (++run == length) {
            ++blocks;
            run = 0;
        }
    }
    flush();
    return blocks;
}

int32_t BrokenBlockPeriods(int32_t planned, int32_t placed, int32_t blocks, int32_t length, int32_t whole)
{
    const int32_t missing = std::max(0, blocks - whole);
    if (missing == 0 || placed <= 0 || length <= 0)
        return 0;
    // With 5 planned, 5 placed and one of two blocks of 2 whole, min(5, 5 - 2) = 3 count, so 2 are
    // reported.
    const int32_t counted = std::min(placed, std::max(0, planned - missing * length));
    return placed - counted;
}

} // namespace engine
