// The passes whose pixels need only their own position: the copy, the two detail steps and the
// final stage (pass_table.h), over the columns [x0, x1) of row y.
#pragma once

#include <algorithm>
#include <cstdint>

#include "effect/render_state.h"
#include "effect/tone_curve.h"

namespace lumendrift {

// The source into the destination, and into `refill` (3 bytes per pixel, row-major) unless null.
void copyPixels(const RenderState& state, uint8_t* refill, int32_t y, int32_t x0, int32_t x1);

// `darkened[v]` = darken(v, -2 x sharpness1), the guide map's curve in line mode 0.
void detailPixels1(const RenderState& state, const uint8_t darkened[256], int32_t y, int32_t x0, int32_t x1);

void detailPixels2(const RenderState& state, int32_t y, int32_t x0, int32_t x1);

void finalPixels(const RenderState& state, const ToneCurve& curve, int32_t y, int32_t x0, int32_t x1);

// Calls f(y, x0, x1) for the row pieces of the row-major pixel range [first, end).
template <typename F>
void forEachRowPiece(int64_t first, int64_t end, int32_t width, F&& f) {
  while (first < end) {
    const int32_t y = static_cast<int32_t>(first / width);
    const int32_t x0 = static_cast<int32_t>(first - int64_t{y} * width);
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(width, x0 + (end - first)));
    f(y, x0, x1);
    first += x1 - x0;
  }
}

}  // namespace lumendrift
