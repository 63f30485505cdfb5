// The literal, pixel-by-pixel renderer: every pass calls one pixel step per pixel, exactly as
// the effect is described. Kept in the test tree as the reference that every faster path of the
// engine must equal bit for bit. Slow by design.
#pragma once

#include <cstdint>

#include "effect/effect_tables.h"
#include "effect/render_driver.h"
#include "effect/render_state.h"

namespace lumendrift::reference {

// One pixel step at the state's pass, row and column.
void renderPixel(RenderState& state, EffectTables& tables);

// The final render, pixel by pixel, with the abort test every kFinalPollRows rows.
int16_t renderFinal(RenderState& state, const uint8_t* record, const HostImage& image, float scaleFactor,
                    FinalRenderHost& host, EffectTables& tables);

}  // namespace lumendrift::reference
