#include "engine/search/GroupRunRepair.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/rules/BlockRuns.h"
#include "engine/search/LiftedLessons.h"

namespace engine
{

namespace
{

// Starts tried per group (the cheapest): each try runs an ejection search
// and scores the whole timetable.
constexpr size_t kTriesPerGroup = 1;

// A group that keeps runs of a length in the type.
struct TRunGroup {
    const TMergedGroup *Group = nullptr;
    int32_t Runs = 0;
    int32_t Length = 0;
    int32_t Periods = 0; // all its periods in the type
};

class TGroupRunRepair : TLiftedLessons
{
public:
    TGroupRunRepair(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache,
                    TGroupRunEffort effort)
        : TLiftedLessons(ind, type, steps, cache), effort_(effort)
    {
    }

    // Lesson-periods gained; `kept` tells whether any run stayed.
    int32_t Run(bool &kept)
    {
        kept = false;
        if (first_ < 1 || last_ < first_)
            return 0;
        std::vector<TRunGroup> wanting;
        for (int32_t groupId : rs_.MergedGroupOrder) {
            TRunGroup g;
            if (KeepsRuns(groupId, g) && Runs(g, nullptr) < g.Runs)
                wanting.push_back(g);
        }
        return RepairAFew(
            wanting, effort_.Groups, [this](const TRunGroup &g) { return Runs(g, nullptr) < g.Runs; },
            [this](const TRunGroup &g, int32_t &won) { return Restore(g, won); }, kept);
    }

private:
    TGroupRunEffort effort_;
    std::vector<int32_t> classes_;  // of the group's members, by index
    std::vector<int32_t> teachers_; // of the group's members
    std::vector<int32_t> places_;   // the members' places that hold one class at a time

    // A group of the run's classes, required in the type, with runs of more
    // than one period; no member locked or in a chain.
    bool KeepsRuns(int32_t groupId, TRunGroup &g) const
    {
        int32_t required = 0;
        if (!rs_.GetMergedGroupRequired(groupId, type_, required) || required <= 0)
            return false;
        g.Group = rs_.FindMergedGroup(groupId);
        if (!g.Group || g.Group->Members.Count() == 0)
            return false;
        g.Runs = g.Group->GetBlocks(type_);
        g.Length = g.Group->GetBlockLength(type_);
        g.Periods = g.Runs * g.Length + g.Group->GetSingles(type_);
        if (g.Runs <= 0 || g.Length < 2 || g.Length > last_ - first_ + 1)
            return false;
        for (int32_t m : g.Group->Members) {
            const TLessonFacts *f = rs_.FindLessonFacts(m);
            if (!f || f->ClassIndex < 0 || f->CrossGroup > 0 || !rs_.IsRunClass(f->ClassId) ||
                rs_.IsLessonLocked(m))
                return false;
        }
        return true;
    }

    // The group's complete runs as the penalty counts them: each stretch of
    // its joined cells on a day (BlockJoins) holds as many as fit in it
    // whole. `loose` receives its cells outside them.
    int32_t Runs(const TRunGroup &g, std::vector<TTimeSlot> *loose) const
    {
        const TTypeSlotMap *map = ind_.TryGetMergedGroupSlots(g.Group->GroupId);
        const TSlotSet *slots = map ? map->Find(type_) : nullptr;
        return slots ? CountWholeBlocks(rs_, slots->Items(), g.Length, loose) : 0;
    }

    // The lesson at the slot leaves with what must go with it; a chain
    // link may not leave for a run.
    bool LeaveStanding(int32_t lesson, int32_t day, int32_t period)
    {
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        return f && f->CrossGroup <= 0 && LeaveWithUnit(*f, lesson, day, period, type_);
    }

    static bool Contains(const std::vector<TTimeSlot> &slots, int32_t day, int32_t period)
    {
        return std::find(slots.begin(), slots.end(), TTimeSlot(day, period)) != slots.end();
    }

    bool StandsAt(const TMergedGroup &group, int32_t day, int32_t period) const
    {
        for (int32_t m : group.Members)
            if (!ind_.IsLessonAt(m, day, period))
                return false;
        return true;
    }

    // What the group's members share with other lessons at a slot, looked
    // up once per group: their classes, teachers and one-class places.
    void LoadMembers(const TMergedGroup &group)
    {
        classes_.clear();
        teachers_.clear();
        places_.clear();
        for (int32_t m : group.Members) {
            const TLessonFacts *f = rs_.FindLessonFacts(m);
            if (!f)
                continue;
            classes_.push_back(f->ClassIndex);
            if (f->Teachers)
                for (int32_t t : *f->Teachers)
                    if (std::find(teachers_.begin(), teachers_.end(), t) == teachers_.end())
                        teachers_.push_back(t);
            if (HoldsOneClass(*f) && std::find(places_.begin(), places_.end(), f->PlaceId) == places_.end())
                places_.push_back(f->PlaceId);
        }
    }

