#pragma once
// Periods matched to cells of their own: each unit (a lesson, or a merged
// group standing as one) needs as many cells as it has periods, and a cell
// holds one period. Counting cells is not enough when units share them (a
// teacher of many small classes): the matching says whether every period
// can still get a cell of its own once a cell is taken away.

#include <cstdint>
#include <functional>
#include <vector>

namespace engine
{

class TCellMatching
{
public:
    // Unit `unit` may stand at cell `cell`.
    using TOpen = std::function<bool(int32_t unit, int32_t cell)>;

    TCellMatching() = default;
    TCellMatching(std::vector<int32_t> periods, int32_t cells, const TOpen &open);

    int32_t Matched() const { return matched_; }
    // The unit holding the cell, or -1.
    int32_t Holder(int32_t cell) const { return holder_[size_t(cell)]; }
    // Whether the cell's unit, should it lose the cell (`open` now answers
    // false for it there), finds another one through the other units' cells;
    // the new matching is kept in `after` (unchanged when the cell was free).
    bool Rematch(int32_t cell, const TOpen &open, std::vector<int32_t> &after) const;
    void Accept(std::vector<int32_t> after) { holder_ = std::move(after); }

private:
    bool Augment(int32_t unit, std::vector<int32_t> &holder, std::vector<char> &seen,
                 const TOpen &open) const;

    std::vector<int32_t> holder_; // by cell
    int32_t matched_ = 0;
};

} // namespace engine
