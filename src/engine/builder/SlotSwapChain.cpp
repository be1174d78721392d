#include "engine/builder/SlotSwapChain.h"

#include <algorithm>
#include <vector>

#include "engine/builder/GeneJournal.h"
#include "engine/builder/RowRelocation.h"
#include "engine/rules/BlockRuns.h"
#include "engine/rules/ClassManager.h"
#include "engine/search/BlockRepair.h"
#include "engine/timetable/Individual.h"

namespace engine
{

namespace
{

// Lesson-cells one chain may move before it is given up: the swap of two
// cells of a full school rarely needs more, and a longer one costs more
// than it is likely to give.
constexpr size_t kMostMoves = 64;

// Two runs of cells of one length, the one mapped onto the other in order.
struct TWindows {
    int32_t DayA = 0, StartA = 0;
    int32_t DayB = 0, StartB = 0;
    int32_t Length = 1;
    // The cells of the first run the missing unit goes to.
    int32_t Target = 0, Unit = 1;

    // The cell the lesson-cell at (day, period) goes to, when it is in
    // either run.
    bool Across(int32_t day, int32_t period, int32_t &toDay, int32_t &toPeriod) const
    {
        if (day == DayA && period >= StartA && period < StartA + Length) {
            toDay = DayB;
            toPeriod = StartB + period - StartA;
            return true;
        }
        if (day == DayB && period >= StartB && period < StartB + Length) {
            toDay = DayA;
            toPeriod = StartA + period - StartB;
            return true;
        }
        return false;
    }
    bool InTarget(int32_t day, int32_t period) const
    {
        return day == DayA && period >= Target && period < Target + Unit;
    }
};

// One lesson-cell of the chain and where it goes.
struct TMove {
    int32_t Lesson = 0;
    int32_t Row = 0; // gene index of its class at day 1, period 1
    int32_t Day = 0, Period = 0;
    int32_t ToDay = 0, ToPeriod = 0;
    bool Marked = false; // the builder's fixed mark goes with it
};

bool ShareTeacher(const TLessonFacts &a, const TLessonFacts &b)
{
    if (!a.Teachers || !b.Teachers)
        return false;
    for (int32_t t : *a.Teachers)
        if (b.Teachers->Contains(t))
            return true;
    return false;
}

class TSlotSwap
{
public:
    TSlotSwap(TIndividual &ind, TPeriodType type, int steps)
        : ind_(ind), rs_(*ind.RuleStore),
          type_(type), c_{ind, rs_, rs_.GetFirstPeriodIndex(type), rs_.GetLastPeriodIndex(type), steps, {}},
          journal_(ind)
    {
    }

    int32_t Run()
    {
        if (c_.First < 1 || c_.Last < c_.First)
            return 0;
        rowrepair::BeginPinNotes(ind_);
        int32_t placed = 0;
        for (int32_t classId : rs_.RunClassOrder) {
            TClassInfo *info = nullptr;
            if (!rs_.TryGetClassInfo(classId, info))
                continue;
            for (int32_t lesson : info->LessonOrder) {
                int32_t group;
                if (rs_.TryGetLessonMergedGroup(lesson, group) || rs_.TryGetLessonCrossGroup(lesson, group))
                    continue;
                for (int32_t missing = ind_.GetUnplacedCount(lesson, type_); missing > 0 && c_.Budget > 0;) {
                    if (!PlaceOne(lesson))
                        break;
                    const int32_t now = ind_.GetUnplacedCount(lesson, type_);
                    placed += missing - now;
                    missing = now;
                }
                if (c_.Budget <= 0)
                    return placed;
            }
        }
        return placed;
    }

private:
    TIndividual &ind_;
    const TClassManager &rs_;
    TPeriodType type_;
    rowrepair::TRepairContext c_;
    std::vector<TMove> moves_;
    std::vector<int32_t> members_; // of the unit joining
    TGeneJournal journal_;         // of the chain being tried

    // A missing block goes in whole; any other missing period alone.
    int32_t UnitLength(int32_t lesson) const
    {
        int32_t blocks, length;
        if (!TryGetBuiltBlocks(rs_, lesson, type_, blocks, length) ||
            ind_.GetUnplacedCount(lesson, type_) < length)
            return 1;
        return CountLessonBlocks(ind_, lesson, type_, length) < blocks ? length : 1;
    }

    int32_t Row(const TLessonFacts &f) const { return rs_.GetGeneIndex(f.ClassIndex, 1, 1); }
    int32_t At(int32_t row, int32_t day, int32_t period) const
    {
        return row + (day - 1) * rs_.PeriodsPerDay + period - 1;
    }

