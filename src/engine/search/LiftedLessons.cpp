/*
 * Carries the shared steps of a repair that clears cells for one unit. Cells are first noted in
 * `leaving_`, together with the rest of the group or run they belong to; lifting them fills
 * `lifted_`, which direct placing works through before the ejection search takes what is left. The
 * timetable saved beforehand is both what a failed try returns to and what the first penalty is
 * measured on, so saving has to come before any try.
 */
#include "engine/search/LiftedLessons.h"

#include <algorithm>

#include "engine/search/EjectionSearch.h"
#include "engine/search/Fitness.h"

namespace engine
{

namespace
{
// Timetables the repairs of this thread saved into and are done with.
std::vector<std::unique_ptr<TIndividual>> &SpareCopies()
{
    // One pool per thread, so borrowing and returning a copy needs no lock.
    thread_local std::vector<std::unique_ptr<TIndividual>> spares;
    return spares;
}
// Enough for the repairs that run one inside another.
constexpr size_t kSpareCopies = 4;
} // namespace

TLiftedLessons::~TLiftedLessons()
{
    std::vector<std::unique_ptr<TIndividual>> &spares = SpareCopies();
    // A repair that never saved has nothing to hand on; with four spares already waiting, the copy
    // is freed with this object.
    if (saved_ && spares.size() < kSpareCopies)
        spares.push_back(std::move(saved_));
}

void TLiftedLessons::SaveTimetable()
{
    // A second save in the same repair overwrites the copy it already holds. A borrowed spare
    // still has its former contents until CopyFrom replaces them.
    if (!saved_) {
        std::vector<std::unique_ptr<TIndividual>> &spares = SpareCopies();
        if (spares.empty()) {
            saved_ = std::make_unique<TIndividual>();
        } else {
            saved_ = std::move(spares.back());
            spares.pop_back();
        }
    }
    saved_->CopyFrom(ind_);
}

TLiftedLessons::TLiftedLessons(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache)
    : ind_(ind), rs_(*ind.RuleStore), type_(type), steps_(steps), cache_(cache),
      first_(rs_.GetFirstPeriodIndex(type)), last_(rs_.GetLastPeriodIndex(type))
{
}

int32_t TLiftedLessons::Row(int32_t lesson) const
{
    const TLessonFacts *f = rs_.FindLessonFacts(lesson);
    return f && f->ClassIndex >= 0 ? rs_.GetGeneIndex(f->ClassIndex, 1, 1) : -1;
}

bool TLiftedLessons::IsKept(int32_t lesson, int32_t day, int32_t period) const
{
    // The kept slots are stored by period type, so the period's own type is looked up rather than
    // taking `type_`.
    TPeriodType type;
    const TSlotSet *kept;
    return rs_.GetPeriodTypeOfIndex(period, type) && rs_.TryGetPlacedSlots(lesson, type, kept) &&
           kept->Contains(TTimeSlot(day, period));
}

bool TLiftedLessons::Movable(int32_t lesson, int32_t day, int32_t period, bool link) const
{
    const TLessonFacts *f = rs_.FindLessonFacts(lesson);
    return f && f->ClassIndex >= 0 && (link || f->CrossGroup <= 0) && rs_.IsRunClass(f->ClassId) &&
           !rs_.IsLessonLocked(lesson) && !rs_.IsFixedAt(lesson, day, period) && !IsKept(lesson, day, period);
}

bool TLiftedLessons::Leave(int32_t lesson, int32_t day, int32_t period)
{
    if (!Movable(lesson, day, period))
        return false;
    const int32_t index = Row(lesson) + Offset(day, period);
    // A cell is noted once even if several rivals lead to it: the size of `leaving_` is the count
    // of lifted periods, which sets the search's step budget.
    if (std::find(leaving_.begin(), leaving_.end(), index) == leaving_.end())
        leaving_.push_back(index);
    return true;
}

// On false, cells noted before the refusal stay in `leaving_`, so the caller has to drop that
// spot's list and not lift it.
bool TLiftedLessons::LeaveWithUnit(const TLessonFacts &f, int32_t lesson, int32_t day, int32_t period,
                                   TPeriodType type)
{
    // Already leaving with its group or run: that unit is complete.
    if (f.ClassIndex >= 0 &&
        std::find(leaving_.begin(), leaving_.end(),
                  rs_.GetGeneIndex(f.ClassIndex, 1, 1) + Offset(day, period)) != leaving_.end())
        return true;
    const int32_t first = rs_.GetFirstPeriodIndex(type);
    const int32_t last = rs_.GetLastPeriodIndex(type);
    int32_t required = 0;
    const TMergedGroup *group = nullptr;
    if (f.MergedGroup > 0 && rs_.GetMergedGroupRequired(f.MergedGroup, type, required) && required > 0)
        group = rs_.FindMergedGroup(f.MergedGroup);
    if (group) {
        auto standsAt = [&](int32_t p) {
            if (p < first || p > last)
                return false;
            for (int32_t m : group->Members)
                if (!ind_.IsLessonAt(m, day, p))
                    return false;
            return true;
        };
        int32_t from = period, to = period;
        // Only a group with blocks, standing here with all its members, widens to its run: whole
        // at periods 2 to 4 and asked at 3, it leaves all three. Otherwise just the members
        // present at this period leave.
        if (standsAt(period) && group->GetBlocks(type) > 0) {
            while (standsAt(from - 1))
                --from;
            while (standsAt(to + 1))
                ++to;
        }
        for (int32_t p = from; p <= to; ++p)
            for (int32_t m : group->Members)
                if (ind_.IsLessonAt(m, day, p) && !Leave(m, day, p))
                    return false;
        return true;
    }
    int32_t from = period, to = period;
    TConsecutiveReq req;
    // A lesson without required blocks gives up this one period; its neighbours on the day stay.
    // The bounds keep the run inside the period type.
    if (rs_.TryGetConsecutiveReq(lesson, req) && GetReqBlocks(type, req) > 0) {
        while (from > first && ind_.IsLessonAt(lesson, day, from - 1))
            --from;
        while (to < last && ind_.IsLessonAt(lesson, day, to + 1))
            ++to;
    }
    for (int32_t p = from; p <= to; ++p)
        if (!Leave(lesson, day, p))
            return false;
    return true;
}

bool TLiftedLessons::ShareAny(const TIntSet *a, const TIntSet *b)
{
    if (!a || !b)
        return false;
    for (int32_t x : *a)
        if (b->Contains(x))
            return true;
    return false;
}

bool TLiftedLessons::HoldsOneClass(const TLessonFacts &f) const
{
    int32_t capacity = 0;
    // A place with no capacity on record counts as holding one class; a lesson without a place
    // never does.
    return f.PlaceId > 0 && (!rs_.TryGetPlaceCapacity(f.PlaceId, capacity) || capacity <= 1);
}

std::vector<int32_t> TLiftedLessons::Starts(TPeriodType type, int32_t length, bool straddle) const
{
    const bool sameFine = type == ptRegular && !straddle;
    const int32_t first = rs_.GetFirstPeriodIndex(type);
    const int32_t last = rs_.GetLastPeriodIndex(type);
    std::vector<int32_t> starts;
    if (first <= 0 || last <= 0)
        return starts;
    // The last start still leaves room for the whole run: periods 1 to 7 and length 2 give starts
    // 1 to 6. If the fine type changes after period 4, start 4 drops out, as its run would cover 4
    // and 5.
    for (int32_t s = first; s <= last - length + 1; ++s)
        if (!sameFine || rs_.GetFinePeriodType(s) == rs_.GetFinePeriodType(s + length - 1))
            starts.push_back(s);
    return starts;
}

bool TLiftedLessons::Single(int32_t lesson) const
{
    const TLessonFacts *f = rs_.FindLessonFacts(lesson);
    int32_t required;
    TConsecutiveReq req;
    // Lessons bound to a required group or to blocks are refused here, because placing them period
    // by period would split the unit; they are left to the search.
    return f && f->ClassIndex >= 0 &&
           !(f->MergedGroup > 0 && rs_.GetMergedGroupRequired(f->MergedGroup, type_, required) &&
             required > 0) &&
           !(rs_.TryGetConsecutiveReq(lesson, req) && GetReqBlocks(type_, req) > 0);
}

bool TLiftedLessons::PlaceLiftedDirectly()
{
    bool all = true;
    for (int32_t lesson : lifted_) {
        // A lesson lifted from two cells is listed twice and gets one period per entry; an entry
        // whose lesson misses nothing any more is passed over.
        if (lesson <= 0 || ind_.GetUnplacedCount(lesson, type_) <= 0)
            continue;
        const int32_t row = Row(lesson);
        bool placed = false;
        // The first cell that passes every check is taken, by day and then period. The checks run
        // left to right, so PlaceLesson is reached only for an empty cell within the daily
        // maximum.
        for (int32_t d = 1; d <= rs_.DayCount && !placed && row >= 0 && Single(lesson); ++d)
            for (int32_t p = first_; p <= last_ && !placed; ++p)
                placed = ind_.Genes[size_t(row + Offset(d, p))] == 0 &&
                         !ind_.ExceedsLessonDailyMax(lesson, d, 1) &&
                         ind_.CanPlace(lesson, d, p, true, true) && ind_.PlaceLesson(lesson, d, p, false);
        all = all && placed;
    }
    return all;
}

int32_t TLiftedLessons::PlaceLiftedBySearch(TPeriodType type, int32_t lifted, int32_t stepsPerLifted)
{
    // Three lifted periods at 20 steps each allow 60, or `steps_` if that is lower; a count of
    // zero is treated as one.
    return PlaceByEjection(ind_, type, std::min(steps_, stepsPerLifted * std::max(lifted, 1)), cache_);
}

bool TLiftedLessons::LowersPenalty()
{
    // Negative means not yet scored. The saved copy is scored, since `ind_` already holds the try
    // by now.
    if (penalty_ < 0)
        penalty_ = CalcFitness(*saved_);
    const int32_t penalty = CalcFitness(ind_);
    // An equal penalty does not count as lower, so such a try is put back.
    if (penalty >= penalty_)
        return false;
    penalty_ = penalty;
    return true;
}

} // namespace engine
