// Small generated pictures for driving the plug-in: gradients, a bright disc, dark stripes
// and noise, so that both line sets find structure. Deterministic for a given seed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lumendrift::testing {

struct HostPicture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t planes = 3;
  std::vector<uint8_t> pixels;  // interleaved, width * planes bytes a row
  std::vector<uint8_t> mask;    // one byte a pixel, or none

  int32_t rowBytes() const { return width * planes; }
};

inline HostPicture makePicture(int32_t width, int32_t height, int32_t planes = 3, bool withMask = false,
                               uint32_t seed = 11) {
  HostPicture picture{width, height, planes, std::vector<uint8_t>(size_t(width) * height * planes), {}};
  uint32_t noise = seed;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int32_t jitter = static_cast<int32_t>((noise >> 16) % 25) - 12;
      const int64_t dx = x - 2 * width / 3, dy = y - height / 3;
      const bool disc = 9 * (dx * dx + dy * dy) < int64_t{width} * height;
      const bool stripe = (x / 3 + y / 7) % 5 == 0;
      int32_t r = 30 + 200 * x / std::max(width - 1, 1);
      int32_t g = 220 - 170 * y / std::max(height - 1, 1);
      int32_t b = 60 + (3 * x + 5 * y) % 90;
      if (disc) r = 240, g = 200, b = 90;
      if (stripe) r /= 4, g /= 4;
      uint8_t* p = &picture.pixels[(size_t(y) * width + x) * planes];
      p[0] = static_cast<uint8_t>(std::clamp(r + jitter, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(g - jitter, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(b + jitter, 0, 255));
      for (int32_t c = 3; c < planes; ++c) p[c] = static_cast<uint8_t>(255 - (x + y) % 200);
    }
  }
  if (withMask) {
    picture.mask.resize(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        picture.mask[size_t(y) * width + x] = static_cast<uint8_t>(x < width / 3 ? 255 : (x * 11 + y * 5) % 256);
  }
  return picture;
}

}  // namespace lumendrift::testing
