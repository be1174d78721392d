#include "engine/rules/CellMatching.h"

namespace engine
{

TCellMatching::TCellMatching(std::vector<int32_t> periods, int32_t cells, const TOpen &open)
    : holder_(size_t(cells), -1)
{
    std::vector<char> seen;
    for (int32_t unit = 0; unit < int32_t(periods.size()); ++unit)
        for (int32_t k = 0; k < periods[size_t(unit)]; ++k) {
            seen.assign(holder_.size(), 0);
            if (!Augment(unit, holder_, seen, open))
                break; // no further period of the unit fits either
            ++matched_;
        }
}

bool TCellMatching::Augment(int32_t unit, std::vector<int32_t> &holder, std::vector<char> &seen,
                            const TOpen &open) const
{
    // A free cell the unit may take ends the path at once; most periods
    // find one, and the walk through other units' cells below is the costly
    // part. Either way the matching stays a largest one, so what it answers
    // is the same.
    for (int32_t cell = 0; cell < int32_t(holder.size()); ++cell)
        if (holder[size_t(cell)] < 0 && !seen[size_t(cell)] && open(unit, cell)) {
            seen[size_t(cell)] = 1;
            holder[size_t(cell)] = unit;
            return true;
        }
    // no free cell is left open to the unit: only held ones
    for (int32_t cell = 0; cell < int32_t(holder.size()); ++cell) {
        const int32_t other = holder[size_t(cell)];
        if (other < 0 || seen[size_t(cell)] || !open(unit, cell))
            continue;
        seen[size_t(cell)] = 1;
        if (Augment(other, holder, seen, open)) {
            holder[size_t(cell)] = unit;
            return true;
        }
    }
    return false;
}

bool TCellMatching::Rematch(int32_t cell, const TOpen &open, std::vector<int32_t> &after) const
{
    after = holder_;
    const int32_t unit = holder_[size_t(cell)];
    if (unit < 0 || open(unit, cell))
        return true;
    after[size_t(cell)] = -1;
    std::vector<char> seen(holder_.size(), 0);
    return Augment(unit, after, seen, open);
}

} // namespace engine
