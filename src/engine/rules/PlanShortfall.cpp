#include "engine/rules/PlanShortfall.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "engine/base/EngineFormat.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/LessonTitle.h"
#include "engine/rules/SurplusCells.h"

namespace engine
{

namespace
{

// The cells of one class and period type a lesson of the class may use: not
// forbidden school-wide or to the class, and not among the cells the build
// closes because the class has fewer hours than the type has cells.
class TClassCells
{
public:
    TClassCells(const TClassManager &store, int32_t classId, TPeriodType type, const TSurplusPlan &surplus)
        : store_(store), first_(store.GetFirstPeriodIndex(type)), last_(store.GetLastPeriodIndex(type)),
          open_(size_t(store.DayCount * store.PeriodsPerDay), 0)
    {
        for (int32_t d = 1; d <= store.DayCount; ++d)
            for (int32_t p = first_; p <= last_; ++p)
                open_[Index(d, p)] = !store.IsSchoolForbidden(d, p) && !store.IsClassForbidden(classId, d, p);
        if (const auto it = surplus.find(classId); it != surplus.end())
            for (const TTimeSlot &s : it->second)
                open_[Index(s.Day, s.Period)] = 0;
    }

    bool IsOpen(int32_t lesson, int32_t day, int32_t period) const
    {
        int32_t ruleId, kind;
        return open_[Index(day, period)] && !store_.GetForbiddenReason(lesson, day, period, ruleId, kind);
    }

    int32_t First() const { return first_; }
    int32_t Last() const { return last_; }

private:
    size_t Index(int32_t day, int32_t period) const
    {
        return size_t((day - 1) * store_.PeriodsPerDay + period - 1);
    }

    const TClassManager &store_;
    int32_t first_;
    int32_t last_;
    std::vector<char> open_;
};

// Per day, how many periods of the lesson the day can hold: its open cells
// (for a merged group's member: the cells open to every member), at most
// the daily maximum and the day caps of the members, as the search keeps
// them.
std::vector<int32_t> DayRooms(const TClassManager &store,
                              const std::vector<std::pair<int32_t, const TClassCells *>> &lessons)
{
    std::vector<int32_t> rooms;
    const TClassCells &any = *lessons.front().second;
    // The members' daily maxima hold for every day: asked once.
    int32_t most = 0;
    for (const auto &[lesson, cells] : lessons)
        if (const int32_t m = store.GetLessonDailyMax(lesson); m > 0)
            most = most > 0 ? std::min(most, m) : m;
    for (int32_t d = 1; d <= store.DayCount; ++d) {
        int32_t room = 0;
        for (int32_t p = any.First(); p <= any.Last(); ++p)
            room += std::all_of(lessons.begin(), lessons.end(),
                                [&](const auto &l) { return l.second->IsOpen(l.first, d, p); });
        if (most > 0)
            room = std::min(room, most);
        for (const auto &[lesson, cells] : lessons)
            if (const int32_t cap = store.GetLessonDayCap(lesson, d); cap > 0)
                room = std::min(room, cap);
        rooms.push_back(room);
    }
    return rooms;
}

} // namespace

void VisitLessonDayRooms(const TClassManager &store, const TPeriodTypeSet &types, bool runClassesOnly,
                         const TDayRoomVisit &visit)
{
    const TPeriodTypeSet active = store.GetActivePeriodTypes();
    for (TPeriodType type : kScheduledTypes) {
        if (!active.Contains(type) || !types.Contains(type))
            continue;
        const int32_t first = store.GetFirstPeriodIndex(type), last = store.GetLastPeriodIndex(type);
        if (first < 1 || last < first)
            continue;
        // The open cells of every class, for the lessons and their groups.
        const TSurplusPlan surplus = PlanSurplusCells(store, type);
        std::unordered_map<int32_t, TClassCells> cells;
        for (int32_t ci = 0; ci < store.GetClassCount(); ++ci) {
            int32_t classId = 0;
            TClassInfo *info = nullptr;
            if (store.GetClassIdByIndex(ci, classId) && store.TryGetClassInfo(classId, info))
                cells.try_emplace(classId, store, classId, type, surplus);
        }
        auto cellsOf = [&](int32_t lesson) -> const TClassCells * {
            int32_t classId;
            if (!store.TryGetLessonClass(lesson, classId))
                return nullptr;
            const auto it = cells.find(classId);
            return it == cells.end() ? nullptr : &it->second;
        };
        for (int32_t ci = 0; ci < store.GetClassCount(); ++ci) {
            int32_t classId = 0;
            TClassInfo *info = nullptr;
            if (!store.GetClassIdByIndex(ci, classId) || (runClassesOnly && !store.IsRunClass(classId)) ||
                !store.TryGetClassInfo(classId, info))
                continue;
            for (int32_t lesson : info->LessonOrder) {
                int32_t planned = 0;
                if (!store.GetLessonTypeHours(lesson, type, planned) || planned <= 0)
                    continue;
                // A member of a merged group goes only where every member can.
                std::vector<std::pair<int32_t, const TClassCells *>> together{{lesson, cellsOf(lesson)}};
                int32_t groupId, required;
                if (store.TryGetLessonMergedGroup(lesson, groupId) &&
                    store.GetMergedGroupRequired(groupId, type, required) && required > 0)
                    if (const TMergedGroup *g = store.FindMergedGroup(groupId))
                        for (int32_t m : g->Members)
                            if (m != lesson)
                                together.emplace_back(m, cellsOf(m));
                if (std::any_of(together.begin(), together.end(), [](const auto &l) { return !l.second; }))
                    continue;
                visit(lesson, type, planned, DayRooms(store, together));
            }
        }
    }
}

std::vector<TPlanShortfall> FindPlanShortfalls(const TClassManager &store, const TPeriodTypeSet &types)
{
    std::vector<TPlanShortfall> out;
    VisitLessonDayRooms(
        store, types, true,
        [&](int32_t lesson, TPeriodType type, int32_t planned, const std::vector<int32_t> &rooms) {
            const int32_t room = std::accumulate(rooms.begin(), rooms.end(), 0);
            const int32_t dayRoom = rooms.empty() ? 0 : *std::max_element(rooms.begin(), rooms.end());
            TConsecutiveReq req;
            int32_t block = 0;
            if (store.TryGetConsecutiveReq(lesson, req) && GetReqBlocks(type, req) > 0 &&
                GetReqBlockLength(type, req) > dayRoom)
                block = GetReqBlockLength(type, req);
            if (planned > room || block > 0)
                out.push_back({lesson, type, planned, room, block, dayRoom});
        });
    return out;
}

std::string DescribeShortfall(const TClassManager &store, const TPlanShortfall &s)
{
    std::string text = "⚠ " + LessonTitle(store, s.LessonId) + " " + GetPeriodTypeName(s.Type) + ":";
    if (s.Missing() > 0)
        text += StrFormat(" 每周%d节，每日最多%d节，一周只能排%d节，%d节无法排入", s.Planned,
                          store.GetLessonDailyMax(s.LessonId), s.Room, s.Missing());
    if (s.BlockLength > 0)
        text += StrFormat(" 连堂%d节，一天最多只能排%d节，连堂无法排入", s.BlockLength, s.DayRoom);
    return text;
}

} // namespace engine
