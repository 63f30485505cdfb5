/*
 * Regroups a sampling table by direction and runs the weighted sums of the tracing over it, in
 * scalar, SSE2 and AVX2 form. DirectionTaps::build comes first: it lays out the offsets and packed
 * weights, and the entries given to the loops hold two sample positions per padded ring in that
 * same order. From these, directionSums fills the guide sums of 32 lanes, summarise reduces them
 * to a best direction and a contrast per lane, and colourSums or colourRunSums add up the detail
 * image along one direction. The loops keep no state of their own and write only to the caller's
 * arrays.
 */
#include "effect/trace_vector_loops.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "effect/simd_targets.h"

namespace lumendrift {

// Tap i of the table belongs to direction i % 16 and ring i / 16, so a direction's rings lie 16
// taps apart. A weight outside 0 to 0x7FFF makes the result false, yet the regrouping still runs
// to its end, so the result must be checked before the tables are used.
bool DirectionTaps::build(const SamplingTable& table) {
  const int32_t count = std::clamp(table.count, 0, kMaxTaps);
  int32_t padded = 0;
  for (int32_t d = 0; d < kDirections; ++d) {
    // Rounds (count - d) / 16 up. With 40 taps, direction 7 gets (33 + 15) / 16 = 3 rings and
    // direction 8 gets (32 + 15) / 16 = 2, which then occupy 4 and 2 padded places. Directions at
    // or past count get none.
    rings[d] = count > d ? (count - d + kDirections - 1) / kDirections : 0;
    first[d] = padded;
    padded += (rings[d] + 1) / 2 * 2;
  }
  first[kDirections] = padded;
  // The zeros discard an earlier build, give the padding rings their weight 0 and let the weights
  // be merged in with |= below.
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
      fits = fits && tap.weight >= 0 && tap.weight <= 0x7FFF;
      const uint32_t weight = static_cast<uint32_t>(tap.weight) & 0xFFFF;
      // first[d] is even, so r and at have the same parity: even rings go to the low half, odd
      // ones to the high half. Weights 5 and 3 give 5 + 3 x 65536 = 196613, which the multiply-add
      // instructions read as two 16-bit factors.
      weightPairs[at / 2] |= r % 2 == 0 ? weight : weight << 16;
      sum += tap.weight;
    }
    // The loops read the padding ring's samples even though its weight is 0, so its offsets must
    // be as readable as real ones. Copying the last ring adds no new position and leaves maxDx and
    // maxDy valid. An odd count means at least one ring, so the index below is in range.
    if (rings[d] % 2 == 1) {  // the padding ring samples where the last ring does
      dx[first[d] + rings[d]] = dx[first[d] + rings[d] - 1];
      dy[first[d] + rings[d]] = dy[first[d] + rings[d] - 1];
    }
    // The floor of 1 keeps the value usable as a divisor for a direction with no rings or with
    // zero weights only.
    weightSum[d] = std::max(1, sum);
  }
  return fits;
}

