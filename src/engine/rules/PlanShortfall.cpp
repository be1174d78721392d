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
        : open_(size_t(store.DayCount * store.PeriodsPerDay), 0)
    {
        const int32_t first = store.GetFirstPeriodIndex(type), last = store.GetLastPeriodIndex(type);
        for (int32_t d = 1; d <= store.DayCount; ++d)
            for (int32_t p = first; p <= last; ++p)
                open_[CellIndex(store, d, p)] =
                    !store.IsSchoolForbidden(d, p) && !store.IsClassForbidden(classId, d, p);
        if (const auto it = surplus.find(classId); it != surplus.end())
            for (const TTimeSlot &s : it->second)
                open_[CellIndex(store, s.Day, s.Period)] = 0;
    }

    static size_t CellIndex(const TClassManager &store, int32_t day, int32_t period)
    {
        return size_t((day - 1) * store.PeriodsPerDay + period - 1);
    }
    bool IsOpen(size_t cell) const { return open_[cell]; }

private:
    std::vector<char> open_;
};

// Per lesson, the cells of the type where a rule names it. In a cell open to
// its class that is all that can still close it to the lesson, so the check
// per cell is one look at each table instead of the store's forbidden rules.
using TNamedCells = std::unordered_map<int32_t, std::vector<char>>;
TNamedCells NamedCells(const TClassManager &store, int32_t first, int32_t last)
{
    TNamedCells named;
    for (int32_t d = 1; d <= store.DayCount; ++d)
        for (int32_t p = first; p <= last; ++p) {
            const TForbiddenSlotInfo *info =
                store.IsValidSlot(d, p) ? store.FindForbiddenSlot(d, p) : nullptr;
            if (!info)
                continue;
            for (int32_t lesson : info->ForbiddenLessons) {
                std::vector<char> &cells = named[lesson];
                cells.resize(size_t(store.DayCount * store.PeriodsPerDay), 0);
                cells[TClassCells::CellIndex(store, d, p)] = 1;
            }
        }
    return named;
}

// One lesson as the day rooms see it: its class's open cells and the cells
// a rule closes to it alone (none: nullptr).
struct TLessonCells {
    int32_t Lesson = 0;
    const TClassCells *Cells = nullptr;
    const std::vector<char> *Named = nullptr;
    bool IsOpen(size_t cell) const { return Cells->IsOpen(cell) && !(Named && (*Named)[cell]); }
};

// Per day, how many periods of the lesson the day can hold: its open cells
// (for a merged group's member: the cells open to every member), at most
// the daily maximum and the day caps of the members, as the search keeps
// them.
void DayRooms(const TClassManager &store, int32_t first, int32_t last,
              const std::vector<TLessonCells> &lessons, std::vector<int32_t> &rooms)
{
    rooms.clear();
    // The members' daily maxima hold for every day: asked once.
    int32_t most = 0;
    for (const TLessonCells &l : lessons)
        if (const int32_t m = store.GetLessonDailyMax(l.Lesson); m > 0)
            most = most > 0 ? std::min(most, m) : m;
    for (int32_t d = 1; d <= store.DayCount; ++d) {
        int32_t room = 0;
        for (int32_t p = first; p <= last; ++p) {
            const size_t cell = TClassCells::CellIndex(store, d, p);
            room += std::all_of(lessons.begin(), lessons.end(),
                                [&](const TLessonCells &l) { return l.IsOpen(cell); });
        }
        if (most > 0)
            room = std::min(room, most);
        for (const TLessonCells &l : lessons)
            if (const int32_t cap = store.GetLessonDayCap(l.Lesson, d); cap > 0)
                room = std::min(room, cap);
        rooms.push_back(room);
    }
}

} // namespace

void VisitLessonDayRooms(const TClassManager &store, const TPeriodTypeSet &types, bool runClassesOnly,
                         const TDayRoomVisit &visit)
{
    const TPeriodTypeSet active = store.GetActivePeriodTypes();
    std::vector<TLessonCells> together;
    std::vector<int32_t> rooms;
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
        const TNamedCells named = NamedCells(store, first, last);
        // A lesson without a class has no cells; one the registry does not
        // hold is closed by no rule naming it.
        auto cellsOf = [&](int32_t lesson) -> TLessonCells {
            TLessonCells l{lesson};
            int32_t classId;
            if (!store.TryGetLessonClass(lesson, classId))
                return l;
            if (const auto it = cells.find(classId); it != cells.end())
                l.Cells = &it->second;
            if (const auto it = named.find(lesson); it != named.end() && store.Registry.HasEntry(lesson))
                l.Named = &it->second;
            return l;
        };
        for (const TClassInfo *info : store.ClassesInRegistryOrder(runClassesOnly)) {
            for (int32_t lesson : info->LessonOrder) {
                int32_t planned = 0;
                if (!store.GetLessonTypeHours(lesson, type, planned) || planned <= 0)
                    continue;
                // A member of a merged group goes only where every member can.
                together.assign(1, cellsOf(lesson));
                int32_t groupId, required;
                if (store.TryGetLessonMergedGroup(lesson, groupId) &&
                    store.GetMergedGroupRequired(groupId, type, required) && required > 0)
                    if (const TMergedGroup *g = store.FindMergedGroup(groupId))
                        for (int32_t m : g->Members)
                            if (m != lesson)
                                together.push_back(cellsOf(m));
                if (std::any_of(together.begin(), together.end(),
                                [](const TLessonCells &l) { return !l.Cells; }))
                    continue;
                DayRooms(store, first, last, together, rooms);
                visit(lesson, type, planned, rooms);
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
