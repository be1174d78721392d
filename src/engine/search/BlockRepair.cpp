#include "engine/search/BlockRepair.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "engine/base/EngineRandom.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/EjectionSearch.h"
#include "engine/search/Fitness.h"
#include "engine/search/SlotCandidate.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

// Lessons without their blocks tried per pass, and starts tried per lesson,
// cheapest first: each try runs an ejection search and scores the whole
// timetable, and the repair runs on every child of every generation.
constexpr size_t kLessonsPerPass = 3;
constexpr size_t kTriesPerLesson = 3;
// Ejection steps per lesson-period lifted for a block.
constexpr int32_t kStepsPerLifted = 20;

// A lesson that keeps blocks of a length in the type.
struct TBlockLesson {
    int32_t Lesson = 0;
    int32_t Blocks = 0;
    int32_t Length = 0;
};

class TBlockRepair
{
public:
    TBlockRepair(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache)
        : ind_(ind), rs_(*ind.RuleStore), type_(type), steps_(steps), cache_(cache),
          first_(rs_.GetFirstPeriodIndex(type)), last_(rs_.GetLastPeriodIndex(type))
    {
    }

    // Lesson-periods gained; `kept` tells whether any block stayed.
    int32_t Run(bool &kept)
    {
        kept = false;
        if (first_ < 1 || last_ < first_)
            return 0;
        std::vector<const TBlockLesson *> &wanting = wanting_;
        wanting.clear();
        for (const TBlockLesson &b : BlockLessons())
            if (Blocks(b.Lesson, b.Length, nullptr) < b.Blocks)
                wanting.push_back(&b);
        if (wanting.empty())
            return 0;
        // A different few each time, so every lesson gets its turn over the
        // children of a generation.
        const size_t from = size_t(Random(int32_t(wanting.size())));
        int32_t gained = 0;
        for (size_t k = 0; k < std::min(kLessonsPerPass, wanting.size()); ++k) {
            const TBlockLesson &b = *wanting[(from + k) % wanting.size()];
            int32_t won = 0;
            if (Blocks(b.Lesson, b.Length, nullptr) < b.Blocks && Restore(b.Lesson, b.Length, won)) {
                kept = true;
                gained += won;
            }
        }
        return gained;
    }

private:
    TIndividual &ind_;
    const TClassManager &rs_;
    TPeriodType type_;
    int steps_;
    TEjectionCache *cache_;
    int32_t first_;
    int32_t last_;
    int32_t penalty_ = -1;         // of the timetable as it stands, once asked
    std::vector<int32_t> leaving_; // gene indices of the cells that leave
    std::vector<int32_t> lifted_;  // the lessons that left, one per cell
    std::vector<const TBlockLesson *> wanting_;

    int32_t Row(int32_t lesson) const
    {
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        return f && f->ClassIndex >= 0 ? rs_.GetGeneIndex(f->ClassIndex, 1, 1) : -1;
    }

    int32_t Offset(int32_t day, int32_t period) const { return (day - 1) * rs_.PeriodsPerDay + period - 1; }

    int32_t Placed() const
    {
        int32_t n = 0;
        for (int32_t g : ind_.Genes)
            n += g > 0 ? 1 : 0;
        return n;
    }

    bool IsKept(int32_t lesson, int32_t day, int32_t period) const
    {
        TPeriodType type;
        const TSlotSet *kept;
        return rs_.GetPeriodTypeOfIndex(period, type) && rs_.TryGetPlacedSlots(lesson, type, kept) &&
               kept->Contains(TTimeSlot(day, period));
    }

    // A lesson of the run that may leave its cell: not locked, not fixed by
    // the school there, not kept from an earlier run, no chain link.
    bool Movable(int32_t lesson, int32_t day, int32_t period) const
    {
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        return f && f->ClassIndex >= 0 && f->CrossGroup <= 0 && rs_.IsRunClass(f->ClassId) &&
               !rs_.IsLessonLocked(lesson) && !rs_.IsFixedAt(lesson, day, period) &&
               !IsKept(lesson, day, period);
    }

    int32_t Blocks(int32_t lesson, int32_t length, std::vector<TTimeSlot> *loose) const
    {
        return CountLessonBlocks(ind_, lesson, type_, length, loose);
    }

