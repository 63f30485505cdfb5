/*
 * Converts channels to integer hue, saturation and value and back, and evaluates a darkening
 * curve. Truncation makes the round trip slightly lossy: (255, 0, 128) becomes hue -128, which
 * fromHsv wraps to 1408, and returns as (255, 0, 127).
 */
#include "effect/colour.h"

#include <algorithm>
#include <cmath>

namespace lumendrift {

Hsv toHsv(int32_t r, int32_t g, int32_t b) {
  const int32_t mx = std::max({r, g, b});
  const int32_t mn = std::min({r, g, b});
  if (mx == 0) return {0, 0, 0};
  if (mx == mn) return {0, 0, mx};
  const int32_t spread = mx - mn;
  const int32_t s = spread * 255 / mx;
  const int32_t rc = (mx - r) * 255 / spread;
  const int32_t gc = (mx - g) * 255 / spread;
  const int32_t bc = (mx - b) * 255 / spread;
  int32_t hue;
  if (r == mx)
    hue = bc - gc;
  else if (g == mx)
    hue = rc - bc + 512;
  else
    hue = gc - rc + 1024;
  return {hue, s, mx};
}

void fromHsv(int32_t hue, int32_t saturation, int32_t value, int32_t& r, int32_t& g, int32_t& b) {
  if (hue < 0) hue += 1536;
  if (hue >= 1536) hue -= 1536;
  const int32_t s = std::clamp(saturation, 0, 255);
  const int32_t v = std::clamp(value, 0, 255);
  const int32_t sector = hue / 256;
  const int32_t f = hue - 256 * sector;
  if (sector < 0 || sector > 5) return;
  // p is the lowest channel; q falls and t rises as f crosses the sector.
  const int32_t p = (255 - s) * v / 255;
  const int32_t q = (255 - s * f / 255) * v / 255;
  const int32_t t = (255 - s * (255 - f) / 255) * v / 255;
  switch (sector) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
  }
}

int32_t darken(int32_t value, int32_t k) {
  value = std::clamp(value, 0, 255);
  k = std::clamp(k, -765, 765);
  const double ratio = 1 - k / 765.0;
  const double e = ratio * ratio;
  // The clamp on k keeps d between 179 and 331, so it is never zero. At k = 765 the exponent is 0
  // and every value gives 255; positive k can push value / d above 1, hence the cap.
  const int32_t d = 255 - k / 10;
  return std::min(static_cast<int32_t>(std::pow(static_cast<double>(value) / d, e) * 255), 255);
}

}  // namespace lumendrift
