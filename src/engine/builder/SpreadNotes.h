#pragma once
// What the spreading moves ask of a lesson at a cell over and over, noted
// while the answer holds: whether a rule closes the cell to it (the rules stay
// as they are while a pass runs) and whether it stays at its cell
// (rowrepair::IsPinned, which reads the rules and the lesson's own cells
// alone: its answers hold until a write moves the lesson). The pass's writes
// go through the notes, so a lesson they move is asked again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/PeriodType.h"
#include "engine/builder/GeneJournal.h"
#include "engine/timetable/RunNumbering.h"

namespace engine
{

namespace rowrepair
{
struct TRepairContext;
}

class TSpreadNotes
{
public:
    // `c` names the timetable and the type's periods; it outlives the notes.
    TSpreadNotes(const rowrepair::TRepairContext &c, TPeriodType type);

    // The answers are looked up inline: the passes ask them for every cell
    // they try.
    bool Closed(int32_t lesson, int32_t day, int32_t period)
    {
        const int32_t i = IndexOf(lesson, day, period);
        if (i < 0 || closed_.empty())
            return AskClosed(i, lesson, day, period);
        const int8_t known = closed_[At(i, day, period)];
        return known < 0 ? AskClosed(i, lesson, day, period) : known == 1;
    }
    bool Pinned(int32_t lesson, int32_t day, int32_t period)
    {
        const int32_t i = IndexOf(lesson, day, period);
        if (i < 0 || epochs_.empty())
            return AskPinned(i, lesson, day, period);
        const uint32_t noted = pinned_[At(i, day, period)];
        return noted >> 1 == epochs_[size_t(i)] ? (noted & 1u) != 0 : AskPinned(i, lesson, day, period);
    }

    // A gene written to `journal`, and the writes after `mark` taken back.
    void Write(TGeneJournal &journal, int32_t index, int32_t value)
    {
        Moved(genes_[size_t(index)]);
        Moved(value);
        journal.Write(index, value, false);
    }
    void Rollback(TGeneJournal &journal, size_t mark)
    {
        // each lesson a taken-back write put in or took out of a cell
        for (size_t i = mark; i < journal.Size(); ++i) {
            Moved(journal.OldAt(i));
            Moved(genes_[size_t(journal.IndexAt(i))]);
        }
        journal.Rollback(mark);
    }

private:
    // The lesson's index in the notes, -1 for a lesson or cell they hold none of.
    int32_t IndexOf(int32_t lesson, int32_t day, int32_t period) const
    {
        if (lesson <= 0 || !numbering_ || day < 1 || day > days_ || period < 1 || period > periods_)
            return -1;
        return numbering_->Lessons->IndexOf(lesson);
    }
    size_t At(int32_t i, int32_t day, int32_t period) const
    {
        return (size_t(i) * size_t(days_) + size_t(day - 1)) * size_t(periods_) + size_t(period - 1);
    }
    void Moved(int32_t lesson)
    {
        if (lesson > 0 && !epochs_.empty())
            if (const int32_t i = numbering_->Lessons->IndexOf(lesson); i >= 0)
                ++epochs_[size_t(i)];
    }
    // The store asked, and the answer noted where the notes hold the lesson (`i`).
    bool AskClosed(int32_t i, int32_t lesson, int32_t day, int32_t period);
    bool AskPinned(int32_t i, int32_t lesson, int32_t day, int32_t period);

    const rowrepair::TRepairContext &c_;
    const std::vector<int32_t> &genes_;
    TPeriodType type_;
    std::shared_ptr<const TRunNumbering> numbering_;
    int32_t days_ = 0, periods_ = 0;
    std::vector<int8_t> closed_;   // by lesson index and cell: -1 not asked, else the answer
    std::vector<uint32_t> epochs_; // by lesson index: writes that moved it, from 1
    std::vector<uint32_t> pinned_; // by lesson index and cell: the epoch asked at and the answer, 0 none
};

} // namespace engine
