/*
 * Answers what the inline lookups could not: asks the rule store or IsPinned, notes the answer by
 * lesson index and cell, and returns it. A negative index is answered but not noted.
 */
#include "engine/builder/SpreadNotes.h"

#include "engine/builder/RowRelocation.h"
#include "engine/rules/ClassManager.h"
#include "engine/timetable/IndividualFacts.h"

namespace engine
{

TSpreadNotes::TSpreadNotes(const rowrepair::TRepairContext &c, TPeriodType type)
    : c_(c), genes_(c.Ind.Genes), type_(type), numbering_(c.Ind.FittingNumbering()), days_(c.Ind.Days()),
      periods_(c.Ind.Periods())
{
}

bool TSpreadNotes::AskClosed(int32_t i, int32_t lesson, int32_t day, int32_t period)
{
    int32_t ruleId = 0, kind = 0;
    const bool closed = c_.Rs.GetForbiddenReason(lesson, day, period, ruleId, kind);
    if (i >= 0) {
        // Sized at the first indexed question; IndexOf gives -1 without a numbering, so numbering_
        // is set here.
        if (closed_.empty())
            closed_.assign(size_t(numbering_->Lessons->Size()) * size_t(days_) * size_t(periods_), -1);
        closed_[At(i, day, period)] = closed ? 1 : 0;
    }
    return closed;
}

bool TSpreadNotes::AskPinned(int32_t i, int32_t lesson, int32_t day, int32_t period)
{
    const bool pinned = rowrepair::IsPinned(c_, lesson, day, period, type_);
    if (i >= 0) {
        if (epochs_.empty()) {
            epochs_.assign(size_t(numbering_->Lessons->Size()), 1);
            pinned_.assign(epochs_.size() * size_t(days_) * size_t(periods_), 0);
        }
        // The epoch sits above the answer bit: epoch 3 and pinned is stored as 7. Moved raises the
        // epoch, which makes the entry stale.
        pinned_[At(i, day, period)] = epochs_[size_t(i)] << 1 | (pinned ? 1u : 0u);
    }
    return pinned;
}

} // namespace engine
