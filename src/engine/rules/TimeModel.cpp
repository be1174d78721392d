/*
 * Maps a period type to the value that belongs to it: a field of a course entry or block request,
 * a display name, or a penalty weight. Each lookup is a switch without state, and a type it has no
 * case for gets a fixed fallback instead of an error. The two shuffles reorder the caller's array
 * in place and draw from Random, so each call also uses up random numbers.
 */
#include "engine/rules/TimeModel.h"

#include <utility>

#include "engine/base/EngineRandom.h"

namespace engine
{

int32_t GetEntryHours(int type, const TCourseEntry &entry)
{
    switch (type) {
    case ptMorningReading:
        return entry.MorningHours;
    case ptRegular:
        return entry.RegularHours;
    case ptNightStudy:
        return entry.EveningHours;
    default:
        return 0;
    }
}

int32_t GetReqBlocks(int type, const TConsecutiveReq &req)
{
    switch (type) {
    case ptMorningReading:
        return req.MorningBlocks;
    case ptRegular:
        return req.RegularBlocks;
    case ptNightStudy:
        return req.EveningBlocks;
    default:
        return 0;
    }
}

// The fallback of 2 answers only for a type without a case; a stored length of 0 comes back as 0.
int32_t GetReqBlockLength(int type, const TConsecutiveReq &req)
{
    switch (type) {
    case ptMorningReading:
        return req.MorningBlockLength;
    case ptRegular:
        return req.RegularBlockLength;
    case ptNightStudy:
        return req.EveningBlockLength;
    default:
        return 2; // a block is two periods unless said otherwise
    }
}

std::string GetPeriodTypeName(int type)
{
    switch (type) {
    case ptMorningReading:
        return "早读";
    case ptRegular:
        return "正课";
    case ptMorning:
        return "上午";
    case ptAfternoon:
        return "下午";
    case ptEvening:
        return "晚上";
    case ptNightStudy:
        return "晚修";
    default:
        return "未知时段";
    }
}

TPeriodType TimeTypeToPeriodType(int timeType)
{
    switch (timeType) {
    case 1:
        return ptMorningReading;
    case 5:
        return ptNightStudy;
    default:
        return ptRegular; // 2, 3, 4, and any unknown value
    }
}

// For the same type this is larger than the excess weight (regular 50 against 20), so a missing
// period costs more than an extra one.
int32_t GetShortfallWeight(int type)
{
    switch (type) {
    case ptMorningReading:
        return 30;
    case ptRegular:
        return 50;
    case ptNightStudy:
        return 20;
    default:
        return 10;
    }
}

int32_t GetExcessWeight(int type)
{
    switch (type) {
    case ptMorningReading:
        return 15;
    case ptRegular:
        return 20;
    case ptNightStudy:
        return 10;
    default:
        return 5;
    }
}

void ShuffleIntArray(TIntArray &values)
{
    // The size is cast before subtracting, so an empty array starts at -1 and, like a single
    // value, draws nothing. Four values draw Random(4), Random(3), Random(2).
    for (int i = int(values.size()) - 1; i >= 1; --i) {
        int j = Random(i + 1);
        std::swap(values[size_t(i)], values[size_t(j)]);
    }
}

void ShuffleIntList(TIntArray &values)
{
    ShuffleIntArray(values);
}

} // namespace engine
