#include "effect/pixel_passes.h"

#include <algorithm>

#include "effect/colour.h"
#include "effect/colour_vector_loops.h"

namespace lumendrift {
namespace {

const uint8_t* sourcePixel(const RenderState& s, int32_t y, int32_t x) {
  return s.source + int64_t{y} * s.rowBytes + int64_t{x} * s.planes;
}

uint8_t* destinationPixel(const RenderState& s, int32_t y, int32_t x) {
  return s.destination + int64_t{y} * s.destinationRowBytes + int64_t{x} * s.planes;
}

}  // namespace

void copyPixels(const RenderState& s, uint8_t* refill, int32_t y, int32_t x0, int32_t x1) {
  uint8_t* copy = refill ? refill + int64_t{y} * s.width * 3 : nullptr;
  const uint8_t* from = sourcePixel(s, y, x0);
  uint8_t* to = destinationPixel(s, y, x0);
  const int64_t count = x1 - x0;
  if (s.planes == 3 || s.planes == 4) {
    std::copy_n(from, count * s.planes, to);
    if (copy && s.planes == 3) std::copy_n(from, count * 3, copy + int64_t{x0} * 3);
    if (copy && s.planes == 4)
      for (int64_t i = 0; i < count; ++i) std::copy_n(from + i * 4, 3, copy + (x0 + i) * 3);
    return;
  }
  // Other plane counts: the first four bytes of each pixel, as the pixel step copies them.
  for (int32_t x = x0; x < x1; ++x) {
    const uint8_t* pixel = sourcePixel(s, y, x);
    std::copy_n(pixel, s.planes > 3 ? 4 : 3, destinationPixel(s, y, x));
    if (copy) std::copy_n(pixel, 3, copy + int64_t{x} * 3);
  }
}

// Line set 1's detail step: sharpen the source against its blur, boost the saturation by the
// colorize share, and build the guide map (darkened and inverted in line mode 0). Eight pixels
// at a time go through the colour arithmetic together.
void detailPixels1(const RenderState& s, const uint8_t darkened[256], int32_t y, int32_t x0, int32_t x1) {
  const int32_t sharpness = s.settings[sharpness1];
  const int32_t share = s.settings[colorizeMode] * 100 / 4;
  const bool brightLines = s.settings[lineMode1] == 0;
  const int64_t first = int64_t{y} * s.width;
  const uint8_t* blurred = s.buffers.sourceCopy() + first * 3;
  uint16_t* detail = s.buffers.detailImage + first * 3;
  uint16_t* guide = s.buffers.guideMap + first;
  const ColourVectorLoops& loops = colourVectorLoops(activeSimdLevel());
  for (int32_t group = x0; group < x1; group += kColourLanes) {
    const int32_t count = std::min(kColourLanes, x1 - group);
    ColourLanes lanes{};
    int32_t m[kColourLanes] = {};
    for (int32_t j = 0; j < count; ++j) {
      const uint8_t* src = sourcePixel(s, y, group + j);
      const uint8_t* blur = blurred + int64_t{group + j} * 3;
      lanes.red[j] = src[0];
      lanes.green[j] = src[1];
      lanes.blue[j] = src[2];
      m[j] = (src[0] + src[1] + src[2] - blur[0] - blur[1] - blur[2]) * sharpness / 30;
    }
    loops.boostedDetail(lanes, m, share);
    for (int32_t j = 0; j < count; ++j) {
      int32_t r = lanes.red[j], g = lanes.green[j], b = lanes.blue[j];
      const int64_t x = group + j;
      if (brightLines) {
        // The boost leaves every channel in 0 .. 255, where the table answers as darken would.
        r = darkened[r];
        g = darkened[g];
        b = darkened[b];
        guide[x] = static_cast<uint16_t>(765 - (r + g + b));
      } else {
        guide[x] = static_cast<uint16_t>(r + g + b);
      }
      detail[x * 3 + 0] = static_cast<uint16_t>(r);
      detail[x * 3 + 1] = static_cast<uint16_t>(g);
      detail[x * 3 + 2] = static_cast<uint16_t>(b);
    }
  }
}

// Line set 2's detail step: the same sharpening on line set 1's result, without the
// saturation boost and the darkening curve.
void detailPixels2(const RenderState& s, int32_t y, int32_t x0, int32_t x1) {
  const int32_t sharpness = s.settings[sharpness2];
  const bool darkLines = s.settings[lineMode2] != 0;
  const int64_t first = int64_t{y} * s.width;
  const uint8_t* input = s.buffers.lineResult1 + first * 3;
  const uint8_t* blurred = s.buffers.sourceCopy() + first * 3;
  uint16_t* detail = s.buffers.detailImage + first * 3;
  uint16_t* guide = s.buffers.guideMap + first;
  for (int64_t x = x0; x < x1; ++x) {
    const uint8_t* in = input + x * 3;
    const uint8_t* blur = blurred + x * 3;
    const int32_t m = (in[0] + in[1] + in[2] - blur[0] - blur[1] - blur[2]) * sharpness / 30;
    const int32_t r = std::clamp(in[0] + m, 0, 255);
    const int32_t g = std::clamp(in[1] + m, 0, 255);
    const int32_t b = std::clamp(in[2] + m, 0, 255);
    detail[x * 3 + 0] = static_cast<uint16_t>(r);
    detail[x * 3 + 1] = static_cast<uint16_t>(g);
    detail[x * 3 + 2] = static_cast<uint16_t>(b);
    guide[x] = static_cast<uint16_t>(darkLines ? r + g + b : 765 - (r + g + b));
  }
}

namespace {

// The saturation change of the final stage on one pixel whose channels may lie outside 0 .. 255.
void resaturatePixel(int32_t saturationField, int32_t& r, int32_t& g, int32_t& b) {
  auto [h, sat, v] = toHsv(r, g, b);
  fromHsv(h, sat * saturationField / 50, v, r, g, b);
  r = std::clamp(r, 0, 255);
  g = std::clamp(g, 0, 255);
  b = std::clamp(b, 0, 255);
}

}  // namespace

// The final stage: tone curve, saturation, selection mask; transparency comes from the source.
// Eight pixels at a time go through the saturation change together.
void finalPixels(const RenderState& s, const ToneCurve& curve, int32_t y, int32_t x0, int32_t x1) {
  const int32_t saturationField = s.settings[saturation];
  const uint16_t* traced = s.buffers.lineResult2 + int64_t{y} * s.width * 3;
  const uint8_t* mask = s.mask ? s.mask + int64_t{y} * s.maskRowBytes : nullptr;
  const ColourVectorLoops& loops = colourVectorLoops(activeSimdLevel());
  for (int32_t group = x0; group < x1; group += kColourLanes) {
    const int32_t count = std::min(kColourLanes, x1 - group);
    ColourLanes lanes{};
    int32_t* channels[3] = {lanes.red, lanes.green, lanes.blue};
    bool bytes = true;
    for (int32_t j = 0; j < count; ++j) {
      for (int c = 0; c < 3; ++c) {
        const int32_t t = curve[std::min<int32_t>(traced[int64_t{group + j} * 3 + c], 4095)] / 16;
        channels[c][j] = t;
        bytes = bytes && t >= 0 && t <= 255;
      }
    }
    // A built curve holds 0 .. 4095, so every t is a channel value.
    if (bytes) {
      loops.resaturate(lanes, saturationField);
    } else {
      for (int32_t j = 0; j < count; ++j) resaturatePixel(saturationField, lanes.red[j], lanes.green[j], lanes.blue[j]);
    }
    for (int32_t j = 0; j < count; ++j) {
      const int32_t x = group + j;
      int32_t r = lanes.red[j], g = lanes.green[j], b = lanes.blue[j];
      const uint8_t* src = sourcePixel(s, y, x);
      if (mask) {
        const int32_t m = mask[x];
        r = (r * m + src[0] * (255 - m)) / 255;
        g = (g * m + src[1] * (255 - m)) / 255;
        b = (b * m + src[2] * (255 - m)) / 255;
      }
      uint8_t* dst = destinationPixel(s, y, x);
      dst[0] = static_cast<uint8_t>(r);
      dst[1] = static_cast<uint8_t>(g);
      dst[2] = static_cast<uint8_t>(b);
      if (s.planes > 3) dst[3] = src[3];
    }
  }
}

}  // namespace lumendrift
