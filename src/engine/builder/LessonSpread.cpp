#include "engine/builder/LessonSpread.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/builder/RowRelocation.h"
#include "engine/rules/ClassManager.h"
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

// The checks a move of one period may try for one clump.
constexpr int kMoveBudget = 3000;

class TSpreader
{
public:
    // Every gene written goes to `journal` (index, value before).
    TSpreader(TIndividual &ind, TPeriodType type, std::vector<std::pair<int32_t, int32_t>> &journal)
        : ind_(ind), rs_(*ind.RuleStore),
          type_(type), c_{ind, rs_, rs_.GetFirstPeriodIndex(type), rs_.GetLastPeriodIndex(type), 0, {}},
          journal_(journal)
    {
    }

    bool HasCells() const { return c_.First >= 1 && c_.Last >= c_.First; }

    // One single period of the lesson off a day holding another unit of it,
    // with no more clumps in the lessons moved on the way.
    bool MoveOne(int32_t lesson, int32_t classId)
    {
        const TSlotSet *slots = ind_.TryGetLessonTypeSlots(lesson, type_);
        if (!slots)
            return false;
        classId_ = classId;
        const std::vector<TTimeSlot> cells(slots->Items().begin(), slots->Items().end());
        for (const TTimeSlot &from : cells) {
            const bool crowded = std::count_if(cells.begin(), cells.end(),
                                               [&](const TTimeSlot &s) { return s.Day == from.Day; }) > 1;
            if (!crowded || rowrepair::IsPinned(c_, lesson, from.Day, from.Period, type_))
                continue;
            const int32_t before = CountLessonClumps(ind_, lesson, type_);
            const size_t mark = journal_.size();
            moved_.clear();
            c_.Budget = kMoveBudget;
            Set(Index(from.Day, from.Period), 0);
            if (MoveTo(lesson, from) && CountLessonClumps(ind_, lesson, type_) < before && NoNewClumps())
                return true;
            Undo(mark);
        }
        return false;
    }

private:
    int32_t Index(int32_t day, int32_t period) const { return ind_.GetGeneIndex(classId_, day, period); }

    void Set(int32_t index, int32_t value)
    {
        journal_.emplace_back(index, ind_.Genes[size_t(index)]);
        ind_.SetGene(index, value, false);
    }

    // Every write since `mark` taken back, the last first.
    void Undo(size_t mark)
    {
        while (journal_.size() > mark) {
            const auto [index, value] = journal_.back();
            ind_.SetGene(index, value, false);
            journal_.pop_back();
        }
    }

    bool Spreads(int32_t lesson)
    {
        auto [it, added] = spreads_.try_emplace(lesson, false);
        if (added)
            it->second = WantsSpread(rs_, lesson, type_);
        return it->second;
    }

    // A lesson of the class that may leave the cell for another.
    bool Movable(int32_t lesson, int32_t day, int32_t period)
    {
        return lesson > 0 && MovesAlone(rs_, lesson, type_) &&
               !rowrepair::IsPinned(c_, lesson, day, period, type_);
    }

    // The day may take one more unit of the lesson without a clump.
    bool DayOpen(int32_t lesson, int32_t day)
    {
        return !Spreads(lesson) || !ind_.HasLessonOnDay(lesson, day, type_);
    }

    // The lessons that left a cell on the way had their clumps counted
    // before (their one period moved elsewhere makes none on a day open to
    // it, but a lesson outside the spread may have been moved anywhere).
    bool NoNewClumps()
    {
        for (const auto &[lesson, before] : moved_)
            if (CountLessonClumps(ind_, lesson, type_) > before)
                return false;
        return true;
    }

    void NoteMoved(int32_t lesson)
    {
        for (const auto &[l, n] : moved_)
            if (l == lesson)
                return;
        moved_.emplace_back(lesson, CountLessonClumps(ind_, lesson, type_));
    }

    // The lesson, just lifted from `from`, into a cell of a day without it:
    // a free one, or one whose lesson finds a cell of its own in turn.
    bool MoveTo(int32_t lesson, const TTimeSlot &from)
    {
        for (int32_t d = 1; d <= rs_.DayCount; ++d) {
            if (d == from.Day || ind_.HasLessonOnDay(lesson, d, type_))
                continue;
            for (int32_t p = c_.First; p <= c_.Last && c_.Budget > 0; ++p)
                if (Take(lesson, d, p, 1))
                    return true;
        }
        return false;
    }

    // The lesson into the cell: free, or its lesson moved on into a cell of
    // the class (`depth` moves deeper at most).
    bool Take(int32_t lesson, int32_t day, int32_t period, int depth)
    {
        const int32_t at = Index(day, period);
        const int32_t other = ind_.Genes[size_t(at)];
        if (other == 0) {
            if (!rowrepair::Fits(c_, lesson, day, period))
                return false;
            Set(at, lesson);
            return true;
        }
        if (other == lesson || !Movable(other, day, period))
            return false;
        const size_t mark = journal_.size();
        NoteMoved(other);
        Set(at, 0);
        if (rowrepair::Fits(c_, lesson, day, period)) {
            Set(at, lesson);
            if (Rehome(other, depth))
                return true;
        }
        Undo(mark);
        return false;
    }

    // A lesson just pushed out of its cell into another of the class.
    bool Rehome(int32_t lesson, int depth)
    {
        for (int32_t d = 1; d <= rs_.DayCount; ++d) {
            if (!DayOpen(lesson, d))
                continue;
            for (int32_t p = c_.First; p <= c_.Last && c_.Budget > 0; ++p) {
                const int32_t gene = ind_.Genes[size_t(Index(d, p))];
                if (gene == 0 ? Take(lesson, d, p, 0) : depth > 0 && Take(lesson, d, p, depth - 1))
                    return true;
            }
        }
        return false;
    }

    TIndividual &ind_;
    const TClassManager &rs_;
    TPeriodType type_;
    rowrepair::TRepairContext c_;
    std::vector<std::pair<int32_t, int32_t>> &journal_;
    int32_t classId_ = 0;
    std::unordered_map<int32_t, bool> spreads_;
    std::vector<std::pair<int32_t, int32_t>> moved_; // lesson, its clumps before
};

} // namespace

int32_t SpreadLessons(TIndividual &ind, std::span<const TPeriodType> types)
{
    if (!ind.RuleStore || ind.RuleStore->DailyDuplicateCourse)
        return 0;
    const TClassManager &rs = *ind.RuleStore;
    const int32_t before = CountClumps(ind, types);
    if (before == 0)
        return 0;
    const int32_t fitness = CalcFitness(ind);
    rowrepair::BeginPinNotes(ind);
    std::vector<std::pair<int32_t, int32_t>> journal;
    for (TPeriodType type : types) {
        TSpreader spreader(ind, type, journal);
        if (!spreader.HasCells())
            continue;
        for (int32_t lesson : rs.RunLessonsInRegistryOrder()) {
            int32_t classId = 0;
            if (!rs.TryGetLessonClass(lesson, classId) || !MovesAlone(rs, lesson, type))
                continue;
            for (int32_t n = CountLessonClumps(ind, lesson, type); n > 0; --n)
                if (!spreader.MoveOne(lesson, classId))
                    break;
        }
    }
    const int32_t after = CountClumps(ind, types);
    if (const int32_t spread = CalcFitness(ind); after < before && spread <= fitness) {
        ind.Fitness = spread;
        return before - after;
    }
    for (auto it = journal.rbegin(); it != journal.rend(); ++it)
        ind.SetGene(it->first, it->second, false);
    return 0;
}

} // namespace engine
