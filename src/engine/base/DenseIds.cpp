/*
 * Sorts the ids, drops duplicates, then picks one of two lookups for ids from 0 up, which IndexOf
 * reads; negative ids stay out of both and are binary searched.
 */
#include "engine/base/DenseIds.h"

#include <algorithm>

namespace engine
{

TDenseIds::TDenseIds(std::vector<int32_t> ids) : ids_(std::move(ids))
{
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    negatives_ = int32_t(std::lower_bound(ids_.begin(), ids_.end(), 0) - ids_.begin());
    const size_t n = ids_.size() - size_t(negatives_);
    // lookup_ stays empty here, so IndexOf answers -1 for any id from 0 up.
    if (n == 0)
        return;
    min_ = ids_[size_t(negatives_)];
    // Counted in 64 bits: ids 0 and 2147483647 span 2147483648, too large for int32_t.
    const int64_t range = int64_t(ids_.back()) - int64_t(min_) + 1;
    // A flat lookup while it costs at most a few entries per id.
    if (range <= int64_t(n) * 8 + 4096) {
        lookup_.assign(size_t(range), -1);
        for (size_t i = size_t(negatives_); i < ids_.size(); ++i)
            lookup_[size_t(ids_[i] - min_)] = int32_t(i);
        return;
    }
    hashed_ = true;
    int bits = 4;
    // At most half the slots fill, so probing for an absent id ends at an empty one; 3000 ids get
    // 8192 slots.
    while ((size_t(1) << bits) < n * 2)
        ++bits;
    shift_ = 32 - bits;
    mask_ = (uint32_t(1) << bits) - 1;
    keys_.assign(size_t(mask_) + 1, kEmpty);
    lookup_.assign(size_t(mask_) + 1, -1);
    for (size_t i = size_t(negatives_); i < ids_.size(); ++i) {
        uint32_t h = Hash(ids_[i]);
        while (keys_[h] != kEmpty)
            h = (h + 1) & mask_;
        keys_[h] = ids_[i];
        lookup_[h] = int32_t(i);
    }
}

int32_t TDenseIds::SearchNegative(int32_t id) const
{
    auto end = ids_.begin() + negatives_;
    auto it = std::lower_bound(ids_.begin(), end, id);
    return it != end && *it == id ? int32_t(it - ids_.begin()) : -1;
}

} // namespace engine