    // The run's lessons of their own (no group, no chain, not locked) that
    // keep blocks in the type with the hours for them, in class order, noted
    // per thread while the store stays as it is: every child asks.
    const std::vector<TBlockLesson> &BlockLessons() const
    {
        struct TNoted {
            const TClassManager *Store = nullptr;
            uint64_t Revision = 0;
            // Filled in place, outside the store's revision.
            size_t RunClasses = 0;
            size_t Requirements = 0;
            std::vector<TBlockLesson> List;
        };
        thread_local std::array<TNoted, kPeriodTypeCount> noted;
        TNoted &n = noted[size_t(type_)];
        if (n.Store == &rs_ && n.Revision == rs_.Revision() && n.RunClasses == rs_.RunClassOrder.size() &&
            n.Requirements == rs_.ConsecutiveReqs.size())
            return n.List;
        n.Store = &rs_;
        n.Revision = rs_.Revision();
        n.RunClasses = rs_.RunClassOrder.size();
        n.Requirements = rs_.ConsecutiveReqs.size();
        n.List.clear();
        for (int32_t classId : rs_.RunClassOrder) {
            TClassInfo *info = nullptr;
            if (!rs_.TryGetClassInfo(classId, info) || !info)
                continue;
            for (int32_t lesson : info->LessonOrder) {
                TBlockLesson b{lesson, 0, 0};
                if (KeepsBlocks(lesson, b.Blocks, b.Length))
                    n.List.push_back(b);
            }
        }
        return n.List;
    }

    bool KeepsBlocks(int32_t lesson, int32_t &blocks, int32_t &length) const
    {
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        if (!f || f->ClassIndex < 0 || f->CrossGroup > 0 || !rs_.IsRunClass(f->ClassId) ||
            rs_.IsLessonLocked(lesson))
            return false;
        int32_t required;
        if (f->MergedGroup > 0 && rs_.GetMergedGroupRequired(f->MergedGroup, type_, required) && required > 0)
            return false;
        TConsecutiveReq req;
        TCourseEntry entry;
        if (!rs_.TryGetConsecutiveReq(lesson, req) || !rs_.TryGetCourseEntry(lesson, entry))
            return false;
        blocks = GetReqBlocks(type_, req);
        length = GetReqBlockLength(type_, req);
        // A block longer than the daily maximum is never built (the
        // builder's block pass skips it as well).
        const int32_t most = rs_.GetLessonDailyMax(lesson);
        return blocks > 0 && length > 1 && length <= last_ - first_ + 1 && (most <= 0 || length <= most) &&
               GetEntryHours(type_, entry) >= blocks * length;
    }

    bool Leave(int32_t lesson, int32_t day, int32_t period)
    {
        if (!Movable(lesson, day, period))
            return false;
        const int32_t index = Row(lesson) + Offset(day, period);
        if (std::find(leaving_.begin(), leaving_.end(), index) == leaving_.end())
            leaving_.push_back(index);
        return true;
    }

