/*
 * Asks the processor once for its best level, keeps the answer in a function-local static, and
 * starts a shared atomic level from it, which useSimdLevel may replace and activeSimdLevel reads.
 */
#include "effect/simd_level.h"

#include <atomic>

namespace lumendrift {
namespace {

SimdLevel detect() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return SimdLevel::avx2;
#if defined(__x86_64__)
  return SimdLevel::sse2;
#else
  return __builtin_cpu_supports("sse2") ? SimdLevel::sse2 : SimdLevel::scalar;
#endif
#else
  return SimdLevel::scalar;
#endif
}

std::atomic<int>& chosen() {
  static std::atomic<int> level{static_cast<int>(supportedSimdLevel())};
  return level;
}

}  // namespace

SimdLevel supportedSimdLevel() {
  static const SimdLevel level = detect();
  return level;
}

SimdLevel activeSimdLevel() { return static_cast<SimdLevel>(chosen().load(std::memory_order_relaxed)); }

void useSimdLevel(SimdLevel level) {
  // The comparison relies on the enumerators running from weakest to strongest: avx2 requested on
  // an SSE2 processor becomes sse2.
  if (static_cast<int>(level) > static_cast<int>(supportedSimdLevel())) level = supportedSimdLevel();
  chosen().store(static_cast<int>(level), std::memory_order_relaxed);
}

}  // namespace lumendrift