namespace {

// Padding makes the difference even, so the halving is exact. A pair is two rings of two samples
// each, hence the step of four entries in the vector loops.
int32_t pairCount(const DirectionTaps& taps, int32_t d) { return (taps.first[d + 1] - taps.first[d]) / 2; }

// Walks single rings and picks each weight out of its pair by parity; the padding ring is read
// like the others and adds 0. From each sample position, 32 guide elements must be readable.
void directionSumsScalar(const uint16_t* guide, const int32_t* entries, const DirectionTaps& taps, ptrdiff_t x0,
                         DirectionSums& sums) {
  for (int32_t d = 0; d < kDirections; ++d) {
    int32_t* out = sums[d];
    std::fill_n(out, kTraceLanes, 0);
    for (int32_t r = taps.first[d]; r < taps.first[d + 1]; ++r) {
      const uint32_t pair = static_cast<uint32_t>(taps.weightPairs[size_t(r) / 2]);
      const int32_t w = static_cast<int32_t>(r % 2 == 0 ? pair & 0xFFFF : pair >> 16);
      const uint16_t* a = guide + entries[2 * r] + x0;
      const uint16_t* b = guide + entries[2 * r + 1] + x0;
      for (int32_t j = 0; j < kTraceLanes; ++j) out[j] += w * (a[j] + b[j]);
    }
  }
}

// Entries count pixels while detail holds three elements per pixel, so entry and x are added
// before multiplying by 3: x = 10 with entry -4 starts at element 18. Exactly three elements are
// read per sample, so the wide read flag has no effect here.
void colourSumsScalar(const uint16_t* detail, const int32_t* entries, const DirectionTaps& taps, int32_t d, ptrdiff_t x,
                      bool, int32_t out[3]) {
  out[0] = out[1] = out[2] = 0;
  for (int32_t r = taps.first[d]; r < taps.first[d + 1]; ++r) {
    const uint32_t pair = static_cast<uint32_t>(taps.weightPairs[size_t(r) / 2]);
    const int32_t w = static_cast<int32_t>(r % 2 == 0 ? pair & 0xFFFF : pair >> 16);
    const uint16_t* a = detail + 3 * (entries[2 * r] + x);
    const uint16_t* b = detail + 3 * (entries[2 * r + 1] + x);
    for (int c = 0; c < 3; ++c) out[c] += w * (a[c] + b[c]);
  }
}

// One pixel after another, each read as the level's colourSums reads it.
template <auto ColourSums>
void colourRunOneByOne(const uint16_t* detail, const int32_t* entries, const DirectionTaps& taps, int32_t d,
                       ptrdiff_t x, int32_t count, int32_t out[][3]) {
  // Passing true relies on the 16 elements a run may read from its first pixel's samples: the
  // fifth pixel's wide read takes elements 12 to 15, the last ones covered.
  for (int32_t i = 0; i < count; ++i) ColourSums(detail, entries, taps, d, x + i, true, out[i]);
}

// With fifteen sums of 5100 and one of 2550, total is 79050 and spread 15 x 2550 = 38250. These
// become 310 and 150 after the division by 255, and 150 x 350 / 310 gives a contrast of 169. Equal
// sums give 0.
void summariseScalar(const DirectionSums& sums, LaneSummary& summary) {
  for (int32_t j = 0; j < kTraceLanes; ++j) {
    int32_t best = 0, total = sums[0][j];
    for (int32_t d = 1; d < kDirections; ++d) {
      if (sums[d][j] < sums[best][j]) best = d;
      total += sums[d][j];
    }
    int32_t spread = 0;
    for (int32_t d = 0; d < kDirections; ++d) spread += sums[d][j] - sums[best][j];
    summary.best[j] = best;
    summary.contrast[j] = std::clamp(spread / 255 * 350 / std::max(1, total / 255), 0, 255);
  }
}

#if LUMENDRIFT_X86

LUMENDRIFT_SSE2 inline __m128i loadSse2(const uint16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Each half of 16 lanes is summed over all pairs of a direction in four accumulators before it is
// stored. The multiply-add takes signed 16-bit inputs, so two guide samples together must not
// exceed 32767; two of 765 make 1530.
LUMENDRIFT_SSE2 void directionSumsSse2(const uint16_t* guide, const int32_t* entries, const DirectionTaps& taps,
                                       ptrdiff_t x0, DirectionSums& sums) {
  for (int32_t d = 0; d < kDirections; ++d) {
    for (int32_t half = 0; half < kTraceLanes; half += 16) {
      const uint16_t* base = guide + x0 + half;
      __m128i acc0 = _mm_setzero_si128(), acc1 = acc0, acc2 = acc0, acc3 = acc0;
      const int32_t* e = entries + 2 * taps.first[d];
      const int32_t* w = taps.weightPairs.data() + taps.first[d] / 2;
      for (int32_t p = 0, pairs = pairCount(taps, d); p < pairs; ++p, e += 4) {
        const __m128i weight = _mm_set1_epi32(w[p]);
        const uint16_t *a0 = base + e[0], *a1 = base + e[1], *b0 = base + e[2], *b1 = base + e[3];
        const __m128i sa0 = _mm_add_epi16(loadSse2(a0), loadSse2(a1));  // lanes 0 .. 7
        const __m128i sb0 = _mm_add_epi16(loadSse2(b0), loadSse2(b1));
        const __m128i sa1 = _mm_add_epi16(loadSse2(a0 + 8), loadSse2(a1 + 8));  // lanes 8 .. 15
        const __m128i sb1 = _mm_add_epi16(loadSse2(b0 + 8), loadSse2(b1 + 8));
        // Interleaving puts the two rings' sums for one lane side by side, and the multiply-add
        // weights and joins them in 32 bits: sums 300 and 200 with weights 5 and 3 give 1500 + 600
        // = 2100. Low and high unpacking keeps the lanes in order, so the accumulators are stored
        // as they are.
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
  // The narrow read touches six bytes and nothing after blue, so it also suits a sample at the
  // very end of the buffer. The fourth lane stays 0.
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
  // The fourth lane has summed whatever follows blue in wide reads, so it is dropped; both kinds
  // of read give the same three sums.
  alignas(16) int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
  out[0] = lanes[0];
  out[1] = lanes[1];
  out[2] = lanes[2];
}

[[gnu::target("avx2")]] inline __m256i loadAvx2(const uint16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2")]] void directionSumsAvx2(const uint16_t* guide, const int32_t* entries, const DirectionTaps& taps,
                                               ptrdiff_t x0, DirectionSums& sums) {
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
    // Selector 0x20 joins the low halves of two accumulators and 0x31 the high halves. Stored
    // directly, lanes 4-7 and 8-11 would change places and their sums would be credited to the
    // wrong pixels.
    _mm256_storeu_si256(out + 0, _mm256_permute2x128_si256(acc0, acc1, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(acc0, acc1, 0x31));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(acc2, acc3, 0x20));
    _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(acc2, acc3, 0x31));
  }
}

static_assert(3 * kColourRun <= kColourRunReach && kColourRunReach == 16,
              "a run's samples are read as one vector of 16 elements");

// A run of up to five pixels' samples is 15 elements, read as one vector of 16 per sample. The
// pairs of rings are interleaved within each 128-bit half, so that the first accumulator holds
// elements 0-3 and 8-11, the second 4-7 and 12-15.
[[gnu::target("avx2")]] void colourRunSumsAvx2(const uint16_t* detail, const int32_t* entries,
                                               const DirectionTaps& taps, int32_t d, ptrdiff_t x, int32_t count,
                                               int32_t out[][3]) {
  if (count == 1) return colourSumsSse2(detail, entries, taps, d, x, true, out[0]);
  __m256i acc0 = _mm256_setzero_si256(), acc1 = acc0;
  const int32_t* e = entries + 2 * taps.first[d];
  const int32_t* w = taps.weightPairs.data() + taps.first[d] / 2;
  const uint16_t* at = detail + 3 * x;
  for (int32_t p = 0, pairs = pairCount(taps, d); p < pairs; ++p, e += 4) {
    const __m256i weight = _mm256_set1_epi32(w[p]);
    // All 16 elements are loaded whatever the count; those past 3 x count are summed but not
    // copied out.
    const __m256i a = _mm256_add_epi16(loadAvx2(at + 3 * e[0]), loadAvx2(at + 3 * e[1]));
    const __m256i b = _mm256_add_epi16(loadAvx2(at + 3 * e[2]), loadAvx2(at + 3 * e[3]));
    acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weight));
    acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weight));
  }
  // Unaligned stores: not every Windows compiler aligns the stack to 32 bytes.
  int32_t low[8], high[8];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(low), acc0);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(high), acc1);
  for (int32_t i = 0; i < count; ++i)
    for (int32_t c = 0; c < 3; ++c) {
      // Finds where the interleaving left each channel. Pixel 2's blue is element 8, so half 1,
      // within 0, at low[4]; pixel 4's blue is element 14, so half 1, within 6, at high[6].
      const int32_t element = 3 * i + c, half = element / 8, within = element % 8;
      out[i][c] = within < 4 ? low[half * 4 + within] : high[half * 4 + within - 4];
    }
}

