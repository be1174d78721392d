#include "engine/builder/LessonSpread.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/builder/GeneJournal.h"
#include "engine/builder/GroupSpread.h"
#include "engine/builder/RowRelocation.h"
#include "engine/builder/SpreadNotes.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/BlockRepair.h"
#include "engine/search/Fitness.h"
#include "engine/search/LessonUnits.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

// Lessons placed with others (a merged group, a cross-class chain) move
// only with them.
bool MovesAlone(const TClassManager &rs, int32_t lesson, TPeriodType type)
{
    int32_t group = 0, n = 0;
    return !(rs.TryGetLessonMergedGroup(lesson, group) && rs.GetMergedGroupRequired(group, type, n) &&
             n > 0) &&
           !rs.TryGetLessonCrossGroup(lesson, group);
}

// The checks a move of one unit may try for one clump.
constexpr int kMoveBudget = 3000;
// Moves a unit's way may make beyond its own, across classes.
constexpr int kChainDepth = 3;
// The checks all wider rounds of a pass may spend together: they fail far
// more often than the moves inside a class, and the pass stays short.
constexpr int kWideBudget = 20000;
// The longest block the pass moves whole.
constexpr int32_t kLongestRun = 8;

// What a day's starts of a block share: every start is taken back before
// the next, so the day stands as it was for each.
struct TDayNotes {
    explicit TDayNotes(bool full) : Full(full) { movable.fill(-1); }
    // The lesson has no room left on the day.
    bool Full;
    // Whether the occupant of the period may leave it, asked once a day.
    template <class TAsk> bool Movable(int32_t period, TAsk ask)
    {
        if (period < 0 || size_t(period) >= movable.size())
            return ask();
        int8_t &known = movable[size_t(period)];
        if (known < 0)
            known = ask() ? 1 : 0;
        return known == 1;
    }

private:
    std::array<int8_t, 64> movable{};
};

class TSpreader
{
public:
    // Every gene written goes to `journal` (index, value before); `clumps`
    // holds the clumps in the type of every run lesson that has any, as the
    // week stands.
    TSpreader(TIndividual &ind, TPeriodType type, TGeneJournal &journal,
              std::unordered_map<int32_t, int32_t> &clumps, bool acrossClasses)
        : acrossClasses_(acrossClasses), ind_(ind), rs_(*ind.RuleStore),
          type_(type), c_{ind, rs_, rs_.GetFirstPeriodIndex(type), rs_.GetLastPeriodIndex(type), 0, {}},
          notes_(c_, type), journal_(journal), clumps_(clumps)
    {
    }

    bool HasCells() const { return c_.First >= 1 && c_.Last >= c_.First; }

    // One unit of the lesson (a single period, else a block) off a day
    // holding another unit of it, with no more clumps in the lessons moved
    // on the way and no block of theirs broken.
    bool MoveOne(int32_t lesson, int32_t classId)
    {
        const TSlotSet *slots = ind_.TryGetLessonTypeSlots(lesson, type_);
        if (!slots)
            return false;
        const std::vector<TTimeSlot> cells(slots->Items().begin(), slots->Items().end());
        const TLessonUnits units = GetLessonUnits(rs_, lesson, type_);
        for (const TTimeSlot &from : cells) {
            const bool crowded = std::count_if(cells.begin(), cells.end(),
                                               [&](const TTimeSlot &s) { return s.Day == from.Day; }) > 1;
            if (!crowded || notes_.Pinned(lesson, from.Day, from.Period))
                continue;
            if (Attempt(lesson, [&] {
                    Set(Index(classId, from.Day, from.Period), 0);
                    return MoveSingle(lesson, classId, from.Day);
                }))
                return true;
        }
        if (units.Blocks == 0)
            return false;
        for (const TTimeSlot &from : cells) {
            int32_t to = 0;
            const bool crowded = std::count_if(cells.begin(), cells.end(), [&](const TTimeSlot &s) {
                                     return s.Day == from.Day;
                                 }) > units.Length;
            if (crowded && BlockStartsAt(lesson, classId, from, units.Length, to) && Attempt(lesson, [&] {
                    for (int32_t p = from.Period; p <= to; ++p)
                        Set(Index(classId, from.Day, p), 0);
                    return MoveBlock(lesson, classId, from.Day, units.Length);
                }))
                return true;
        }
        return false;
    }

private:
    // The class's row found once while the chain stays in it: the lookup
    // of its index costs more than the cell's own arithmetic.
    int32_t Index(int32_t classId, int32_t day, int32_t period)
    {
        if (classId != rowClass_) {
            rowClass_ = classId;
            rowBase_ = ind_.GetGeneIndex(classId, 1, 1);
        }
        return rowBase_ + (day - 1) * ind_.Periods() + period - 1;
    }

