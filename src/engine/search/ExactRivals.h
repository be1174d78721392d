#pragma once
// Which of the exact stage's freed lessons the placement check can refuse
// beside one another at a slot. Lessons of two classes meet only through
// what they share: a teacher, a place with a capacity, a mutual exclusion,
// a pair rule. Only those pairs need the check, instead of every pair of
// lessons that may stand at the slot.

#include <cstdint>
#include <span>
#include <vector>

namespace engine
{

class TClassManager;

struct TExactRivals {
    // Per lesson (its index in the given list), the later lessons it shares
    // something with, ascending.
    std::vector<std::vector<uint32_t>> Later;
};

TExactRivals FindExactRivals(const TClassManager &store, std::span<const int32_t> lessons);

} // namespace engine
