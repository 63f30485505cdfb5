// The levels of vector loops that this processor runs, and a scope that uses one of them, so
// that tests hold every variant of the loops to the same results.
#pragma once

#include <vector>

#include "effect/simd_level.h"

namespace lumendrift::testing {

// The best level last.
inline std::vector<SimdLevel> runnableSimdLevels() {
  std::vector<SimdLevel> levels;
  for (SimdLevel level : {SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx2})
    if (static_cast<int>(level) <= static_cast<int>(supportedSimdLevel())) levels.push_back(level);
  return levels;
}

class SimdLevelScope {
 public:
  explicit SimdLevelScope(SimdLevel level) : saved_(activeSimdLevel()) { useSimdLevel(level); }
  ~SimdLevelScope() { useSimdLevel(saved_); }
  SimdLevelScope(const SimdLevelScope&) = delete;
  SimdLevelScope& operator=(const SimdLevelScope&) = delete;

 private:
  SimdLevel saved_;
};

}  // namespace lumendrift::testing