    void Set(int32_t index, int32_t value) { notes_.Write(journal_, index, value); }

    // Every write since `mark` taken back, the last first.
    void Undo(size_t mark) { notes_.Rollback(journal_, mark); }

    // The lesson's whole blocks of its own length in the type, as many as
    // it needs at most (0 without).
    int32_t Blocks(int32_t lesson)
    {
        const TLessonUnits u = GetLessonUnits(rs_, lesson, type_);
        return u.Blocks > 0 ? std::min(u.Blocks, CountLessonBlocks(ind_, lesson, type_, u.Length)) : 0;
    }

    // One try at taking a unit of the lesson apart: kept when the lesson has
    // fewer clumps and every lesson it moved no more clumps and no fewer
    // whole blocks, else undone.
    template <class TMove> bool Attempt(int32_t lesson, TMove move)
    {
        const size_t mark = journal_.Size();
        NoteBlocks(lesson);
        // Moves inside the class first; through other classes only when
        // those find nothing.
        bool moved = false;
        for (int round = 0; round < (acrossClasses_ && wideLeft_ > 0 ? 2 : 1) && !moved; ++round) {
            crossing_ = round == 1;
            c_.Budget = crossing_ ? std::min(kMoveBudget, wideLeft_) : kMoveBudget;
            const int budget = c_.Budget;
            if (!(moved = move()))
                Undo(mark);
            if (crossing_)
                wideLeft_ -= budget - std::max(c_.Budget, 0);
        }
        if (moved) {
            bool kept = true;
            for (auto it = blocksBefore_.begin(); kept && it != blocksBefore_.end(); ++it)
                kept = Blocks(it->first) >= it->second;
            if (kept && MoveTakesClumpApart(ind_, type_, journal_, mark, lesson, clumps_)) {
                blocksBefore_.clear();
                return true;
            }
        }
        Undo(mark);
        blocksBefore_.clear();
        return false;
    }

    // A lesson about to leave a cell: its whole blocks noted first.
    void NoteBlocks(int32_t lesson)
    {
        for (const auto &[l, n] : blocksBefore_)
            if (l == lesson)
                return;
        blocksBefore_.emplace_back(lesson, Blocks(lesson));
    }

    // The lesson of class `classId` stands at the cell (read off its row).
    bool At(int32_t lesson, int32_t classId, int32_t day, int32_t period)
    {
        return ind_.Genes[size_t(Index(classId, day, period))] == lesson;
    }

    // A run of exactly `length` cells of the lesson, of class `classId`,
    // starts at `from`, none of them kept or fixed; `to` its last period.
    bool BlockStartsAt(int32_t lesson, int32_t classId, const TTimeSlot &from, int32_t length, int32_t &to)
    {
        if (from.Period > c_.First && At(lesson, classId, from.Day, from.Period - 1))
            return false;
        to = from.Period;
        while (to < c_.Last && At(lesson, classId, from.Day, to + 1))
            ++to;
        if (to - from.Period + 1 != length)
            return false;
        for (int32_t p = from.Period; p <= to; ++p)
            if (rowrepair::IsKeptOrFixedAt(c_, lesson, from.Day, p))
                return false;
        return true;
    }

    bool Spreads(int32_t lesson)
    {
        auto [it, added] = spreads_.try_emplace(lesson, false);
        if (added)
            it->second = WantsSpread(rs_, lesson, type_);
        return it->second;
    }

    // A lesson that may leave the cell for another.
    bool Movable(int32_t lesson, int32_t day, int32_t period)
    {
        return lesson > 0 && MovesAlone(rs_, lesson, type_) && !notes_.Pinned(lesson, day, period);
    }

