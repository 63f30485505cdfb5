// Small deterministic pictures for render tests: smooth light, bright and dark shapes, stripes
// and noise, so that every pass and both line modes have structure to work on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effect/render_driver.h"

namespace lumendrift::testing {

struct TestImage {
  int32_t width = 0, height = 0, planes = 3;
  std::vector<uint8_t> pixels;  // interleaved, rowBytes = width * planes
  std::vector<uint8_t> mask;    // one byte per pixel, or empty

  int32_t rowBytes() const { return width * planes; }
};

inline uint32_t nextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

inline TestImage makeTestImage(int32_t width, int32_t height, int32_t planes = 3, bool withMask = false,
                               uint32_t seed = 7) {
  TestImage image{width, height, planes, std::vector<uint8_t>(size_t(width) * height * planes), {}};
  uint32_t noise = seed;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const int32_t dx = x - width / 3, dy = y - height / 2;
      const bool disc = dx * dx + dy * dy < (width * width) / 25;
      const bool stripe = ((x + 2 * y) / 5) % 4 == 0;
      int32_t r = 20 + 180 * x / (width > 1 ? width - 1 : 1);
      int32_t g = 40 + 150 * y / (height > 1 ? height - 1 : 1);
      int32_t b = 90 + (x * y) % 60;
      if (disc) r = 250, g = 230, b = 120;
      if (stripe) r /= 3, g /= 3, b = 200;
      const int32_t jitter = static_cast<int32_t>(nextRandom(noise) % 31) - 15;
      uint8_t* p = &image.pixels[(size_t(y) * width + x) * planes];
      p[0] = static_cast<uint8_t>(std::clamp(r + jitter, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(g + jitter, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(b - jitter, 0, 255));
      if (planes > 3) p[3] = static_cast<uint8_t>((x * 255 / (width > 1 ? width - 1 : 1)) ^ (y & 0x10));
    }
  }
  if (withMask) {
    image.mask.resize(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        image.mask[size_t(y) * width + x] = static_cast<uint8_t>(x < width / 4       ? 0
                                                                 : x > 3 * width / 4 ? 255
                                                                                     : (x * 7 + y * 3) % 256);
  }
  return image;
}

// FNV-1a over the bytes, for golden digests.
inline uint64_t digest(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

}  // namespace lumendrift::testing
