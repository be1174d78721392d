#pragma once
// What the repairs that make room for one unit (a chain, a block, a merged
// group) share: which lessons may leave a cell and what has to leave with
// them, lifting them, placing them again, and the timetable as it stood, so
// a try that gains nothing is put back exactly. Each repair derives from it
// and keeps only its own choice of unit and spots.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/rules/ClassManager.h"
#include "engine/rules/TimeModel.h"
#include "engine/search/SlotCandidate.h"
#include "engine/timetable/Individual.h"

namespace engine
{

class TEjectionCache;

class TLiftedLessons
{
protected:
    TLiftedLessons(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache);
    ~TLiftedLessons();
    TLiftedLessons(const TLiftedLessons &) = delete;
    TLiftedLessons &operator=(const TLiftedLessons &) = delete;

    TIndividual &ind_;
    const TClassManager &rs_;
    TPeriodType type_;
    int steps_;
    TEjectionCache *cache_;
    int32_t first_; // of the pass's period type
    int32_t last_;
    std::vector<int32_t> leaving_; // gene indices of the cells that leave
    std::vector<int32_t> lifted_;  // the lessons that left, one per cell

    // The gene index of the lesson's class at day 1, period 1; -1 without.
    int32_t Row(int32_t lesson) const;
    int32_t Offset(int32_t day, int32_t period) const { return (day - 1) * rs_.PeriodsPerDay + period - 1; }

    // Kept from an earlier run at the slot.
    bool IsKept(int32_t lesson, int32_t day, int32_t period) const;
    // A lesson of the run that may leave its cell: not locked, not fixed by
    // the school there, not kept; a chain link only when `link` (it then
    // leaves with its chain, or stands alone).
    bool Movable(int32_t lesson, int32_t day, int32_t period, bool link = false) const;
    // Notes the lesson's cell at the slot as leaving; false when it may not.
    bool Leave(int32_t lesson, int32_t day, int32_t period);
    // The lesson (no chain link) at the slot leaves with what must go with
    // it: the whole merged group standing there, the whole run of a lesson
    // that keeps blocks (the ejection search places either again as a unit).
    // A lesson already leaving is not asked again.
    bool LeaveWithUnit(const TLessonFacts &f, int32_t lesson, int32_t day, int32_t period, TPeriodType type);

    static bool ShareAny(const TIntSet *a, const TIntSet *b);
    // The lessons at the slot that keep `f` out of it: those sharing one of
    // its teachers, and those in its place when that holds one class at a
    // time; `gene` (the one in its class's cell) and what `spared` names
    // stay out of it. Each goes to `leave`; false at the first that cannot.
    template <class Spared, class LeaveFn>
    bool LeaveRivals(const TLessonFacts &f, int32_t gene, int32_t day, int32_t period, Spared spared,
                     LeaveFn leave) const
    {
        const bool ownPlace = HoldsOneClass(f);
        for (int32_t other : ind_.SlotLessons[size_t(day)][size_t(period)]) {
            if (other <= 0 || other == gene || spared(other) || !ind_.IsLessonAt(other, day, period))
                continue;
            const TLessonFacts *o = rs_.FindLessonFacts(other);
            if (o && (ShareAny(f.Teachers, o->Teachers) || (ownPlace && o->PlaceId == f.PlaceId)) &&
                !leave(other))
                return false;
        }
        return true;
    }

    // The starts of a run of `length` in the type: within one half of the
    // day for regular periods unless `straddle`, as the builder's passes.
    std::vector<int32_t> Starts(TPeriodType type, int32_t length, bool straddle) const;

    // Empties the leaving cells, as fixed writes so a builder's mark goes
    // with the lesson; the lessons that are not the unit's own (`own`
    // names them) are noted in `lifted_` to be placed again. The cells
    // lifted.
    template <class Own> int32_t LiftLeaving(Own own)
    {
        for (int32_t index : leaving_) {
            const int32_t lesson = ind_.Genes[size_t(index)];
            if (!own(lesson))
                lifted_.push_back(lesson);
            ind_.SetGene(index, 0, true);
        }
        return int32_t(leaving_.size());
    }
    int32_t LiftLeaving(int32_t own = 0)
    {
        return LiftLeaving([own](int32_t lesson) { return lesson == own; });
    }
    // Puts the lifted single periods into free cells of their classes' rows
    // through the builder's checks; true when no lifted lesson still misses
    // a period.
    bool PlaceLiftedDirectly();
    // Ejection steps per lesson-period lifted: enough to place them again,
    // not so many that one child outruns the whole population.
    static constexpr int32_t kStepsPerLifted = 20;
    // The ejection search places again what was lifted; bounded by the
    // cells lifted, it is no second repair of the whole timetable. A repair
    // that places most lifted periods directly gives the search fewer steps.
    int32_t PlaceLiftedBySearch(TPeriodType type, int32_t lifted, int32_t stepsPerLifted = kStepsPerLifted);

