#pragma once
// The part of the week the exact stage frees, as clauses: the lessons of the
// chosen classes leave their cells (fixed ones stay) and each cell a lesson
// may take becomes a variable. Every cell is first asked of the timetable's
// own placement check against the rest of the week, which stays as it
// stands; what the freed lessons owe one another is written as clauses:
// one lesson per class cell, the pairs the placement check refuses at one
// slot, each lesson's periods per type, whole blocks, merged groups
// together, chains of classes back to back, daily maxima, the lesson and teacher limits and the places'
// capacity. On top come counts the solver could not find by itself: how
// many cells of each type a class and a teacher fill in all. Where that is
// every cell they have, each of those cells must be filled, which settles
// a week without slack at once instead of by trying every arrangement.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "engine/base/PeriodType.h"

namespace engine
{

class TClassManager;
class TExactClauses;
class TIndividual;

class TExactEncoding
{
public:
    // classes: run classes whose lessons are freed; held: lessons that keep
    // their cells (the ones the pre-run check names).
    TExactEncoding(const TIndividual &from, std::span<const int32_t> classes,
                   std::span<const TPeriodType> types, std::span<const int32_t> held);
    ~TExactEncoding();
    TExactEncoding(const TExactEncoding &) = delete;
    TExactEncoding &operator=(const TExactEncoding &) = delete;

    // False when `stop` answered true before the clauses were all written.
    bool Write(TExactClauses &clauses, const std::function<bool()> &stop);
    // The week with the solver's answer laid into the freed cells.
    std::unique_ptr<TIndividual> Decode(TExactClauses &clauses) const;
    int32_t FreedLessonCount() const { return int32_t(lessons_.size()); }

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

    void ChooseLessons(std::span<const int32_t> classes, std::span<const int32_t> held);
    void Strip();
    void MakeCells(TExactClauses &c);
    void WriteCounts(TExactClauses &c) const;
    void WriteClassCells(TExactClauses &c) const;
    void WriteGroups(TExactClauses &c) const;
    bool WritePairs(TExactClauses &c, const std::function<bool()> &stop);
    void NoteDoubling(const TClassManager &rs, int32_t a, int32_t b);
    void WriteBlocks(TExactClauses &c) const;
    // The cell of a run's link k at a day and period.
    using TCellOfRun = std::function<const TCell *(int32_t, int32_t, int32_t)>;
    // `runs` runs of `length` cells of `type` within one part of a day each,
    // none overlapping another on its day.
    void WriteRunStarts(TExactClauses &c, TPeriodType type, int32_t runs, int32_t length,
                        const TCellOfRun &cellOf) const;
    void WriteChains(TExactClauses &c) const;
    void WriteDayLimits(TExactClauses &c) const;
    // A variable per slot that holds when the teacher teaches there, freed
    // lessons only; made once, for the limits and the counts.
    using TSlotVars = std::map<std::pair<int32_t, int32_t>, int32_t>;
    const TSlotVars &TeacherSlots(TExactClauses &c, int32_t teacher);
    void WriteFills(TExactClauses &c);
    void WriteTeacherLimits(TExactClauses &c);
    void WritePlaces(TExactClauses &c) const;

    const TIndividual &from_;
    std::vector<TPeriodType> types_;
    std::unique_ptr<TIndividual> stripped_;
    std::vector<TLesson> lessons_;
    std::map<int32_t, TSlotVars> teacherSlots_;
    // teachers the placement check lets teach two freed lessons at once
    std::set<int32_t> doubling_;
};

} // namespace engine
