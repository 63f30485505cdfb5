// The inner loop of a blur half over a line of interleaved RGB bytes, for the centres whose
// taps all fall inside the line: then every output byte j is the same weighted sum of the
// bytes j + 3 (i - 511), so consecutive output bytes vectorise.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/blur_kernel.h"
#include "effect/simd_level.h"

namespace lumendrift {

// A symmetric kernel folded around its centre: output = (centre tap x line[j] + sum over d of
// tap(d) x (line[j - 3d] + line[j + 3d])) / divisor, with the distances taken in pairs.
struct FoldedKernel {
  struct Pair {
    int32_t near, far;  // byte distances 3d of the two taps of the pair
    int32_t weights;    // tap(near) | tap(far) << 16
  };
  int32_t centre = 0;       // the centre tap
  int32_t reach = 0;        // D: taps reach D pixels to each side
  int32_t divisor = 1;      // 1 + the sum of all taps
  std::vector<Pair> pairs;  // a lone last distance is paired with itself at weight 0

  // False when the taps are not symmetric or do not fit the loops' 16-bit products.
  bool build(const BlurKernel& kernel);
};

// Bytes per vector step of the loops; an output run must be at least this long.
inline constexpr int32_t kBlurStep = 32;

struct BlurVectorLoops {
  // out[k] = the blurred byte line[from + k] for k in 0 .. to - from - 1; every byte in
  // [from, to) must belong to a centre whose taps lie in the line, and to - from >= kBlurStep.
  void (*convolve)(const uint8_t* line, int32_t from, int32_t to, const FoldedKernel& kernel, uint8_t* out);
  // The same weighted sums, not divided (for centres near the ends of a line, whose taps are
  // read from a copy padded with zeros and whose divisors differ).
  void (*sums)(const uint8_t* line, int32_t from, int32_t to, const FoldedKernel& kernel, int32_t* out);
};

const BlurVectorLoops& blurVectorLoops(SimdLevel level);

}  // namespace lumendrift
