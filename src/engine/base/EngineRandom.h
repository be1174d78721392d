#pragma once
// The pseudo-random generator every random choice of the engine draws on.
// Seeding it with a fixed value repeats its sequence. Its state belongs to
// the calling thread, so a sample built on a helper thread seeds its own.

#include <cstdint>

namespace engine
{

// Uniform in 0 .. n-1; 0 when n <= 0.
int32_t Random(int32_t n);
void RandSeed(uint32_t seed);
uint32_t GetRandSeed();
// Seeds from the clock.
void Randomize();

} // namespace engine
