#include "engine/base/EngineRandom.h"

#include <chrono>

namespace engine
{

namespace
{
// A 32-bit linear congruential generator; the high bits of the state scale
// the draw into 0 .. n-1, so every draw advances the state exactly once.
// The state is per thread: the samples of a population are built in parallel,
// each on its own thread with its own seed, and must not disturb each other.
thread_local uint32_t g_seed = 0;
} // namespace

int32_t Random(int32_t n)
{
    g_seed = g_seed * 134775813u + 1u;
    if (n <= 0)
        return 0;
    return int32_t((uint64_t(g_seed) * uint64_t(uint32_t(n))) >> 32);
}

void RandSeed(uint32_t seed)
{
    g_seed = seed;
}

uint32_t GetRandSeed()
{
    return g_seed;
}

void Randomize()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    g_seed = uint32_t(now) ^ uint32_t(uint64_t(now) >> 32);
}

} // namespace engine
