/*
 * Gives the store its session counts, then registers and names days and periods, and last derives
 * the school-wide closed cells from the afternoon's bounds; those cells are only returned, not
 * entered in the store here.
 */
#include "engine/sample/GeneratedWeek.h"

#include <algorithm>

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"

namespace schoolgen
{

std::vector<engine::TByteArray> SetUpGeneratedWeek(const TSchoolParams &params, engine::TClassManager &store)
{
    using engine::StrFormat;
    using engine::TByteArray;
    const int D = params.Days;
    store.SetSessionCounts(D, params.Morning, params.Afternoon, params.Evening, params.MorningReading,
                           params.NightStudy);
    // Read after the session counts are set, since the period loop and labels depend on it.
    const int P = store.PeriodsPerDay;
    static const char *const kDayNames[] = {"",       "星期一", "星期二", "星期三",
                                            "星期四", "星期五", "星期六", "星期日"};
    for (int d = 1; d <= D; ++d) {
        store.RegisterDay(d, d);
        store.SetWeekdayName(d, d <= 7 ? kDayNames[d] : StrFormat("第%d天", d));
    }
    for (int p = 1; p <= P; ++p) {
        store.RegisterPeriod(p, 100 + p);
        store.SetPeriodLabel(100 + p, StrFormat("第%d节", p));
    }

    // A first index below 1 counts as no afternoon, and both loops below then close nothing.
    const int firstAfternoon = store.GetFirstPeriodIndex(engine::ptAfternoon);
    const int lastAfternoon = store.GetLastPeriodIndex(engine::ptAfternoon);
    std::vector<TByteArray> schoolOff;
    // The two closures overlap when the afternoon off is the last day, so repeats are dropped.
    auto addSchoolOff = [&](int d, int p) {
        const TByteArray cell{uint8_t(d), uint8_t(p)};
        if (std::find(schoolOff.begin(), schoolOff.end(), cell) == schoolOff.end())
            schoolOff.push_back(cell);
    };
    if (params.AfternoonOffDay >= 1 && params.AfternoonOffDay <= D)
        for (int p = firstAfternoon; firstAfternoon >= 1 && p <= lastAfternoon; ++p)
            addSchoolOff(params.AfternoonOffDay, p);
    // With afternoon periods 5 to 8 this closes 7 and 8; the max keeps a one-period afternoon from
    // reaching back into the period before it.
    if (params.SchoolForbidden && D >= 1)
        for (int p = std::max(firstAfternoon, lastAfternoon - 1); firstAfternoon >= 1 && p <= lastAfternoon;
             ++p)
            addSchoolOff(D, p);
    return schoolOff;
}

} // namespace schoolgen
