#pragma once
// Small ordered sets used throughout the engine. Sets here hold a handful to a
// few dozen members, so a sorted vector beats a node-based hash set on every
// operation the engine makes (probe, add, remove, walk) and iterates in a
// fixed order, which keeps runs with a fixed seed reproducible.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/TimeSlot.h"

namespace engine {

template <typename T, typename Less = std::less<T>>
class TSortedSet {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    TSortedSet() = default;
    TSortedSet(std::initializer_list<T> items)
    {
        for (const T &v : items)
            Add(v);
    }

    bool Contains(const T &v) const
    {
        // Linear probe for the common tiny sets, binary search otherwise.
        if (items_.size() <= 8) {
            for (const T &x : items_)
                if (x == v)
                    return true;
            return false;
        }
        return std::binary_search(items_.begin(), items_.end(), v, Less());
    }
    // Answers True when the value was not yet a member.
    bool Add(const T &v)
    {
        auto it = std::lower_bound(items_.begin(), items_.end(), v, Less());
        if (it != items_.end() && *it == v)
            return false;
        items_.insert(it, v);
        return true;
    }
    // Answers True when the value was a member.
    bool Remove(const T &v)
    {
        auto it = std::lower_bound(items_.begin(), items_.end(), v, Less());
        if (it == items_.end() || !(*it == v))
            return false;
        items_.erase(it);
        return true;
    }
    void Clear() { items_.clear(); }
    void Reserve(size_t n) { items_.reserve(n); }
    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const T &operator[](int i) const { return items_[static_cast<size_t>(i)]; }
    std::span<const T> Items() const { return items_; }
    void UnionWith(const TSortedSet &other)
    {
        for (const T &v : other.items_)
            Add(v);
    }
    bool operator==(const TSortedSet &o) const { return items_ == o.items_; }

private:
    std::vector<T> items_;
};

using TIntSet = TSortedSet<int32_t>;
using TSlotSet = TSortedSet<TTimeSlot>;

// "[1, 2, 3]"; a missing set reads "[nil]".
std::string IntSetText(const TIntSet *set);
// "[(1,2), (3,4)]"; a missing set reads "[nil]".
std::string SlotSetText(const TSlotSet *set);

} // namespace engine