    // The lesson at the slot leaves with what must go with it: the whole
    // merged group standing there, the whole run of a lesson that keeps
    // blocks (the ejection search places either again as a unit).
    bool LeaveStanding(int32_t lesson, int32_t day, int32_t period)
    {
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        if (!f || f->CrossGroup > 0)
            return false;
        int32_t required = 0;
        const TMergedGroup *group = nullptr;
        if (f->MergedGroup > 0 && rs_.GetMergedGroupRequired(f->MergedGroup, type_, required) && required > 0)
            group = rs_.FindMergedGroup(f->MergedGroup);
        if (group) {
            auto standsAt = [&](int32_t p) {
                if (p < first_ || p > last_)
                    return false;
                for (int32_t m : group->Members)
                    if (!ind_.IsLessonAt(m, day, p))
                        return false;
                return true;
            };
            int32_t from = period, to = period;
            if (standsAt(period) && group->GetBlocks(type_) > 0) {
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
        if (rs_.TryGetConsecutiveReq(lesson, req) && GetReqBlocks(type_, req) > 0) {
            while (from > first_ && ind_.IsLessonAt(lesson, day, from - 1))
                --from;
            while (to < last_ && ind_.IsLessonAt(lesson, day, to + 1))
                ++to;
        }
        for (int32_t p = from; p <= to; ++p)
            if (!Leave(lesson, day, p))
                return false;
        return true;
    }

    static bool ShareAny(const TIntSet *a, const TIntSet *b)
    {
        if (!a || !b)
            return false;
        for (int32_t x : *a)
            if (b->Contains(x))
                return true;
        return false;
    }

    static bool Contains(const std::vector<TTimeSlot> &slots, int32_t day, int32_t period)
    {
        return std::find(slots.begin(), slots.end(), TTimeSlot(day, period)) != slots.end();
    }

    // What leaves for a block of the lesson at the start: the lessons in its
    // class's cells, those of its teachers at the slots and those in its
    // place when it holds one class at a time, then as many of the lesson's
    // own loose periods as the block still lacks (those on the day first).
    // False when one of them may not leave, a cell is closed to the lesson
    // or the lesson lacks the periods.
    bool CollectLeaving(int32_t lesson, int32_t length, int32_t day, int32_t start,
                        const std::vector<TTimeSlot> &loose)
    {
        leaving_.clear();
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        const int32_t row = Row(lesson);
        if (!f || row < 0)
            return false;
        int32_t capacity = 0;
        const bool ownPlace =
            f->PlaceId > 0 && (!rs_.TryGetPlaceCapacity(f->PlaceId, capacity) || capacity <= 1);
        int32_t standing = 0; // of the lesson's loose periods already in the block's cells
        for (int32_t p = start; p < start + length; ++p) {
            int32_t ruleId, kind;
            if (rs_.GetForbiddenReason(lesson, day, p, ruleId, kind) || rs_.IsFixedAt(lesson, day, p))
                return false;
            const int32_t gene = ind_.Genes[size_t(row + Offset(day, p))];
            if (gene == lesson) {
                if (!Contains(loose, day, p))
                    return false;
                ++standing;
                continue;
            }
            if (gene < 0 || (gene > 0 && !LeaveStanding(gene, day, p)))
                return false;
            for (int32_t other : ind_.SlotLessons[size_t(day)][size_t(p)]) {
                if (other <= 0 || other == lesson || other == gene || !ind_.IsLessonAt(other, day, p))
                    continue;
                const TLessonFacts *o = rs_.FindLessonFacts(other);
                if (o && (ShareAny(f->Teachers, o->Teachers) || (ownPlace && o->PlaceId == f->PlaceId)) &&
                    !LeaveStanding(other, day, p))
                    return false;
            }
        }
        int32_t lacking = length - standing - ind_.GetUnplacedCount(lesson, type_);
        for (int pass = 0; pass < 2 && lacking > 0; ++pass)
            for (const TTimeSlot &s : loose) {
                if (lacking <= 0)
                    break;
                const bool inBlock = s.Day == day && s.Period >= start && s.Period < start + length;
                if (inBlock || (pass == 0) != (s.Day == day))
                    continue;
                if (!Movable(lesson, s.Day, s.Period))
                    continue;
                leaving_.push_back(row + Offset(s.Day, s.Period));
                --lacking;
            }
        return lacking <= 0;
    }

    // A lesson that stands alone in the type: no group, no blocks.
    bool Single(int32_t lesson) const
    {
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        int32_t required;
        TConsecutiveReq req;
        return f && f->ClassIndex >= 0 &&
               !(f->MergedGroup > 0 && rs_.GetMergedGroupRequired(f->MergedGroup, type_, required) &&
                 required > 0) &&
               !(rs_.TryGetConsecutiveReq(lesson, req) && GetReqBlocks(type_, req) > 0);
    }

    // Puts the lifted single periods into free cells of their classes' rows
    // through the builder's checks; true when no lifted lesson still misses
    // a period.
    bool PlaceLiftedDirectly()
    {
        bool all = true;
        for (int32_t lesson : lifted_) {
            if (lesson <= 0 || ind_.GetUnplacedCount(lesson, type_) <= 0)
                continue;
            const int32_t row = Row(lesson);
            bool placed = false;
            for (int32_t d = 1; d <= rs_.DayCount && !placed && row >= 0 && Single(lesson); ++d)
                for (int32_t p = first_; p <= last_ && !placed; ++p)
                    placed = ind_.Genes[size_t(row + Offset(d, p))] == 0 &&
                             !ind_.ExceedsLessonDailyMax(lesson, d, 1) &&
                             ind_.CanPlace(lesson, d, p, true, true) && ind_.PlaceLesson(lesson, d, p, false);
            all = all && placed;
        }
        return all;
    }

    std::vector<int32_t> Starts(int32_t length) const
    {
        const bool sameFine = type_ == ptRegular && !rs_.LastAmFirstPmConsecutive;
        std::vector<int32_t> starts;
        for (int32_t s = first_; s <= last_ - length + 1; ++s)
            if (!sameFine || rs_.GetFinePeriodType(s) == rs_.GetFinePeriodType(s + length - 1))
                starts.push_back(s);
        return starts;
    }

    // One block of the lesson at the cheapest starts; true when one stays.
    bool Restore(int32_t lesson, int32_t length, int32_t &won)
    {
        std::vector<TTimeSlot> loose;
        Blocks(lesson, length, &loose);
        std::vector<TSlotCandidate> spots;
        for (int32_t d = 1; d <= rs_.DayCount; ++d)
            for (int32_t s : Starts(length))
                if (CollectLeaving(lesson, length, d, s, loose))
                    spots.push_back({d, s, int32_t(leaving_.size()), Random(1 << 20)});
        std::sort(spots.begin(), spots.end());
        if (spots.size() > kTriesPerLesson)
            spots.resize(kTriesPerLesson);
        if (spots.empty())
            return false;
        const std::unique_ptr<TIndividual> saved = ind_.Clone();
        const int32_t placedBefore = Placed();
        const int32_t blocksBefore = Blocks(lesson, length, nullptr);
        bool first = true;
        for (const TSlotCandidate &spot : spots) {
            if (!first)
                ind_.CopyFrom(*saved);
            first = false;
            if (!CollectLeaving(lesson, length, spot.Day, spot.Start, loose))
                continue;
            lifted_.clear();
            for (int32_t index : leaving_) {
                if (ind_.Genes[size_t(index)] != lesson)
                    lifted_.push_back(ind_.Genes[size_t(index)]);
                // Lifted as a fixed write, so a builder's mark goes with it.
                ind_.SetGene(index, 0, true);
            }
            const int32_t lifted = int32_t(leaving_.size());
            const int32_t row = Row(lesson);
            bool ok = true;
            for (int32_t p = spot.Start; ok && p < spot.Start + length; ++p) {
                if (ind_.Genes[size_t(row + Offset(spot.Day, p))] == lesson)
                    continue;
                ok = !ind_.ExceedsLessonDailyMax(lesson, spot.Day, 1) &&
                     ind_.CanPlace(lesson, spot.Day, p, true, true) &&
                     ind_.PlaceLesson(lesson, spot.Day, p, true);
            }
            if (!ok)
                continue;
            // What was lifted goes back: single periods into free cells of
            // their rows where they fit; the rest, if any, through the
            // search, which is no second repair of the whole timetable.
            if (!PlaceLiftedDirectly())
                PlaceByEjection(ind_, type_, std::min(steps_, kStepsPerLifted * std::max(lifted, 1)), cache_);
            const int32_t placed = Placed();
            // The whole score is asked only of a timetable that kept its
            // periods and gained the block.
            if (placed < placedBefore || Blocks(lesson, length, nullptr) <= blocksBefore)
                continue;
            if (penalty_ < 0)
                penalty_ = CalcFitness(*saved);
            const int32_t penalty = CalcFitness(ind_);
            if (penalty < penalty_) {
                penalty_ = penalty;
                won = placed - placedBefore;
                return true;
            }
        }
        ind_.CopyFrom(*saved);
        return false;
    }
};

} // namespace

int32_t CountLessonBlocks(const TIndividual &ind, int32_t lesson, TPeriodType type, int32_t length,
                          std::vector<TTimeSlot> *loose, const TTimeSlot *without)
{
    const TSlotSet *slots = ind.TryGetLessonTypeSlots(lesson, type);
    if (!slots || length <= 0)
        return 0;
    int32_t blocks = 0;
    int32_t run = 0; // cells up to `last` not yet in a block
    TTimeSlot last;
    auto flush = [&] {
        for (int32_t k = run; loose && k > 0; --k)
            loose->emplace_back(last.Day, last.Period - k + 1);
        run = 0;
    };
    for (const TTimeSlot &s : *slots) { // by day, then period
        if (without && s == *without)
            continue;
        if (s.Day != last.Day || s.Period != last.Period + 1)
            flush();
        last = s;
        if (++run == length) {
            ++blocks;
            run = 0;
        }
    }
    flush();
    return blocks;
}

int32_t RestoreBlocks(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache)
{
    if (!ind.RuleStore || ind.RuleStore->ConsecutiveReqs.empty() || steps <= 0)
        return 0;
    // A pass that keeps nothing leaves the random sequence as it found it
    // too, so the search goes on exactly as it would without the pass.
    const uint32_t state = GetRandSeed();
    bool kept = false;
    const int32_t gained = TBlockRepair(ind, type, steps, cache).Run(kept);
    if (!kept)
        RandSeed(state);
    return gained;
}

} // namespace engine
