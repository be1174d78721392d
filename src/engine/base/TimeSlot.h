#pragma once
// A cell of the school week: day index and period index, both from 1.

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine
{

struct TTimeSlot {
    uint8_t Day = 0;
    uint8_t Period = 0;

    constexpr TTimeSlot() = default;
    constexpr TTimeSlot(int day, int period)
        : Day(static_cast<uint8_t>(day)), Period(static_cast<uint8_t>(period))
    {
    }

    constexpr bool operator==(const TTimeSlot &o) const { return Day == o.Day && Period == o.Period; }
    constexpr bool operator!=(const TTimeSlot &o) const { return !(*this == o); }
    // Ordered by day, then period.
    constexpr bool operator<(const TTimeSlot &o) const { return Key() < o.Key(); }
    // Day, then period, as one number.
    constexpr uint32_t Key() const { return (uint32_t(Day) << 8) | Period; }
    constexpr uint32_t Hash() const { return (uint32_t(Period) << 16) ^ Day; }
    std::string Text() const; // "(day,period)"
};

struct TTimeSlotHash {
    size_t operator()(const TTimeSlot &s) const { return s.Hash(); }
};

struct TTimeSlotComparer {
    // -1, 0 or 1: day first, then period.
    static int Compare(const TTimeSlot &left, const TTimeSlot &right)
    {
        if (left.Day != right.Day)
            return left.Day < right.Day ? -1 : 1;
        if (left.Period != right.Period)
            return left.Period < right.Period ? -1 : 1;
        return 0;
    }
};

// A lesson at a cell.
struct TCourseTimeSlot {
    uint32_t LessonId = 0;
    uint8_t Day = 0;
    uint8_t Period = 0;

    TCourseTimeSlot() = default;
    TCourseTimeSlot(uint32_t lesson, int day, int period)
        : LessonId(lesson), Day(static_cast<uint8_t>(day)), Period(static_cast<uint8_t>(period))
    {
    }
    bool operator==(const TCourseTimeSlot &o) const
    {
        return LessonId == o.LessonId && Day == o.Day && Period == o.Period;
    }
};

struct TCourseTimeSlotHash {
    size_t operator()(const TCourseTimeSlot &s) const
    {
        return (size_t(s.LessonId) * 397u) ^ (size_t(s.Period) << 16) ^ s.Day;
    }
};

} // namespace engine
