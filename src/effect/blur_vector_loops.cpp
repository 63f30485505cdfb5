/*
 * Turns a symmetric blur kernel into pairs of weights and applies them to interleaved RGB bytes,
 * in a scalar, an SSE2 and an AVX2 form with equal results. FoldedKernel::build has to succeed
 * first, since the loops rely on the ranges it checks. Each form has one loop that divides by the
 * kernel's own divisor and one that leaves raw sums for callers with a divisor per pixel. Both
 * read up to 3 x reach bytes to either side of an output byte, without any bounds test.
 * blurVectorLoops picks the form.
 */
#include "effect/blur_vector_loops.h"

#include <algorithm>

#include "effect/simd_targets.h"

namespace lumendrift {

// On false the fields may be half updated, so the result must not reach the loops; BlurPass then
// uses its per-pixel path. An all-zero kernel is refused by the first test, because updateKernel
// leaves first at 1023 and end at 0.
bool FoldedKernel::build(const BlurKernel& kernel) {
  pairs.clear();
  if (kernel.first >= kernel.end || kernel.first < 0 || kernel.end > kKernelTaps) return false;
  reach = kKernelCentre - kernel.first;
  // The nonzero range must extend equally far on both sides, as one reach serves for both.
  if (kernel.end - 1 - kKernelCentre != reach) return false;
  centre = kernel.taps[kKernelCentre];
  divisor = 1;
  // The 16-bit multiply-add treats weights as signed, so a tap above 0x7FFF would turn negative.
  bool fits = centre >= 0 && centre <= 0x7FFF;
  for (int32_t i = kernel.first; i < kernel.end; ++i) {
    divisor += kernel.taps[i];
    fits = fits && kernel.taps[i] == kernel.taps[kKernelTaps - 1 - i];
  }
  // With reach 3 this gives the distances (1, 2) and (3, 3), stored as byte offsets (3, 6) and (9,
  // 9). Repeating the last distance with weight 0 keeps its reads within reach, where distance 4
  // could leave the line.
  for (int32_t d = 1; d <= reach; d += 2) {
    const int32_t farther = std::min(d + 1, reach);
    const int32_t near = kernel.taps[kKernelCentre + d];
    const int32_t far = farther == d ? 0 : kernel.taps[kKernelCentre + farther];
    fits = fits && near >= 0 && near <= 0x7FFF && far >= 0 && far <= 0x7FFF;
    pairs.push_back({3 * d, 3 * farther, static_cast<int32_t>(uint32_t(near) | uint32_t(far) << 16)});
  }
  // Sums stay below 2^24, so the loops' single-precision division is exact.
  return fits && divisor < (1 << 16);
}

namespace {

// The reference for the vector forms: one output byte's sum, built from the same packed pairs. The
// weights are unpacked as unsigned so that the shift brings in zeros.
int32_t sumAt(const uint8_t* line, int32_t j, const FoldedKernel& kernel) {
  int32_t sum = kernel.centre * line[j];
  for (const FoldedKernel::Pair& pair : kernel.pairs) {
    const uint32_t w = static_cast<uint32_t>(pair.weights);
    sum += static_cast<int32_t>(w & 0xFFFF) * (line[j - pair.near] + line[j + pair.near]);
    sum += static_cast<int32_t>(w >> 16) * (line[j - pair.far] + line[j + pair.far]);
  }
  return sum;
}

// Integer division truncates, which the vector forms reproduce by converting their quotients with
// truncation. Unlike them, this loop has no minimum run length.
void convolveScalar(const uint8_t* line, int32_t from, int32_t to, const FoldedKernel& kernel, uint8_t* out) {
  for (int32_t j = from; j < to; ++j) out[j - from] = static_cast<uint8_t>(sumAt(line, j, kernel) / kernel.divisor);
}

void sumsScalar(const uint8_t* line, int32_t from, int32_t to, const FoldedKernel& kernel, int32_t* out) {
  for (int32_t j = from; j < to; ++j) out[j - from] = sumAt(line, j, kernel);
}

#if LUMENDRIFT_X86

// Interleaving with zero bytes widens unsigned bytes to 16-bit words: lo takes bytes 0-7, hi bytes
// 8-15.
LUMENDRIFT_SSE2 inline void widenSse2(const uint8_t* q, __m128i& lo, __m128i& hi) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  lo = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
  hi = _mm_unpackhi_epi8(bytes, _mm_setzero_si128());
}

LUMENDRIFT_SSE2 inline __m128i divideSse2(__m128i sum, __m128 divisor) {
  return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(sum), divisor));
}

