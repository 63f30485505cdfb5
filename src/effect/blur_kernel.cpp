#include "effect/blur_kernel.h"

#include <cmath>
#include <numbers>

namespace lumendrift {

void updateKernel(BlurKernel& kernel, double strength, int32_t width, int32_t height) {
  kernel.width = width;
  kernel.height = height;
  if (strength == kernel.strength) return;
  kernel.strength = strength;

  const double s = (strength / 5 + 1) / 3.329042969;
  // sqrt(2 pi s), not sqrt(2 pi) * s: the overall scale does not matter since the blur
  // divides by the sum of the taps it uses, but the truncation of small taps does.
  const double norm = 1 / std::sqrt(2 * std::numbers::pi * s);
  for (int i = 0; i < kKernelTaps; ++i) {
    const double d = i - kKernelCentre;
    kernel.taps[i] = static_cast<int32_t>(std::exp(d * d / (-2 * (s * s))) * norm * 40 * 10);
  }
  kernel.first = 0;
  while (kernel.first < kKernelTaps && kernel.taps[kernel.first] == 0) ++kernel.first;
  kernel.end = kKernelTaps - kernel.first;
}

}  // namespace lumendrift
