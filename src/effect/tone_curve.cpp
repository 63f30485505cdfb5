#include "effect/tone_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumendrift {

void buildToneCurve(ToneCurve& curve, int32_t brightness) {
  // The double tangent of pi/4 is 0.9999999999999999, not 1: it makes the neutral curve lose
  // one unit in 512 entries, and stored records rely on that exact curve.
  volatile double quarterTurn = std::numbers::pi / 4;
  const double slope = std::tan(quarterTurn);
  const bool darker = brightness <= 50;
  const double exponent = darker ? (100 - brightness) / 50.0 : brightness / 50.0;
  for (int i = 0; i < kToneCurveSize; ++i) {
    const double base = darker ? i / 4095.0 : (4095 - i) / 4095.0;
    const double o = std::clamp(std::pow(base, exponent), 0.0, 1.0);
    const double q = std::clamp((o - 0.5) * slope + 0.5, 0.0, 1.0);
    curve.entries[i] = static_cast<int16_t>(darker ? q * 4095 : 4095 - q * 4095);
  }
}

}  // namespace lumendrift
