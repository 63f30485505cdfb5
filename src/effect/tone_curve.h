// The final stage's tone curve: 4096 entries indexed by a 12-bit brightness.
#pragma once

#include <cstdint>

namespace lumendrift {

inline constexpr int kToneCurveSize = 4096;

struct ToneCurve {
  int16_t entries[kToneCurveSize] = {};
  int16_t operator[](int i) const { return entries[i]; }
};

// 50 is neutral, below darkens with exponents up to 2, above brightens symmetrically.
void buildToneCurve(ToneCurve& curve, int32_t brightness);

}  // namespace lumendrift