    static bool In(const std::vector<int32_t> &list, int32_t x)
    {
        return std::find(list.begin(), list.end(), x) != list.end();
    }

    // Another class's lesson at the slot that keeps the group out: one of
    // the members' teachers or one-class places.
    bool StandsInTheWay(const TLessonFacts &o) const
    {
        if (In(classes_, o.ClassIndex))
            return false; // a member's own cell, asked on its own
        if (o.PlaceId > 0 && In(places_, o.PlaceId))
            return true;
        if (o.Teachers)
            for (int32_t t : *o.Teachers)
                if (In(teachers_, t))
                    return true;
        return false;
    }

    // What leaves for a run of the group at the start: the lessons in its
    // members' cells, those of their teachers at the slots and those in
    // their places when a place holds one class at a time, then as many of
    // the group's loose periods as the run still lacks (those on the day
    // first). False when one of them may not leave, a cell is closed to a
    // member, the group lacks the periods or more than `bound` cells would
    // leave. LoadMembers has described the group.
    bool CollectLeaving(const TRunGroup &g, int32_t day, int32_t start, const std::vector<TTimeSlot> &loose,
                        size_t bound)
    {
        leaving_.clear();
        const TMergedGroup &group = *g.Group;
        int32_t standing = 0; // of the group's loose periods already in the run's cells
        uint32_t open = 0;    // bit k: the run's cell k is to be taken
        // The cheap refusals first: cells closed to a member, fixed there or
        // outside the class's week, a complete run of the group.
        for (int32_t k = 0; k < g.Length; ++k) {
            const int32_t p = start + k;
            if (StandsAt(group, day, p)) {
                if (!Contains(loose, day, p))
                    return false;
                ++standing;
                continue;
            }
            open |= 1u << k;
            for (int32_t m : group.Members) {
                const int32_t row = Row(m);
                int32_t ruleId, kind;
                if (row < 0 || ind_.Genes[size_t(row + Offset(day, p))] < 0 ||
                    rs_.GetForbiddenReason(m, day, p, ruleId, kind) || rs_.IsFixedAt(m, day, p))
                    return false;
            }
        }
        for (int32_t k = 0; k < g.Length; ++k) {
            if (!(open & (1u << k)))
                continue;
            const int32_t p = start + k;
            for (int32_t m : group.Members) {
                // A member standing alone stays: the others join it.
                const int32_t gene = ind_.Genes[size_t(Row(m) + Offset(day, p))];
                if (gene > 0 && gene != m && !LeaveStanding(gene, day, p))
                    return false;
            }
            for (int32_t other : ind_.SlotLessons[size_t(day)][size_t(p)]) {
                if (leaving_.size() > bound)
                    return false;
                if (other <= 0 || group.Members.Contains(other))
                    continue;
                const TLessonFacts *o = rs_.FindLessonFacts(other);
                if (o && StandsInTheWay(*o) && ind_.IsLessonAt(other, day, p) &&
                    !LeaveStanding(other, day, p))
                    return false;
            }
        }
        const TTypeSlotMap *map = ind_.TryGetMergedGroupSlots(group.GroupId);
        const TSlotSet *slots = map ? map->Find(type_) : nullptr;
        const int32_t missing = std::max(0, g.Periods - (slots ? slots->Count() : 0));
        int32_t lacking = g.Length - standing - missing;
        for (int pass = 0; pass < 2 && lacking > 0; ++pass)
            for (const TTimeSlot &s : loose) {
                if (lacking <= 0)
                    break;
                const bool inRun = s.Day == day && s.Period >= start && s.Period < start + g.Length;
                if (inRun || (pass == 0) != (s.Day == day))
                    continue;
                const size_t mark = leaving_.size();
                bool all = true;
                for (int32_t m : group.Members)
                    all = all && Leave(m, s.Day, s.Period);
                if (!all) {
                    leaving_.resize(mark);
                    continue;
                }
                --lacking;
            }
        return lacking <= 0 && leaving_.size() <= bound;
    }

    // Starts within the type, or within the group's own part of it; a run
    // keeps to one part of the day unless the school lets runs cross the
    // midday break or the group is bound to one part.
    std::vector<int32_t> Starts(const TRunGroup &g) const
    {
        TPeriodType own;
        if (!rs_.GetMergedGroupPeriodType(g.Group->GroupId, own))
            return TLiftedLessons::Starts(type_, g.Length, rs_.LastAmFirstPmConsecutive);
        const int32_t a = rs_.GetFirstPeriodIndex(own), b = rs_.GetLastPeriodIndex(own);
        const bool within = a >= first_ && b <= last_ && a <= b;
        return TLiftedLessons::Starts(within ? own : type_, g.Length, true);
    }

