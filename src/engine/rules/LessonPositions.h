#pragma once
// TLessonPositions: for each lesson id, the positions (ascending) of the rule
// entries that name it. Ids of a school are small and close together, so they
// index a flat array directly; the rare id outside that range goes to a map.
// A look-up is the hot step of the mutual-exclusion check, made for every
// lesson standing at a slot the search tries.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/base/EngineSets.h"

namespace engine
{

class TLessonPositions
{
public:
    // Positions must be added in ascending order for each lesson.
    void Add(int32_t lessonId, int32_t position)
    {
        TSmallVector<int32_t, 3> &list = lists_[ListOf(lessonId)];
        list.InsertAt(list.size(), position);
    }

    std::span<const int32_t> Of(int32_t lessonId) const
    {
        int32_t at = -1;
        const uint64_t offset = uint64_t(int64_t(lessonId) - base_);
        if (offset < listOf_.size())
            at = listOf_[size_t(offset)];
        // An id kept in the map before the flat range grew over it stays there.
        if (at < 0 && !far_.empty()) {
            auto it = far_.find(lessonId);
            if (it != far_.end())
                at = it->second;
        }
        if (at < 0)
            return {};
        const TSmallVector<int32_t, 3> &list = lists_[size_t(at)];
        return {list.data(), list.size()};
    }

    bool IsEmpty() const { return lists_.empty(); }

    void Clear()
    {
        listOf_.clear();
        base_ = 0;
        far_.clear();
        lists_.clear();
    }

private:
    // Ids within this span take 4 bytes each in the flat array.
    static constexpr int64_t kFlatIds = 1 << 20;

    size_t ListOf(int32_t lessonId)
    {
        if (listOf_.empty() && far_.empty())
            base_ = lessonId;
        if (!far_.empty())
            if (auto it = far_.find(lessonId); it != far_.end())
                return size_t(it->second);
        const int64_t id = lessonId, end = base_ + int64_t(listOf_.size());
        int32_t *at;
        if (id >= base_ && id - base_ < kFlatIds) {
            if (id >= end)
                listOf_.resize(size_t(id - base_) + 1, -1);
            at = &listOf_[size_t(id - base_)];
        } else if (id < base_ && end - id <= kFlatIds) {
            listOf_.insert(listOf_.begin(), size_t(base_ - id), -1);
            base_ = id;
            at = &listOf_[0];
        } else {
            at = &far_.try_emplace(lessonId, -1).first->second;
        }
        if (*at < 0) {
            *at = int32_t(lists_.size());
            lists_.emplace_back();
        }
        return size_t(*at);
    }

    std::vector<int32_t> listOf_; // by id - base_
    int64_t base_ = 0;
    std::unordered_map<int32_t, int32_t> far_;
    std::vector<TSmallVector<int32_t, 3>> lists_;
};

} // namespace engine
