/*
 * Counts the lessons each teacher has in every slot of the week, in one flat array by teacher
 * index, day and period. Bind sizes and zeroes the arrays; Add and Remove then keep two tallies in
 * step, busy periods per teacher and day and busy slots overall, which change only when a slot's
 * count leaves or reaches zero. Add and Remove take a teacher's index, while the queries take an
 * id and look the index up.
 */
#include "engine/timetable/TeacherLoadTable.h"

#include <algorithm>

namespace engine
{

void TTeacherLoadTable::Bind(std::shared_ptr<const TRunNumbering> numbering, int32_t days, int32_t periods)
{
    numbering_ = std::move(numbering);
    days_ = std::max(days, 0);
    periods_ = std::max(periods, 0);
    // Reads the member, since the parameter has just been moved from.
    const size_t teachers = numbering_ ? size_t(numbering_->Teachers->Size()) : 0;
    lessons_.assign(teachers * size_t(days_) * size_t(periods_), 0);
    dayBusy_.assign(teachers * size_t(days_), 0);
    busySlots_ = 0;
}

void TTeacherLoadTable::clear()
{
    // No busy slot means every count is already zero, so the fill can be skipped.
    if (busySlots_ == 0)
        return;
    std::fill(lessons_.begin(), lessons_.end(), 0);
    std::fill(dayBusy_.begin(), dayBusy_.end(), 0);
    busySlots_ = 0;
}

size_t TTeacherLoadTable::count(int32_t teacherId) const
{
    const int32_t t = IndexOf(teacherId);
    if (t < 0)
        return 0;
    for (int32_t d = 1; d <= days_; ++d)
        if (DayCountAt(t, d) > 0)
            return 1;
    return 0;
}

bool TTeacherLoadTable::operator==(const TTeacherLoadTable &o) const
{
    if (busySlots_ != o.busySlots_ || days_ != o.days_ || periods_ != o.periods_)
        return false;
    // The same teacher numbering and week give the same layout, so the arrays compare directly.
    // The day tallies follow from them and need no check.
    if (numbering_ == o.numbering_ ||
        (numbering_ && o.numbering_ && numbering_->Teachers == o.numbering_->Teachers))
        return lessons_ == o.lessons_;
    // Different numberings: compare teacher by teacher.
    for (const TTeacherLoadTable *a : {this, &o}) {
        // Run both ways, so a teacher held by only one table is compared with the 0 that LessonsAt
        // gives for an unknown id.
        const TTeacherLoadTable *b = a == this ? &o : this;
        if (!a->numbering_)
            continue;
        for (int32_t t = 0; t < a->numbering_->Teachers->Size(); ++t) {
            const int32_t id = a->numbering_->Teachers->IdAt(t);
            for (int32_t d = 1; d <= days_; ++d)
                for (int32_t p = 1; p <= periods_; ++p)
                    if (a->lessons_[a->SlotIndex(t, d, p)] != b->LessonsAt(id, d, p))
                        return false;
        }
    }
    return true;
}

void TTeacherLoadTable::Add(int32_t teacher, int32_t day, int32_t period)
{
    // SetGene can pass -1 for a teacher the numbering does not hold; such a call changes nothing.
    if (teacher < 0 || !InWeek(day, period))
        return;
    uint16_t &n = lessons_[SlotIndex(teacher, day, period)];
    // Two lessons in one slot make the count 2 but one busy period; removing one of them leaves
    // the slot busy.
    if (n++ == 0) {
        ++dayBusy_[size_t(teacher) * size_t(days_) + size_t(day - 1)];
        ++busySlots_;
    }
}

void TTeacherLoadTable::Remove(int32_t teacher, int32_t day, int32_t period)
{
    if (teacher < 0 || !InWeek(day, period))
        return;
    uint16_t &n = lessons_[SlotIndex(teacher, day, period)];
    // The count is unsigned: decrementing 0 would wrap to 65535 and leave the slot looking busy.
    if (n == 0)
        return;
    if (--n == 0) {
        --dayBusy_[size_t(teacher) * size_t(days_) + size_t(day - 1)];
        --busySlots_;
    }
}

int32_t TTeacherLoadTable::LessonsAt(int32_t teacherId, int32_t day, int32_t period) const
{
    const int32_t t = IndexOf(teacherId);
    return t < 0 || !InWeek(day, period) ? 0 : lessons_[SlotIndex(t, day, period)];
}

int32_t TTeacherLoadTable::DayCount(int32_t teacherId, int32_t day) const
{
    const int32_t t = IndexOf(teacherId);
    return t < 0 || day < 1 || day > days_ ? 0 : DayCountAt(t, day);
}

int32_t TTeacherLoadTable::PeriodCount(int32_t teacherId, int32_t period) const
{
    const int32_t t = IndexOf(teacherId);
    if (t < 0 || period < 1 || period > periods_)
        return 0;
    // Adds up lessons, not days: two in one slot and one on another day give 3.
    int32_t n = 0;
    for (int32_t d = 1; d <= days_; ++d)
        n += lessons_[SlotIndex(t, d, period)];
    return n;
}

uint64_t TTeacherLoadTable::BusyDays(int32_t teacherId, int32_t first, int32_t last) const
{
    const int32_t t = IndexOf(teacherId);
    if (t < 0)
        return 0;
    first = std::max(first, 1);
    last = std::min(last, periods_);
    uint64_t busy = 0;
    // Bit d stands for day d and bit 0 stays clear, so days 1 and 3 give 2 + 8 = 10. The loop ends
    // at 63, as a 64-bit value cannot be shifted further.
    for (int32_t d = 1; d <= days_ && d < 64; ++d) {
        if (DayCountAt(t, d) == 0)
            continue;
        for (int32_t p = first; p <= last; ++p)
            if (lessons_[SlotIndex(t, d, p)] > 0) {
                busy |= uint64_t(1) << d;
                break;
            }
    }
    return busy;
}

int32_t TTeacherLoadTable::DailyCap(int32_t teacherId) const
{
    const int32_t t = IndexOf(teacherId);
    return t < 0 ? -1 : DailyCapAt(t);
}

} // namespace engine
