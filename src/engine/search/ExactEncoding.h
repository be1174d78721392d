#pragma once
// The part of the week the exact stage frees, as clauses: the lessons of the
// chosen classes leave their cells (fixed ones stay) and each cell a lesson
// may take becomes a variable. Every cell is first asked of the timetable's
// own placement check against the rest of the week, which stays as it
// stands; what the freed lessons owe one another is written as clauses:
// one lesson per class cell, the pairs the placement check refuses at one
// slot, each lesson's periods per type, whole blocks, merged groups
// together, chains of classes back to back, daily maxima, the lesson and
// teacher limits and the places' capacity. On top come counts the solver
// could not find by itself: how many cells of each type a class and a
// teacher fill in all. Where that is every cell they have, each of those
// cells must be filled, which settles a week without slack at once instead
// of by trying every arrangement.
//
// What a lesson must reach is asked, not written: a goal per lesson and
// type says "at least k periods that count" (a block not standing whole
// does not count), assumed at its target (the plan, or what the pre-run
// check leaves room for). When the goals have no answer together, the
// solver names the goals it could not meet, and one of them is lowered by
// a period; everything else stays a rule. Once the lowered goals have an
// answer, what they give up in all is bounded ever lower until no answer
// is left: only the periods no week can hold are given up.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "engine/base/PeriodType.h"
#include "engine/rules/PlanShortfall.h"

namespace engine
{

class TClassManager;
class TExactClauses;
class TIndividual;

class TExactEncoding
{
public:
    // classes: run classes whose lessons are freed; shortfalls: what the
    // pre-run check finds no room for, left out of the lessons' targets.
    TExactEncoding(const TIndividual &from, std::span<const int32_t> classes,
                   std::span<const TPeriodType> types, std::span<const TPlanShortfall> shortfalls);
    ~TExactEncoding();
    TExactEncoding(const TExactEncoding &) = delete;
    TExactEncoding &operator=(const TExactEncoding &) = delete;

    // The shortfalls given late, before Write: making the cells needs none,
    // and a part that stops there is spared finding them.
    void SetShortfalls(std::span<const TPlanShortfall> shortfalls)
    {
        shortfalls_.assign(shortfalls.begin(), shortfalls.end());
    }
    // Frees the lessons and makes a variable of each cell they may take, the
    // cheap first part of Write (which does it where it is not done). Past
    // `most` cells it stops, the encoding no longer to be written: only
    // CellCount, then over `most`, is to be asked. `least`: cells some
    // classes are known to free (a class freed with others frees no fewer),
    // so a part is known to pass `most` before all its cells are found.
    void MakeCells(TExactClauses &clauses, int64_t most = std::numeric_limits<int64_t>::max(),
                   const std::map<int32_t, int64_t> *least = nullptr);
    // False when `stop` answered true before the clauses were all written;
    // it is asked first once the cells are made, before the costly clauses.
    bool Write(TExactClauses &clauses, const std::function<bool()> &stop);
    // The week with the solver's answer laid into the freed cells.
    std::unique_ptr<TIndividual> Decode(TExactClauses &clauses) const;
    int32_t FreedLessonCount() const { return int32_t(lessons_.size()); }
    // The cells MakeCells made, held ones too (0 before it).
    int32_t CellCount() const { return cellCount_; }
    // The week it was built from, as literals of the freed cells: assumed,
    // they ask the solver what that week gives up.
    std::vector<int32_t> FromWeek() const;
    // The goals to assume, each at its target.
    std::vector<int32_t> Assumptions() const;
    // After no answer: lowers by a period one goal among those the solver
    // names (one the search's week leaves short first, one outside a merged
    // group next); false when it names none, so nothing can be lowered.
    bool LowerFailedGoal(const TExactClauses &clauses);
    // Periods the goals were lowered by.
    int32_t Lowered() const { return lowered_; }
    // A literal per period a goal may fall short of its target by, each as
    // often as its type's weight in the penalty (over the weights' common
    // divisor): their count is what a week gives up, so bounding it asks
    // for a week that gives up less.
    std::vector<int32_t> ShortfallLiterals() const;
    // After Solved: the periods the answer's goals fall short of their
    // targets by.
    int32_t GivenUp(const TExactClauses &clauses) const;
    // Before MakeCells: each freed lesson whose units (blocks and single
    // periods) fit on days of their own stands so, one unit a day, as a
    // rule (see LessonUnits.h); and every goal is a rule at what the week
    // places of it, so the answer rearranges the week without placing more
    // (a week a teacher cannot hold whole has no answer at full goals).
    void SpreadLessons() { spread_ = true; }
    // After MakeCells, with SpreadLessons: the clumps of the week it starts
    // from that the freed part may take apart, and the lessons of its
    // classes whose clumps it cannot (too few days open to them with the
    // rest of the week held, or not freed).
    struct TSpreadReach {
        int32_t Clumps = 0;
        std::vector<int32_t> Stuck;
    };
    TSpreadReach SpreadReach() const;

private:
    struct TCell {
        int32_t Day = 0;
        int32_t Period = 0;
        TPeriodType Type = ptRegular;
        int32_t Var = 0;
        bool Held = false; // a fixed cell that stays
    };
    struct TLesson {
        int32_t Id = 0;
        int32_t ClassId = 0;
        int32_t Group = 0; // merged group, else 0
        int32_t Chain = 0; // chain of classes (cross-class group), else 0
        std::vector<TCell> Cells;
        const TCell *Find(int32_t day, int32_t period) const;
    };

