#pragma once
// Per-slot tables: flat storage indexed by day and period (both from 1), so
// the hot checks reach a slot's data with one multiply instead of a hash.

#include <array>
#include <vector>

#include "engine/base/EngineSets.h"
#include "engine/base/PeriodType.h"
#include "engine/base/TimeSlot.h"

namespace engine
{

template <typename T> class TSlotTable
{
public:
    // Keeps the entries whose slots still fit.
    void Resize(int days, int periods)
    {
        std::vector<T> next(size_t(days + 1) * size_t(periods + 1));
        for (int d = 1; d <= days && d <= days_; ++d)
            for (int p = 1; p <= periods && p <= periods_; ++p)
                next[size_t(d) * size_t(periods + 1) + size_t(p)] = std::move(cells_[Index(d, p)]);
        cells_ = std::move(next);
        days_ = days;
        periods_ = periods;
    }
    void Clear()
    {
        for (T &c : cells_)
            c = T();
    }
    bool InRange(int day, int period) const
    {
        return day >= 1 && day <= days_ && period >= 1 && period <= periods_;
    }
    // Caller checks InRange.
    T &At(int day, int period) { return cells_[Index(day, period)]; }
    const T &At(int day, int period) const { return cells_[Index(day, period)]; }
    int Days() const { return days_; }
    int Periods() const { return periods_; }

private:
    size_t Index(int day, int period) const { return size_t(day) * size_t(periods_ + 1) + size_t(period); }
    std::vector<T> cells_;
    int days_ = 0;
    int periods_ = 0;
};

// Per period type: a set of slots. A type is present when its set is not empty.
struct TTypeSlotMap {
    std::array<TSlotSet, kPeriodTypeCount> Sets;

    const TSlotSet *Find(int type) const
    {
        if (type < 0 || type >= kPeriodTypeCount || Sets[size_t(type)].IsEmpty())
            return nullptr;
        return &Sets[size_t(type)];
    }
    TSlotSet &Get(int type) { return Sets[size_t(type)]; }
    bool IsEmpty() const
    {
        for (const TSlotSet &s : Sets)
            if (!s.IsEmpty())
                return false;
        return true;
    }
    bool operator==(const TTypeSlotMap &) const = default;
};

// Per period type a period of the day can have (morning reading, regular,
// night study): a set of slots. The timetable's per-lesson and per-class
// indices use it, at less than half the size of a TTypeSlotMap.
struct TScheduledSlotMap {
    std::array<TSlotSet, 3> Sets;

    static int Position(int type)
    {
        switch (type) {
        case ptMorningReading:
            return 0;
        case ptRegular:
            return 1;
        case ptNightStudy:
            return 2;
        default:
            return -1;
        }
    }
    const TSlotSet *Find(int type) const
    {
        const int at = Position(type);
        if (at < 0 || Sets[size_t(at)].IsEmpty())
            return nullptr;
        return &Sets[size_t(at)];
    }
    // nullptr for a type no period has.
    TSlotSet *Slots(int type)
    {
        const int at = Position(type);
        return at < 0 ? nullptr : &Sets[size_t(at)];
    }
    bool IsEmpty() const
    {
        for (const TSlotSet &s : Sets)
            if (!s.IsEmpty())
                return false;
        return true;
    }
    bool operator==(const TScheduledSlotMap &) const = default;
};

} // namespace engine
