#pragma once
// The period types of a school day and the small sets and lists of them;
// below every other part of the scheduler, so the slot tables can use them.

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine
{

enum TPeriodType : uint8_t {
    ptMorningReading = 0, // 早读
    ptRegular = 1,        // 正课: morning, afternoon and evening together
    ptMorning = 2,        // 上午
    ptAfternoon = 3,      // 下午
    ptEvening = 4,        // 晚上
    ptNightStudy = 5,     // 晚修
    ptAny = 6,            // no particular type
};
constexpr int kPeriodTypeCount = 7;

// A set of period types as a bit mask.
struct TPeriodTypeSet {
    uint8_t Bits = 0;
    void Include(TPeriodType t) { Bits |= uint8_t(1u << t); }
    bool Contains(TPeriodType t) const { return (Bits >> t) & 1u; }
    bool operator==(const TPeriodTypeSet &o) const { return Bits == o.Bits; }
};

// An ordered list of at most three period types (no allocation).
struct TPeriodTypeList {
    std::array<TPeriodType, 3> Items{};
    int Count = 0;
    void Add(TPeriodType t) { Items[size_t(Count++)] = t; }
    const TPeriodType *begin() const { return Items.data(); }
    const TPeriodType *end() const { return Items.data() + Count; }
};

// The three types the scheduler plans and places, in their fixed order.
constexpr std::array<TPeriodType, 3> kScheduledTypes = {ptMorningReading, ptRegular, ptNightStudy};

} // namespace engine
