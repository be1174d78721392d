#pragma once
// A numbering of ids (lessons, classes, teachers, groups) as 0..n-1, so the
// per-id indices of a timetable can live in flat arrays. Ids are numbered in
// ascending order. The lookup of a non-negative id is a flat array over the
// id range when the ids lie close together, an open-addressing table
// otherwise; the few negative ids (cell markers) are searched.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine
{

class TDenseIds
{
public:
    TDenseIds() = default;
    // Any order, duplicates allowed.
    explicit TDenseIds(std::vector<int32_t> ids);

    int32_t Size() const { return int32_t(ids_.size()); }
    // -1 when the id is not numbered.
    int32_t IndexOf(int32_t id) const
    {
        if (id < 0)
            return SearchNegative(id);
        if (!hashed_) {
            const uint32_t offset = uint32_t(id) - uint32_t(min_);
            return id >= min_ && offset < lookup_.size() ? lookup_[offset] : -1;
        }
        for (uint32_t h = Hash(id);; h = (h + 1) & mask_) {
            const int32_t key = keys_[h];
            if (key == id)
                return lookup_[h];
            if (key == kEmpty)
                return -1;
        }
    }
    int32_t IdAt(int32_t index) const { return ids_[size_t(index)]; }

private:
    static constexpr int32_t kEmpty = -1;
    uint32_t Hash(int32_t id) const { return (uint32_t(id) * 0x9E3779B1u) >> shift_; }
    int32_t SearchNegative(int32_t id) const;

    std::vector<int32_t> ids_; // index -> id, ascending
    int32_t negatives_ = 0;    // ids below 0 come first
    int32_t min_ = 0;          // least non-negative id
    bool hashed_ = false;
    std::vector<int32_t> lookup_; // flat: id - min_ -> index; hashed: slot -> index
    std::vector<int32_t> keys_;   // hashed: slot -> id or kEmpty
    uint32_t mask_ = 0;
    int shift_ = 0;
};

} // namespace engine
