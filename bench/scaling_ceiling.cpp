#include "scaling_ceiling.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "render_harness.h"

namespace lumendrift::bench {
namespace {

// The speed of `copies` copies of `work` (each called with its number, from 0) run at once,
// relative to one copy alone, from the best of three tries of each (other work on the machine
// only ever slows a try down).
template <typename Work>
double speedTogether(int32_t copies, const Work& work) {
  auto timed = [&](int32_t n) {
    const double start = now();
    std::vector<std::thread> pool;
    for (int32_t t = 0; t < n; ++t) pool.emplace_back(work, t);
    for (std::thread& t : pool) t.join();
    return now() - start;
  };
  auto best = [&](int32_t n) { return std::min({timed(n), timed(n), timed(n)}); };
  const double one = best(1);
  return one / best(copies);
}

}  // namespace

double processorCeiling(int32_t copies) {
  return speedTogether(copies, [](int32_t) {
    uint32_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int32_t i = 0; i < 60000000; ++i)
      for (uint32_t& v : a) v = v * 1664525u + 1013904223u;
    volatile uint32_t sink = a[0] ^ a[7];
    (void)sink;
  });
}

double memoryCeiling(int32_t copies) {
  // 32 MiB a copy: beyond any share of the caches even on one copy.
  constexpr size_t kBytes = size_t{32} << 20;
  std::vector<std::vector<uint8_t>> from(static_cast<size_t>(copies)), to(static_cast<size_t>(copies));
  for (int32_t t = 0; t < copies; ++t) {
    from[size_t(t)].assign(kBytes, uint8_t(t));
    to[size_t(t)].assign(kBytes, 0);
  }
  const double speed = speedTogether(copies, [&](int32_t t) {
    for (int32_t round = 0; round < 8; ++round)
      std::memcpy(to[size_t(t)].data(), from[size_t(t)].data() + (round & 1), kBytes - 1);
  });
  volatile uint8_t sink = to[0][kBytes / 2];
  (void)sink;
  return speed;
}

}  // namespace lumendrift::bench