    // A lesson's periods of one type that must count: the goal literal
    // AtLeast[k - 1] asks for at least k; Count is the counter of its cells.
    struct TGoal {
        size_t Lesson = 0;
        TPeriodType Type = ptRegular;
        int32_t Planned = 0;
        int32_t Target = 0; // lowered on the way
        int32_t Top = 0;    // the target as written
        std::vector<int32_t> AtLeast;
        std::vector<int32_t> Count;
        // The count of each day's cells (by day, cut as Count is), which
        // Count sums: the daily maxima bound them too.
        std::vector<std::vector<int32_t>> DayCount;
        // Written as a rule by days, a unit a day at most (a period, or a
        // whole block of DayMost): no counter (Count and DayCount are
        // empty), each AtLeast literal is True. 0: counted.
        int32_t DayMost = 0;
    };

    void ChooseLessons(std::span<const int32_t> classes);
    const TGoal *FindGoal(size_t lesson, TPeriodType type) const;
    // The lesson of the part with that id; null when it is not freed here.
    const TLesson *FindLesson(int32_t id) const;
    // The literal of the goal at its first target (0: none): the counts
    // that hold only while no goal is lowered are tied to it.
    int32_t TopGoal(size_t lesson, TPeriodType type) const;
    void Strip();
    void WriteGoals(TExactClauses &c);
    // A spread lesson of single periods held at its goal: at most one a
    // day, on at least Target days and no more than Planned.
    void WriteOnePerDay(TExactClauses &c, TGoal &g) const;
    // A spread lesson of whole blocks and single periods the week places
    // in full: a unit a day at most (a run that stands, or a cell alone),
    // on as many days as it has blocks and as it has singles, by counting
    // days instead of cells. False where it is not such a lesson (nothing
    // written).
    bool WriteBlocksPerDay(TExactClauses &c, TGoal &g);
    // Of the days (each a list of literals, at most one holding), at least
    // `least` and at most `most` hold one.
    void WriteDaysBetween(TExactClauses &c, const std::vector<std::vector<int32_t>> &days, int32_t least,
                          int32_t most) const;
    void WriteClassCells(TExactClauses &c) const;
    void WriteGroups(TExactClauses &c);
    bool WritePairs(TExactClauses &c, const std::function<bool()> &stop);
    void NoteDoubling(const TClassManager &rs, int32_t a, int32_t b);
    void WriteBlocks(TExactClauses &c);
    void WriteSpread(TExactClauses &c) const;
    // The periods a day may hold of a lesson spread over the days (a
    // block's, else one); 0 where it is not spread.
    int32_t SpreadDayCap(const TLesson &l, TPeriodType type) const;
    // For a lesson of more units than the days it may stand on (OpenDays),
    // those days, each to hold one (see LessonUnits.h); none for any other.
    std::vector<bool> DaysToFill(const TLesson &l, TPeriodType type) const;
    // The days the lesson may stand on in the type: those it has a cell on,
    // and for a merged group's member those every member has one on (none
    // when a member is not freed).
    std::vector<bool> OpenDays(const TLesson &l, TPeriodType type) const;
    // The cell of a run's link k at a day and period.
    using TCellOfRun = std::function<const TCell *(int32_t, int32_t, int32_t)>;
    // Runs of `length` cells of `type` within one part of a day, none
    // overlapping another on its day: a variable per run start that holds
    // only where the run stands whole. `byDay`, when given, receives each
    // day's run starts, and `firsts` their first periods.
    std::vector<int32_t> WriteRunStarts(TExactClauses &c, TPeriodType type, int32_t length,
                                        const TCellOfRun &cellOf,
                                        std::vector<std::vector<int32_t>> *byDay = nullptr,
                                        std::vector<std::vector<int32_t>> *firsts = nullptr) const;
    // The lesson's goal counts a period only while `blocks` runs stand.
    void TieRunsToGoal(TExactClauses &c, const std::vector<int32_t> &runCount, int32_t blocks, int32_t length,
                       size_t lesson, TPeriodType type) const;
    void WriteChains(TExactClauses &c) const;
    void WriteDayLimits(TExactClauses &c) const;
    // A variable per slot that holds when the teacher teaches there, freed
    // lessons only; made once, for the limits and the counts.
    using TSlotVars = std::map<std::pair<int32_t, int32_t>, int32_t>;
    const TSlotVars &TeacherSlots(TExactClauses &c, int32_t teacher);
    void WriteFills(TExactClauses &c);
    void WriteTeacherLimits(TExactClauses &c);
    void WritePlaces(TExactClauses &c) const;
    // Lessons a weekday exclusion keeps apart, not on one of its days together.
    void WriteWeekdayRules(TExactClauses &c) const;

    const TIndividual &from_;
    std::vector<TPeriodType> types_;
    std::unique_ptr<TIndividual> stripped_;
    std::vector<TLesson> lessons_;
    std::vector<TPlanShortfall> shortfalls_;
    std::vector<TGoal> goals_;
    int32_t lowered_ = 0;
    bool spread_ = false;
    bool cellsMade_ = false;
    bool cellsCut_ = false; // MakeCells stopped at its most
    std::vector<int32_t> classes_;
    int32_t cellCount_ = 0;
    // Each day's block starts of a lesson (index) in a type.
    std::map<std::pair<size_t, TPeriodType>, std::vector<std::vector<int32_t>>> dayRuns_;
    std::map<int32_t, TSlotVars> teacherSlots_;
    // teachers the placement check lets teach two freed lessons at once
    std::set<int32_t> doubling_;
};

} // namespace engine
