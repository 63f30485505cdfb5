// The ten passes of a render. Each pass visits every pixel in row order; a call renders one
// row of one pass, on the calling thread, with exactly the effect of the per-pixel steps on
// that row, including the dirty-flag rules (sweepPasses in render_driver.h renders whole
// passes with several threads):
//   pass 0      copy the source (and refill sourceCopy when line set 2 is dirty)
//   passes 1-4  line set 1: blur, detail step and guide map, trace and tone
//   passes 5-8  line set 2 on line set 1's result
//   pass 9      tone curve, saturation and selection mask
#pragma once

#include <cstdint>

#include "effect/effect_tables.h"
#include "effect/render_state.h"

namespace lumendrift {

inline constexpr int32_t kPassCount = 10;

void renderRow(RenderState& state, EffectTables& tables, int32_t pass, int32_t y);

// The tone step after tracing: u = traced / 4080 raised to the depth's exponents, mirrored
// when the line mode is nonzero. Double precision, the two powers one after the other.
double toneStep(int32_t traced, int32_t contrast, int32_t depth, int32_t lineMode);

}  // namespace lumendrift