// The sums are at least 0 and their total below 2^31 (weights below 2^15, guide values at
// most 765, at most 3200 taps), so the spread is total - 16 x smallest, and the quotient of
// such integers, even with one of them times 350, is exact in double precision once truncated.
LUMENDRIFT_SSE2 inline __m128i quotientSse2(__m128i a, double factor, __m128i b) {
  // A register holds two doubles, so the four lanes are divided in two steps, with 0xEE moving the
  // upper two integers down for the second. No lane of b may be 0: the callers pass 255 or a
  // divisor raised to at least 1.
  const __m128d f = _mm_set1_pd(factor);
  const __m128d lo = _mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(a), f), _mm_cvtepi32_pd(b));
  const __m128d hi = _mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(a, 0xEE)), f),
                                _mm_cvtepi32_pd(_mm_shuffle_epi32(b, 0xEE)));
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
}

// Each mask lane must be all ones or all zeros, as the comparisons leave it. SSE2 has no 32-bit
// minimum, maximum or blend, so summariseSse2 builds them from this.
LUMENDRIFT_SSE2 inline __m128i selectSse2(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

LUMENDRIFT_SSE2 void summariseSse2(const DirectionSums& sums, LaneSummary& summary) {
  const __m128i c255 = _mm_set1_epi32(255), one = _mm_set1_epi32(1);
  for (int32_t j = 0; j < kTraceLanes; j += 4) {
    __m128i smallest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&sums[0][j]));
    __m128i best = _mm_setzero_si128(), total = smallest;
    for (int32_t d = 1; d < kDirections; ++d) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&sums[d][j]));
      const __m128i lower = _mm_cmpgt_epi32(smallest, v);  // strictly: equal sums keep the lower d
      // The comparison above must come before this update, because best has to be chosen by the
      // same mask.
      smallest = selectSse2(lower, v, smallest);
      best = selectSse2(lower, _mm_set1_epi32(d), best);
      total = _mm_add_epi32(total, v);
    }
    // The shift by 4 multiplies by the 16 directions and must change with their number. Total
    // 79050 and smallest 2550 give 79050 - 40800 = 38250, as the scalar loop does.
    const __m128i spread = _mm_sub_epi32(total, _mm_slli_epi32(smallest, 4));
    __m128i denominator = quotientSse2(total, 1.0, c255);
    denominator = selectSse2(_mm_cmplt_epi32(denominator, one), one, denominator);
    // The inner quotient is truncated before it is scaled, as in the scalar loop: a spread of 254
    // counts as 0, whereas scaling first would give 348. The spread is not negative, so only the
    // upper limit needs a clamp.
    __m128i contrast = quotientSse2(quotientSse2(spread, 1.0, c255), 350.0, denominator);
    contrast = selectSse2(_mm_cmpgt_epi32(contrast, c255), c255, contrast);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(summary.best + j), best);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(summary.contrast + j), contrast);
  }
}

