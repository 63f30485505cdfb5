/*
 * Computes weighted sums of image samples along a set of directions. DirectionTaps::build regroups
 * a sampling table by direction and packs its weights in pairs, and has to run before a kernel
 * uses the taps. The kernels walk those groups beside an entries array that holds two sample
 * offsets per tap, in the same tap order. One kernel sums the guide for every direction over a
 * block of pixels, the other sums three colours along one direction for one pixel. traceKernels
 * picks the pair of kernels for a level.
 */
#include "effect/trace_kernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMENDRIFT_X86 1
#endif

// The 32-bit x86 build may run on processors without SSE2, so its SSE2 code is marked and
// chosen at run time like the AVX2 code; on x86-64 SSE2 is always there.
#if defined(__i386__) && !defined(__SSE2__)
#define LUMENDRIFT_SSE2 [[gnu::target("sse2")]]
#else
#define LUMENDRIFT_SSE2
#endif

namespace lumendrift {

// The table interleaves directions, so tap r * kDirections + d is ring r of direction d. A false
// result means some weight does not suit the packed form; TracePass then takes its per-pixel path.
bool DirectionTaps::build(const SamplingTable& table) {
  const int32_t count = std::clamp(table.count, 0, kMaxTaps);
  int32_t padded = 0;
  for (int32_t d = 0; d < kDirections; ++d) {
    rings[d] = count > d ? (count - d + kDirections - 1) / kDirections : 0;
    first[d] = padded;
    // Rounds up to an even number of slots, so 3 rings take 4 and 2 rings take 2. Each first[d] is
    // therefore even, and first[d] / 2 is a whole index into weightPairs.
    padded += (rings[d] + 1) / 2 * 2;
  }
  first[kDirections] = padded;
  // Zeroing matters on a rebuild too: weights are ORed into place below, and a padding slot keeps
  // the zero it gets here.
  dx.assign(size_t(padded), 0);
  dy.assign(size_t(padded), 0);
  weightPairs.assign(size_t(padded) / 2, 0);
  maxDx = maxDy = 0;
  bool fits = true;
  for (int32_t d = 0; d < kDirections; ++d) {
    int32_t sum = 0;
    for (int32_t r = 0; r < rings[d]; ++r) {
      const SamplingTap& tap = table.taps[r * kDirections + d];
      const int32_t at = first[d] + r;
      dx[at] = tap.dx;
      dy[at] = tap.dy;
      maxDx = std::max(maxDx, std::abs(tap.dx));
      maxDy = std::max(maxDy, std::abs(tap.dy));
      // The multiply in the vector loops reads each half as a signed 16-bit number, so 0x8000
      // would count as -32768.
      fits = fits && tap.weight >= 0 && tap.weight <= 0x7FFF;
      const uint32_t weight = static_cast<uint32_t>(tap.weight) & 0xFFFF;
      // The even ring goes in the low half, the odd one in the high half: weights 3 and 2 become
      // 0x00020003.
      weightPairs[at / 2] |= r % 2 == 0 ? weight : weight << 16;
      sum += tap.weight;
    }
    // The padding weight stays zero and adds nothing, but the kernels still read at its position,
    // so it needs one that is within reach.
    if (rings[d] % 2 == 1) {  // the padding ring samples where the last ring does
      dx[first[d] + rings[d]] = dx[first[d] + rings[d] - 1];
      dy[first[d] + rings[d]] = dy[first[d] + rings[d] - 1];
    }
    // This is a divisor for the colour sums; a direction without taps would otherwise give zero.
    weightSum[d] = std::max(1, sum);
  }
  return fits;
}

namespace {

int32_t pairCount(const DirectionTaps& taps, int32_t d) { return (taps.first[d + 1] - taps.first[d]) / 2; }

void directionSumsScalar(const uint16_t* guide, const int32_t* entries, const DirectionTaps& taps, ptrdiff_t x0,
                         DirectionSums& sums) {
  for (int32_t d = 0; d < kDirections; ++d) {
    int32_t* out = sums[d];
    std::fill_n(out, kTraceLanes, 0);
    for (int32_t r = taps.first[d]; r < taps.first[d + 1]; ++r) {
      const uint32_t pair = static_cast<uint32_t>(taps.weightPairs[size_t(r) / 2]);
      // Because first[d] is even, the parity of r is also the parity of the ring, which selects
      // the half that build filled.
      const int32_t w = static_cast<int32_t>(r % 2 == 0 ? pair & 0xFFFF : pair >> 16);
      const uint16_t* a = guide + entries[2 * r] + x0;
      const uint16_t* b = guide + entries[2 * r + 1] + x0;
      for (int32_t j = 0; j < kTraceLanes; ++j) out[j] += w * (a[j] + b[j]);
    }
  }
}

// Entries count whole samples, hence the factor 3 for the interleaved colours. The unnamed flag is
// ignored because exactly three elements are read per sample.
void colourSumsScalar(const uint16_t* detail, const int32_t* entries, const DirectionTaps& taps, int32_t d,
                      ptrdiff_t x, bool, int32_t out[3]) {
  out[0] = out[1] = out[2] = 0;
  for (int32_t r = taps.first[d]; r < taps.first[d + 1]; ++r) {
    const uint32_t pair = static_cast<uint32_t>(taps.weightPairs[size_t(r) / 2]);
    const int32_t w = static_cast<int32_t>(r % 2 == 0 ? pair & 0xFFFF : pair >> 16);
    const uint16_t* a = detail + 3 * (entries[2 * r] + x);
    const uint16_t* b = detail + 3 * (entries[2 * r + 1] + x);
    for (int c = 0; c < 3; ++c) out[c] += w * (a[c] + b[c]);
  }
}

#if LUMENDRIFT_X86

LUMENDRIFT_SSE2 inline __m128i loadSse2(const uint16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

LUMENDRIFT_SSE2 void directionSumsSse2(const uint16_t* guide, const int32_t* entries, const DirectionTaps& taps,
                                        ptrdiff_t x0, DirectionSums& sums) {
  for (int32_t d = 0; d < kDirections; ++d) {
    // Four accumulators of four 32-bit sums cover 16 lanes, so the block is done in steps of 16.
    for (int32_t half = 0; half < kTraceLanes; half += 16) {
      const uint16_t* base = guide + x0 + half;
      __m128i acc0 = _mm_setzero_si128(), acc1 = acc0, acc2 = acc0, acc3 = acc0;
      const int32_t* e = entries + 2 * taps.first[d];
      const int32_t* w = taps.weightPairs.data() + taps.first[d] / 2;
      for (int32_t p = 0, pairs = pairCount(taps, d); p < pairs; ++p, e += 4) {
        const __m128i weight = _mm_set1_epi32(w[p]);
        const uint16_t *a0 = base + e[0], *a1 = base + e[1], *b0 = base + e[2], *b1 = base + e[3];
        // The two samples of a tap share a weight and are added first, in 16 bits. The total must
        // stay at or below 32767, since the multiply takes it as signed.
        const __m128i sa0 = _mm_add_epi16(loadSse2(a0), loadSse2(a1));  // lanes 0 .. 7
        const __m128i sb0 = _mm_add_epi16(loadSse2(b0), loadSse2(b1));
        const __m128i sa1 = _mm_add_epi16(loadSse2(a0 + 8), loadSse2(a1 + 8));  // lanes 8 .. 15
        const __m128i sb1 = _mm_add_epi16(loadSse2(b0 + 8), loadSse2(b1 + 8));
        // Interleaving puts both taps' sums for a lane side by side, and madd multiplies each by
        // its weight and adds the two. With weights 3 and 2 and sums 10 and 20, the lane gains 3 *
        // 10 + 2 * 20 = 70.
        acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi16(sa0, sb0), weight));
        acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi16(sa0, sb0), weight));
        acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi16(sa1, sb1), weight));
        acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi16(sa1, sb1), weight));
      }
      __m128i* out = reinterpret_cast<__m128i*>(sums[d] + half);
      _mm_storeu_si128(out + 0, acc0);
      _mm_storeu_si128(out + 1, acc1);
      _mm_storeu_si128(out + 2, acc2);
      _mm_storeu_si128(out + 3, acc3);
    }
  }
}

