// TClassManager: the layout of one day by period type.
#include "engine/rules/ClassManager.h"

namespace engine
{

// Maps period numbers to period types and back. A day runs in a fixed order: morning self-study,
// morning, afternoon, evening, then night study up to PeriodsPerDay, and each boundary is a
// running sum of the counts. Seen coarsely, morning, afternoon and evening together are ptRegular;
// the fine view keeps them apart. All methods derive their answer from the same counts, so a
// change to the order has to be made in each of them.
bool TClassManager::GetPeriodTypeOfIndex(int32_t index, TPeriodType &type) const
{
    if (index <= 0 || index > PeriodsPerDay)
        return false;
    // With counts 1, 4, 3, 1 and PeriodsPerDay 10, period 1 is morning reading, 2 to 9 are regular
    // and 10 is night study. An index outside the day returns false and leaves type unset.
    const int32_t ms = MorningSelfStudyCount;
    if (ms > 0 && index <= ms)
        type = ptMorningReading;
    else if (index <= ms + MorningCount + AfternoonCount + EveningCount)
        type = ptRegular;
    else
        type = ptNightStudy;
    return true;
}

// Each test relies on the earlier ones having returned. With the same counts, 2 to 5 are morning,
// 6 to 8 afternoon and 9 evening. An index outside the day gives ptRegular, which no valid index
// does.
TPeriodType TClassManager::GetFinePeriodType(int32_t index) const
{
    if (index <= 0 || index > PeriodsPerDay)
        return ptRegular;
    const int32_t ms = MorningSelfStudyCount;
    if (ms > 0 && index <= ms)
        return ptMorningReading;
    if (index <= ms + MorningCount)
        return ptMorning;
    if (index <= ms + MorningCount + AfternoonCount)
        return ptAfternoon;
    if (index <= ms + MorningCount + AfternoonCount + EveningCount)
        return ptEvening;
    return ptNightStudy;
}

// Returns 0 when there is no such period, so test for that before using it as an index. With
// counts 1, 4, 3, 1 the afternoon starts at 1 + 4 + 1 = 6.
int32_t TClassManager::GetFirstPeriodIndex(int type) const
{
    const int32_t ms = MorningSelfStudyCount, m = MorningCount, a = AfternoonCount, e = EveningCount;
    switch (type) {
    case ptMorningReading:
        return ms > 0 ? 1 : 0;
    case ptRegular:
        return ms + m + a + e > 0 ? ms + 1 : 0;
    case ptMorning:
        return ms + m > 0 ? ms + 1 : 0;
    case ptAfternoon:
        return ms + m + a > 0 ? ms + m + 1 : 0;
    case ptEvening:
        return ms + m + a + e > 0 ? ms + m + a + 1 : 0;
    case ptNightStudy:
        return EveningSelfStudyCount > 0 ? ms + m + a + e + 1 : 0;
    default:
        return 0;
    }
}

int32_t TClassManager::GetLastPeriodIndex(int type) const
{
    const int32_t ms = MorningSelfStudyCount, m = MorningCount, a = AfternoonCount, e = EveningCount;
    int32_t last;
    switch (type) {
    case ptMorningReading:
        last = ms;
        break;
    // Evening closes the regular block, so both types end at the same period.
    case ptRegular:
    case ptEvening:
        last = ms + m + a + e;
        break;
    case ptMorning:
        last = ms + m;
        break;
    case ptAfternoon:
        last = ms + m + a;
        break;
    case ptNightStudy:
        last = PeriodsPerDay;
        break;
    default:
        last = 0;
    }
    return last > 0 ? last : 0;
}

TPeriodTypeSet TClassManager::GetActivePeriodTypes() const
{
    TPeriodTypeSet set;
    set.Include(ptRegular);
    if (MorningSelfStudyCount > 0)
        set.Include(ptMorningReading);
    if (EveningSelfStudyCount > 0)
        set.Include(ptNightStudy);
    return set;
}

// Must agree with GetActivePeriodTypes. The sub-types such as ptMorning give false here.
bool TClassManager::IsActiveType(int type) const
{
    return type == ptRegular || (type == ptMorningReading && MorningSelfStudyCount > 0) ||
           (type == ptNightStudy && EveningSelfStudyCount > 0);
}

// Lists only the parts that have periods, in the order of the day.
TPeriodTypeList TClassManager::GetRegularSubTypes() const
{
    TPeriodTypeList list;
    if (MorningCount > 0)
        list.Add(ptMorning);
    if (AfternoonCount > 0)
        list.Add(ptAfternoon);
    if (EveningCount > 0)
        list.Add(ptEvening);
    return list;
}

} // namespace engine