[[gnu::target("avx2")]] inline __m256d scaledAvx2(__m128i a, __m256d factor) {
  return _mm256_mul_pd(_mm256_cvtepi32_pd(a), factor);
}

[[gnu::target("avx2")]] inline __m256i quotientAvx2(__m256i a, double factor, __m256i b) {
  const __m256d f = _mm256_set1_pd(factor);
  const __m256d lo =
      _mm256_div_pd(scaledAvx2(_mm256_castsi256_si128(a), f), _mm256_cvtepi32_pd(_mm256_castsi256_si128(b)));
  const __m256d hi =
      _mm256_div_pd(scaledAvx2(_mm256_extracti128_si256(a, 1), f), _mm256_cvtepi32_pd(_mm256_extracti128_si256(b, 1)));
  // The first argument becomes the upper half, so hi precedes lo to keep the lanes in order.
  return _mm256_set_m128i(_mm256_cvttpd_epi32(hi), _mm256_cvttpd_epi32(lo));
}

[[gnu::target("avx2")]] void summariseAvx2(const DirectionSums& sums, LaneSummary& summary) {
  const __m256i c255 = _mm256_set1_epi32(255), one = _mm256_set1_epi32(1);
  for (int32_t j = 0; j < kTraceLanes; j += 8) {
    __m256i smallest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&sums[0][j]));
    __m256i best = _mm256_setzero_si256(), total = smallest;
    for (int32_t d = 1; d < kDirections; ++d) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&sums[d][j]));
      const __m256i lower = _mm256_cmpgt_epi32(smallest, v);  // strictly: equal sums keep the lower d
      smallest = _mm256_min_epi32(smallest, v);
      best = _mm256_blendv_epi8(best, _mm256_set1_epi32(d), lower);
      total = _mm256_add_epi32(total, v);
    }
    const __m256i spread = _mm256_sub_epi32(total, _mm256_slli_epi32(smallest, 4));
    // A total below 255 truncates to 0, and the maximum with 1 prevents a division by zero in such
    // dark lanes.
    const __m256i denominator = _mm256_max_epi32(quotientAvx2(total, 1.0, c255), one);
    const __m256i contrast = _mm256_min_epi32(quotientAvx2(quotientAvx2(spread, 1.0, c255), 350.0, denominator), c255);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(summary.best + j), best);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(summary.contrast + j), contrast);
  }
}

#endif

}  // namespace

// The rows run from scalar to AVX2, and without x86 only the scalar row exists. The AVX2 row keeps
// the SSE2 loop for single pixels. The table is static, so a reference into it outlives the call.
const TraceVectorLoops& traceVectorLoops(SimdLevel level) {
  static constexpr TraceVectorLoops kVariants[] = {
    {directionSumsScalar, colourSumsScalar, colourRunOneByOne<colourSumsScalar>, summariseScalar},
#if LUMENDRIFT_X86
    {directionSumsSse2, colourSumsSse2, colourRunOneByOne<colourSumsSse2>, summariseSse2},
    {directionSumsAvx2, colourSumsSse2, colourRunSumsAvx2, summariseAvx2},
#endif
  };
  return variantFor(level, kVariants);
}

}  // namespace lumendrift