// 16 output bytes from p: sums in the order 0-3, 4-7, 8-11, 12-15.
LUMENDRIFT_SSE2 inline void sumsSse2(const uint8_t* p, const FoldedKernel& kernel, __m128i acc[4]) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo, hi;
  widenSse2(p, lo, hi);
  const __m128i centre = _mm_set1_epi32(kernel.centre);
  // Each word is paired with a zero and the centre tap fills only the low half of its 32-bit lane,
  // so the multiply-add yields just centre x byte.
  acc[0] = _mm_madd_epi16(_mm_unpacklo_epi16(lo, zero), centre);
  acc[1] = _mm_madd_epi16(_mm_unpackhi_epi16(lo, zero), centre);
  acc[2] = _mm_madd_epi16(_mm_unpacklo_epi16(hi, zero), centre);
  acc[3] = _mm_madd_epi16(_mm_unpackhi_epi16(hi, zero), centre);
  for (const FoldedKernel::Pair& pair : kernel.pairs) {
    __m128i aLo, aHi, bLo, bHi, cLo, cHi, dLo, dHi;
    widenSse2(p - pair.near, aLo, aHi);
    widenSse2(p + pair.near, bLo, bHi);
    widenSse2(p - pair.far, cLo, cHi);
    widenSse2(p + pair.far, dLo, dHi);
    // Two bytes add up to at most 510, so the 16-bit sums cannot overflow.
    const __m128i nearLo = _mm_add_epi16(aLo, bLo), nearHi = _mm_add_epi16(aHi, bHi);
    const __m128i farLo = _mm_add_epi16(cLo, dLo), farHi = _mm_add_epi16(cHi, dHi);
    const __m128i w = _mm_set1_epi32(pair.weights);
    // Interleaving puts a near sum beside its far sum, matching the packed weights, so one
    // multiply-add handles four bytes of the line. Sums 300 and 200 with weights 10 and 4 give
    // 3000 + 800 = 3800.
    acc[0] = _mm_add_epi32(acc[0], _mm_madd_epi16(_mm_unpacklo_epi16(nearLo, farLo), w));
    acc[1] = _mm_add_epi32(acc[1], _mm_madd_epi16(_mm_unpackhi_epi16(nearLo, farLo), w));
    acc[2] = _mm_add_epi32(acc[2], _mm_madd_epi16(_mm_unpacklo_epi16(nearHi, farHi), w));
    acc[3] = _mm_add_epi32(acc[3], _mm_madd_epi16(_mm_unpackhi_epi16(nearHi, farHi), w));
  }
}

LUMENDRIFT_SSE2 void convolveSse2(const uint8_t* line, int32_t from, int32_t to, const FoldedKernel& kernel,
                                  uint8_t* out) {
  const __m128 divisor = _mm_set1_ps(static_cast<float>(kernel.divisor));
  constexpr int32_t kStep = 16;
  for (int32_t j = from; j < to; j += kStep) {
    // For a run of 40 bytes the steps start at 0, 16 and 24. A run shorter than a step would start
    // before from and write ahead of out.
    const int32_t at = std::min(j, to - kStep);  // the last step overlaps the one before
    __m128i acc[4];
    sumsSse2(line + at, kernel, acc);
    // The divisor exceeds the sum of the taps, so quotients stay within a byte and the saturating
    // packs never alter a value.
    const __m128i low = _mm_packs_epi32(divideSse2(acc[0], divisor), divideSse2(acc[1], divisor));
    const __m128i high = _mm_packs_epi32(divideSse2(acc[2], divisor), divideSse2(acc[3], divisor));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (at - from)), _mm_packus_epi16(low, high));
  }
}

LUMENDRIFT_SSE2 void sumsSse2Run(const uint8_t* line, int32_t from, int32_t to, const FoldedKernel& kernel,
                                 int32_t* out) {
  constexpr int32_t kStep = 16;
  for (int32_t j = from; j < to; j += kStep) {
    const int32_t at = std::min(j, to - kStep);
    __m128i acc[4];
    sumsSse2(line + at, kernel, acc);
    for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (at - from) + 4 * k), acc[k]);
  }
}

[[gnu::target("avx2")]] inline __m256i widenAvx2(const uint8_t* q) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
}

[[gnu::target("avx2")]] inline __m256i divideAvx2(__m256i sum, __m256 divisor) {
  return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(sum), divisor));
}