    // What can be told without a write: whether the lesson could take the
    // cell were `occupant` (0: none) to leave it. Closed to the lesson, or,
    // inside the class, kept out by a lesson elsewhere that will not move:
    // no check of the budget is spent on it. (A day the lesson has no room
    // left on is passed over whole by the callers: every try at a day's
    // cells is taken back before the next, so its answer holds for them all.)
    bool MayTake(int32_t lesson, int32_t day, int32_t period, int32_t occupant)
    {
        if (notes_.Closed(lesson, day, period))
            return false;
        // an empty cell's check says the rest; across classes one lesson
        // elsewhere may make way too
        if (occupant == 0 || crossing_)
            return true;
        const TClassManager::TSlotCulprit culprit =
            rs_.FindSlotCulprit(ind_.SlotLessons, lesson, day, period);
        return culprit.Kind != TClassManager::TSlotCulprit::Blocked &&
               !(culprit.Kind == TClassManager::TSlotCulprit::One && culprit.Culprit != occupant);
    }

    // A lesson of another class that shares a teacher, a place or a group
    // with the lesson stands in the slot and stays when `leaving` leaves it:
    // the lesson's check there fails whatever else the move writes. (Its
    // merged group's members never count against it, so such a lesson is
    // left to the check.)
    bool KeptOut(int32_t lesson, int32_t day, int32_t period, int32_t leaving) const
    {
        int32_t group = 0;
        if (rs_.TryGetLessonMergedGroup(lesson, group))
            return false;
        const TClassManager::TSlotCulprit culprit =
            rs_.FindSlotCulprit(ind_.SlotLessons, lesson, day, period);
        return culprit.Kind == TClassManager::TSlotCulprit::One && culprit.Culprit != leaving;
    }

    // The check a move known to fail would have spent: the budget runs as
    // though it had been asked.
    bool SpendCheck()
    {
        --c_.Budget;
        return false;
    }

    // The day may take one more unit of the lesson without a clump.
    bool DayOpen(int32_t lesson, int32_t day)
    {
        return !Spreads(lesson) || !ind_.HasLessonOnDay(lesson, day, type_);
    }

    // The lesson, just lifted from `fromDay`, into a cell of a day without it.
    bool MoveSingle(int32_t lesson, int32_t classId, int32_t fromDay)
    {
        for (int32_t d = 1; d <= rs_.DayCount; ++d) {
            if (d == fromDay || ind_.HasLessonOnDay(lesson, d, type_) ||
                ind_.ExceedsLessonDailyMax(lesson, d, 1))
                continue;
            for (int32_t p = c_.First; p <= c_.Last && c_.Budget > 0; ++p)
                if (Take(lesson, classId, d, p, kChainDepth))
                    return true;
        }
        return false;
    }

    // A block of the lesson, just lifted from `fromDay`, whole into cells of
    // a day without it, the single periods there moving on.
    bool MoveBlock(int32_t lesson, int32_t classId, int32_t fromDay, int32_t length)
    {
        for (int32_t d = 1; d <= rs_.DayCount; ++d) {
            if (d == fromDay || ind_.HasLessonOnDay(lesson, d, type_))
                continue;
            TDayNotes notes(ind_.ExceedsLessonDailyMax(lesson, d, 1));
            for (int32_t p = c_.First; p + length - 1 <= c_.Last && c_.Budget > 0; ++p)
                if (TakeRun(lesson, classId, d, p, length, notes))
                    return true;
        }
        return false;
    }

    bool TakeRun(int32_t lesson, int32_t classId, int32_t day, int32_t start, int32_t length,
                 TDayNotes &notes)
    {
        const int32_t end = start + length - 1;
        --c_.Budget; // each start counts, as its cells ask for the occupants' blocks
        if (notes.Full || length > kLongestRun)
            return false;
        if (!rs_.LastAmFirstPmConsecutive && rs_.GetFinePeriodType(start) != rs_.GetFinePeriodType(end))
            return false;
        // the rules' answers first, then whether the occupants may leave
        for (int32_t p = start; p <= end; ++p) {
            const int32_t gene = ind_.Genes[size_t(Index(classId, day, p))];
            if (gene < 0 || !MayTake(lesson, day, p, gene))
                return false;
        }
        for (int32_t p = start; p <= end; ++p)
            if (const int32_t gene = ind_.Genes[size_t(Index(classId, day, p))];
                gene > 0 && !notes.Movable(p, [&] { return Movable(gene, day, p); }))
                return false;
        // the periods it meets, kept off the heap: this runs for every start
        std::array<int32_t, kLongestRun> displaced{};
        size_t count = 0;
        const size_t mark = journal_.Size();
        for (int32_t p = start; p <= end; ++p)
            if (const int32_t gene = ind_.Genes[size_t(Index(classId, day, p))]; gene > 0) {
                NoteBlocks(gene);
                displaced[count++] = gene;
                Set(Index(classId, day, p), 0);
            }
        bool ok = true;
        for (int32_t p = start; p <= end && ok; ++p)
            ok = Place(lesson, classId, day, p, 1);
        for (size_t i = 0; ok && i < count; ++i)
            ok = Rehome(displaced[i], classId, 0);
        if (!ok)
            Undo(mark);
        return ok;
    }