// Red, green and blue of one sample in the low three 16-bit lanes. The wide read takes the
// next sample's red as well, which the caller allows only where that element exists.
LUMENDRIFT_SSE2 inline __m128i loadSample(const uint16_t* p, bool wide) {
  if (wide) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  // Four bytes and then two: nothing past the sample's blue is touched, so this also works on the
  // last sample of a buffer.
  int32_t redGreen;
  std::memcpy(&redGreen, p, sizeof redGreen);
  return _mm_insert_epi16(_mm_cvtsi32_si128(redGreen), p[2], 2);
}

LUMENDRIFT_SSE2 void colourSumsSse2(const uint16_t* detail, const int32_t* entries, const DirectionTaps& taps,
                                     int32_t d, ptrdiff_t x, bool wideReads, int32_t out[3]) {
  __m128i acc = _mm_setzero_si128();
  const int32_t* e = entries + 2 * taps.first[d];
  const int32_t* w = taps.weightPairs.data() + taps.first[d] / 2;
  const uint16_t* at = detail + 3 * x;
  for (int32_t p = 0, pairs = pairCount(taps, d); p < pairs; ++p, e += 4) {
    const __m128i a = _mm_add_epi16(loadSample(at + 3 * e[0], wideReads), loadSample(at + 3 * e[1], wideReads));
    const __m128i b = _mm_add_epi16(loadSample(at + 3 * e[2], wideReads), loadSample(at + 3 * e[3], wideReads));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), _mm_set1_epi32(w[p])));
  }
  alignas(16) int32_t lanes[4];
  // The fourth lane is dropped: after wide reads it holds a sum of neighbouring reds, not part of
  // this pixel.
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
  out[0] = lanes[0];
  out[1] = lanes[1];
  out[2] = lanes[2];
}