// 32 output bytes from p. Per 16 bytes, acc[0] holds outputs 0-3 and 8-11, acc[1] 4-7 and
// 12-15 (the interleaving works within 128-bit halves); acc[2] and acc[3] the next 16.
[[gnu::target("avx2")]] inline void sumsAvx2(const uint8_t* p, const FoldedKernel& kernel, __m256i acc[4]) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i centre = _mm256_set1_epi32(kernel.centre);
  const __m256i c0 = widenAvx2(p), c1 = widenAvx2(p + 16);
  __m256i acc0 = _mm256_madd_epi16(_mm256_unpacklo_epi16(c0, zero), centre);
  __m256i acc1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(c0, zero), centre);
  __m256i acc2 = _mm256_madd_epi16(_mm256_unpacklo_epi16(c1, zero), centre);
  __m256i acc3 = _mm256_madd_epi16(_mm256_unpackhi_epi16(c1, zero), centre);
  // The same folding as in sumsSse2, with two 16-byte groups per step.
  for (const FoldedKernel::Pair& pair : kernel.pairs) {
    const __m256i w = _mm256_set1_epi32(pair.weights);
    const __m256i near0 = _mm256_add_epi16(widenAvx2(p - pair.near), widenAvx2(p + pair.near));
    const __m256i far0 = _mm256_add_epi16(widenAvx2(p - pair.far), widenAvx2(p + pair.far));
    const __m256i near1 = _mm256_add_epi16(widenAvx2(p + 16 - pair.near), widenAvx2(p + 16 + pair.near));
    const __m256i far1 = _mm256_add_epi16(widenAvx2(p + 16 - pair.far), widenAvx2(p + 16 + pair.far));
    acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi16(near0, far0), w));
    acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi16(near0, far0), w));
    acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi16(near1, far1), w));
    acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi16(near1, far1), w));
  }
  acc[0] = acc0;
  acc[1] = acc1;
  acc[2] = acc2;
  acc[3] = acc3;
}

[[gnu::target("avx2")]] void convolveAvx2(const uint8_t* line, int32_t from, int32_t to, const FoldedKernel& kernel,
                                          uint8_t* out) {
  const __m256 divisor = _mm256_set1_ps(static_cast<float>(kernel.divisor));
  for (int32_t j = from; j < to; j += kBlurStep) {
    const int32_t at = std::min(j, to - kBlurStep);  // the last step overlaps the one before
    __m256i acc[4];
    sumsAvx2(line + at, kernel, acc);
    // packs within 128-bit halves puts the 16 outputs of each group back in order.
    const __m256i words = _mm256_packs_epi32(divideAvx2(acc[0], divisor), divideAvx2(acc[1], divisor));
    const __m256i words1 = _mm256_packs_epi32(divideAvx2(acc[2], divisor), divideAvx2(acc[3], divisor));
    // packus also works within 128-bit halves and leaves the 8-byte groups as outputs 0-7, 16-23,
    // 8-15, 24-31; 0xD8 swaps the middle two.
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words1), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (at - from)), bytes);
  }
}

[[gnu::target("avx2")]] void sumsAvx2Run(const uint8_t* line, int32_t from, int32_t to, const FoldedKernel& kernel,
                                         int32_t* out) {
  for (int32_t j = from; j < to; j += kBlurStep) {
    // paddedRun asks for at least 11 pixels, or 33 bytes: the steps then start at 0 and 1, and the
    // overlap rewrites equal sums.
    const int32_t at = std::min(j, to - kBlurStep);
    __m256i acc[4];
    sumsAvx2(line + at, kernel, acc);
    int32_t* o = out + (at - from);
    for (int half = 0; half < 2; ++half) {
      const __m256i a = acc[2 * half], b = acc[2 * half + 1];
      // Undoes the interleaving noted at sumsAvx2: 0x20 joins the low halves of a and b (outputs
      // 0-3, 4-7), 0x31 the high halves (8-11, 12-15).
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16 * half), _mm256_permute2x128_si256(a, b, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16 * half + 8), _mm256_permute2x128_si256(a, b, 0x31));
    }
  }
}

#endif

}  // namespace

const BlurVectorLoops& blurVectorLoops(SimdLevel level) {
  // Ordered from scalar to widest, with only the scalar row off x86. Static storage lets a
  // reference into the table outlive the call, as BlurPass keeps one as a member.
  static constexpr BlurVectorLoops kVariants[] = {
    {convolveScalar, sumsScalar},
#if LUMENDRIFT_X86
    {convolveSse2, sumsSse2Run},
    {convolveAvx2, sumsAvx2Run},
#endif
  };
  return variantFor(level, kVariants);
}

}  // namespace lumendrift
