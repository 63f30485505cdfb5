// The random settings generator: draws most controls of the filter dialog from fixed ranges.
#pragma once

#include <cstdint>

namespace lumendrift {

struct FilterDialogOwner;

// A limit that never replaces a draw.
inline constexpr int32_t kNoRandomLimit = 0xFFFFFF;

// low + round-down((high - low) * t + 0.4999) for t = a runtime draw / 32767 (at most 1);
// `replacement` when that exceeds `limit`. The end values come out about half as often as the
// others.
int32_t randomValue(int32_t low, int32_t high, int32_t limit, int32_t replacement);
// The same for a given draw (0 .. kRuntimeRandomMax) instead of the runtime generator's next.
int32_t randomValueFromDraw(int32_t draw, int32_t low, int32_t high, int32_t limit, int32_t replacement);

// Seeds the runtime generator with the tick count and assigns fresh draws straight to the
// dialog's controls (slider positions, switch cells), without notifications: the caller paints
// and renders once afterwards. "Preview" and "Brightness" are kept, and a saturation of 0 (a
// black-and-white setting) stays 0.
void randomSettings(FilterDialogOwner& dialog);

}  // namespace lumendrift
