// The colour arithmetic of line set 1's detail step and of the final stage for eight
// neighbouring pixels at once, as colour.h and byte_colour.h do it for one: the same integer
// results, lane by lane. The pixels' channels come in and go out as separate planes of lanes.
#pragma once

#include <cstdint>

#include "effect/simd_level.h"

namespace lumendrift {

inline constexpr int32_t kColourLanes = 8;

struct ColourLanes {
  alignas(32) int32_t red[kColourLanes];
  alignas(32) int32_t green[kColourLanes];
  alignas(32) int32_t blue[kColourLanes];
};

struct ColourVectorLoops {
  // The detail step between the sharpening's sum and the guide map: with channels in 0 .. 255
  // and detail[j] as the step computes it, boostSaturation with strength 75, the channels plus
  // the detail clamped to 0 .. 255, boostSaturation with strength 5. `share` is the colorize
  // share in per cent.
  void (*boostedDetail)(ColourLanes& lanes, const int32_t detail[kColourLanes], int32_t share);
  // The final stage's saturation change on channels in 0 .. 255: toHsvBytes, the saturation
  // times `saturation` / 50, fromHsv, each channel clamped to 0 .. 255.
  void (*resaturate)(ColourLanes& lanes, int32_t saturation);
};

// The loops of a level (a level the processor lacks must not be asked for).
const ColourVectorLoops& colourVectorLoops(SimdLevel level);

}  // namespace lumendrift
