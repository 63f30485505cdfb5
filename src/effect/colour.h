// Integer colour functions of the detail step and the final stage. Hue runs on a circle of
// 1536 units, 256 per sixth: red 0, yellow 256, green 512, cyan 768, blue 1024, magenta 1280.
#pragma once

#include <algorithm>
#include <cstdint>

namespace lumendrift {

struct Hsv {
  int32_t hue;
  int32_t saturation;
  int32_t value;
};

// Hues from -255 to 1279; every division truncates toward zero.
Hsv toHsv(int32_t r, int32_t g, int32_t b);

// Accepts hues from -1536 to 3071; outside that the channels are left as they are.
void fromHsv(int32_t hue, int32_t saturation, int32_t value, int32_t& r, int32_t& g, int32_t& b);

// The detail step's saturation boost with detail m, strength k and colorize share o (per cent).
// `convert` is toHsv or a conversion with its results for the channels it is given (toHsvBytes
// for channels in 0 .. 255, as the passes have them).
template <Hsv (*convert)(int32_t, int32_t, int32_t) = toHsv>
inline void boostSaturation(int32_t& r, int32_t& g, int32_t& b, int32_t m, int32_t k, int32_t o) {
  auto [h, s, v] = convert(r, g, b);
  if (m >= 0 && s < m) s = (o * ((k + m - s) * s / k) + (100 - o) * s) / 100;
  if (m < 0) {
    const int32_t a = -m;
    if (s < a) s = (o * ((a - s + k) * s / k) + (100 - o) * s) / 100;
    if (v < a) v = std::min(v + 2 * o, 2 * o + 50);
  }
  s = std::min(s, 255);
  v = std::min(v, 255);
  fromHsv(h, s, v, r, g, b);
}

// The guide map's darkening curve: amount k from -765 to 765, stronger when more negative.
int32_t darken(int32_t value, int32_t k);

}  // namespace lumendrift
