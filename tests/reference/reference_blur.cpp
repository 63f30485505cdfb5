#include "reference_blur.h"

namespace lumendrift::reference {
namespace {

// Weighted sum of the RGB samples of a line of `count` pixels around `centre`, using the
// kernel taps whose sample index lies in 0 .. count - 1. The divisor starts at 1, so a blurred
// value sits slightly below the weighted mean.
void blurLine(const BlurKernel& kernel, const uint8_t* line, int32_t centre, int32_t count, uint8_t* out) {
  int32_t sum[3] = {0, 0, 0};
  int32_t divisor = 1;
  for (int32_t i = kernel.first; i < kernel.end; ++i) {
    const int32_t at = centre + i - kKernelCentre;
    if (at < 0 || at >= count) continue;
    const uint8_t* sample = line + int64_t{at} * 3;
    const int32_t tap = kernel.taps[i];
    sum[0] += tap * sample[0];
    sum[1] += tap * sample[1];
    sum[2] += tap * sample[2];
    divisor += tap;
  }
  for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / divisor);
}

void copyPixel(const uint8_t* from, uint8_t* to) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

}  // namespace

void blurHorizontal(const BlurKernel& kernel, int32_t y, int32_t x, const uint8_t* source, uint8_t* scratch) {
  const int64_t width = kernel.width, height = kernel.height;
  uint8_t* out = scratch + (x * height + y) * 3;
  const uint8_t* row = source + y * width * 3;
  if (kernel.strength < kMinimumBlurStrength) return copyPixel(row + int64_t{x} * 3, out);
  blurLine(kernel, row, x, kernel.width, out);
}

void blurVertical(const BlurKernel& kernel, int32_t y, int32_t x, const uint8_t* scratch, uint8_t* target) {
  const int64_t width = kernel.width, height = kernel.height;
  const int64_t n = y * width + x;
  const int64_t q = n / height, r = n % height;
  uint8_t* out = target + (r * width + q) * 3;
  const uint8_t* column = scratch + q * height * 3;
  if (kernel.strength < kMinimumBlurStrength) return copyPixel(column + r * 3, out);
  blurLine(kernel, column, static_cast<int32_t>(r), kernel.height, out);
}

}  // namespace lumendrift::reference
