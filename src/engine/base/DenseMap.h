#pragma once
// TDenseMap: a map from id to value over a fixed numbering (TDenseIds), kept
// as one pre-sized array of values and one of presence flags. A timetable
// holds several of these and is copied often: copying one is two vector
// copies, and no write allocates a node. Ids outside the numbering still work
// (a small sorted side list), so a store that grows after the numbering was
// taken stays correct, only slower.
//
// The interface follows the standard maps where the engine uses them: find,
// end, count, at, operator[], erase, size, empty, clear, iteration in id
// order. An entry reads as {first, second}.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/DenseIds.h"

namespace engine
{

template <typename X> class TDenseMap
{
    template <bool Const> class TIter;

public:
    using mapped_type = X;
    using iterator = TIter<false>;
    using const_iterator = TIter<true>;

    TDenseMap() = default;
    explicit TDenseMap(std::shared_ptr<const TDenseIds> ids) { Bind(std::move(ids)); }

    // Empties the map and lays it out over the numbering.
    void Bind(std::shared_ptr<const TDenseIds> ids)
    {
        ids_ = std::move(ids);
        const size_t n = ids_ ? size_t(ids_->Size()) : 0;
        values_.clear();
        values_.resize(n);
        present_.assign(n, 0);
        extra_.clear();
        count_ = 0;
    }
    // Lays the map out over another numbering, keeping every entry.
    void Rebind(std::shared_ptr<const TDenseIds> ids)
    {
        TDenseMap next(std::move(ids));
        for (auto &&entry : *this)
            next[entry.first] = std::move(entry.second);
        *this = std::move(next);
    }
    const std::shared_ptr<const TDenseIds> &Numbering() const { return ids_; }

    size_t size() const { return count_ + extra_.size(); }
    bool empty() const { return size() == 0; }
    void clear()
    {
        for (size_t i = 0; i < present_.size() && count_ > 0; ++i)
            if (present_[i]) {
                values_[i] = X();
                present_[i] = 0;
                --count_;
            }
        extra_.clear();
    }

    // ---- by id ----------------------------------------------------------
    X *Find(int32_t id)
    {
        const int32_t i = IndexOf(id);
        if (i >= 0)
            return present_[size_t(i)] ? &values_[size_t(i)] : nullptr;
        auto it = ExtraAt(id);
        return it != extra_.end() && it->first == id ? &it->second : nullptr;
    }
    const X *Find(int32_t id) const { return const_cast<TDenseMap *>(this)->Find(id); }
    size_t count(int32_t id) const { return Find(id) ? 1 : 0; }
    X &at(int32_t id)
    {
        X *v = Find(id);
        if (!v)
            throw std::out_of_range("TDenseMap::at");
        return *v;
    }
    const X &at(int32_t id) const { return const_cast<TDenseMap *>(this)->at(id); }
    X &operator[](int32_t id)
    {
        const int32_t i = IndexOf(id);
        if (i >= 0) {
            if (!present_[size_t(i)]) {
                present_[size_t(i)] = 1;
                ++count_;
            }
            return values_[size_t(i)];
        }
        auto it = ExtraAt(id);
        if (it == extra_.end() || it->first != id)
            it = extra_.insert(it, {id, X()});
        return it->second;
    }
    // Answers True when the id had an entry.
    bool erase(int32_t id)
    {
        const int32_t i = IndexOf(id);
        if (i >= 0) {
            if (!present_[size_t(i)])
                return false;
            EraseIndex(size_t(i));
            return true;
        }
        auto it = ExtraAt(id);
        if (it == extra_.end() || it->first != id)
            return false;
        extra_.erase(it);
        return true;
    }
    void erase(const_iterator pos) { ErasePosition(pos.pos_); }
    void erase(iterator pos) { ErasePosition(pos.pos_); }

    // ---- by index in the numbering (0..n-1), for callers that looked the
    // id up once already ------------------------------------------------
    X *FindAt(int32_t i) { return present_[size_t(i)] ? &values_[size_t(i)] : nullptr; }
    X &GetAt(int32_t i)
    {
        if (!present_[size_t(i)]) {
            present_[size_t(i)] = 1;
            ++count_;
        }
        return values_[size_t(i)];
    }
    void EraseAt(int32_t i)
    {
        if (present_[size_t(i)])
            EraseIndex(size_t(i));
    }

    iterator find(int32_t id) { return iterator(this, PositionOf(id)); }
    const_iterator find(int32_t id) const { return const_iterator(this, PositionOf(id)); }
    iterator begin() { return iterator(this, FirstFrom(0)); }
    iterator end() { return iterator(this, EndPosition()); }
    const_iterator begin() const { return const_iterator(this, FirstFrom(0)); }
    const_iterator end() const { return const_iterator(this, EndPosition()); }

    // Same ids with equal values, whatever numbering either side uses.
    bool operator==(const TDenseMap &o) const
    {
        if (size() != o.size())
            return false;
        for (const auto &entry : *this) {
            const X *other = o.Find(entry.first);
            if (!other || !(*other == entry.second))
                return false;
        }
        return true;
    }

private:
    template <bool Const> struct TEntry {
        int32_t first;
        std::conditional_t<Const, const X &, X &> second;
    };
    template <bool Const> class TIter
    {
        using Owner = std::conditional_t<Const, const TDenseMap, TDenseMap>;
        struct TArrow {
            TEntry<Const> entry;
            const TEntry<Const> *operator->() const { return &entry; }
        };

    public:
        TIter(Owner *map, size_t pos) : map_(map), pos_(pos) {}
        // A mutable iterator reads as a const one.
        operator TIter<true>() const { return TIter<true>(map_, pos_); }
        TEntry<Const> operator*() const { return map_->EntryAt(pos_); }
        TArrow operator->() const { return TArrow{map_->EntryAt(pos_)}; }
        TIter &operator++()
        {
            pos_ = map_->FirstFrom(pos_ + 1);
            return *this;
        }
        bool operator==(const TIter &o) const { return pos_ == o.pos_; }
        bool operator!=(const TIter &o) const { return pos_ != o.pos_; }

    private:
        friend class TDenseMap;
        Owner *map_;
        size_t pos_;
    };

    int32_t IndexOf(int32_t id) const { return ids_ ? ids_->IndexOf(id) : -1; }
    using TExtra = std::vector<std::pair<int32_t, X>>;
    typename TExtra::iterator ExtraAt(int32_t id)
    {
        return std::lower_bound(extra_.begin(), extra_.end(), id,
                                [](const std::pair<int32_t, X> &e, int32_t v) { return e.first < v; });
    }
    // Positions: 0..n-1 the numbered entries, then the side list.
    size_t EndPosition() const { return values_.size() + extra_.size(); }
    size_t FirstFrom(size_t pos) const
    {
        while (pos < present_.size() && !present_[pos])
            ++pos;
        return pos;
    }
    size_t PositionOf(int32_t id) const
    {
        const int32_t i = IndexOf(id);
        if (i >= 0)
            return present_[size_t(i)] ? size_t(i) : EndPosition();
        auto it = const_cast<TDenseMap *>(this)->ExtraAt(id);
        if (it == extra_.end() || it->first != id)
            return EndPosition();
        return values_.size() + size_t(it - extra_.begin());
    }
    TEntry<false> EntryAt(size_t pos)
    {
        if (pos < values_.size())
            return TEntry<false>{ids_->IdAt(int32_t(pos)), values_[pos]};
        auto &e = extra_[pos - values_.size()];
        return TEntry<false>{e.first, e.second};
    }
    TEntry<true> EntryAt(size_t pos) const
    {
        if (pos < values_.size())
            return TEntry<true>{ids_->IdAt(int32_t(pos)), values_[pos]};
        const auto &e = extra_[pos - values_.size()];
        return TEntry<true>{e.first, e.second};
    }
    void EraseIndex(size_t i)
    {
        values_[i] = X();
        present_[i] = 0;
        --count_;
    }
    void ErasePosition(size_t pos)
    {
        if (pos < values_.size()) {
            if (present_[pos])
                EraseIndex(pos);
        } else if (pos < EndPosition()) {
            extra_.erase(extra_.begin() + std::ptrdiff_t(pos - values_.size()));
        }
    }

    std::shared_ptr<const TDenseIds> ids_;
    std::vector<X> values_;
    std::vector<uint8_t> present_;
    size_t count_ = 0;
    TExtra extra_; // ids outside the numbering, ascending
};

} // namespace engine
