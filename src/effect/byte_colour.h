// toHsv of colour.h for channels that are known to lie in 0 .. 255, as the passes have them:
// the same results, with the divisions by a channel value or a channel spread done as a
// multiplication by a tabulated reciprocal, which is exact for numerators below 2^16.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "effect/colour.h"

namespace lumendrift {

namespace byte_colour {

// ceil(2^24 / d): for 0 <= a < 2^16 and 1 <= d <= 255, (a * kReciprocals[d]) >> 24 = a / d.
inline constexpr std::array<uint32_t, 256> kReciprocals = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t d = 1; d < 256; ++d) table[d] = ((1u << 24) + d - 1) / d;
  return table;
}();

inline int32_t divide(int32_t a, int32_t d) {
  return static_cast<int32_t>((static_cast<uint64_t>(a) * kReciprocals[size_t(d)]) >> 24);
}

}  // namespace byte_colour

inline Hsv toHsvBytes(int32_t r, int32_t g, int32_t b) {
  const int32_t mx = std::max({r, g, b});
  const int32_t mn = std::min({r, g, b});
  if (mx == 0) return {0, 0, 0};
  if (mx == mn) return {0, 0, mx};
  const int32_t spread = mx - mn;
  const int32_t s = byte_colour::divide(spread * 255, mx);
  auto share = [mx, spread](int32_t c) { return byte_colour::divide((mx - c) * 255, spread); };
  if (r == mx) return {share(b) - share(g), s, mx};
  if (g == mx) return {share(r) - share(b) + 512, s, mx};
  return {share(g) - share(r) + 1024, s, mx};
}

}  // namespace lumendrift
