#pragma once
// Every teacher's occupancy over the week in flat arrays: lessons per teacher,
// day and period, and busy periods per teacher and day. Teachers are numbered
// by the timetable's TRunNumbering; a copy is a few vector copies.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/timetable/RunNumbering.h"

namespace engine
{

class TTeacherLoadTable
{
public:
    void Bind(std::shared_ptr<const TRunNumbering> numbering, int32_t days, int32_t periods);
    void clear();
    // No teacher has a lesson anywhere.
    bool empty() const { return busySlots_ == 0; }
    // 1 when the teacher has a lesson somewhere in the week.
    size_t count(int32_t teacherId) const;
    bool operator==(const TTeacherLoadTable &o) const;

    // Writes by teacher index (from the numbering), day and period from 1.
    void Add(int32_t teacher, int32_t day, int32_t period);
    void Remove(int32_t teacher, int32_t day, int32_t period);

    // Queries by teacher id; a teacher the numbering does not know has nothing.
    int32_t LessonsAt(int32_t teacherId, int32_t day, int32_t period) const;
    // Periods of the day with at least one lesson.
    int32_t DayCount(int32_t teacherId, int32_t day) const;
    // Lessons at the period over the week.
    int32_t PeriodCount(int32_t teacherId, int32_t period) const;
    // Days (bit d) with a lesson in periods first..last.
    uint64_t BusyDays(int32_t teacherId, int32_t first, int32_t last) const;
    // The most periods a day the teacher's planned hours allow; -1 for none.
    int32_t DailyCap(int32_t teacherId) const;

    int32_t IndexOf(int32_t teacherId) const
    {
        return numbering_ ? numbering_->Teachers->IndexOf(teacherId) : -1;
    }
    int32_t DayCountAt(int32_t teacher, int32_t day) const
    {
        return dayBusy_[size_t(teacher) * size_t(days_) + size_t(day - 1)];
    }
    // Lessons at the slot, by teacher index.
    int32_t LessonsAtIndex(int32_t teacher, int32_t day, int32_t period) const
    {
        return lessons_[SlotIndex(teacher, day, period)];
    }
    // Busy periods of the day once the teacher also teaches at the slot: a
    // period already taught is not counted again.
    int32_t DayCountWith(int32_t teacherId, int32_t day, int32_t period) const
    {
        return DayCount(teacherId, day) + (LessonsAt(teacherId, day, period) == 0 ? 1 : 0);
    }
    int32_t DayCountWithAt(int32_t teacher, int32_t day, int32_t period) const
    {
        return DayCountAt(teacher, day) + (LessonsAtIndex(teacher, day, period) == 0 ? 1 : 0);
    }
    // Lessons at the period over the week, by teacher index.
    int32_t PeriodCountAt(int32_t teacher, int32_t period) const
    {
        int32_t n = 0;
        for (int32_t d = 1; d <= days_; ++d)
            n += lessons_[SlotIndex(teacher, d, period)];
        return n;
    }
    int32_t DailyCapAt(int32_t teacher) const { return numbering_->TeacherDailyCaps[size_t(teacher)]; }
    // The numbering the teacher indices refer to.
    const TRunNumbering *Numbering() const { return numbering_.get(); }

private:
    size_t SlotIndex(int32_t teacher, int32_t day, int32_t period) const
    {
        return (size_t(teacher) * size_t(days_) + size_t(day - 1)) * size_t(periods_) + size_t(period - 1);
    }
    bool InWeek(int32_t day, int32_t period) const
    {
        return day >= 1 && day <= days_ && period >= 1 && period <= periods_;
    }

    std::shared_ptr<const TRunNumbering> numbering_;
    int32_t days_ = 0;
    int32_t periods_ = 0;
    std::vector<uint16_t> lessons_; // [teacher][day][period]
    std::vector<uint8_t> dayBusy_;  // [teacher][day]
    int32_t busySlots_ = 0;
};

} // namespace engine