    // A run goes whole to a day where the members stand nowhere else, as
    // the builder's group pass lays runs out (the members' daily maximum
    // does not bound it there), or within each member's daily maximum.
    bool DayFree(const TMergedGroup &group, int32_t day, int32_t start) const
    {
        for (int32_t m : group.Members) {
            int32_t inRun = 0;
            for (int32_t p = start; p < start + GroupLength(group); ++p)
                inRun += ind_.IsLessonAt(m, day, p) ? 1 : 0;
            const int32_t elsewhere = ind_.CountLessonDaySlots(m, day) - inRun;
            if (elsewhere > 0 && ind_.ExceedsLessonDailyMax(m, day, GroupLength(group) - inRun))
                return false;
        }
        return true;
    }

    // A run at the start would share its day with cells of the group that
    // stay (a complete run; its loose periods move into the run).
    bool Beside(const TRunGroup &g, int32_t day, int32_t start, const std::vector<TTimeSlot> &loose) const
    {
        const TTypeSlotMap *map = ind_.TryGetMergedGroupSlots(g.Group->GroupId);
        const TSlotSet *slots = map ? map->Find(type_) : nullptr;
        if (slots)
            for (const TTimeSlot &s : slots->Items())
                if (s.Day == day && (s.Period < start || s.Period >= start + g.Length) &&
                    !Contains(loose, day, s.Period))
                    return true;
        return false;
    }

    int32_t GroupLength(const TMergedGroup &group) const { return group.GetBlockLength(type_); }

    // Every member's cell at the slot, through the builder's group check
    // and each member's own checks; a member already there stays.
    bool PlaceGroupAt(const TMergedGroup &group, int32_t day, int32_t period)
    {
        if (!ind_.CanPlaceGroupAt(group.GroupId, day, period))
            return false;
        for (int32_t m : group.Members) {
            const int32_t index = Row(m) + Offset(day, period);
            if (ind_.Genes[size_t(index)] == m)
                continue;
            if (ind_.Genes[size_t(index)] != 0 || rs_.IsFixedAt(m, day, period) ||
                ind_.IsPlaceFull(m, day, period) || ind_.ExceedsPlannedHours(m, period) ||
                ind_.BreaksLimitsAt(m, day, period))
                return false;
            ind_.SetGene(index, m, false);
        }
        return true;
    }

    // The cheapest few starts `admit` lets through, the cost of the worst
    // of them bounding what the others may lift.
    template <class Admit>
    std::vector<TSlotCandidate> CheapestSpots(const TRunGroup &g, const std::vector<TTimeSlot> &loose,
                                              Admit admit)
    {
        std::vector<TSlotCandidate> spots;
        const std::vector<int32_t> starts = Starts(g);
        for (int32_t d = 1; d <= rs_.DayCount; ++d)
            for (int32_t s : starts) {
                if (!admit(d, s))
                    continue;
                const size_t bound = spots.size() < kTriesPerGroup ? SIZE_MAX : size_t(spots.back().Cost);
                if (!CollectLeaving(g, d, s, loose, bound))
                    continue;
                const TSlotCandidate c{d, s, int32_t(leaving_.size()), Random(1 << 20)};
                if (spots.size() == kTriesPerGroup && !(c < spots.back()))
                    continue;
                spots.insert(std::upper_bound(spots.begin(), spots.end(), c), c);
                if (spots.size() > kTriesPerGroup)
                    spots.pop_back();
            }
        return spots;
    }

    // One run of the group at the cheapest starts; true when one stays.
    bool Restore(const TRunGroup &g, int32_t &won)
    {
        std::vector<TTimeSlot> loose;
        Runs(g, &loose);
        LoadMembers(*g.Group);
        // With OwnDays the starts on a day without the group's other runs
        // first, the others only where none is open.
        std::vector<TSlotCandidate> spots;
        if (effort_.OwnDays)
            spots = CheapestSpots(g, loose, [&](int32_t d, int32_t s) { return !Beside(g, d, s, loose); });
        if (spots.empty())
            spots = CheapestSpots(
                g, loose, [&](int32_t d, int32_t s) { return !effort_.OwnDays || Beside(g, d, s, loose); });
        return TrySpots(
            spots,
            [&](const TSlotCandidate &spot) {
                return CollectLeaving(g, spot.Day, spot.Start, loose, SIZE_MAX);
            },
            [&g](int32_t lesson) { return g.Group->Members.Contains(lesson); },
            [&](const TSlotCandidate &spot) {
                bool ok = DayFree(*g.Group, spot.Day, spot.Start);
                for (int32_t p = spot.Start; ok && p < spot.Start + g.Length; ++p)
                    ok = PlaceGroupAt(*g.Group, spot.Day, p);
                return ok;
            },
            [&] { return Runs(g, nullptr); }, effort_.StepsPerLifted, won);
    }
};

} // namespace

int32_t RestoreGroupRuns(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache,
                         TGroupRunEffort effort)
{
    if (!ind.RuleStore || ind.RuleStore->MergedGroupOrder.empty() || steps <= 0)
        return 0;
    int32_t gained = 0;
    KeepRandomUnlessKept([&] {
        bool kept = false;
        gained = TGroupRunRepair(ind, type, steps, cache, effort).Run(kept);
        return kept;
    });
    return gained;
}

} // namespace engine