    // The lesson into a free cell of its class; where one lesson of another
    // class keeps it out (a shared teacher or place), that lesson moves on
    // in its own class (`depth` moves deeper at most).
    bool Place(int32_t lesson, int32_t classId, int32_t day, int32_t period, int depth)
    {
        const int32_t at = Index(classId, day, period);
        if (rowrepair::Fits(c_, lesson, day, period)) {
            Set(at, lesson);
            return true;
        }
        if (!crossing_ || depth <= 0 || c_.Budget <= 0)
            return false;
        const TClassManager::TSlotCulprit culprit =
            rs_.FindSlotCulprit(ind_.SlotLessons, lesson, day, period);
        int32_t otherClass = 0;
        const int32_t other = culprit.Culprit;
        if (culprit.Kind != TClassManager::TSlotCulprit::One || !rs_.TryGetLessonClass(other, otherClass) ||
            otherClass == classId || !Movable(other, day, period))
            return false;
        const size_t mark = journal_.Size();
        NoteBlocks(other);
        Set(Index(otherClass, day, period), 0);
        if (rowrepair::Fits(c_, lesson, day, period)) {
            Set(at, lesson);
            if (Rehome(other, otherClass, depth - 1))
                return true;
        }
        Undo(mark);
        return false;
    }

    // The lesson into the cell of its class: free, or its lesson moved on
    // into another cell of the class.
    bool Take(int32_t lesson, int32_t classId, int32_t day, int32_t period, int depth)
    {
        const int32_t at = Index(classId, day, period);
        const int32_t other = ind_.Genes[size_t(at)];
        // at the chain's end only a free cell will do: the rules are not asked
        if (other < 0 || other == lesson || (other > 0 && depth <= 0) || !MayTake(lesson, day, period, other))
            return false;
        if (other == 0)
            return Place(lesson, classId, day, period, depth);
        if (!Movable(other, day, period))
            return crossing_ && TakeFromBlock(lesson, classId, day, period, other, depth);
        const size_t mark = journal_.Size();
        NoteBlocks(other);
        if (crossing_ && depth == 1 && KeptOut(lesson, day, period, other))
            return SpendCheck();
        Set(at, 0);
        if (Place(lesson, classId, day, period, depth - 1) && Rehome(other, classId, depth - 1))
            return true;
        Undo(mark);
        return false;
    }

    // The lesson into a cell of another lesson's block: the block, free to
    // move as a whole, lifted and put whole on a day of its own.
    bool TakeFromBlock(int32_t lesson, int32_t classId, int32_t day, int32_t period, int32_t other, int depth)
    {
        if (!MovesAlone(rs_, other, type_))
            return false;
        const TLessonUnits u = GetLessonUnits(rs_, other, type_);
        int32_t from = period, to = 0;
        while (from > c_.First && At(other, classId, day, from - 1))
            --from;
        if (u.Blocks == 0 || !BlockStartsAt(other, classId, TTimeSlot(day, from), u.Length, to))
            return false;
        const size_t mark = journal_.Size();
        NoteBlocks(other);
        if (depth == 1 && KeptOut(lesson, day, period, other))
            return SpendCheck();
        for (int32_t p = from; p <= to; ++p)
            Set(Index(classId, day, p), 0);
        if (Place(lesson, classId, day, period, depth - 1) && RehomeBlock(other, classId, u.Length))
            return true;
        Undo(mark);
        return false;
    }

    // A block just pushed out of its cells, whole into cells free or held by
    // single periods that move on, on a day that takes it without a clump.
    bool RehomeBlock(int32_t lesson, int32_t classId, int32_t length)
    {
        for (int32_t d = 1; d <= rs_.DayCount; ++d) {
            if (!DayOpen(lesson, d))
                continue;
            TDayNotes notes(ind_.ExceedsLessonDailyMax(lesson, d, 1));
            for (int32_t p = c_.First; p + length - 1 <= c_.Last && c_.Budget > 0; ++p)
                if (TakeRun(lesson, classId, d, p, length, notes))
                    return true;
        }
        return false;
    }

