// The random generator of the Windows C runtime, in every build: a seed draws the same values
// here as in the modules, whatever runtime library the build links.
#pragma once

#include <cstdint>

namespace lumendrift {

inline constexpr int32_t kRuntimeRandomMax = 32767;

// The runtime's linear congruential generator: each draw steps the state by
// s = s * 214013 + 2531011 (modulo 2^32) and returns bits 16 .. 30 of the new state.
class RuntimeRandom {
 public:
  explicit constexpr RuntimeRandom(uint32_t seed = 1) : state_(seed) {}
  constexpr void seed(uint32_t seed) { state_ = seed; }
  constexpr int32_t next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
  }

 private:
  uint32_t state_;
};

// The process-wide generator, as the runtime's srand and rand share one: starts as seeded with 1.
void seedRuntimeRandom(uint32_t seed);
int32_t runtimeRandom();  // 0 .. kRuntimeRandomMax

}  // namespace lumendrift
