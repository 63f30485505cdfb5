#include "effect/line_trace.h"

#include <algorithm>
#include <cmath>

#include "effect/blur.h"
#include "effect/colour.h"

namespace lumendrift {
namespace {

// Everything a row of a pass needs, taken once per row.
struct Row {
  RenderState& state;
  EffectTables& tables;
  const WorkingBuffers& buffers;
  int32_t y;
  int64_t first;  // index of the row's first pixel in the working buffers

  Row(RenderState& s, EffectTables& t, int32_t row)
      : state(s), tables(t), buffers(s.buffers), y(row), first(int64_t{row} * s.width) {}

  const uint8_t* sourcePixel(int32_t x) const {
    return state.source + int64_t{y} * state.rowBytes + int64_t{x} * state.planes;
  }
  uint8_t* destinationPixel(int32_t x) const {
    return state.destination + int64_t{y} * state.rowBytes + int64_t{x} * state.planes;
  }
};

void copyRow(const Row& row, bool refillSourceCopy) {
  const RenderState& s = row.state;
  uint8_t* copy = row.buffers.sourceCopy() + row.first * 3;
  for (int32_t x = 0; x < s.width; ++x) {
    const uint8_t* from = row.sourcePixel(x);
    uint8_t* to = row.destinationPixel(x);
    std::copy_n(from, s.planes > 3 ? 4 : 3, to);
    if (refillSourceCopy) std::copy_n(from, 3, copy + int64_t{x} * 3);
  }
}

// Line set 1's detail step: sharpen the source against its blur, boost the saturation by the
// colorize share, and build the guide map (darkened and inverted in line mode 0).
void detailRow1(const Row& row) {
  const RenderState& s = row.state;
  const int32_t sharpness = s.settings[sharpness1];
  const int32_t share = s.settings[colorizeMode] * 100 / 4;
  const bool brightLines = s.settings[lineMode1] == 0;
  const uint8_t* blurred = row.buffers.sourceCopy() + row.first * 3;
  uint16_t* detail = row.buffers.detailImage + row.first * 3;
  uint16_t* guide = row.buffers.guideMap + row.first;
  for (int32_t x = 0; x < s.width; ++x) {
    const uint8_t* src = row.sourcePixel(x);
    const uint8_t* blur = blurred + int64_t{x} * 3;
    int32_t r = src[0], g = src[1], b = src[2];
    const int32_t m = (r + g + b - blur[0] - blur[1] - blur[2]) * sharpness / 30;
    boostSaturation(r, g, b, m, 75, share);
    r = std::clamp(r + m, 0, 255);
    g = std::clamp(g + m, 0, 255);
    b = std::clamp(b + m, 0, 255);
    boostSaturation(r, g, b, m, 5, share);
    if (brightLines) {
      r = darken(r, -2 * sharpness);
      g = darken(g, -2 * sharpness);
      b = darken(b, -2 * sharpness);
      guide[x] = static_cast<uint16_t>(765 - (r + g + b));
    } else {
      guide[x] = static_cast<uint16_t>(r + g + b);
    }
    uint16_t* out = detail + int64_t{x} * 3;
    out[0] = static_cast<uint16_t>(r);
    out[1] = static_cast<uint16_t>(g);
    out[2] = static_cast<uint16_t>(b);
  }
}

// Line set 2's detail step: the same sharpening on line set 1's result, without the
// saturation boost and the darkening curve.
void detailRow2(const Row& row) {
  const RenderState& s = row.state;
  const int32_t sharpness = s.settings[sharpness2];
  const bool darkLines = s.settings[lineMode2] != 0;
  const uint8_t* input = row.buffers.lineResult1 + row.first * 3;
  const uint8_t* blurred = row.buffers.sourceCopy() + row.first * 3;
  uint16_t* detail = row.buffers.detailImage + row.first * 3;
  uint16_t* guide = row.buffers.guideMap + row.first;
  for (int64_t x = 0; x < s.width; ++x) {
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

// The two sample positions of every tap for pixel (x, y): linear offsets for interior pixels,
// clamped coordinates within N of the border.
struct TapPositions {
  const SamplingTable& table;
  int32_t width, height, x, y;
  int64_t centre;
  bool interior;

  TapPositions(const LineSet& lineSet, int32_t w, int32_t h, int32_t px, int32_t py)
      : table(lineSet.table), width(w), height(h), x(px), y(py), centre(int64_t{py} * w + px) {
    const int32_t n = lineSet.steps;
    interior = n <= px && px <= w - n - 1 && n <= py && py <= h - n - 1;
  }

  void at(int32_t k, int64_t& first, int64_t& second) const {
    const SamplingTap& tap = table.taps[k];
    if (interior) {
      first = centre - tap.offset;
      second = centre + tap.offset;
      return;
    }
    auto clampX = [this](int32_t v) { return std::clamp(v, 0, width - 1); };
    auto clampY = [this](int32_t v) { return std::clamp(v, 0, height - 1); };
    first = int64_t{clampY(y - tap.dy)} * width + clampX(x - tap.dx);
    second = int64_t{clampY(y + tap.dy)} * width + clampX(x + tap.dx);
  }
};

// Traces pixel (x, y): the 16 chords' guide sums pick the chord with the smallest sum, whose
// weighted detail colour becomes the traced colour; the spread of the sums is the contrast.
void traceLine(LineSet& lineSet, const WorkingBuffers& buffers, int32_t width, int32_t height, int32_t x,
               int32_t y) {
  const int64_t i = int64_t{y} * width + x;
  if (lineSet.radius == 0) {
    // Tracing off: the detail colour itself, and the contrast stays as it was.
    lineSet.red = buffers.detailImage[i * 3 + 0] * 16;
    lineSet.green = buffers.detailImage[i * 3 + 1] * 16;
    lineSet.blue = buffers.detailImage[i * 3 + 2] * 16;
    return;
  }
  const TapPositions positions(lineSet, width, height, x, y);
  const SamplingTable& table = lineSet.table;
  int32_t sums[kDirections] = {};
  for (int32_t k = 0; k < table.count; ++k) {
    int64_t a, b;
    positions.at(k, a, b);
    sums[k % kDirections] += table.taps[k].weight * (buffers.guideMap[a] + buffers.guideMap[b]);
  }
  int32_t best = 0, total = sums[0];
  for (int32_t d = 1; d < kDirections; ++d) {
    if (sums[d] < sums[best]) best = d;
    total += sums[d];
  }

  int32_t colour[3] = {0, 0, 0};
  int32_t weights = 0;
  for (int32_t k = best; k < table.count; k += kDirections) {
    int64_t a, b;
    positions.at(k, a, b);
    const int32_t w = table.taps[k].weight;
    for (int c = 0; c < 3; ++c) colour[c] += w * (buffers.detailImage[a * 3 + c] + buffers.detailImage[b * 3 + c]);
    weights += w;
  }
  weights = std::max(1, weights);
  lineSet.red = colour[0] * 8 / weights;
  lineSet.green = colour[1] * 8 / weights;
  lineSet.blue = colour[2] * 8 / weights;

  int32_t spread = 0;
  for (int32_t d = 0; d < kDirections; ++d) spread += sums[d] - sums[best];
  lineSet.contrast = std::clamp(spread / 255 * 350 / std::max(1, total / 255), 0, 255);
}

// Passes 4 and 8: trace, tone, and store scaled by `scale` (255 for line set 1's 8-bit
// result, 255 x 16 for line set 2's 16-bit one).
template <typename Element>
void traceRow(const Row& row, LineSet& lineSet, int32_t depth, int32_t lineMode, Element* result, double scale) {
  const RenderState& s = row.state;
  Element* out = result + row.first * 3;
  for (int32_t x = 0; x < s.width; ++x) {
    traceLine(lineSet, row.buffers, s.width, s.height, x, row.y);
    const int32_t traced[3] = {lineSet.red, lineSet.green, lineSet.blue};
    for (int c = 0; c < 3; ++c)
      out[int64_t{x} * 3 + c] = static_cast<Element>(toneStep(traced[c], lineSet.contrast, depth, lineMode) * scale);
  }
}

// Pass 9: tone curve, saturation, selection mask; transparency comes from the source.
void finalRow(const Row& row) {
  const RenderState& s = row.state;
  const ToneCurve& curve = row.tables.toneCurve;
  const int32_t saturationField = s.settings[saturation];
  const uint16_t* traced = row.buffers.lineResult2 + row.first * 3;
  const uint8_t* mask = s.mask ? s.mask + int64_t{row.y} * s.maskRowBytes : nullptr;
  for (int32_t x = 0; x < s.width; ++x) {
    int32_t t[3];
    for (int c = 0; c < 3; ++c) t[c] = curve[std::min<int32_t>(traced[int64_t{x} * 3 + c], 4095)] / 16;
    auto [h, sat, v] = toHsv(t[0], t[1], t[2]);
    sat = sat * saturationField / 50;
    int32_t r = t[0], g = t[1], b = t[2];
    fromHsv(h, sat, v, r, g, b);
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    const uint8_t* src = row.sourcePixel(x);
    if (mask) {
      const int32_t m = mask[x];
      r = (r * m + src[0] * (255 - m)) / 255;
      g = (g * m + src[1] * (255 - m)) / 255;
      b = (b * m + src[2] * (255 - m)) / 255;
    }
    uint8_t* dst = row.destinationPixel(x);
    dst[0] = static_cast<uint8_t>(r);
    dst[1] = static_cast<uint8_t>(g);
    dst[2] = static_cast<uint8_t>(b);
    if (s.planes > 3) dst[3] = src[3];
  }
}

void blurRow(const Row& row, int32_t pass) {
  const WorkingBuffers& b = row.buffers;
  const int32_t width = row.state.width;
  for (int32_t x = 0; x < width; ++x) {
    switch (pass) {
      case 1: blurHorizontal(row.tables.kernels[0], row.y, x, b.sourceCopy(), b.lineResult1); break;
      case 2: blurVertical(row.tables.kernels[0], row.y, x, b.lineResult1, b.sourceCopy()); break;
      case 5: blurHorizontal(row.tables.kernels[1], row.y, x, b.lineResult1, b.detailScratch()); break;
      case 6: blurVertical(row.tables.kernels[1], row.y, x, b.detailScratch(), b.sourceCopy()); break;
    }
  }
}

}  // namespace

double toneStep(int32_t traced, int32_t contrast, int32_t depth, int32_t lineMode) {
  const double p = depth / 100.0;
  const double e2 = (1 - contrast / 255.0) * p * p * 20 + 1;
  const double e1 = 1 - 0.75 * p;
  const double u = traced / 4080.0;
  if (lineMode == 0) return std::pow(std::pow(u, e2), e1);
  return 1 - std::pow(std::pow(1 - u, e2), e1);
}

void renderRow(RenderState& state, EffectTables& tables, int32_t pass, int32_t y) {
  if (state.width <= 0 || pass < 0 || pass >= kPassCount) return;
  LineSet& set1 = tables.lineSets[0];
  LineSet& set2 = tables.lineSets[1];
  // With the dialog open and the preview switched off, the render shows the source unchanged
  // and leaves the cache as it is.
  const bool holdPreview = state.dialogOpen && state.settings[preview] == 0;
  const Row row(state, tables, y);

  if (pass == 0) return copyRow(row, !holdPreview && set2.dirty);
  if (holdPreview) return;
  if (pass >= 5) set1.dirty = 0;
  if (pass == 9) {
    set2.dirty = 0;
    return finalRow(row);
  }
  if (!set2.dirty || (pass <= 4 && !set1.dirty)) return;

  const EffectSettings& settings = state.settings;
  switch (pass) {
    case 3: return detailRow1(row);
    case 4: return traceRow(row, set1, settings[depth1], settings[lineMode1], state.buffers.lineResult1, 255.0);
    case 7: return detailRow2(row);
    case 8:
      return traceRow(row, set2, settings[depth2], settings[lineMode2], state.buffers.lineResult2, 255.0 * 16);
    default: return blurRow(row, pass);
  }
}

}  // namespace lumendrift
