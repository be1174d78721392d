#pragma once
// Set tests shared by the two forms of the mutual-exclusion check. Sets are
// sorted lesson ids.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>

#include "engine/rules/ClassInfo.h"
#include "engine/rules/TimeModel.h"

namespace engine::mutexsets
{

using Ids = std::span<const int32_t>;

inline bool Has(Ids set, int32_t v)
{
    if (set.size() <= 8) {
        for (int32_t x : set)
            if (x == v)
                return true;
        return false;
    }
    return std::binary_search(set.begin(), set.end(), v);
}

// First member of the smaller set found in the other one.
inline bool Meets(Ids a, Ids b, int32_t &x)
{
    x = 0;
    if (a.empty() || b.empty())
        return false;
    Ids walk = a.size() < b.size() ? a : b;
    Ids probe = a.size() < b.size() ? b : a;
    for (int32_t v : walk)
        if (Has(probe, v)) {
            x = v;
            return true;
        }
    return false;
}

// A member y of rule other than `except` that is in occupants.
inline bool Partner(Ids rule, Ids occupants, int32_t except, int32_t &y, Ids together = {})
{
    if (rule.empty() || occupants.empty())
        return false;
    Ids walk = rule.size() < occupants.size() ? rule : occupants;
    Ids probe = rule.size() < occupants.size() ? occupants : rule;
    for (int32_t v : walk)
        if (v != except && Has(probe, v) && !Has(together, v)) {
            y = v;
            return true;
        }
    return false;
}

// Some member of `rule` stands at another period of the day.
inline bool PartnerElsewhereInDay(const TTimeTable &table, Ids rule, int32_t except, int32_t day,
                                  int32_t period, int32_t &y)
{
    const auto &row = table[size_t(day)];
    for (int32_t v : rule) {
        if (v == except)
            continue;
        for (size_t q = 1; q < row.size(); ++q)
            if (int32_t(q) != period && row[q].Contains(v)) {
                y = v;
                return true;
            }
    }
    return false;
}

// The slot group a two-group rule links to s, or none when s lies in neither.
inline const TSlotSet *LinkedSlotGroup(const TUnifiedExclusion &e, const TTimeSlot &s)
{
    if (e.SlotGroups.size() < 2)
        return nullptr;
    if (e.SlotGroups[0].Contains(s))
        return &e.SlotGroups[1];
    if (e.SlotGroups[1].Contains(s))
        return &e.SlotGroups[0];
    return nullptr;
}

inline bool GroupElsewhereInDay(const TTimeTable &table, Ids group, int32_t day, int32_t period)
{
    int32_t y;
    return PartnerElsewhereInDay(table, group, INT32_MIN, day, period, y);
}

// A lesson of `side` among the candidates and a different lesson of `other`
// among the occupants, members standing together aside.
inline bool CrossPairAtSlot(Ids side, Ids c, Ids other, Ids o, Ids together)
{
    int32_t x = 0;
    if (!Meets(side, c, x))
        return false;
    const bool second = std::any_of(c.begin(), c.end(), [&](int32_t v) { return v != x && Has(side, v); });
    for (int32_t y : o)
        if ((y != x || second) && Has(other, y) && !Has(together, y))
            return true;
    return false;
}

// The side of a form-5 rule the candidates break it from at (day, period):
// 0 none, 1 the first group, 2 the second. A rule over the whole school
// counts the slot's other occupants too; inside a class they cannot share
// the period.
inline int WeekGroupBreak(const TUnifiedExclusion &e, const TTimeTable &table, Ids c, Ids o, int32_t day,
                          int32_t period, Ids together)
{
    if (!e.Days.Contains(day) || e.LessonGroups.size() < 2)
        return 0;
    const Ids a = e.LessonGroups[0].Items(), b = e.LessonGroups[1].Items();
    int32_t x = 0;
    if (Meets(a, c, x) && (GroupElsewhereInDay(table, b, day, period) ||
                           (e.SchoolWide && CrossPairAtSlot(a, c, b, o, together))))
        return 1;
    if (Meets(b, c, x) && (GroupElsewhereInDay(table, a, day, period) ||
                           (e.SchoolWide && CrossPairAtSlot(b, c, a, o, together))))
        return 2;
    return 0;
}

} // namespace engine::mutexsets
