/*
 * Finds the weekday rules whose days cannot hold the planned periods of the lessons they keep
 * apart, and names the sides of such a rule. FindCrowdedWeekdayRules first gathers each lesson's
 * room per day and type, then compares the rule days the lessons need with the days the rule has.
 * A two-sided rule that passes this count is also tested by trying the splits of its days, with
 * the teachers' joint loads included. WeekdayRuleSideName then works on a rule found this way, and
 * the store is only read throughout.
 */
#include "engine/rules/WeekdayRuleRoom.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/rules/ClassManager.h"
#include "engine/rules/PlanShortfall.h"
#include "engine/rules/RuleKinds.h"

namespace engine
{

namespace
{

// One lesson's plan in one type. A lesson planned in several types has one of these for each, and
// each is tested on its own.
struct TRooms {
    TPeriodType Type;
    int32_t Planned;
    std::vector<int32_t> Rooms; // by day index d - 1
};
using TLessonRooms = std::unordered_map<int32_t, std::vector<TRooms>>;

// Periods that must find room on the days a side may use: a lesson's in a
// type, or all of one teacher's lessons of the side together (a merged
// group's once), each day at most its periods of the type open to the
// school.
struct TDemand {
    int32_t Planned = 0;
    std::vector<int32_t> Rooms;
};

std::vector<int32_t> SchoolOpenPeriods(const TClassManager &store, TPeriodType type)
{
    std::vector<int32_t> open(size_t(store.DayCount), 0);
    // Periods count from 1, so a first index below that is raised. A type whose last period lies
    // before its first leaves every day at 0.
    const int32_t first = store.GetFirstPeriodIndex(type), last = store.GetLastPeriodIndex(type);
    for (int32_t d = 1; d <= store.DayCount; ++d)
        for (int32_t p = std::max(first, 1); p <= last; ++p)
            open[size_t(d - 1)] += store.IsSchoolForbidden(d, p) ? 0 : 1;
    return open;
}

// The lessons taught in odd or in even weeks only, by one of their teachers.
std::unordered_set<int32_t> AlternateWeekLessons(const TClassManager &store)
{
    std::unordered_set<int32_t> out;
    for (const auto &[key, lessons] : store.TeacherCourseLessons)
        if (key.WeekNum != 0)
            out.insert(lessons.begin(), lessons.end());
    return out;
}

// Returns one demand per lesson and type, then one per teacher and type where at least two of her
// lessons were counted. Lessons without gathered rooms add nothing.
std::vector<TDemand> SideDemands(const TClassManager &store, const TLessonRooms &byLesson,
                                 const std::unordered_set<int32_t> &alternate, const TIntSet &side)
{
    std::vector<TDemand> out;
    // teacher and type -> the periods and rooms of her lessons of the side
    std::map<std::pair<int32_t, int>, TDemand> teachers;
    std::map<std::pair<int32_t, int>, int32_t> lessonsOf;
    std::map<std::pair<int32_t, int>, std::vector<int32_t>> groupsOf;
    for (int32_t lesson : side) {
        const auto it = byLesson.find(lesson);
        if (it == byLesson.end())
            continue;
        int32_t group = 0;
        store.TryGetLessonMergedGroup(lesson, group);
        // Lessons of odd and of even weeks may share a cell: no count of
        // cells bounds their teacher.
        const TIntSet *taught = alternate.count(lesson) ? nullptr : store.FindLessonTeachers(lesson);
        for (const TRooms &r : it->second) {
            out.push_back({r.Planned, r.Rooms});
            if (!taught)
                continue;
            for (int32_t t : *taught) {
                const std::pair<int32_t, int> key{t, int(r.Type)};
                std::vector<int32_t> &groups = groupsOf[key];
                // The first lesson of a merged group stands for the whole group: two lessons of
                // one group with 3 periods each add 3 to the teacher's load, not 6. The list is
                // kept per teacher and type, so the same group still counts for another teacher.
                if (group > 0 && std::find(groups.begin(), groups.end(), group) != groups.end())
                    continue;
                if (group > 0)
                    groups.push_back(group);
                TDemand &d = teachers[key];
                d.Planned += r.Planned;
                d.Rooms.resize(r.Rooms.size(), 0);
                for (size_t i = 0; i < r.Rooms.size(); ++i)
                    d.Rooms[i] += r.Rooms[i];
                ++lessonsOf[key];
            }
        }
    }
    std::map<int, std::vector<int32_t>> schoolOpen;
    for (auto &[key, d] : teachers) {
        // With a single counted lesson the teacher's demand would only repeat that lesson's own,
        // which is already in the list.
        if (lessonsOf[key] < 2)
            continue;
        auto open = schoolOpen.find(key.second);
        if (open == schoolOpen.end())
            open = schoolOpen.emplace(key.second, SchoolOpenPeriods(store, TPeriodType(key.second))).first;
        // A teacher's lessons may offer the same cells, so their summed room can exceed the day.
        // Two lessons with 3 periods each on a day with 4 open ones sum to 6 and are cut to 4.
        for (size_t i = 0; i < d.Rooms.size() && i < open->second.size(); ++i)
            d.Rooms[i] = std::min(d.Rooms[i], open->second[i]);
        out.push_back(std::move(d));
    }
    return out;
}

// Each demand is checked alone against the open days, so false proves there is too little room,
// while true does not prove that a timetable exists. No demands at all fit.
bool Fits(const std::vector<TDemand> &demands, const std::vector<char> &open)
{
    for (const TDemand &d : demands) {
        int32_t room = 0;
        for (size_t i = 0; i < d.Rooms.size() && i < open.size(); ++i)
            room += open[i] ? d.Rooms[i] : 0;
        if (room < d.Planned)
            return false;
    }
    return true;
}

// The days (1..D) on which a lesson of the side has room.
std::vector<int32_t> DaysWithRoom(const TLessonRooms &byLesson, const TIntSet &side, int32_t days)
{
    std::vector<int32_t> out;
    for (int32_t d = 1; d <= days; ++d) {
        bool room = false;
        for (int32_t lesson : side)
            if (const auto it = byLesson.find(lesson); it != byLesson.end())
                for (const TRooms &r : it->second)
                    room = room || (size_t(d) <= r.Rooms.size() && r.Rooms[size_t(d - 1)] > 0);
        if (room)
            out.push_back(d);
    }
    return out;
}

// Whether the rule's days can be split between two sides so that each has,
// with the days outside the rule, room for all its periods. Every split is
// tried: a week has few days.
constexpr size_t kMostSplitDays = 16;
bool SidesCanShareDays(const TClassManager &store, const TLessonRooms &byLesson,
                       const std::unordered_set<int32_t> &alternate, const TIntSet &a, const TIntSet &b,
                       const TIntSet &ruleDays)
{
    std::vector<int32_t> inside;
    for (int32_t d = 1; d <= store.DayCount; ++d)
        if (ruleDays.Contains(d))
            inside.push_back(d);
    // Beyond 16 days the splits are not tried and the answer is true, so such a rule is not
    // reported as split. At 16 days there are already 65536 splits.
    if (inside.size() > kMostSplitDays)
        return true;
    const std::vector<TDemand> da = SideDemands(store, byLesson, alternate, a),
                               db = SideDemands(store, byLesson, alternate, b);
    // Days outside the rule stay open to both sides in every split; the loop below rewrites only
    // the rule's days.
    std::vector<char> openA(size_t(store.DayCount), 1), openB(size_t(store.DayCount), 1);
    // Bit i gives day inside[i] to side a, otherwise to side b. With rule days 2 and 4, mask 1
    // gives day 2 to a and day 4 to b. Without rule days, mask 0 still runs once and tests the
    // outside days alone.
    for (uint32_t mask = 0; mask < (1u << inside.size()); ++mask) {
        for (size_t i = 0; i < inside.size(); ++i) {
            const bool toA = (mask >> i & 1u) != 0;
            openA[size_t(inside[i] - 1)] = toA;
            openB[size_t(inside[i] - 1)] = !toA;
        }
        if (Fits(da, openA) && Fits(db, openB))
            return true;
    }
    return false;
}

// The name every lesson has, as `nameOf` gives it; empty when one has none
// or another.
template <class NameOf> std::string OneNameOfAll(const std::vector<int32_t> &lessons, NameOf nameOf)
{
    std::optional<std::string> common;
    for (int32_t lesson : lessons) {
        const std::optional<std::string> name = nameOf(lesson);
        if (!name || (common && *common != *name))
            return std::string();
        common = name;
    }
    return common.value_or(std::string());
}

// Gives a result that does not depend on the set's iteration order.
std::vector<int32_t> Sorted(const TIntSet &set)
{
    std::vector<int32_t> out(set.begin(), set.end());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

bool TCrowdedWeekdayRule::Names(int32_t lesson) const
{
    return std::find(Sides[0].begin(), Sides[0].end(), lesson) != Sides[0].end() ||
           std::find(Sides[1].begin(), Sides[1].end(), lesson) != Sides[1].end();
}

std::vector<TCrowdedWeekdayRule> FindCrowdedWeekdayRules(const TClassManager &store,
                                                         const TPeriodTypeSet &types)
{
    std::vector<TCrowdedWeekdayRule> out;
    bool any = false;
    // Only forms 4 and 5 are judged here, so without one the costly gathering of rooms is skipped.
    for (const auto &e : store.Exclusions)
        any = any || e->Form == 4 || e->Form == 5;
    if (!any)
        return out;
    TLessonRooms byLesson;
    VisitLessonDayRooms(
        store, types, false,
        [&](int32_t lesson, TPeriodType type, int32_t planned, const std::vector<int32_t> &rooms) {
            byLesson[lesson].push_back({type, planned, rooms});
        });
    const std::unordered_set<int32_t> alternate = AlternateWeekLessons(store);
    // The rule's days a lesson needs at least, in the type that needs most.
    auto need = [&](int32_t lesson, const TIntSet &days) {
        const auto it = byLesson.find(lesson);
        if (it == byLesson.end())
            return 0;
        int32_t most = 0;
        for (const TRooms &t : it->second) {
            // Room on days outside the rule is used up first; what is left must go on the rule's
            // days.
            int32_t left = t.Planned;
            std::vector<int32_t> inside;
            for (size_t i = 0; i < t.Rooms.size(); ++i) {
                if (days.Contains(int32_t(i) + 1))
                    inside.push_back(t.Rooms[i]);
                else
                    left -= t.Rooms[i];
            }
            // Taking the roomiest days first gives the fewest days. With 5 planned, 2 outside and
            // 1, 2, 2 inside, 3 are left and two days cover them.
            std::sort(inside.rbegin(), inside.rend());
            int32_t n = 0;
            for (int32_t room : inside) {
                if (left <= 0 || room <= 0)
                    break;
                left -= room;
                ++n;
            }
            // The types are not added up, because one day can serve several of them.
            most = std::max(most, n);
        }
        return most;
    };
    // Lessons of the same side may share a day, so the side needs at least what its neediest
    // lesson needs.
    auto sideNeed = [&](const TIntSet &side, const TIntSet &days) {
        int32_t most = 0;
        for (int32_t lesson : side)
            most = std::max(most, need(lesson, days));
        return most;
    };
    for (const auto &e : store.Exclusions) {
        // One rule may come as several exclusions, and it is reported once. Only reported rules
        // are in the list, so a further exclusion of an unreported rule is still examined.
        const bool seen = std::any_of(out.begin(), out.end(), [&](const TCrowdedWeekdayRule &r) {
            return r.RuleId == e->RuleId && r.Kind == e->Kind;
        });
        if (seen)
            continue;
        TCrowdedWeekdayRule r;
        r.RuleId = e->RuleId;
        r.Kind = e->Kind;
        r.Days = e->Days.Count();
        if (e->Form == 4) { // every lesson against every other
            // No two of these lessons may share a day, so their needs add up: three lessons
            // needing 2 days each need 6. The second side stays empty.
            for (int32_t lesson : e->Lessons)
                r.Needed += need(lesson, e->Days);
            r.Sides[0] = Sorted(e->Lessons);
        } else if (e->Form == 5 && e->LessonGroups.size() >= 2) {
            const TIntSet &a = e->LessonGroups[0], &b = e->LessonGroups[1];
            // The two sides may not share a day, so their needs add up. Only the first two lesson
            // groups are read.
            r.Needed = sideNeed(a, e->Days) + sideNeed(b, e->Days);
            r.Sides[0] = Sorted(a);
            r.Sides[1] = Sorted(b);
            // The count ignores which days have room. If each side needs one rule day but both
            // have room only on day 3, the sum is 2 of 5 days, yet no split works. The search runs
            // only when the count has not already settled the matter.
            if (r.Needed <= r.Days && !SidesCanShareDays(store, byLesson, alternate, a, b, e->Days)) {
                r.Split = true;
                r.SideDays[0] = DaysWithRoom(byLesson, a, store.DayCount);
                r.SideDays[1] = DaysWithRoom(byLesson, b, store.DayCount);
            }
        } else {
            continue;
        }
        if (r.Needed > r.Days || r.Split)
            out.push_back(std::move(r));
    }
    return out;
}

// Returns an empty string for a side other than 0 or 1, a side without lessons, an unhandled kind,
// or lessons without one common name.
std::string WeekdayRuleSideName(const TClassManager &store, const TCrowdedWeekdayRule &rule, int side)
{
    if (side < 0 || side > 1 || rule.Sides[side].empty())
        return std::string();
    const std::vector<int32_t> &lessons = rule.Sides[side];
    // The last digit of the kind selects what the side is named after, so 3 and 13 both name a
    // place.
    switch (rule.Kind % 10) {
    case 1: { // the one teacher every lesson of the side has
        std::string name;
        std::vector<int32_t> common;
        if (const TIntSet *ts = store.FindLessonTeachers(lessons.front()))
            common.assign(ts->begin(), ts->end());
        // Starting from the first lesson's teachers, each lesson strikes out those it lacks: {4,
        // 7} and then {7, 9} leave 7. A lesson without a teacher set strikes out all of them.
        for (int32_t lesson : lessons) {
            const TIntSet *ts = store.FindLessonTeachers(lesson);
            std::erase_if(common, [&](int32_t t) { return !ts || !ts->Contains(t); });
        }
        // Two or more common teachers give no name, since neither alone identifies the side.
        if (common.size() != 1 || !store.TryGetTeacherName(common.front(), name))
            return std::string();
        return name;
    }
    case 2: // the course every lesson of the side has
        // Names are compared, not course ids, so different courses with the same name count as
        // one.
        return OneNameOfAll(lessons, [&](int32_t lesson) {
            const TCourseInfo *info = store.FindLessonInfo(lesson);
            return info ? std::optional<std::string>(info->CourseName) : std::nullopt;
        });
    case 3: // the place every lesson of the side has
        // The return type is spelled out because the two returns have different types. A lesson
        // without a place, or a place without a name, makes the whole side nameless.
        return OneNameOfAll(lessons, [&](int32_t lesson) -> std::optional<std::string> {
            const auto place = store.LessonPlaces.find(lesson);
            if (place == store.LessonPlaces.end())
                return std::nullopt;
            const auto named = store.PlaceNames.find(place->second);
            return named == store.PlaceNames.end() ? std::nullopt : std::optional<std::string>(named->second);
        });
    default:
        return std::string();
    }
}

} // namespace engine
