// The search's own steps for the school: crossover mixes the classes' weeks
// of two timetables, mutation moves a few lessons; both end with the repair,
// which places missing lesson-periods by moving lessons out of the way, in
// chains (single lessons, whole blocks, whole merged groups' periods), every
// move through the builder's checks.
#include <algorithm>

#include "engine/base/EngineRandom.h"
#include "engine/builder/ScheduleWorker.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

namespace engine {

namespace {

// How deep a chain of moves may go, and how many moves one missing period
// may try before it is given up; together they bound the repair's time.
constexpr int kChainDepth = 3;
constexpr int kMoveBudget = 1500;
// A merged group's period costs many cells' writes per try: fewer tries.
constexpr int kGroupMoveBudget = 150;
// All the moves one repair may try: a timetable far from complete is left
// to later generations rather than held up here.
constexpr int kRepairBudget = 40000;

struct TRepairContext {
    TIndividual &Ind;
    const TClassManager &Rs;
    int32_t First = 0;
    int32_t Last = 0;
    int Budget = 0;
    // Gene writes of the current attempt (index, value before), so a whole
    // attempt can be taken back.
    std::vector<std::pair<int32_t, int32_t>> Journal;
};

void Write(TRepairContext &c, int32_t index, int32_t value)
{
    c.Journal.emplace_back(index, c.Ind.Genes[size_t(index)]);
    c.Ind.SetGene(index, value, false);
}

void Rollback(TRepairContext &c, size_t mark)
{
    while (c.Journal.size() > mark) {
        c.Ind.SetGene(c.Journal.back().first, c.Journal.back().second, false);
        c.Journal.pop_back();
    }
}

// A lesson that the repair must leave where it stands: groups are placed as
// a whole by their own passes, and a period inside a required block would
// break the block.
bool IsPinned(const TRepairContext &c, int32_t lesson, int32_t day, int32_t period, TPeriodType type)
{
    if (lesson <= 0 || c.Ind.IsFixedPlacement(lesson, day, period) || c.Rs.IsFixedAt(lesson, day, period))
        return true;
    int32_t group, n;
    if (c.Rs.GetLessonMergedRequiredAt(lesson, period, group, n) || c.Rs.GetLessonCrossChainsAt(lesson, period, group, n))
        return true;
    TConsecutiveReq req;
    if (c.Rs.TryGetConsecutiveReq(lesson, req) && GetReqBlocks(type, req) > 0)
        return (period > c.First && c.Ind.IsLessonAt(lesson, day, period - 1)) ||
               (period < c.Last && c.Ind.IsLessonAt(lesson, day, period + 1));
    return false;
}

// The builder's checks for one more period of the lesson at a free cell.
bool Fits(TRepairContext &c, int32_t lesson, int32_t day, int32_t period)
{
    --c.Budget;
    return c.Ind.IsCellFree(lesson, day, period) && !c.Ind.ExceedsLessonDailyMax(lesson, day, 1) &&
           c.Ind.CanPlace(lesson, day, period, true, true);
}

// The type's cells of every day in random order, in a buffer of the chain
// level (each level walks its own list while deeper levels run).
const std::vector<TTimeSlot> &Cells(const TRepairContext &c, int depth)
{
    thread_local std::vector<TTimeSlot> levels[kChainDepth + 1];
    std::vector<TTimeSlot> &out = levels[depth];
    out.clear();
    for (int32_t d = 1; d <= c.Rs.DayCount; ++d)
        for (int32_t p = c.First; p <= c.Last; ++p)
            out.emplace_back(d, p);
    for (size_t i = out.size(); i > 1; --i)
        std::swap(out[i - 1], out[size_t(Random(int32_t(i)))]);
    return out;
}

// What can be told before `other` leaves the cell: the cell is not forbidden
// to the lesson, its day is not full, and nothing else at the slot excludes it.
bool MayTake(TRepairContext &c, int32_t lesson, int32_t other, int32_t day, int32_t period)
{
    int32_t ruleId, kind;
    if (c.Ind.ExceedsLessonDailyMax(lesson, day, 1) || c.Rs.GetForbiddenReason(lesson, day, period, ruleId, kind))
        return false;
    const int32_t beside[1] = {other};
    return !c.Rs.HasMutexConflictBeside(c.Ind.SlotLessons, lesson, beside, day, period);
}

bool Relocate(TRepairContext &c, int32_t lesson, int32_t rowBase, TPeriodType type, int depth);

// A cell the school fixed, or one kept from an earlier run.
bool IsKeptOrFixedAt(const TRepairContext &c, int32_t lesson, int32_t day, int32_t period)
{
    if (c.Rs.IsFixedAt(lesson, day, period))
        return true;
    auto it = c.Rs.PlacedSlots.find(lesson);
    TPeriodType type;
    if (it == c.Rs.PlacedSlots.end() || !c.Rs.GetPeriodTypeOfIndex(period, type))
        return false;
    const TSlotSet *kept = it->second.Find(type);
    return kept && kept->Contains(TTimeSlot(day, period));
}

// The run of a lesson's block that holds the slot, when the block alone
// keeps the lesson there (not fixed, not in a group): the run may move as a
// unit.
bool BlockRunAt(const TRepairContext &c, int32_t lesson, int32_t day, int32_t period, int32_t &from, int32_t &to)
{
    int32_t group, n;
    if (lesson <= 0 || c.Rs.TryGetLessonMergedGroup(lesson, group) || c.Rs.TryGetLessonCrossGroup(lesson, group) ||
        c.Rs.GetLessonCrossChainsAt(lesson, period, group, n))
        return false;
    from = to = period;
    while (from > c.First && c.Ind.IsLessonAt(lesson, day, from - 1))
        --from;
    while (to < c.Last && c.Ind.IsLessonAt(lesson, day, to + 1))
        ++to;
    if (from == to)
        return false;
    // The builder writes its blocks as fixed cells; only the school's own
    // fixed cells and the lessons kept from an earlier run stay put.
    for (int32_t p = from; p <= to; ++p)
        if (IsKeptOrFixedAt(c, lesson, day, p))
            return false;
    return true;
}

// Puts a lifted run of a lesson back in its row as a unit, on any day: at
// cells that are free or hold single lessons that then move on in turn.
bool RelocateBlock(TRepairContext &c, int32_t lesson, int32_t length, int32_t rowBase, TPeriodType type, int depth)
{
    const TClassManager &rs = c.Rs;
    const int32_t P = rs.PeriodsPerDay;
    std::vector<TTimeSlot> starts;
    for (int32_t d = 1; d <= rs.DayCount; ++d)
        for (int32_t p = c.First; p + length - 1 <= c.Last; ++p)
            starts.emplace_back(d, p);
    for (size_t i = starts.size(); i > 1; --i)
        std::swap(starts[i - 1], starts[size_t(Random(int32_t(i)))]);
    for (const TTimeSlot &s : starts) {
        if (c.Budget <= 0)
            return false;
        const int32_t end = s.Period + length - 1;
        if (!rs.LastAmFirstPmConsecutive && rs.GetFinePeriodType(s.Period) != rs.GetFinePeriodType(end))
            continue;
        if (c.Ind.ExceedsLessonDailyMax(lesson, s.Day, length))
            continue;
        bool usable = true;
        for (int32_t p = s.Period; p <= end && usable; ++p) {
            const int32_t g = c.Ind.Genes[size_t(rowBase + (s.Day - 1) * P + p - 1)];
            usable = g == 0 || (g > 0 && g != lesson && depth > 0 && !IsPinned(c, g, s.Day, p, type));
        }
        if (!usable)
            continue;
        const size_t mark = c.Journal.size();
        std::vector<int32_t> displaced;
        for (int32_t p = s.Period; p <= end; ++p)
            if (const int32_t g = c.Ind.Genes[size_t(rowBase + (s.Day - 1) * P + p - 1)]; g > 0) {
                displaced.push_back(g);
                Write(c, rowBase + (s.Day - 1) * P + p - 1, 0);
            }
        bool ok = true;
        for (int32_t p = s.Period; p <= end && ok; ++p)
            if ((ok = Fits(c, lesson, s.Day, p)))
                Write(c, rowBase + (s.Day - 1) * P + p - 1, lesson);
        for (size_t i = 0; ok && i < displaced.size(); ++i)
            ok = Relocate(c, displaced[i], rowBase, type, depth - 1);
        if (ok)
            return true;
        Rollback(c, mark);
    }
    return false;
}

// Places one period of the lesson in its class's row: in a free cell, or in
// a cell whose lesson moves on in turn (at most `depth` moves deep). Every
// step that leads nowhere is undone.
bool Relocate(TRepairContext &c, int32_t lesson, int32_t rowBase, TPeriodType type, int depth)
{
    const std::vector<TTimeSlot> &cells = Cells(c, depth);
    const int32_t P = c.Rs.PeriodsPerDay;
    auto at = [&](const TTimeSlot &s) { return rowBase + (s.Day - 1) * P + s.Period - 1; };
    for (const TTimeSlot &s : cells)
        if (c.Ind.Genes[size_t(at(s))] == 0 && Fits(c, lesson, s.Day, s.Period)) {
            Write(c, at(s), lesson);
            return true;
        }
    if (depth <= 0)
        return false;
    // A free cell where one lesson of another class stands in the way (its
    // teacher or place is the lesson's): that lesson moves on in its row.
    for (const TTimeSlot &s : cells) {
        if (c.Budget <= 0)
            return false;
        if (c.Ind.Genes[size_t(at(s))] != 0)
            continue;
        const std::vector<int32_t> occupants(c.Ind.SlotLessons[size_t(s.Day)][size_t(s.Period)].begin(),
                                             c.Ind.SlotLessons[size_t(s.Day)][size_t(s.Period)].end());
        for (int32_t other : occupants) {
            int32_t otherIndex;
            if (other <= 0 || IsPinned(c, other, s.Day, s.Period, type) ||
                !c.Rs.TryGetLessonClassIndex(other, otherIndex) || !MayTake(c, lesson, other, s.Day, s.Period))
                continue;
            const int32_t otherRow = c.Rs.GetGeneIndex(otherIndex, 1, 1);
            if (otherRow == rowBase)
                continue;
            const size_t mark = c.Journal.size();
            Write(c, otherRow + (s.Day - 1) * P + s.Period - 1, 0);
            if (Fits(c, lesson, s.Day, s.Period)) {
                Write(c, at(s), lesson);
                if (Relocate(c, other, otherRow, type, depth - 1))
                    return true;
            }
            Rollback(c, mark);
        }
    }
    for (const TTimeSlot &s : cells) {
        if (c.Budget <= 0)
            return false;
        const int32_t other = c.Ind.Genes[size_t(at(s))];
        if (other <= 0 || other == lesson || !MayTake(c, lesson, other, s.Day, s.Period))
            continue;
        if (IsPinned(c, other, s.Day, s.Period, type)) {
            // A block in the way moves as a whole to another place in the row.
            int32_t from, to;
            if (!BlockRunAt(c, other, s.Day, s.Period, from, to))
                continue;
            const size_t mark = c.Journal.size();
            for (int32_t p = from; p <= to; ++p)
                Write(c, rowBase + (s.Day - 1) * P + p - 1, 0);
            if (Fits(c, lesson, s.Day, s.Period)) {
                Write(c, at(s), lesson);
                if (RelocateBlock(c, other, to - from + 1, rowBase, type, depth - 1))
                    return true;
            }
            Rollback(c, mark);
            continue;
        }
        const size_t mark = c.Journal.size();
        Write(c, at(s), 0);
        if (Fits(c, lesson, s.Day, s.Period)) {
            Write(c, at(s), lesson);
            if (Relocate(c, other, rowBase, type, depth - 1))
                return true;
        }
        Rollback(c, mark);
    }
    return false;
}

// How many merged groups deep one group's placement may push others along.
constexpr int kGroupDepth = 2;

using TRows = std::vector<std::pair<int32_t, int32_t>>; // lesson -> its class row's first gene

// A merged group's run of common periods taken out of a day to make room:
// one period, or a whole block, which then moves as a unit.
struct TLiftedGroup {
    const TMergedGroup *Group = nullptr;
    int32_t Day = 0;
    int32_t From = 0;
    int32_t To = 0;
    bool operator==(const TLiftedGroup &) const = default;
};

// The run of the merged group of a lesson standing at the slot with its
// whole group, when it may go elsewhere: not fixed, and a period of a block
// only together with the rest of its run.
bool MovableGroupAt(const TRepairContext &c, int32_t lesson, int32_t skipGroup, const TTimeSlot &s, TPeriodType type,
                    TLiftedGroup &lifted)
{
    int32_t groupId;
    if (!c.Rs.TryGetLessonMergedGroup(lesson, groupId) || groupId == skipGroup)
        return false;
    const TMergedGroup *h = c.Rs.FindMergedGroup(groupId);
    const TTypeSlotMap *slots = c.Ind.TryGetMergedGroupSlots(groupId);
    const TSlotSet *found = slots ? slots->Find(type) : nullptr;
    if (!h || !found || !found->Contains(s))
        return false;
    lifted = {h, s.Day, s.Period, s.Period};
    bool blocks = false;
    for (int32_t m : h->Members) {
        TConsecutiveReq req;
        blocks = blocks || (c.Rs.TryGetConsecutiveReq(m, req) && GetReqBlocks(type, req) > 0);
    }
    if (blocks) {
        while (lifted.From > c.First && found->Contains(TTimeSlot(s.Day, lifted.From - 1)))
            --lifted.From;
        while (lifted.To < c.Last && found->Contains(TTimeSlot(s.Day, lifted.To + 1)))
            ++lifted.To;
    }
    // The builder writes its groups as fixed cells; only the school's own
    // fixed cells and the lessons kept from an earlier run stay put.
    int32_t cross, n;
    for (int32_t p = lifted.From; p <= lifted.To; ++p)
        for (int32_t m : h->Members)
            if (IsKeptOrFixedAt(c, m, s.Day, p) || c.Rs.GetLessonCrossChainsAt(m, p, cross, n))
                return false;
    return true;
}

// Takes the group's members out of the slot (each from its class row).
void LiftGroup(TRepairContext &c, const TMergedGroup &h, int32_t day, int32_t from, int32_t to)
{
    for (int32_t m : h.Members) {
        int32_t ci;
        if (!c.Rs.TryGetLessonClassIndex(m, ci))
            continue;
        for (int32_t p = from; p <= to; ++p) {
            const int32_t index = c.Rs.GetGeneIndex(ci, day, p);
            if (c.Ind.Genes[size_t(index)] == m)
                Write(c, index, 0);
        }
    }
}

void LiftGroup(TRepairContext &c, const TLiftedGroup &l)
{
    LiftGroup(c, *l.Group, l.Day, l.From, l.To);
}

// A lifted block of a merged group goes back as a unit on some day: a run of
// free common cells (the builder's start finder) within the limits.
bool PlaceGroupBlock(TRepairContext &c, const TMergedGroup &g, TPeriodType type, int32_t length)
{
    const TClassManager &rs = c.Rs;
    std::vector<int32_t> days;
    for (int32_t d = 1; d <= rs.DayCount; ++d)
        days.push_back(d);
    for (size_t i = days.size(); i > 1; --i)
        std::swap(days[i - 1], days[size_t(Random(int32_t(i)))]);
    for (int32_t d : days) {
        int32_t start;
        --c.Budget;
        bool ok = c.Ind.FindMergedBlockStart(g.GroupId, type, length, d, start);
        for (int32_t m : g.Members)
            ok = ok && !c.Ind.ExceedsLessonDailyMax(m, d, length);
        if (!ok)
            continue;
        const size_t mark = c.Journal.size();
        for (int32_t p = start; ok && p < start + length; ++p)
            for (int32_t m : g.Members) {
                int32_t ci;
                if (!(ok = rs.TryGetLessonClassIndex(m, ci) && !c.Ind.BreaksLimitsAt(m, d, p)))
                    break;
                Write(c, rs.GetGeneIndex(ci, d, p), m);
            }
        if (ok)
            return true;
        Rollback(c, mark);
    }
    return false;
}

// Lessons of other classes that share a teacher or place with the merged
// group at the slot leave it (they move on afterwards: single lessons in
// their own rows, other merged groups as a whole). Found by standing the
// members in the slot for a moment: an occupant that then clashes is in the
// way. False when one of them may not move.
bool MoveGroupBlockers(TRepairContext &c, const TMergedGroup &g, const TRows &rows, const TTimeSlot &s,
                       TPeriodType type, int depth, TRows &displaced, std::vector<TLiftedGroup> &groups)
{
    const TClassManager &rs = c.Rs;
    const int32_t off = (s.Day - 1) * rs.PeriodsPerDay + s.Period - 1;
    if (!rs.HasGroupMutexConflict(c.Ind.SlotLessons, g.Members.Items(), s.Day, s.Period))
        return true;
    const size_t trial = c.Journal.size();
    for (const auto &[m, row] : rows)
        Write(c, row + off, m);
    const std::vector<int32_t> occupants(c.Ind.SlotLessons[size_t(s.Day)][size_t(s.Period)].begin(),
                                         c.Ind.SlotLessons[size_t(s.Day)][size_t(s.Period)].end());
    TRows blockers;
    std::vector<TLiftedGroup> blockingGroups;
    std::vector<int32_t> seenGroups;
    for (int32_t other : occupants) {
        int32_t otherIndex, group;
        if (other <= 0 || g.Members.Contains(other) || !rs.TryGetLessonClassIndex(other, otherIndex))
            continue;
        if (rs.TryGetLessonMergedGroup(other, group)) {
            if (std::find(seenGroups.begin(), seenGroups.end(), group) != seenGroups.end())
                continue;
            seenGroups.push_back(group);
            const TMergedGroup *h = rs.FindMergedGroup(group);
            if (!h)
                return false;
            const size_t before = c.Journal.size();
            LiftGroup(c, *h, s.Day, s.Period, s.Period);
            const bool clashes = rs.HasMutexConflictBeside(c.Ind.SlotLessons, h->Members.Items(), h->Members.Items(),
                                                           s.Day, s.Period);
            Rollback(c, before);
            if (!clashes)
                continue;
            TLiftedGroup movable;
            if (depth <= 0 || !MovableGroupAt(c, other, g.GroupId, s, type, movable))
                return false;
            blockingGroups.push_back(movable);
            continue;
        }
        const int32_t otherRow = rs.GetGeneIndex(otherIndex, 1, 1);
        Write(c, otherRow + off, 0);
        if (!rs.HasMutexConflictBeside(c.Ind.SlotLessons, other, {}, s.Day, s.Period)) {
            Write(c, otherRow + off, other);
            continue;
        }
        if (IsPinned(c, other, s.Day, s.Period, type) || rs.TryGetLessonCrossGroup(other, group))
            return false;
        blockers.emplace_back(other, otherRow);
    }
    // The members leave again so the caller checks the slot as it is.
    Rollback(c, trial);
    for (const auto &[other, otherRow] : blockers) {
        Write(c, otherRow + off, 0);
        displaced.emplace_back(other, otherRow);
    }
    for (const TLiftedGroup &l : blockingGroups) {
        LiftGroup(c, l);
        groups.push_back(l);
    }
    return true;
}

// One more common period of a merged group: a slot where every member's
// class cell is free or holds a lesson that moves on (a single lesson in its
// row, another merged group's period as a whole, `depth` groups deep); all
// or nothing.
bool PlaceGroupPeriod(TRepairContext &c, const TMergedGroup &g, TPeriodType type, int depth = kGroupDepth)
{
    const TClassManager &rs = c.Rs;
    TRows rows;
    for (int32_t m : g.Members) {
        int32_t ci;
        if (!rs.TryGetLessonClassIndex(m, ci))
            return false;
        rows.emplace_back(m, rs.GetGeneIndex(ci, 1, 1));
    }
    const int32_t P = rs.PeriodsPerDay;
    // Each group level walks its own list of cells.
    thread_local std::vector<TTimeSlot> levels[kGroupDepth + 1];
    std::vector<TTimeSlot> &cells = levels[std::clamp(depth, 0, kGroupDepth)];
    cells = Cells(c, kChainDepth);
    std::vector<TLiftedGroup> groups;
    for (const TTimeSlot &s : cells) {
        if (--c.Budget <= 0)
            return false;
        const int32_t off = (s.Day - 1) * P + s.Period - 1;
        bool usable = true;
        groups.clear();
        for (const auto &[m, row] : rows) {
            const int32_t g0 = c.Ind.Genes[size_t(row + off)];
            int32_t ruleId, kind;
            if (g0 < 0 || (g0 > 0 && g.Members.Contains(g0)) || c.Ind.ExceedsLessonDailyMax(m, s.Day, 1) ||
                rs.GetForbiddenReason(m, s.Day, s.Period, ruleId, kind)) {
                usable = false;
                break;
            }
            if (g0 > 0 && IsPinned(c, g0, s.Day, s.Period, type)) {
                TLiftedGroup l;
                if (depth <= 0 || !MovableGroupAt(c, g0, g.GroupId, s, type, l)) {
                    usable = false;
                    break;
                }
                if (std::find(groups.begin(), groups.end(), l) == groups.end())
                    groups.push_back(l);
            }
        }
        if (!usable)
            continue;
        const size_t mark = c.Journal.size();
        for (const TLiftedGroup &l : groups)
            LiftGroup(c, l);
        TRows displaced;
        for (const auto &[m, row] : rows)
            if (const int32_t g0 = c.Ind.Genes[size_t(row + off)]; g0 > 0) {
                displaced.emplace_back(g0, row);
                Write(c, row + off, 0);
            }
        --c.Budget;
        if (!MoveGroupBlockers(c, g, rows, s, type, depth, displaced, groups)) {
            Rollback(c, mark);
            continue;
        }
        bool ok = c.Ind.CanPlaceGroupAt(g.GroupId, s.Day, s.Period);
        for (const auto &[m, row] : rows)
            ok = ok && !c.Ind.BreaksLimitsAt(m, s.Day, s.Period);
        if (ok) {
            for (const auto &[m, row] : rows)
                Write(c, row + off, m);
            for (const auto &[lesson, row] : displaced)
                if (!(ok = Relocate(c, lesson, row, type, kChainDepth - 1)))
                    break;
            // A group's list is copied: the deeper call reuses the buffer.
            const std::vector<TLiftedGroup> moved = groups;
            for (size_t i = 0; ok && i < moved.size(); ++i)
                ok = moved[i].From == moved[i].To
                         ? PlaceGroupPeriod(c, *moved[i].Group, type, depth - 1)
                         : PlaceGroupBlock(c, *moved[i].Group, type, moved[i].To - moved[i].From + 1);
        }
        if (ok)
            return true;
        Rollback(c, mark);
    }
    return false;
}

// Periods of the lesson the type's week can hold at all: per day, the cells
// of its class not forbidden, at most the daily maximum and its day cap.
int32_t WeekRoom(const TRepairContext &c, int32_t lesson, int32_t classId)
{
    int32_t room = 0;
    const int32_t most = c.Rs.GetLessonDailyMax(lesson);
    for (int32_t d = 1; d <= c.Rs.DayCount; ++d) {
        int32_t open = 0;
        for (int32_t p = c.First; p <= c.Last; ++p)
            if (!c.Rs.IsSchoolForbidden(d, p) && !c.Rs.IsClassForbidden(classId, d, p))
                ++open;
        if (most > 0)
            open = std::min(open, most);
        const int32_t cap = c.Rs.GetLessonDayCap(lesson, d);
        if (cap > 0)
            open = std::min(open, cap);
        room += open;
    }
    return room;
}

} // namespace

int32_t TScheduleWorker::Repair(TIndividual &ind) const
{
    const TClassManager &rs = *RuleStore;
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    int32_t placed = 0;
    int remaining = kRepairBudget;
    // Each attempt's moves count against the repair's whole budget.
    auto budget = [&remaining](TRepairContext &c) {
        c.Budget = std::min(kMoveBudget, remaining);
        return c.Budget > 0;
    };
    auto spent = [&remaining](const TRepairContext &c, int given) { remaining -= given - std::max(c.Budget, 0); };
    for (TPeriodType type : kScheduledTypes) {
        if (!active.Contains(type) || !IsTypeEnabled(type))
            continue;
        TRepairContext c{ind, rs, rs.GetFirstPeriodIndex(type), rs.GetLastPeriodIndex(type), 0, {}};
        if (c.First < 1 || c.Last < c.First)
            continue;
        // Merged groups first: they need the same cell free in several classes.
        for (int32_t groupId : rs.MergedGroupOrder) {
            const TMergedGroup *g = rs.FindMergedGroup(groupId);
            int32_t required;
            if (!g || !rs.GetMergedGroupRequired(groupId, type, required))
                continue;
            const TTypeSlotMap *slots = ind.TryGetMergedGroupSlots(groupId);
            const TSlotSet *found = slots ? slots->Find(type) : nullptr;
            const TSlotSet groupSlots = found ? *found : TSlotSet();
            const int32_t have = groupSlots.Count();
            if (have >= required)
                continue;
            // A member standing alone, outside the group's common slots,
            // takes a period the group needs: it goes when the group can
            // come in its place, and stays otherwise.
            c.Journal.clear();
            int32_t strays = 0;
            for (int32_t m : g->Members) {
                const TSlotSet *own = ind.TryGetLessonTypeSlots(m, type);
                int32_t memberClass = 0, memberIndex = 0;
                if (!own || !rs.TryGetLessonClass(m, memberClass) || !rs.TryGetClassIndex(memberClass, memberIndex))
                    continue;
                const std::vector<TTimeSlot> stray(own->begin(), own->end());
                for (const TTimeSlot &s : stray)
                    if (!groupSlots.Contains(s) && !ind.IsFixedPlacement(m, s.Day, s.Period) &&
                        !rs.IsFixedAt(m, s.Day, s.Period)) {
                        Write(c, rs.GetGeneIndex(memberIndex, s.Day, s.Period), 0);
                        ++strays;
                    }
            }
            int32_t groupPlaced = 0;
            for (int32_t missing = std::min(required - have, ind.GetMinUnplacedCount(groupId, type)); missing > 0;
                 --missing) {
                if (!budget(c))
                    break;
                c.Budget = std::min(c.Budget, kGroupMoveBudget);
                const int given = c.Budget;
                const bool ok = PlaceGroupPeriod(c, *g, type);
                spent(c, given);
                if (!ok)
                    break;
                ++groupPlaced;
            }
            if (groupPlaced * g->Members.Count() < strays)
                Rollback(c, 0);
            else
                placed += groupPlaced;
        }
        for (int32_t lesson : RunLessonsInRegistryOrder()) {
            int32_t classId = 0, classIndex = 0, group, n;
            if (!rs.TryGetLessonClass(lesson, classId) || !rs.TryGetClassIndex(classId, classIndex))
                continue;
            // Group members are placed with their group, never one by one.
            if (rs.TryGetLessonMergedGroup(lesson, group) && rs.GetMergedGroupRequired(group, type, n))
                continue;
            if (rs.TryGetLessonCrossGroup(lesson, group))
                continue;
            int32_t missing = ind.GetUnplacedCount(lesson, type);
            if (missing <= 0)
                continue;
            // What the week cannot hold is not chased (the pre-run check names it).
            missing = std::min(missing, WeekRoom(c, lesson, classId) - ind.CountLessonTypeSlots(lesson, type));
            for (; missing > 0; --missing) {
                if (!budget(c))
                    break;
                const int given = c.Budget;
                c.Journal.clear();
                const bool ok = Relocate(c, lesson, rs.GetGeneIndex(classIndex, 1, 1), type, kChainDepth);
                spent(c, given);
                if (!ok)
                    break;
                ++placed;
            }
        }
    }
    return placed;
}

void TScheduleWorker::Crossover(TIndividual &parent1, TIndividual &parent2, TIndividual &child)
{
    if (!RuleStore)
        return;
    const TClassManager &rs = *RuleStore;
    child.CopyFrom(parent1);
    child.SampleId = 0;
    // Each class's week from one parent or the other: the rows taken from
    // the second parent are emptied of their movable lessons and filled
    // again with that parent's lessons where they still fit.
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    for (int32_t classId : rs.RunClassOrder) {
        if (Random(2) == 0)
            continue;
        for (TPeriodType type : kScheduledTypes) {
            if (!active.Contains(type) || !IsTypeEnabled(type))
                continue;
            TRepairContext c{child, rs, rs.GetFirstPeriodIndex(type), rs.GetLastPeriodIndex(type), 0, {}};
            if (c.First < 1 || c.Last < c.First)
                continue;
            for (int32_t d = 1; d <= rs.DayCount; ++d)
                for (int32_t p = c.First; p <= c.Last; ++p) {
                    const int32_t g = child.GetGene(classId, d, p);
                    if (g > 0 && g != parent2.GetGene(classId, d, p) && !IsPinned(c, g, d, p, type))
                        child.SetGeneAt(classId, d, p, 0, false);
                }
            for (int32_t d = 1; d <= rs.DayCount; ++d)
                for (int32_t p = c.First; p <= c.Last; ++p) {
                    const int32_t g = parent2.GetGene(classId, d, p);
                    if (g <= 0 || child.GetGene(classId, d, p) != 0 || IsPinned(c, g, d, p, type) ||
                        child.GetUnplacedCount(g, type) <= 0)
                        continue;
                    if (Fits(c, g, d, p))
                        child.PlaceLesson(g, d, p, false);
                }
        }
    }
    Repair(child);
}

void TScheduleWorker::Mutate(TIndividual &child)
{
    if (!RuleStore)
        return;
    const TClassManager &rs = *RuleStore;
    if (rs.RunClassOrder.empty())
        return;
    // A few lessons of one class leave their cells; the repair places them
    // again, elsewhere where the checks allow.
    const int32_t classId = rs.RunClassOrder[size_t(Random(int32_t(rs.RunClassOrder.size())))];
    const TPeriodTypeSet active = rs.GetActivePeriodTypes();
    for (TPeriodType type : kScheduledTypes) {
        if (!active.Contains(type) || !IsTypeEnabled(type))
            continue;
        TRepairContext c{child, rs, rs.GetFirstPeriodIndex(type), rs.GetLastPeriodIndex(type), 0, {}};
        if (c.First < 1 || c.Last < c.First)
            continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t d = Random(rs.DayCount) + 1;
            const int32_t p = c.First + Random(c.Last - c.First + 1);
            const int32_t g = child.GetGene(classId, d, p);
            if (g > 0 && !IsPinned(c, g, d, p, type))
                child.SetGeneAt(classId, d, p, 0, false);
        }
    }
    Repair(child);
}

} // namespace engine