    // A lesson just pushed out of its cell into another of its class, on a
    // day that takes it without a clump.
    bool Rehome(int32_t lesson, int32_t classId, int depth)
    {
        for (int32_t d = 1; d <= rs_.DayCount; ++d) {
            if (!DayOpen(lesson, d) || ind_.ExceedsLessonDailyMax(lesson, d, 1))
                continue;
            for (int32_t p = c_.First; p <= c_.Last && c_.Budget > 0; ++p)
                if (Take(lesson, classId, d, p, depth))
                    return true;
        }
        return false;
    }

    bool acrossClasses_;
    int32_t rowClass_ = 0, rowBase_ = 0; // Index's class and its first cell
    TIndividual &ind_;
    const TClassManager &rs_;
    TPeriodType type_;
    rowrepair::TRepairContext c_;
    TSpreadNotes notes_;
    TGeneJournal &journal_;
    std::unordered_map<int32_t, int32_t> &clumps_;
    std::unordered_map<int32_t, bool> spreads_;
    // the wider round: a lesson of another class may make way, and another
    // lesson's block move whole (the first round keeps to single periods of
    // the class, so the exact stage after it keeps its freedom)
    bool crossing_ = false;
    int wideLeft_ = kWideBudget;                            // checks the wider rounds may still spend
    std::vector<std::pair<int32_t, int32_t>> blocksBefore_; // lesson, whole blocks before the attempt
};

} // namespace

bool MoveTakesClumpApart(const TIndividual &ind, TPeriodType type, const TGeneJournal &journal, size_t mark,
                         int32_t lead, std::unordered_map<int32_t, int32_t> &clumps)
{
    auto noted = [&clumps](int32_t lesson) {
        auto it = clumps.find(lesson);
        return it == clumps.end() ? 0 : it->second;
    };
    std::vector<std::pair<int32_t, int32_t>> counts; // lesson, clumps now
    for (size_t i = mark; i < journal.Size(); ++i)
        for (int32_t l : {journal.OldAt(i), ind.Genes[size_t(journal.IndexAt(i))]})
            if (l > 0 &&
                std::none_of(counts.begin(), counts.end(), [l](const auto &c) { return c.first == l; }))
                counts.emplace_back(l, CountLessonClumps(ind, l, type));
    for (const auto &[l, now] : counts)
        if (l == lead ? now >= noted(l) : now > noted(l))
            return false;
    for (const auto &[l, now] : counts)
        clumps[l] = now;
    return true;
}

int32_t SpreadLessons(TIndividual &ind, std::span<const TPeriodType> types, bool acrossClasses)
{
    if (!ind.RuleStore || ind.RuleStore->DailyDuplicateCourse)
        return 0;
    const TClassManager &rs = *ind.RuleStore;
    const int32_t before = CountClumps(ind, types);
    if (before == 0)
        return 0;
    const int32_t fitness = CalcFitness(ind);
    rowrepair::BeginPinNotes(ind);
    TGeneJournal journal(ind);
    for (TPeriodType type : types) {
        std::unordered_map<int32_t, int32_t> clumps;
        for (int32_t lesson : rs.RunLessonsInRegistryOrder())
            if (const int32_t n = CountLessonClumps(ind, lesson, type); n > 0)
                clumps.emplace(lesson, n);
        TSpreader spreader(ind, type, journal, clumps, acrossClasses);
        if (clumps.empty() || !spreader.HasCells())
            continue;
        for (int32_t lesson : rs.RunLessonsInRegistryOrder()) {
            int32_t classId = 0;
            if (!rs.TryGetLessonClass(lesson, classId) || !MovesAlone(rs, lesson, type))
                continue;
            for (int32_t n = clumps.count(lesson) ? clumps.at(lesson) : 0; n > 0; --n)
                if (!spreader.MoveOne(lesson, classId))
                    break;
        }
        SpreadMergedGroups(ind, type, journal, clumps);
    }
    const int32_t after = CountClumps(ind, types);
    if (const int32_t spread = CalcFitness(ind); after < before && spread <= fitness) {
        ind.Fitness = spread;
        return before - after;
    }
    journal.Rollback();
    return 0;
}

} // namespace engine
