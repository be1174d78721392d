#include "engine/rules/WeekdayRuleRoom.h"

#include <algorithm>
#include <unordered_map>

#include "engine/rules/ClassManager.h"
#include "engine/rules/PlanShortfall.h"

namespace engine
{

std::vector<TCrowdedWeekdayRule> FindCrowdedWeekdayRules(const TClassManager &store,
                                                         const TPeriodTypeSet &types)
{
    std::vector<TCrowdedWeekdayRule> out;
    bool any = false;
    for (const auto &e : store.Exclusions)
        any = any || e->Form == 4 || e->Form == 5;
    if (!any)
        return out;
    struct TRooms {
        int32_t Planned;
        std::vector<int32_t> Rooms;
    };
    std::unordered_map<int32_t, std::vector<TRooms>> byLesson;
    VisitLessonDayRooms(store, types, false,
                        [&](int32_t lesson, TPeriodType, int32_t planned, const std::vector<int32_t> &rooms) {
                            byLesson[lesson].push_back({planned, rooms});
                        });
    // The rule's days a lesson needs at least, in the type that needs most.
    auto need = [&](int32_t lesson, const TIntSet &days) {
        const auto it = byLesson.find(lesson);
        if (it == byLesson.end())
            return 0;
        int32_t most = 0;
        for (const TRooms &t : it->second) {
            int32_t left = t.Planned;
            std::vector<int32_t> inside;
            for (size_t i = 0; i < t.Rooms.size(); ++i) {
                if (days.Contains(int32_t(i) + 1))
                    inside.push_back(t.Rooms[i]);
                else
                    left -= t.Rooms[i];
            }
            std::sort(inside.rbegin(), inside.rend());
            int32_t n = 0;
            for (int32_t room : inside) {
                if (left <= 0 || room <= 0)
                    break;
                left -= room;
                ++n;
            }
            most = std::max(most, n);
        }
        return most;
    };
    auto sideNeed = [&](const TIntSet &side, const TIntSet &days) {
        int32_t most = 0;
        for (int32_t lesson : side)
            most = std::max(most, need(lesson, days));
        return most;
    };
    for (const auto &e : store.Exclusions) {
        int32_t needed = 0;
        if (e->Form == 4) // every lesson against every other
            for (int32_t lesson : e->Lessons)
                needed += need(lesson, e->Days);
        else if (e->Form == 5 && e->LessonGroups.size() >= 2)
            needed = sideNeed(e->LessonGroups[0], e->Days) + sideNeed(e->LessonGroups[1], e->Days);
        else
            continue;
        const bool seen = std::any_of(out.begin(), out.end(), [&](const TCrowdedWeekdayRule &r) {
            return r.RuleId == e->RuleId && r.Kind == e->Kind;
        });
        if (needed > e->Days.Count() && !seen)
            out.push_back({e->RuleId, e->Kind, needed, e->Days.Count()});
    }
    return out;
}

} // namespace engine
