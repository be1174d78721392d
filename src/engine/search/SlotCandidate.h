#pragma once
// A start a repair may put a unit at, with what moving the others costs; a
// tie draw keeps equal costs in a random but reproducible order.

#include <cstdint>

namespace engine
{

struct TSlotCandidate {
    int32_t Day = 0;
    int32_t Start = 0;
    int32_t Cost = 0;
    int32_t Tie = 0;
    bool operator<(const TSlotCandidate &o) const { return Cost != o.Cost ? Cost < o.Cost : Tie < o.Tie; }
};

} // namespace engine
