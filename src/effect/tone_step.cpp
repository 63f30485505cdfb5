/*
 * Applies two exponents in turn: at depth 100, contrast 0 gives 21 then 0.25, contrast 255 gives 1
 * then 0.25.
 */
#include "effect/tone_step.h"

#include <cmath>

namespace lumendrift {

double toneStep(int32_t traced, int32_t contrast, int32_t depth, int32_t lineMode) {
  const double p = depth / 100.0;
  const double e2 = (1 - contrast / 255.0) * p * p * 20 + 1;
  const double e1 = 1 - 0.75 * p;
  const double u = traced / 4080.0;
  if (lineMode == 0) return std::pow(std::pow(u, e2), e1);
  return 1 - std::pow(std::pow(1 - u, e2), e1);
}

}  // namespace lumendrift
