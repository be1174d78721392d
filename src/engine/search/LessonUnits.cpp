#include "engine/search/LessonUnits.h"

#include <algorithm>
#include <span>

#include "engine/rules/BlockRuns.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/RuleKinds.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

// Days with a cell of the type that no rule closes to the lesson, its class
// or the school, nor to another member of its merged group, which stands in
// the same cells (the cells a class gives up for want of periods are no
// rule: they are taken from the ends of the days).
int32_t CountOpenDays(const TClassManager &rs, int32_t lesson, TPeriodType type)
{
    const int32_t first = rs.GetFirstPeriodIndex(type), last = rs.GetLastPeriodIndex(type);
    const TMergedGroup *g = RequiredMergedGroup(rs, lesson, type);
    const std::span<const int32_t> members =
        g && !g->Members.IsEmpty() ? g->Members.Items() : std::span<const int32_t>(&lesson, 1);
    int32_t days = 0;
    for (int32_t d = 1; d <= rs.DayCount; ++d)
        for (int32_t p = std::max(first, 1); p <= last; ++p) {
            const bool open = std::none_of(members.begin(), members.end(), [&](int32_t m) {
                int32_t ruleId = 0, kind = 0;
                return rs.GetForbiddenReason(m, d, p, ruleId, kind);
            });
            if (open) {
                ++days;
                break;
            }
        }
    return days;
}

// The lesson's clumps are its merged group's, counted once for the group:
// with the first member of it in a run class.
bool SpeaksForGroup(const TClassManager &rs, int32_t lesson, TPeriodType type)
{
    const TMergedGroup *g = RequiredMergedGroup(rs, lesson, type);
    if (!g)
        return true;
    for (int32_t m : g->Members) {
        int32_t classId = 0;
        if (rs.TryGetLessonClass(m, classId) && rs.IsRunClass(classId))
            return m == lesson;
    }
    return true;
}

// As many units as days open to them: each may take a day of its own.
bool UnitsFitDays(const TClassManager &rs, int32_t lesson, TPeriodType type, int32_t units)
{
    return units > 1 && units <= CountOpenDays(rs, lesson, type);
}

} // namespace

const TMergedGroup *RequiredMergedGroup(const TClassManager &rs, int32_t lesson, TPeriodType type)
{
    int32_t group = 0, required = 0;
    return rs.TryGetLessonMergedGroup(lesson, group) && rs.GetMergedGroupRequired(group, type, required) &&
                   required > 0
               ? rs.FindMergedGroup(group)
               : nullptr;
}

TLessonUnits GetLessonUnits(const TClassManager &rs, int32_t lesson, TPeriodType type)
{
    TLessonUnits u;
    TCourseEntry entry;
    const int32_t planned = rs.TryGetCourseEntry(lesson, entry) ? GetEntryHours(type, entry) : 0;
    const TMergedGroup *g = RequiredMergedGroup(rs, lesson, type);
    int32_t blocks = 0, length = 1;
    if (g) {
        blocks = g->GetBlocks(type);
        length = g->GetBlockLength(type) > 0 ? g->GetBlockLength(type) : 2;
    } else if (!TryGetBuiltBlocks(rs, lesson, type, blocks, length)) {
        blocks = 0;
    }
    if (blocks > 0 && length > 1) {
        u.Blocks = blocks;
        u.Length = length;
    }
    u.Units = u.Blocks + std::max(0, planned - u.Blocks * u.Length);
    return u;
}

bool WantsSpread(const TClassManager &rs, int32_t lesson, TPeriodType type)
{
    return !rs.DailyDuplicateCourse && UnitsFitDays(rs, lesson, type, GetLessonUnits(rs, lesson, type).Units);
}

int32_t CountLessonClumps(const TIndividual &ind, int32_t lesson, TPeriodType type)
{
    const TClassManager &rs = *ind.RuleStore;
    const TSlotSet *slots = ind.TryGetLessonTypeSlots(lesson, type);
    if (!slots || slots->Count() < 2 || rs.DailyDuplicateCourse)
        return 0;
    const TLessonUnits u = GetLessonUnits(rs, lesson, type);
    const std::span<const TTimeSlot> all = slots->Items(); // by day, then period
    int32_t clumps = 0, blocksLeft = u.Blocks, placed = 0, days = 0;
    for (size_t from = 0; from < all.size();) {
        size_t to = from;
        while (to < all.size() && all[to].Day == all[from].Day)
            ++to;
        const std::span<const TTimeSlot> day = all.subspan(from, to - from);
        const int32_t whole = u.Blocks > 0 ? std::min(blocksLeft, CountWholeBlocks(rs, day, u.Length)) : 0;
        blocksLeft -= whole;
        const int32_t onDay = int32_t(day.size()) - whole * (u.Length - 1);
        clumps += std::max(0, onDay - 1);
        placed += onDay;
        ++days;
        from = to;
    }
    // Only a lesson standing twice on a day asks for the days open to it.
    // (one with more units than the week has days, standing on every day,
    // has none either)
    if (clumps == 0 || u.Units <= 1 || (u.Units > rs.DayCount && days >= rs.DayCount))
        return 0;
    const int32_t open = CountOpenDays(rs, lesson, type);
    if (u.Units <= open)
        return clumps;
    // more units than days: each open day takes one before any takes two
    return std::max(0, std::min(placed, open) - days);
}

int32_t CountClumps(const TIndividual &ind, std::span<const TPeriodType> types)
{
    int32_t clumps = 0;
    for (int32_t lesson : ind.RuleStore->RunLessonsInRegistryOrder())
        for (TPeriodType t : types)
            if (SpeaksForGroup(*ind.RuleStore, lesson, t))
                clumps += CountLessonClumps(ind, lesson, t);
    return clumps;
}

std::vector<int32_t> ClassesWithClumps(const TIndividual &ind, std::span<const TPeriodType> types)
{
    const TClassManager &rs = *ind.RuleStore;
    std::vector<int32_t> classes;
    for (int32_t ci = 0; ci < rs.GetClassCount(); ++ci) {
        int32_t classId = 0;
        TClassInfo *info = nullptr;
        if (!rs.GetClassIdByIndex(ci, classId) || !rs.IsRunClass(classId) ||
            !rs.TryGetClassInfo(classId, info))
            continue;
        const bool clumped =
            std::any_of(info->LessonOrder.begin(), info->LessonOrder.end(), [&](int32_t lesson) {
                return std::any_of(types.begin(), types.end(),
                                   [&](TPeriodType t) { return CountLessonClumps(ind, lesson, t) > 0; });
            });
        if (clumped)
            classes.push_back(classId);
    }
    return classes;
}

} // namespace engine
