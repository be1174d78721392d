/*
 * Sets and reads the calling thread's generator state; seeding with a value from GetRandSeed
 * resumes the sequence there.
 */
#include "engine/base/EngineRandom.h"

#include <chrono>

namespace engine
{

void RandSeed(uint32_t seed)
{
    detail::randomState = seed;
}

uint32_t GetRandSeed()
{
    return detail::randomState;
}

void Randomize()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    detail::randomState = uint32_t(now) ^ uint32_t(uint64_t(now) >> 32);
}

} // namespace engine
