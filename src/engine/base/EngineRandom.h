#pragma once
// The pseudo-random generator every random choice of the engine draws on.
// Seeding it with a fixed value repeats its sequence. Its state belongs to
// the calling thread, so a sample built on a helper thread seeds its own.

#include <cstdint>

namespace engine
{

namespace detail
{
// A 32-bit linear congruential generator; the high bits of the state scale
// the draw into 0 .. n-1, so every draw advances the state exactly once.
// The state is per thread: the samples of a population are built in parallel,
// each on its own thread with its own seed, and must not disturb each other.
// It lives here so the search's many draws compile inline.
inline thread_local uint32_t randomState = 0;
} // namespace detail

// Uniform in 0 .. n-1; 0 when n <= 0.
inline int32_t Random(int32_t n)
{
    uint32_t &s = detail::randomState;
    s = s * 134775813u + 1u;
    if (n <= 0)
        return 0;
    return int32_t((uint64_t(s) * uint64_t(uint32_t(n))) >> 32);
}

void RandSeed(uint32_t seed);
uint32_t GetRandSeed();
// Seeds from the clock.
void Randomize();

} // namespace engine