    // A run of `length` from the start does not run across the lunch break
    // when blocks may not.
    bool RunFits(int32_t start, int32_t length) const
    {
        if (start < c_.First || start + length - 1 > c_.Last)
            return false;
        return RunStaysInBreaks(rs_, start, length);
    }

    // The missing unit at each cell it may take, its cells' lessons
    // swapped with those of every other run of cells: runs of its own
    // length first, then one cell longer, so a block beside it can move
    // across whole.
    bool PlaceOne(int32_t lesson)
    {
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        if (!f || f->ClassIndex < 0)
            return false;
        const int32_t unit = UnitLength(lesson);
        const int32_t row = Row(*f);
        for (int32_t length = unit; length <= unit + 1; ++length)
            for (int32_t da = 1; da <= rs_.DayCount; ++da) {
                if (ind_.ExceedsLessonDailyMax(lesson, da, unit))
                    continue;
                for (int32_t pa = c_.First; pa + length - 1 <= c_.Last; ++pa) {
                    if (!RunFits(pa, length))
                        continue;
                    for (int32_t target = pa; target + unit <= pa + length; ++target)
                        if (MayStand(lesson, row, da, target, unit) &&
                            SwapWithAny(lesson, *f, row, TWindows{da, pa, 0, 0, length, target, unit}))
                            return true;
                }
            }
        return false;
    }

    bool SwapWithAny(int32_t lesson, const TLessonFacts &f, int32_t row, TWindows w)
    {
        for (w.DayB = 1; w.DayB <= rs_.DayCount; ++w.DayB)
            for (w.StartB = c_.First; w.StartB + w.Length - 1 <= c_.Last; ++w.StartB) {
                if (c_.Budget <= 0)
                    return false;
                if ((w.DayB == w.DayA && w.StartB + w.Length > w.StartA && w.StartA + w.Length > w.StartB) ||
                    !RunFits(w.StartB, w.Length) || !RowAllows(row, w))
                    continue;
                if (TrySwap(lesson, f, row, w))
                    return true;
            }
        return false;
    }

    // A lesson of the missing one's class in a target cell crosses to the
    // other run, and what stands there in the class would come back onto
    // the target: that cell of the class must be free.
    bool RowAllows(int32_t row, const TWindows &w) const
    {
        for (int32_t p = w.Target; p < w.Target + w.Unit; ++p)
            if (ind_.Genes[size_t(At(row, w.DayA, p))] > 0 &&
                ind_.Genes[size_t(At(row, w.DayB, w.StartB + p - w.StartA))] != 0)
                return false;
        return true;
    }

    // The lesson's class has no forbidden or fixed cell in the run, and no
    // rule keeps the lesson out of it.
    bool MayStand(int32_t lesson, int32_t row, int32_t day, int32_t start, int32_t length) const
    {
        for (int32_t p = start; p < start + length; ++p) {
            int32_t ruleId, kind;
            if (ind_.Genes[size_t(At(row, day, p))] < 0 ||
                rs_.GetForbiddenReason(lesson, day, p, ruleId, kind))
                return false;
        }
        return true;
    }

    bool Moving(int32_t row, int32_t day, int32_t period) const
    {
        return std::any_of(moves_.begin(), moves_.end(), [&](const TMove &m) {
            return m.Row == row && m.Day == day && m.Period == period;
        });
    }

    // The lesson standing at the cell joins the chain, with the rest of its
    // block when it stands in one and with its merged group standing
    // there; false when it may not leave.
    bool Join(int32_t lesson, const TWindows &w, int32_t day, int32_t period)
    {
        const TLessonFacts *f = rs_.FindLessonFacts(lesson);
        if (!f || f->ClassIndex < 0)
            return false;
        if (Moving(Row(*f), day, period))
            return true;
        int32_t group, n;
        if (rs_.GetLessonCrossChainsAt(lesson, period, group, n))
            return false;
        int32_t from = period, to = period;
        while (from > c_.First && ind_.IsLessonAt(lesson, day, from - 1))
            --from;
        while (to < c_.Last && ind_.IsLessonAt(lesson, day, to + 1))
            ++to;
        // A run moves whole when it lies in the swapped cells.
        int32_t toDay, toPeriod;
        const bool wholeRun =
            from < to && w.Across(day, from, toDay, toPeriod) && w.Across(day, to, toDay, toPeriod);
        members_.assign(1, lesson);
        if (rs_.GetLessonMergedRequiredAt(lesson, period, group, n)) {
            // A merged group crosses whole, every member at once.
            const TMergedGroup *g = rs_.FindMergedGroup(group);
            if (!g || (from < to && !wholeRun))
                return false;
            members_.assign(g->Members.begin(), g->Members.end());
            for (int32_t m : members_)
                for (int32_t p = from; p <= to; ++p)
                    if (!ind_.IsLessonAt(m, day, p))
                        return false;
        } else if (!wholeRun) {
            if (rowrepair::IsPinned(c_, lesson, day, period, type_))
                return false;
            from = to = period;
        }
        for (int32_t m : members_) {
            const TLessonFacts *mf = m == lesson ? f : rs_.FindLessonFacts(m);
            if (!mf || mf->ClassIndex < 0)
                return false;
            const int32_t row = Row(*mf);
            for (int32_t p = from; p <= to; ++p) {
                if (!rs_.IsRunClass(mf->ClassId) || rs_.IsLessonLocked(m) ||
                    rowrepair::IsKeptOrFixedAt(c_, m, day, p))
                    return false;
                if (Moving(row, day, p))
                    continue;
                if (moves_.size() >= kMostMoves || !w.Across(day, p, toDay, toPeriod))
                    return false;
                moves_.push_back(TMove{m, row, day, p, toDay, toPeriod, ind_.IsFixedPlacement(m, day, p)});
            }
        }
        return true;
    }