    // A few of the units still short, starting at a random one so every
    // unit gets its turn over the children of a generation; `restore`
    // tries one and reports the lesson-periods it gained. `kept` tells
    // whether any try stayed.
    template <class Unit, class Short, class Restore>
    int32_t RepairAFew(const std::vector<Unit> &wanting, size_t perPass, Short isShort, Restore restore,
                       bool &kept)
    {
        if (wanting.empty())
            return 0;
        const size_t from = size_t(Random(int32_t(wanting.size())));
        int32_t gained = 0;
        for (size_t k = 0; k < std::min(perPass, wanting.size()); ++k) {
            const Unit &unit = wanting[(from + k) % wanting.size()];
            int32_t won = 0;
            if (isShort(unit) && restore(unit, won)) {
                kept = true;
                gained += won;
            }
        }
        return gained;
    }

    // Tries the unit at each spot in turn from the timetable as it stood:
    // `collect` notes what leaves for the spot, the leaving cells are
    // lifted (`own` names the unit's own lessons), `place` puts the unit
    // there, and what was lifted goes back - single periods into free
    // cells of their rows where they fit, the rest through the search. A
    // try stays when it kept every period, raised `units` and lowers the
    // penalty; otherwise the timetable is put back. `won` receives the
    // lesson-periods gained.
    template <class Collect, class Own, class Place, class Units>
    bool TrySpots(const std::vector<TSlotCandidate> &spots, Collect collect, Own own, Place place,
                  Units units, int32_t stepsPerLifted, int32_t &won)
    {
        if (spots.empty())
            return false;
        SaveTimetable();
        const int32_t placedBefore = Placed();
        const int32_t unitsBefore = units();
        bool first = true;
        for (const TSlotCandidate &spot : spots) {
            if (!first)
                PutBack();
            first = false;
            if (!collect(spot))
                continue;
            lifted_.clear();
            const int32_t lifted = LiftLeaving(own);
            if (!place(spot))
                continue;
            if (!PlaceLiftedDirectly())
                PlaceLiftedBySearch(type_, lifted, stepsPerLifted);
            const int32_t placed = Placed();
            // The whole score is asked only of a timetable that kept its
            // periods and gained the unit.
            if (placed < placedBefore || units() <= unitsBefore)
                continue;
            if (LowersPenalty()) {
                won = placed - placedBefore;
                return true;
            }
        }
        PutBack();
        return false;
    }

    // The lesson-periods standing in the timetable.
    int32_t Placed() const
    {
        int32_t n = 0;
        for (int32_t g : ind_.Genes)
            n += g > 0 ? 1 : 0;
        return n;
    }

    // The place holds one class at a time.
    bool HoldsOneClass(const TLessonFacts &f) const;

    // The timetable as it stands before the tries; PutBack restores it
    // exactly.
    // The copy goes into a timetable this thread kept from an earlier
    // repair: the tries of every child save and put back without allocating.
    void SaveTimetable();
    void PutBack() { ind_.CopyFrom(*saved_); }
    // The timetable now scores lower than the saved one. True means the
    // try stays: its score is the one to beat from then on, so the score
    // of what stands is asked only once per pass.
    bool LowersPenalty();

private:
    std::unique_ptr<TIndividual> saved_;
    int32_t penalty_ = -1; // of the timetable outside a try, once asked

    // A lesson that stands alone in the type: no group, no blocks.
    bool Single(int32_t lesson) const;
};

// Runs a repair that reports whether it kept anything; when it kept
// nothing the random sequence goes back to where it was too, so the search
// goes on exactly as it would without the repair.
template <class Repair> bool KeepRandomUnlessKept(Repair &&repair)
{
    const uint32_t state = GetRandSeed();
    const bool kept = repair();
    if (!kept)
        RandSeed(state);
    return kept;
}

} // namespace engine
