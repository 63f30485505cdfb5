// The two halves of the separable blur as the literal renderer does them, one output pixel per
// call (the engine's blur_pass.h gives the same bytes block by block). Images are interleaved
// 8-bit RGB indexed y * W + x; the horizontal half writes its result transposed (pixel (x, y)
// at x * H + y) and the vertical half reads that layout back into the normal one.
#pragma once

#include <cstdint>

#include "effect/blur_kernel.h"

namespace lumendrift::reference {

void blurHorizontal(const BlurKernel& kernel, int32_t y, int32_t x, const uint8_t* source, uint8_t* scratch);

// Row-order calls (y, x) visit every transposed position once; the result goes to `target`.
void blurVertical(const BlurKernel& kernel, int32_t y, int32_t x, const uint8_t* scratch, uint8_t* target);

}  // namespace lumendrift::reference
