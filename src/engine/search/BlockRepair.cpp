#include "engine/search/BlockRepair.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/rules/BlockRuns.h"
#include "engine/search/LiftedLessons.h"

namespace engine
{

namespace
{

// Lessons without their blocks tried per pass, and starts tried per lesson,
// cheapest first: each try runs an ejection search and scores the whole
// timetable, and the repair runs on every child of every generation.
constexpr size_t kLessonsPerPass = 3;
constexpr size_t kTriesPerLesson = 3;
// Ejection steps per lesson-period lifted for a block of three or more: what
// stands in a long block's way is often other blocks that must find a whole
// run elsewhere (the long block may fit one run of the day only), which
// takes far more steps than placing single periods again. Doubles keep the
// common budget: they are many, and each child repairs some.
constexpr int32_t kStepsPerLongBlockLifted = 400;

// A lesson that keeps blocks of a length in the type.
struct TBlockLesson {
    int32_t Lesson = 0;
    int32_t Blocks = 0;
    int32_t Length = 0;
};

class TBlockRepair : TLiftedLessons
{
public:
    TBlockRepair(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache)
        : TLiftedLessons(ind, type, steps, cache)
    {
    }

    // Lesson-periods gained; `kept` tells whether any block stayed.
    int32_t Run(bool &kept)
    {
        kept = false;
        if (first_ < 1 || last_ < first_)
            return 0;
        std::vector<const TBlockLesson *> wanting;
        for (const TBlockLesson &b : BlockLessons())
            if (Blocks(b.Lesson, b.Length, nullptr) < b.Blocks)
                wanting.push_back(&b);
        return RepairAFew(
            wanting, kLessonsPerPass,
            [this](const TBlockLesson *b) { return Blocks(b->Lesson, b->Length, nullptr) < b->Blocks; },
            [this](const TBlockLesson *b, int32_t &won) { return Restore(b->Lesson, b->Length, won); }, kept);
    }

private:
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
        TCourseEntry entry;
        return TryGetBuiltBlocks(rs_, lesson, type_, blocks, length) &&
               rs_.TryGetCourseEntry(lesson, entry) && length <= last_ - first_ + 1 &&
               GetEntryHours(type_, entry) >= blocks * length;
    }

    // The lesson at the slot leaves with what must go with it; a chain link
    // may not leave for a block.
    bool LeaveStanding(int32_t lesson, int32_t day, int32_t period)
    {
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        return f && f->CrossGroup <= 0 && LeaveWithUnit(*f, lesson, day, period, type_);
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
            const auto self = [lesson](int32_t other) { return other == lesson; };
            const auto leave = [&](int32_t other) { return LeaveStanding(other, day, p); };
            if (!LeaveRivals(*f, gene, day, p, self, leave))
                return false;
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

    // One block of the lesson at the cheapest starts; true when one stays.
    bool Restore(int32_t lesson, int32_t length, int32_t &won)
    {
        std::vector<TTimeSlot> loose;
        Blocks(lesson, length, &loose);
        std::vector<TSlotCandidate> spots;
        for (int32_t d = 1; d <= rs_.DayCount; ++d)
            for (int32_t s : Starts(type_, length, rs_.LastAmFirstPmConsecutive))
                if (CollectLeaving(lesson, length, d, s, loose))
                    spots.push_back({d, s, int32_t(leaving_.size()), Random(1 << 20)});
        std::sort(spots.begin(), spots.end());
        if (spots.size() > kTriesPerLesson)
            spots.resize(kTriesPerLesson);
        const int32_t row = Row(lesson);
        return TrySpots(
            spots,
            [&](const TSlotCandidate &spot) {
                return CollectLeaving(lesson, length, spot.Day, spot.Start, loose);
            },
            [lesson](int32_t other) { return other == lesson; },
            [&](const TSlotCandidate &spot) {
                bool ok = true;
                for (int32_t p = spot.Start; ok && p < spot.Start + length; ++p) {
                    if (ind_.Genes[size_t(row + Offset(spot.Day, p))] == lesson)
                        continue;
                    ok = !ind_.ExceedsLessonDailyMax(lesson, spot.Day, 1) &&
                         ind_.CanPlace(lesson, spot.Day, p, true, true) &&
                         ind_.PlaceLesson(lesson, spot.Day, p, true);
                }
                return ok;
            },
            [&] { return Blocks(lesson, length, nullptr); },
            length > 2 ? kStepsPerLongBlockLifted : kStepsPerLifted, won);
    }
};

} // namespace

int32_t CountLessonBlocks(const TIndividual &ind, int32_t lesson, TPeriodType type, int32_t length,
                          std::vector<TTimeSlot> *loose, const TTimeSlot *without)
{
    const TSlotSet *slots = ind.TryGetLessonTypeSlots(lesson, type);
    if (!slots || !ind.RuleStore)
        return 0;
    return CountWholeBlocks(*ind.RuleStore, slots->Items(), length, loose, without);
}

int32_t RestoreBlocks(TIndividual &ind, TPeriodType type, int steps, TEjectionCache *cache)
{
    if (!ind.RuleStore || ind.RuleStore->ConsecutiveReqs.empty() || steps <= 0)
        return 0;
    int32_t gained = 0;
    KeepRandomUnlessKept([&] {
        bool kept = false;
        gained = TBlockRepair(ind, type, steps, cache).Run(kept);
        return kept;
    });
    return gained;
}

} // namespace engine
