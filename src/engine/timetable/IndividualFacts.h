/*
 * Answers questions about a lesson or merged group by turning its id into an index of the run's
 * numbering and reading a flat array there. NumberingFits guards these reads; when it fails, or
 * the numbering does not list the lesson, the question goes to the store. FactsOf copes with a
 * missing store, but the cap lookups and MergedRequiredOf need RuleStore set once they fall
 * through.
 */
#pragma once
// TIndividual's lookups of lesson facts and limits, inline for the set-gene
// core and the placement checks that ask them for every cell they try. While
// the store keeps the revision its numbering was taken at, the answers come
// from the numbering's arrays; otherwise from the store itself.

#include "engine/rules/ClassManager.h"
#include "engine/timetable/Individual.h"

namespace engine
{

inline bool TIndividual::NumberingFits() const
{
    // The store pointer is compared as well as the revision, because two stores can stand at the
    // same revision number.
    return numbering_ && RuleStore && numbering_->Store == RuleStore &&
           numbering_->Revision == RuleStore->Revision();
}

inline std::shared_ptr<const TRunNumbering> TIndividual::FittingNumbering() const
{
    // Shared ownership keeps the arrays alive for the caller even if this timetable takes a new
    // numbering meanwhile.
    return NumberingFits() ? numbering_ : nullptr;
}

inline const TLessonFacts *TIndividual::FactsOf(int32_t lessonId) const
{
    if (!RuleStore)
        return nullptr;
    if (NumberingFits()) {
        const int32_t i = numbering_->Lessons->IndexOf(lessonId);
        if (i >= 0)
            return numbering_->LessonFacts[size_t(i)];
    }
    return RuleStore->FindLessonFacts(lessonId);
}

inline int32_t TIndividual::MergedRequiredOf(int32_t groupId, TPeriodType type) const
{
    if (NumberingFits()) {
        const int32_t g = numbering_->MergedGroups->IndexOf(groupId);
        const int at = TScheduledSlotMap::Position(type);
        // Three counts per group, one for each scheduled type: group index 2 at type position 1
        // reads entry 7. An unknown group or a type without a position needs nothing.
        return g < 0 || at < 0 ? 0 : numbering_->MergedRequired[size_t(g) * 3 + size_t(at)];
    }
    int32_t n;
    RuleStore->GetMergedGroupRequired(groupId, type, n);
    return n;
}

// True only when the lesson's merged group requires periods of the type found at this period.
// Callers should read groupId only after a true answer, since it is left unwritten for a lesson
// outside merged groups.
inline bool TIndividual::MergedRequiredAt(int32_t lessonId, int32_t period, int32_t &groupId,
                                          int32_t &n) const
{
    if (NumberingFits())
        if (const int32_t i = numbering_->Lessons->IndexOf(lessonId); i >= 0) {
            n = 0;
            const int32_t group = numbering_->LessonMergedGroups[size_t(i)];
            TPeriodType t;
            if (group <= 0)
                return false;
            groupId = group;
            if (!RuleStore->GetPeriodTypeOfIndex(period, t))
                return false;
            n = MergedRequiredOf(group, t);
            return n > 0;
        }
    const TLessonFacts *f = FactsOf(lessonId);
    if (!f || f->MergedGroup <= 0) {
        n = 0;
        return false;
    }
    return RuleStore->GetLessonMergedRequiredAt(lessonId, period, groupId, n);
}

namespace detail
{
// The entry of a lesson at a day or period in a numbering's per-lesson rows,
// or -1 when the numbering cannot answer.
inline int64_t LimitEntry(const TRunNumbering &n, int32_t lessonId, int32_t key, int32_t last)
{
    // Refusing keys outside 1..last keeps a bad day or period from reading a neighbouring lesson's
    // row.
    if (key < 1 || key > last)
        return -1;
    const int32_t i = n.Lessons->IndexOf(lessonId);
    // Rows are last + 1 long so that the key indexes directly: lesson index 3 on day 2 of 5 gives
    // 3 * 6 + 2 = 20. The product is taken in 64 bits.
    return i < 0 ? -1 : int64_t(i) * (last + 1) + key;
}
} // namespace detail

inline int32_t TIndividual::LessonDayCapOf(int32_t lessonId, int32_t day) const
{
    // The row width is the numbering's own Days, which its arrays were laid out with, not this
    // timetable's days_.
    if (NumberingFits())
        if (const int64_t at = detail::LimitEntry(*numbering_, lessonId, day, numbering_->Days); at >= 0)
            return numbering_->LessonDayCaps[size_t(at)];
    return RuleStore->GetLessonDayCap(lessonId, day);
}

inline int32_t TIndividual::TeacherDayCapOf(int32_t lessonId, int32_t day) const
{
    if (NumberingFits())
        if (const int64_t at = detail::LimitEntry(*numbering_, lessonId, day, numbering_->Days); at >= 0)
            return numbering_->TeacherDayCaps[size_t(at)];
    return RuleStore->GetTeacherDayCap(lessonId, day);
}

inline int32_t TIndividual::LessonPeriodCapOf(int32_t lessonId, int32_t period) const
{
    if (NumberingFits())
        if (const int64_t at = detail::LimitEntry(*numbering_, lessonId, period, numbering_->Periods);
            at >= 0)
            return numbering_->LessonPeriodCaps[size_t(at)];
    return RuleStore->GetLessonPeriodCap(lessonId, period);
}

inline int32_t TIndividual::TeacherPeriodCapOf(int32_t lessonId, int32_t period) const
{
    if (NumberingFits())
        if (const int64_t at = detail::LimitEntry(*numbering_, lessonId, period, numbering_->Periods);
            at >= 0)
            return numbering_->TeacherPeriodCaps[size_t(at)];
    return RuleStore->GetTeacherPeriodCap(lessonId, period);
}

inline int32_t TIndividual::LessonDailyMaxOf(int32_t lessonId) const
{
    if (NumberingFits())
        if (const int32_t i = numbering_->Lessons->IndexOf(lessonId); i >= 0)
            return numbering_->LessonDailyMax[size_t(i)];
    return RuleStore->GetLessonDailyMax(lessonId);
}

} // namespace engine
