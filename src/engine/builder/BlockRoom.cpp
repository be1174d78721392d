#include "engine/builder/BlockRoom.h"

#include "engine/base/EngineFormat.h"
#include "engine/rules/BlockRuns.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/LessonTitle.h"
#include "engine/timetable/Individual.h"

#include <algorithm>
#include <limits>
#include <map>
#include <span>

namespace engine
{

namespace
{

bool BySlot(const TTimeSlot &a, const TTimeSlot &b)
{
    return a.Day != b.Day ? a.Day < b.Day : a.Period < b.Period;
}

// The fixed periods and, when asked, the kept ones, as the build places
// them first.
void PlaceGiven(TIndividual &week, const TClassManager &store, bool keptStand)
{
    const TPeriodTypeSet active = store.GetActivePeriodTypes();
    auto place = [&](const std::unordered_map<int32_t, TTypeSlotMap> &slots) {
        std::vector<int32_t> lessons;
        for (const auto &entry : slots)
            lessons.push_back(entry.first);
        std::sort(lessons.begin(), lessons.end());
        for (int32_t lesson : lessons)
            for (TPeriodType t : kScheduledTypes)
                if (const TSlotSet *cells = slots.at(lesson).Find(t); cells && active.Contains(t))
                    for (const TTimeSlot &s : *cells)
                        if (week.CanPlace(lesson, s.Day, s.Period, true, false))
                            week.PlaceLesson(lesson, s.Day, s.Period, true);
    };
    if (keptStand)
        place(store.PlacedSlots);
    place(store.FixedSlots);
}

struct TBlockLesson {
    int32_t Lesson = 0;
    int32_t Length = 0;
    int32_t Need = 0;
    std::vector<TTimeSlot> Open; // sorted
};

// The blocks one lesson still needs in the type and the cells open to it:
// free in its class, closed by no rule, and on a day holding a fixed or kept
// lesson, meeting none of them. Limits are left out: a cell more only
// makes the room larger, so nothing is named that the week could hold.
bool ReadBlockLesson(TIndividual &week, const TClassManager &store, const std::vector<char> &dayUsed,
                     int32_t lesson, TPeriodType type, TBlockLesson &out)
{
    int32_t blocks = 0, length = 0, group = 0, required = 0;
    if (store.IsLessonLocked(lesson) || !TryGetBuiltBlocks(store, lesson, type, blocks, length))
        return false;
    if (store.TryGetLessonMergedGroup(lesson, group) && store.GetMergedGroupRequired(group, type, required) &&
        required > 0)
        return false;
    if (int32_t cross = 0; store.TryGetLessonCrossGroup(lesson, cross) && cross > 0)
        return false;
    std::vector<TTimeSlot> standing;
    if (const TSlotSet *slots = week.TryGetLessonTypeSlots(lesson, type))
        standing.assign(slots->begin(), slots->end());
    std::sort(standing.begin(), standing.end(), BySlot);
    out.Lesson = lesson;
    out.Length = length;
    out.Need = blocks - CountWholeBlocks(store, standing, length);
    if (out.Need <= 0)
        return false;
    const int32_t first = store.GetFirstPeriodIndex(type), last = store.GetLastPeriodIndex(type);
    int32_t ruleId = 0, kind = 0;
    for (int32_t d = 1; d <= store.DayCount; ++d)
        for (int32_t p = std::max(first, 1); p <= last; ++p)
            if (week.IsCellFree(lesson, d, p) && !store.GetForbiddenReason(lesson, d, p, ruleId, kind) &&
                (!dayUsed[size_t(d)] ||
                 (!week.HasMutexConflict(lesson, d, p) && !week.IsPlaceFull(lesson, d, p))))
                out.Open.emplace_back(d, p);
    return true;
}

// Blocks the lesson's open cells hold, one a day or as many as its daily
// maximum lets one day hold.
int32_t LessonRoom(const TClassManager &store, const TBlockLesson &l)
{
    const int32_t most = store.GetLessonDailyMax(l.Lesson);
    const int32_t perDay = most > 0 ? std::max(1, most / l.Length) : store.PeriodsPerDay;
    int32_t room = 0;
    const std::span<const TTimeSlot> open(l.Open);
    for (size_t at = 0; at < open.size();) {
        size_t end = at;
        while (end < open.size() && open[end].Day == open[at].Day)
            ++end;
        room += std::min(perDay, CountWholeBlocks(store, open.subspan(at, end - at), l.Length));
        at = end;
    }
    return room;
}

// An object's block lessons need more blocks of some length or longer than
// the cells open to any of them hold: each such block takes a run of that
// many cells of its own.
void CheckObject(const TClassManager &store, TBlockRoomShort::TWho who, int32_t id, TPeriodType type,
                 const std::vector<const TBlockLesson *> &lessons, std::vector<TBlockRoomShort> &out)
{
    if (lessons.size() < 2)
        return; // the lesson's own check says it
    std::vector<int32_t> lengths;
    for (const TBlockLesson *l : lessons)
        lengths.push_back(l->Length);
    std::sort(lengths.begin(), lengths.end(), std::greater<int32_t>());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    // The union of the lessons' cells as marks by day and period, read back
    // in order.
    const size_t periods = size_t(store.PeriodsPerDay) + 1;
    std::vector<char> marked;
    std::vector<TTimeSlot> cells;
    for (int32_t length : lengths) {
        int32_t need = 0;
        marked.assign((size_t(store.DayCount) + 1) * periods, 0);
        for (const TBlockLesson *l : lessons)
            if (l->Length >= length) {
                need += l->Need;
                for (const TTimeSlot &c : l->Open)
                    marked[size_t(c.Day) * periods + size_t(c.Period)] = 1;
            }
        cells.clear();
        for (size_t i = 0; i < marked.size(); ++i)
            if (marked[i])
                cells.emplace_back(int32_t(i / periods), int32_t(i % periods));
        if (const int32_t room = CountWholeBlocks(store, cells, length); room < need) {
            out.push_back({who, id, type, length, need, room});
            return;
        }
    }
}

// The least a lesson's penalty grows by when `lost` of its blocks stand
// nowhere whole: each block's periods and one for the block, as the penalty
// counts them; all of them lost, the plan's periods alone when that is less
// (the lesson is then not placed at all).
// In periods (`marked` false, weight 1): the periods that do not count.
int64_t LostBlocksCost(int32_t blocks, int32_t length, int32_t planned, int32_t lost, int32_t weight,
                       bool marked)
{
    const int64_t each = int64_t(length) * weight + (marked ? 1 : 0);
    return lost < blocks ? lost * each : std::min(blocks * each, int64_t(planned) * weight);
}

struct TLostBlocks {
    int32_t Blocks = 0, Length = 0, Planned = 0;
    // periods already counted lost (a plan shortfall's): only those beyond cost
    int32_t Counted = 0;
};

// The least penalty of `lost` blocks left out among the lessons'.
int64_t LeastCost(const std::vector<TLostBlocks> &lessons, int32_t lost, int32_t weight, bool marked)
{
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max() / 4;
    std::vector<int64_t> best(size_t(lost) + 1, kNone); // by blocks lost so far, up to `lost`
    best[0] = 0;
    for (const TLostBlocks &l : lessons) {
        std::vector<int64_t> next = best;
        for (int32_t had = 0; had < lost; ++had)
            if (best[size_t(had)] < kNone)
                for (int32_t j = 1; j <= l.Blocks; ++j) {
                    const size_t to = size_t(std::min(lost, had + j));
                    const int64_t cost = std::max<int64_t>(
                        0, LostBlocksCost(l.Blocks, l.Length, l.Planned, j, weight, marked) - l.Counted);
                    next[to] = std::min(next[to], best[size_t(had)] + cost);
                }
        best = std::move(next);
    }
    return best[size_t(lost)] < kNone ? best[size_t(lost)] : 0;
}

} // namespace

std::vector<TBlockRoomShort> FindBlockRoomShorts(TClassManager &store, const TPeriodTypeSet &types,
                                                 bool keptStand)
{
    std::vector<TBlockRoomShort> out;
    TIndividual week(&store);
    week.Initialize(&store);
    PlaceGiven(week, store, keptStand);
    std::vector<char> dayUsed(size_t(store.DayCount) + 1, 0);
    for (int32_t d = 1; d <= store.DayCount && d < int32_t(week.SlotLessons.size()); ++d)
        for (const TIntSet &cell : week.SlotLessons[size_t(d)])
            dayUsed[size_t(d)] = dayUsed[size_t(d)] || !cell.IsEmpty();
    const bool anyRun = !store.RunClassOrder.empty();
    for (TPeriodType type : kScheduledTypes) {
        if (!types.Contains(type) || !store.GetActivePeriodTypes().Contains(type))
            continue;
        std::vector<TBlockLesson> lessons;
        for (const TClassInfo *info : store.ClassesInRegistryOrder(anyRun))
            for (int32_t lesson : info->LessonOrder)
                if (TBlockLesson l; ReadBlockLesson(week, store, dayUsed, lesson, type, l))
                    lessons.push_back(std::move(l));
        std::map<int32_t, std::vector<const TBlockLesson *>> byTeacher, byClass, byPlace;
        for (const TBlockLesson &l : lessons) {
            if (const int32_t room = LessonRoom(store, l); room < l.Need)
                out.push_back({TBlockRoomShort::Lesson, l.Lesson, type, l.Length, l.Need, room});
            if (const TIntSet *teachers = store.FindLessonTeachers(l.Lesson))
                for (int32_t t : *teachers)
                    byTeacher[t].push_back(&l);
            if (int32_t classId = 0; store.TryGetLessonClass(l.Lesson, classId))
                byClass[classId].push_back(&l);
            // a place that takes one class at a time
            if (int32_t place = 0, capacity = 0; store.TryGetLessonPlace(l.Lesson, place) &&
                                                 store.TryGetPlaceCapacity(place, capacity) && capacity == 1)
                byPlace[place].push_back(&l);
        }
        for (const auto &[id, ls] : byTeacher)
            CheckObject(store, TBlockRoomShort::Teacher, id, type, ls, out);
        for (const auto &[id, ls] : byClass)
            CheckObject(store, TBlockRoomShort::Class, id, type, ls, out);
        for (const auto &[id, ls] : byPlace)
            CheckObject(store, TBlockRoomShort::Place, id, type, ls, out);
    }
    return out;
}

bool BlockRoomNames(const TClassManager &store, const TBlockRoomShort &s, int32_t lesson)
{
    if (s.Who == TBlockRoomShort::Lesson)
        return s.Id == lesson;
    int32_t blocks = 0, length = 0;
    if (!TryGetBuiltBlocks(store, lesson, s.Type, blocks, length) || length < s.Length)
        return false;
    switch (s.Who) {
    case TBlockRoomShort::Teacher: {
        const TIntSet *teachers = store.FindLessonTeachers(lesson);
        return teachers && teachers->Contains(s.Id);
    }
    case TBlockRoomShort::Class: {
        int32_t classId = 0;
        return store.TryGetLessonClass(lesson, classId) && classId == s.Id;
    }
    case TBlockRoomShort::Place: {
        int32_t place = 0;
        return store.TryGetLessonPlace(lesson, place) && place == s.Id;
    }
    case TBlockRoomShort::Lesson:
        break;
    }
    return false;
}

std::string DescribeBlockRoom(const TClassManager &store, const TBlockRoomShort &s)
{
    std::string who;
    switch (s.Who) {
    case TBlockRoomShort::Lesson:
        who = LessonTitle(store, s.Id) + " ";
        break;
    case TBlockRoomShort::Teacher: {
        std::string name;
        store.TryGetTeacherName(s.Id, name);
        who = "教师" + name + "的";
        break;
    }
    case TBlockRoomShort::Class: {
        TClassInfo *info = nullptr;
        who = (store.TryGetClassInfo(s.Id, info) ? ClassTitle(info->GradeName, info->ClassName)
                                                 : std::string()) +
              "的";
        break;
    }
    case TBlockRoomShort::Place: {
        const auto it = store.PlaceNames.find(s.Id);
        who = "场地" + (it == store.PlaceNames.end() ? std::string() : it->second) + "的";
        break;
    }
    }
    const std::string what =
        s.Who == TBlockRoomShort::Lesson
            ? StrFormat("%s连堂%d节共%d次", GetPeriodTypeName(s.Type).c_str(), s.Length, s.Blocks)
            : StrFormat("%s连堂课共需%d节以上的连堂%d次", GetPeriodTypeName(s.Type).c_str(), s.Length,
                        s.Blocks);
    return who + what + StrFormat("，教师、班级和场地都空着的半天只排得下%d次", s.Room);
}

namespace
{

// The least cost of the blocks the shorts leave out in any week, by type:
// as the penalty counts it (`penalty`), else in periods that do not count.
// Per class, the dearer of its own short and its lessons' shorts together;
// in periods also each teacher's and place's short alone, when dearer than
// the classes' together (one short alone is a bound; two sharing lessons
// are not added).
std::map<TPeriodType, int64_t> LeastLoss(const TClassManager &store, std::span<const TBlockRoomShort> shorts,
                                         std::span<const TPlanShortfall> named, bool penalty)
{
    auto isNamed = [&](int32_t lesson, TPeriodType type) {
        return std::any_of(named.begin(), named.end(),
                           [&](const TPlanShortfall &s) { return s.LessonId == lesson && s.Type == type; });
    };
    auto namedMissing = [&](int32_t lesson, TPeriodType type) {
        int32_t n = 0;
        for (const TPlanShortfall &s : named)
            n += s.LessonId == lesson && s.Type == type ? s.Missing() : 0;
        return n;
    };
    auto held = [&](int32_t lesson, TPeriodType type) {
        for (const auto *slots : {&store.FixedSlots, &store.PlacedSlots})
            if (const auto it = slots->find(lesson); it != slots->end())
                if (const TSlotSet *cells = it->second.Find(type); cells && !cells->IsEmpty())
                    return true;
        return false;
    };
    // the blocks the short stands for, left out as cheaply as any week can
    // (-1: not countable)
    auto cost = [&](const TBlockRoomShort &s, const std::vector<int32_t> &among) -> int64_t {
        const int32_t weight = penalty ? GetShortfallWeight(s.Type) : 1;
        std::vector<TLostBlocks> lessons;
        int32_t lost = s.Blocks - s.Room;
        bool countable = true;
        for (int32_t lesson : among) {
            TLostBlocks l;
            TCourseEntry entry;
            if (!BlockRoomNames(store, s, lesson) ||
                !TryGetBuiltBlocks(store, lesson, s.Type, l.Blocks, l.Length) ||
                !store.TryGetCourseEntry(lesson, entry))
                continue;
            countable = countable && !held(lesson, s.Type);
            l.Planned = GetEntryHours(s.Type, entry);
            // The penalty counts a named lesson at its floor already; in
            // periods its blocks cost what they lose beyond its shortfall.
            if (penalty && isNamed(lesson, s.Type)) {
                lost -= l.Blocks;
                continue;
            }
            l.Counted = penalty ? 0 : namedMissing(lesson, s.Type);
            lessons.push_back(l);
        }
        if (!countable || lost <= 0)
            return -1;
        return LeastCost(lessons, lost, weight, penalty);
    };
    // Per class and type: its own short's cost, and its lessons' together.
    std::map<std::pair<int32_t, TPeriodType>, std::pair<int64_t, int64_t>> byClass;
    std::map<TPeriodType, int64_t> shared;
    // a teacher's or place's short reaches into every class of the run
    const std::vector<int32_t> runLessons =
        penalty ? std::vector<int32_t>() : store.RunLessonsInRegistryOrder();
    for (const TBlockRoomShort &s : shorts) {
        if (s.Who == TBlockRoomShort::Teacher || s.Who == TBlockRoomShort::Place) {
            if (!penalty)
                if (const int64_t c = cost(s, runLessons); c > 0)
                    shared[s.Type] = std::max(shared[s.Type], c);
            continue;
        }
        int32_t classId = s.Id;
        if (s.Who == TBlockRoomShort::Lesson && !store.TryGetLessonClass(s.Id, classId))
            continue;
        TClassInfo *info = nullptr;
        if (!store.TryGetClassInfo(classId, info))
            continue;
        const int64_t c = cost(s, info->LessonOrder);
        if (c < 0)
            continue;
        auto &[own, ofLessons] = byClass[{classId, s.Type}];
        (s.Who == TBlockRoomShort::Class ? own : ofLessons) += c;
    }
    std::map<TPeriodType, int64_t> total;
    for (const auto &[key, costs] : byClass)
        total[key.second] += std::max(costs.first, costs.second);
    for (const auto &[type, c] : shared)
        total[type] = std::max(total[type], c);
    return total;
}

} // namespace

int32_t BlockRoomPenalty(const TClassManager &store, std::span<const TBlockRoomShort> shorts,
                         std::span<const TPlanShortfall> named)
{
    int64_t total = 0;
    for (const auto &[type, c] : LeastLoss(store, shorts, named, true))
        total += c;
    return int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max() / 2));
}

std::vector<int32_t> LeastMissingPeriods(const TClassManager &store, std::span<const TBlockRoomShort> shorts,
                                         std::span<const TPlanShortfall> named)
{
    std::vector<int32_t> out(size_t(kPeriodTypeCount), 0);
    for (const TPlanShortfall &s : named)
        if (size_t(s.Type) < out.size())
            out[size_t(s.Type)] += s.Missing();
    for (const auto &[type, c] : LeastLoss(store, shorts, named, false))
        if (size_t(type) < out.size())
            out[size_t(type)] += int32_t(std::min<int64_t>(c, std::numeric_limits<int32_t>::max() / 2));
    return out;
}

} // namespace engine
