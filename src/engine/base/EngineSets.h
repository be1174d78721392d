#pragma once
// Small ordered sets used throughout the engine. Sets here hold a handful to a
// few dozen members, so a sorted vector beats a node-based hash set on every
// operation the engine makes (probe, add, remove, walk) and iterates in a
// fixed order, which keeps runs with a fixed seed reproducible.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/TimeSlot.h"

namespace engine
{

// A vector of trivially copyable values that keeps its first N in place, so
// the many small sets of a timetable's indices do not reach the heap. The heap
// pointer shares its bytes with the in-place values.
template <typename T, int N> class TSmallVector
{
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(sizeof(T) * N >= sizeof(T *), "the in-place values must have room for the heap pointer");

public:
    TSmallVector() = default;
    TSmallVector(const TSmallVector &o) { Assign(o.data(), o.size_); }
    TSmallVector(TSmallVector &&o) noexcept { Steal(o); }
    TSmallVector &operator=(const TSmallVector &o)
    {
        if (this != &o)
            Assign(o.data(), o.size_);
        return *this;
    }
    TSmallVector &operator=(TSmallVector &&o) noexcept
    {
        if (this != &o) {
            Release();
            Steal(o);
        }
        return *this;
    }
    ~TSmallVector() { Release(); }

    T *data() { return OnHeap() ? heap_ : reinterpret_cast<T *>(inline_); }
    const T *data() const { return OnHeap() ? heap_ : reinterpret_cast<const T *>(inline_); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    T *begin() { return data(); }
    T *end() { return data() + size_; }
    const T *begin() const { return data(); }
    const T *end() const { return data() + size_; }
    void reserve(size_t n)
    {
        if (n <= cap_)
            return;
        T *grown = static_cast<T *>(::operator new(n * sizeof(T)));
        if (size_)
            std::memcpy(grown, data(), size_ * sizeof(T));
        if (OnHeap())
            ::operator delete(heap_);
        heap_ = grown;
        cap_ = uint32_t(n);
    }
    void InsertAt(size_t pos, const T &v)
    {
        if (size_ == cap_)
            reserve(size_t(cap_) * 2);
        T *d = data();
        std::memmove(d + pos + 1, d + pos, (size_ - pos) * sizeof(T));
        d[pos] = v;
        ++size_;
    }
    void EraseAt(size_t pos)
    {
        T *d = data();
        std::memmove(d + pos, d + pos + 1, (size_ - pos - 1) * sizeof(T));
        --size_;
    }
    bool operator==(const TSmallVector &o) const
    {
        return size_ == o.size_ && std::equal(begin(), end(), o.begin());
    }

private:
    bool OnHeap() const { return cap_ > uint32_t(N); }
    void Assign(const T *src, uint32_t n)
    {
        size_ = 0;
        reserve(n);
        if (n)
            std::memcpy(data(), src, n * sizeof(T));
        size_ = n;
    }
    void Steal(TSmallVector &o)
    {
        if (o.OnHeap()) {
            heap_ = o.heap_;
            cap_ = o.cap_;
            o.cap_ = N;
        } else if (o.size_) {
            std::memcpy(inline_, o.inline_, o.size_ * sizeof(T));
        }
        size_ = o.size_;
        o.size_ = 0;
    }
    void Release()
    {
        if (OnHeap())
            ::operator delete(heap_);
        cap_ = N;
        size_ = 0;
    }

    uint32_t size_ = 0;
    uint32_t cap_ = N;
    // Raw bytes, so values with member initialisers fit in the union.
    union {
        alignas(T) unsigned char inline_[sizeof(T) * N];
        T *heap_ = nullptr;
    };
};

template <typename T, typename Less = std::less<T>, int N = 6> class TSortedSet
{
public:
    using value_type = T;
    using const_iterator = const T *;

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
        const size_t at = LowerBound(v);
        if (at < items_.size() && items_.data()[at] == v)
            return false;
        items_.InsertAt(at, v);
        return true;
    }
    // Answers True when the value was a member.
    bool Remove(const T &v)
    {
        const size_t at = LowerBound(v);
        if (at == items_.size() || !(items_.data()[at] == v))
            return false;
        items_.EraseAt(at);
        return true;
    }
    void Clear() { items_.clear(); }
    void Reserve(size_t n) { items_.reserve(n); }
    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const T &operator[](int i) const { return items_.data()[i]; }
    std::span<const T> Items() const { return std::span<const T>(items_.data(), items_.size()); }
    void UnionWith(const TSortedSet &other)
    {
        for (const T &v : other)
            Add(v);
    }
    bool operator==(const TSortedSet &o) const { return items_ == o.items_; }

private:
    // std::lower_bound's answer without a branch per step: the sets of a
    // timetable's indices change on every gene written.
    size_t LowerBound(const T &v) const
    {
        size_t n = items_.size();
        if (n == 0)
            return 0;
        const T *first = items_.data(), *base = first;
        while (n > 1) {
            const size_t half = n / 2;
            base = Less()(base[half], v) ? base + half : base;
            n -= half;
        }
        return size_t(base - first) + (Less()(*base, v) ? 1 : 0);
    }

    TSmallVector<T, N> items_;
};

using TIntSet = TSortedSet<int32_t>;
using TSlotSet = TSortedSet<TTimeSlot, std::less<TTimeSlot>, 8>;

// "[1, 2, 3]"; a missing set reads "[nil]".
std::string IntSetText(const TIntSet *set);
// "[(1,2), (3,4)]"; a missing set reads "[nil]".
std::string SlotSetText(const TSlotSet *set);

} // namespace engine
