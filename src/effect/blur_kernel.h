// The Gaussian weights of one line set's separable blur, rebuilt only when the strength changes.
#pragma once

#include <cstdint>

namespace lumendrift {

inline constexpr int kKernelTaps = 1023;
inline constexpr int kKernelCentre = 511;

// Kernels weaker than this copy instead of blurring.
inline constexpr double kMinimumBlurStrength = 0.01;

struct BlurKernel {
  int32_t taps[kKernelTaps] = {};  // weight of offset i - 511
  int32_t first = 0;               // lowest i with a nonzero weight
  int32_t end = 0;                 // 1023 - first; the blur uses taps first .. end - 1
  int32_t width = 0;               // size of the image of the current render
  int32_t height = 0;
  double strength = -1.0;  // strength the taps were built for; no real strength equals -1
};

void updateKernel(BlurKernel& kernel, double strength, int32_t width, int32_t height);

}  // namespace lumendrift
