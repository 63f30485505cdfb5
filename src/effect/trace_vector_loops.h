// The inner loops of the tracing, for 32 neighbouring pixels of a row at once. Positions come
// from a row's entry table: sample n of ring r is image element base[entries[2 r + n] + x] for
// the pixel in lane x, so every lane of a tap reads contiguous memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effect/line_set.h"
#include "effect/simd_level.h"

namespace lumendrift {

inline constexpr int32_t kTraceLanes = 32;

// A line set's taps regrouped by direction. Each direction's rings are padded to an even count
// (the padding ring repeats the one before with weight 0) so that rings go in pairs.
struct DirectionTaps {
  int32_t first[kDirections + 1] = {};  // first (padded) ring of each direction; first[16] = total
  int32_t rings[kDirections] = {};      // real rings of each direction
  int32_t weightSum[kDirections] = {};  // sum of a direction's weights, at least 1
  std::vector<int32_t> dx, dy;          // per padded ring
  std::vector<int32_t> weightPairs;     // per pair of rings: weight of the first | second << 16
  int32_t maxDx = 0, maxDy = 0;         // largest |dx| and |dy| of any tap

  // Regroups the table; false when a weight does not fit the 16-bit products of the loops.
  bool build(const SamplingTable& table);
};

using DirectionSums = int32_t[kDirections][kTraceLanes];

// For each lane: the direction with the smallest sum (the lowest of equal ones) and the
// contrast clamp((spread / 255) x 350 / max(1, total / 255), 0, 255), where total is the sum
// of the 16 sums and spread the sum of their excess over the smallest.
struct LaneSummary {
  int32_t best[kTraceLanes];
  int32_t contrast[kTraceLanes];
};

struct TraceVectorLoops {
  // sums[d][j] = sum over direction d's rings of w * (guide[e0 + x0 + j] + guide[e1 + x0 + j]).
  void (*directionSums)(const uint16_t* guide, const int32_t* entries, const DirectionTaps& taps, ptrdiff_t x0,
                        DirectionSums& sums);
  // out[c] = sum over direction d's rings of w * (detail[3 (e0 + x) + c] + detail[3 (e1 + x) + c]).
  // With `wideReads` the loop may read the element after each sample's blue channel.
  void (*colourSums)(const uint16_t* detail, const int32_t* entries, const DirectionTaps& taps, int32_t d, ptrdiff_t x,
                     bool wideReads, int32_t out[3]);
  // The colour sums of `count` (1 to kColourRun) neighbouring pixels x, x + 1, ... that share
  // direction d: out[i] for pixel x + i. Their samples lie side by side, so that a vector loop
  // reads them together: it may read up to kColourRunReach elements from each sample's first,
  // which the caller allows only where they exist.
  void (*colourRunSums)(const uint16_t* detail, const int32_t* entries, const DirectionTaps& taps, int32_t d,
                        ptrdiff_t x, int32_t count, int32_t out[][3]);
  void (*summarise)(const DirectionSums& sums, LaneSummary& summary);
};

inline constexpr int32_t kColourRun = 5;
inline constexpr int32_t kColourRunReach = 16;

// The loops of a level (a level the processor lacks must not be asked for).
const TraceVectorLoops& traceVectorLoops(SimdLevel level);

}  // namespace lumendrift