    // What keeps a lesson of `f` (in `row`) out of the cell joins the
    // chain: its class's lesson there, the lessons of its teachers and of
    // its place when that holds one class at a time.
    bool JoinRivals(int32_t lesson, const TLessonFacts &f, int32_t row, const TWindows &w, int32_t day,
                    int32_t period)
    {
        // The lesson's own period there moves across like any other.
        const int32_t g = ind_.Genes[size_t(At(row, day, period))];
        if (g < 0 || (g > 0 && !Join(g, w, day, period)))
            return false;
        int32_t capacity = 0;
        const bool onePlace =
            f.PlaceId > 0 && (!rs_.TryGetPlaceCapacity(f.PlaceId, capacity) || capacity <= 1);
        for (int32_t other : ind_.SlotLessons[size_t(day)][size_t(period)]) {
            if (other <= 0 || other == lesson || !ind_.IsLessonAt(other, day, period))
                continue;
            const TLessonFacts *o = rs_.FindLessonFacts(other);
            if (o && (ShareTeacher(f, *o) || (onePlace && o->PlaceId == f.PlaceId)) &&
                !Join(other, w, day, period))
                return false;
        }
        return true;
    }

    bool TrySwap(int32_t lesson, const TLessonFacts &f, int32_t row, const TWindows &w)
    {
        // every pair of runs tried counts, refused at once or not, so the
        // steps bound the swaps' time as they promise
        --c_.Budget;
        moves_.clear();
        for (int32_t p = w.Target; p < w.Target + w.Unit; ++p)
            if (!JoinRivals(lesson, f, row, w, w.DayA, p))
                return false;
        // Each lesson joining asks what stands in its way where it goes;
        // none may land where the missing lesson goes or clash with it.
        for (size_t i = 0; i < moves_.size(); ++i) {
            --c_.Budget;
            const TMove m = moves_[i];
            const TLessonFacts *mf = rs_.FindLessonFacts(m.Lesson);
            if (!mf)
                return false;
            if (w.InTarget(m.ToDay, m.ToPeriod) &&
                (m.Row == row || ShareTeacher(f, *mf) || (f.PlaceId > 0 && mf->PlaceId == f.PlaceId)))
                return false;
            if (!JoinRivals(m.Lesson, *mf, m.Row, w, m.ToDay, m.ToPeriod))
                return false;
        }
        journal_.Clear();
        for (const TMove &m : moves_)
            Write(At(m.Row, m.Day, m.Period), 0, m.Marked);
        bool ok = true;
        for (size_t i = 0; ok && i < moves_.size(); ++i) {
            const TMove &m = moves_[i];
            ok = rowrepair::Fits(c_, m.Lesson, m.ToDay, m.ToPeriod);
            if (ok)
                Write(At(m.Row, m.ToDay, m.ToPeriod), m.Lesson, m.Marked);
        }
        for (int32_t p = w.Target; ok && p < w.Target + w.Unit; ++p) {
            ok = rowrepair::Fits(c_, lesson, w.DayA, p);
            if (ok)
                Write(At(row, w.DayA, p), lesson, w.Unit > 1);
        }
        if (!ok)
            journal_.Rollback();
        return ok;
    }

    void Write(int32_t index, int32_t value, bool marked) { journal_.Write(index, value, marked); }
};

} // namespace

int32_t PlaceBySlotSwaps(TIndividual &ind, TPeriodType type, int steps)
{
    if (!ind.RuleStore)
        return 0;
    return TSlotSwap(ind, type, steps).Run();
}

} // namespace engine