[[gnu::target("avx2")]] inline __m256i loadAvx2(const uint16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Same scheme as the SSE2 loop with registers twice as wide, so one pass over the taps yields 32
// lanes.
[[gnu::target("avx2")]] void directionSumsAvx2(const uint16_t* guide, const int32_t* entries,
                                               const DirectionTaps& taps, ptrdiff_t x0, DirectionSums& sums) {
  const uint16_t* base = guide + x0;
  for (int32_t d = 0; d < kDirections; ++d) {
    __m256i acc0 = _mm256_setzero_si256(), acc1 = acc0, acc2 = acc0, acc3 = acc0;
    const int32_t* e = entries + 2 * taps.first[d];
    const int32_t* w = taps.weightPairs.data() + taps.first[d] / 2;
    for (int32_t p = 0, pairs = pairCount(taps, d); p < pairs; ++p, e += 4) {
      const __m256i weight = _mm256_set1_epi32(w[p]);
      const uint16_t *a0 = base + e[0], *a1 = base + e[1], *b0 = base + e[2], *b1 = base + e[3];
      const __m256i sa0 = _mm256_add_epi16(loadAvx2(a0), loadAvx2(a1));  // lanes 0 .. 15
      const __m256i sb0 = _mm256_add_epi16(loadAvx2(b0), loadAvx2(b1));
      const __m256i sa1 = _mm256_add_epi16(loadAvx2(a0 + 16), loadAvx2(a1 + 16));  // lanes 16 .. 31
      const __m256i sb1 = _mm256_add_epi16(loadAvx2(b0 + 16), loadAvx2(b1 + 16));
      // Interleaving within 128-bit halves: acc0 holds lanes 0-3 and 8-11, acc1 4-7 and 12-15.
      acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi16(sa0, sb0), weight));
      acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi16(sa0, sb0), weight));
      acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi16(sa1, sb1), weight));
      acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi16(sa1, sb1), weight));
    }
    __m256i* out = reinterpret_cast<__m256i*>(sums[d]);
    // Puts the lanes back in order: 0x20 joins the low halves, lanes 0-3 and 4-7, and 0x31 the
    // high halves, 8-11 and 12-15.
    _mm256_storeu_si256(out + 0, _mm256_permute2x128_si256(acc0, acc1, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(acc0, acc1, 0x31));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(acc2, acc3, 0x20));
    _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(acc2, acc3, 0x31));
  }
}

#endif

}  // namespace

// The level must be one the processor can run, as activeSimdLevel returns; nothing is checked
// here. The tables are static, so the reference stays valid.
const TraceKernels& traceKernels(SimdLevel level) {
  static constexpr TraceKernels kScalar{directionSumsScalar, colourSumsScalar};
#if LUMENDRIFT_X86
  static constexpr TraceKernels kSse2{directionSumsSse2, colourSumsSse2};
  // One pixel's three colour sums fit a 128-bit register, so this level shares the SSE2 colour
  // loop.
  static constexpr TraceKernels kAvx2{directionSumsAvx2, colourSumsSse2};
  if (level == SimdLevel::avx2) return kAvx2;
  if (level == SimdLevel::sse2) return kSse2;
#else
  (void)level;
#endif
  return kScalar;
}

}  // namespace lumendrift
