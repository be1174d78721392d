#pragma once
// TGroupMembership: one bit row per mutual-exclusion group over the range of
// lesson ids the groups name, so "is this lesson of the slot in that group" is
// one load. Rows widen when a group names an id outside the range so far; a
// school whose ids would make the rows too large keeps none (IsActive false)
// and the check walks its lists instead.

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace engine
{

class TGroupMembership
{
public:
    bool IsActive() const { return active_; }

    // Appends the row of the next group. Members: one or more positive lesson ids.
    void AddGroup(std::span<const int32_t> members)
    {
        if (!active_ || members.empty())
            return;
        int64_t lo = members[0], hi = members[0];
        for (int32_t l : members) {
            lo = l < lo ? l : lo;
            hi = l > hi ? l : hi;
        }
        lo -= lo % 64;
        if (words_ == 0) {
            base_ = lo;
        } else if (lo < base_ || hi >= base_ + int64_t(words_) * 64) {
            // Leave room on the growing side, so ids met one by one do not
            // widen the rows each time.
            const int64_t end = base_ + int64_t(words_) * 64;
            const int64_t newBase = lo < base_ ? std::max<int64_t>(0, lo - (end - base_)) : base_;
            const int64_t newEnd = hi >= end ? hi + 1 + (end - base_) : end;
            Widen(newBase - newBase % 64, newEnd);
        }
        if (!active_)
            return;
        if (words_ == 0)
            words_ = size_t((hi - base_) / 64 + 1);
        if ((groups_ + 1) * words_ > kMaxWords) {
            Drop();
            return;
        }
        bits_.resize((groups_ + 1) * words_, 0);
        uint64_t *row = bits_.data() + groups_ * words_;
        for (int32_t l : members) {
            const uint64_t at = uint64_t(l - base_);
            row[at / 64] |= uint64_t(1) << (at % 64);
        }
        spans_.emplace_back(size_t(lo - base_) / 64, size_t(hi - base_) / 64 + 1);
        ++groups_;
    }

    bool Contains(int32_t group, int32_t lessonId) const { return RowHas(Row(group), lessonId); }

    // Row length in words, and the id of bit 0 of each row.
    size_t Words() const { return words_; }
    int64_t Base() const { return base_; }

    // One group's row, for a walk of many lessons against it.
    const uint64_t *Row(int32_t group) const { return bits_.data() + size_t(group) * words_; }
    // The words [first, end) of a group's row that hold its members: a
    // group's ids lie close together, so a walk of its row may keep to them.
    size_t FirstWord(int32_t group) const { return spans_[size_t(group)].first; }
    size_t EndWord(int32_t group) const { return spans_[size_t(group)].second; }
    bool RowHas(const uint64_t *row, int32_t lessonId) const
    {
        const uint64_t at = uint64_t(int64_t(lessonId) - base_);
        return at / 64 < words_ && (row[at / 64] >> (at % 64) & 1u) != 0;
    }

    void Clear()
    {
        bits_.clear();
        spans_.clear();
        words_ = 0;
        groups_ = 0;
        base_ = 0;
        active_ = true;
    }

private:
    // 64 MB of rows at most.
    static constexpr size_t kMaxWords = size_t(8) << 20;

    // Re-lays the rows over [base, end); base is a multiple of 64.
    void Widen(int64_t base, int64_t end)
    {
        const size_t words = size_t((end - base + 63) / 64);
        if (words > kMaxWords || groups_ * words > kMaxWords) {
            Drop();
            return;
        }
        const size_t shift = size_t((base_ - base) / 64);
        std::vector<uint64_t> wider(groups_ * words, 0);
        for (size_t g = 0; g < groups_; ++g)
            for (size_t w = 0; w < words_; ++w)
                wider[g * words + shift + w] = bits_[g * words_ + w];
        bits_.swap(wider);
        for (auto &[first, end] : spans_) {
            first += shift;
            end += shift;
        }
        words_ = words;
        base_ = base;
    }

    void Drop()
    {
        bits_.clear();
        spans_.clear();
        bits_.shrink_to_fit();
        words_ = 0;
        groups_ = 0;
        active_ = false;
    }

    std::vector<uint64_t> bits_;
    std::vector<std::pair<size_t, size_t>> spans_; // per group, in words
    size_t words_ = 0;
    size_t groups_ = 0;
    int64_t base_ = 0; // the id of bit 0 of each row
    bool active_ = true;
};

} // namespace engine
