/*
 * Turns an RGB image into traced lines in ten passes, 0 to 9, each finished over the whole image
 * before the next because blurs and traces read neighbouring pixels. renderFinal fills the state
 * from the host's image and walks pass, row and column; renderPixel does the one step they name.
 * Passes 1 to 4 blur, sharpen and trace with the first line set, 5 to 8 treat that result with the
 * second, and 9 colours, masks and writes it. The passes reuse shared working buffers, so their
 * order is fixed.
 */
#include "reference_renderer.h"

#include <algorithm>
#include <cmath>

#include "effect/colour.h"
#include "effect/field_packing.h"
#include "effect/render_setup.h"
#include "reference_blur.h"

namespace lumendrift::reference {
namespace {

int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

const uint8_t* sourceAt(const RenderState& s) {
  return s.source + int64_t{s.row} * s.rowBytes + int64_t{s.column} * s.planes;
}
uint8_t* destinationAt(const RenderState& s) {
  return s.destination + int64_t{s.row} * s.destinationRowBytes + int64_t{s.column} * s.planes;
}

// Taps k, k + 16, k + 32 and so on form one of 16 directions, and the direction with the lowest
// guide sum gives the colour. The guide is inverted for line mode 0, so there the brightest line
// wins, otherwise the darkest. Radius 0 skips the search and leaves contrast as it was.
void trace(RenderState& s, LineSet& ls) {
  const int32_t W = s.width, H = s.height, x = s.column, y = s.row;
  const int64_t i = int64_t{y} * W + x;
  const uint16_t* detail = s.buffers.detailImage;
  const uint16_t* guide = s.buffers.guideMap;
  if (ls.radius == 0) {
    ls.red = detail[i * 3] * 16;
    ls.green = detail[i * 3 + 1] * 16;
    ls.blue = detail[i * 3 + 2] * 16;
    return;
  }
  const int32_t N = ls.steps;
  // Closer than N to a border the coordinates are clamped, so a tap beyond the edge reads the edge
  // pixel instead of one from another row.
  const bool interior = N <= x && x <= W - N - 1 && N <= y && y <= H - N - 1;
  auto positions = [&](int32_t k, int64_t& p1, int64_t& p2) {
    const SamplingTap& t = ls.table.taps[k];
    if (interior) {
      p1 = i - t.offset;
      p2 = i + t.offset;
    } else {
      p1 = int64_t{clampInt(y - t.dy, 0, H - 1)} * W + clampInt(x - t.dx, 0, W - 1);
      p2 = int64_t{clampInt(y + t.dy, 0, H - 1)} * W + clampInt(x + t.dx, 0, W - 1);
    }
  };
  int32_t S[16] = {};
  for (int32_t k = 0; k < ls.table.count; ++k) {
    int64_t p1, p2;
    positions(k, p1, p2);
    S[k % 16] += ls.table.taps[k].weight * (guide[p1] + guide[p2]);
  }
  int32_t best = 0;
  // The strict comparison gives a tie to the lowest direction number.
  for (int32_t d = 1; d < 16; ++d)
    if (S[d] < S[best]) best = d;
  int32_t T = 0;
  for (int32_t d = 0; d < 16; ++d) T += S[d];

  int32_t sum[3] = {}, weights = 0;
  for (int32_t k = best; k < ls.table.count; k += 16) {
    int64_t p1, p2;
    positions(k, p1, p2);
    const int32_t w = ls.table.taps[k].weight;
    for (int c = 0; c < 3; ++c) sum[c] += w * (detail[p1 * 3 + c] + detail[p2 * 3 + c]);
    weights += w;
  }
  const int32_t divisor = std::max(1, weights);
  // Each weight covers two samples, so the factor is 8 where radius 0 has 16: two samples of 255
  // give 510 * 8 = 4080, the same scale.
  ls.red = sum[0] * 8 / divisor;
  ls.green = sum[1] * 8 / divisor;
  ls.blue = sum[2] * 8 / divisor;
  int32_t D = 0;
  for (int32_t d = 0; d < 16; ++d) D += S[d] - S[best];
  // Equal sums give contrast 0. With the best at 0 and the other fifteen at 2550, D and T are both
  // 38250, and 150 * 350 / 150 = 350 is clamped to 255.
  ls.contrast = clampInt((D / 255) * 350 / std::max(1, T / 255), 0, 255);
}

// Power curve from 0 .. 4080 to 0 .. 1, applied to the inverted value unless mode is 0. Depth 0
// makes both exponents 1 and changes nothing; at depth 100, e1 is 0.25 and e2 falls from 21 at
// contrast 0 to 1 at contrast 255.
double tone(int32_t channel, int32_t contrast, int32_t depth, int32_t mode) {
  const double p = depth / 100.0;
  const double e2 = (1 - contrast / 255.0) * p * p * 20 + 1;
  const double e1 = 1 - 0.75 * p;
  const double u = channel / 4080.0;
  return mode == 0 ? std::pow(std::pow(u, e2), e1) : 1 - std::pow(std::pow(1 - u, e2), e1);
}

}  // namespace

void renderPixel(RenderState& s, EffectTables& t) {
  const EffectSettings& f = s.settings;
  LineSet& ls1 = t.lineSets[0];
  LineSet& ls2 = t.lineSets[1];
  const WorkingBuffers& b = s.buffers;
  const int64_t i = int64_t{s.row} * s.width + s.column;
  // With the dialog open and preview off, only the plain copy of pass 0 is made, and the dirty
  // flags keep their values for a later render.
  const bool D = s.dialogOpen && f[preview] == 0;
  const uint8_t* src = sourceAt(s);
  uint8_t* dst = destinationAt(s);

  if (s.pass == 0) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    if (s.planes > 3) dst[3] = src[3];
    if (!D && ls2.dirty) {
      b.sourceCopy()[i * 3] = src[0];
      b.sourceCopy()[i * 3 + 1] = src[1];
      b.sourceCopy()[i * 3 + 2] = src[2];
    }
    return;
  }
  if (D || s.pass > 9) return;
  if (s.pass >= 5) ls1.dirty = 0;
  // Pass 9 runs even when nothing is dirty, so a new saturation needs no tracing. Passes 5 to 8
  // need only the second set dirty and start from the lineResult1 already there; a dirty first set
  // alone retraces nothing.
  if (s.pass < 9) {
    if (!ls2.dirty) return;
    if (s.pass <= 4 && !ls1.dirty) return;
  }

  switch (s.pass) {
    case 1:
      blurHorizontal(t.kernels[0], s.row, s.column, b.sourceCopy(), b.lineResult1);
      break;
    case 2:
      blurVertical(t.kernels[0], s.row, s.column, b.lineResult1, b.sourceCopy());
      break;
    case 3: {
      int32_t r = src[0], g = src[1], bl = src[2];
      const uint8_t* bc = b.sourceCopy() + i * 3;
      const int32_t sh = f[sharpness1];
      // Unsharp mask on the channel sum: a pixel 10 above its blur in each channel, at sharpness
      // 10, gets m = 30 * 10 / 30 = 10.
      const int32_t m = (r + g + bl - bc[0] - bc[1] - bc[2]) * sh / 30;
      const int32_t o = f[colorizeMode] * 100 / 4;
      boostSaturation(r, g, bl, m, 75, o);
      r = clampInt(r + m, 0, 255);
      g = clampInt(g + m, 0, 255);
      bl = clampInt(bl + m, 0, 255);
      boostSaturation(r, g, bl, m, 5, o);
      if (f[lineMode1] == 0) {
        r = darken(r, -2 * sh);
        g = darken(g, -2 * sh);
        bl = darken(bl, -2 * sh);
        b.guideMap[i] = static_cast<uint16_t>(765 - (r + g + bl));
      } else {
        b.guideMap[i] = static_cast<uint16_t>(r + g + bl);
      }
      b.detailImage[i * 3] = static_cast<uint16_t>(r);
      b.detailImage[i * 3 + 1] = static_cast<uint16_t>(g);
      b.detailImage[i * 3 + 2] = static_cast<uint16_t>(bl);
      break;
    }
    case 4: {
      trace(s, ls1);
      const int32_t c[3] = {ls1.red, ls1.green, ls1.blue};
      for (int k = 0; k < 3; ++k)
        b.lineResult1[i * 3 + k] = static_cast<uint8_t>(tone(c[k], ls1.contrast, f[depth1], f[lineMode1]) * 255);
      break;
    }
    case 5:
      // Pass 7 still compares lineResult1 with its blur, so it cannot serve as the scratch here as
      // it does in pass 1.
      blurHorizontal(t.kernels[1], s.row, s.column, b.lineResult1, b.detailScratch());
      break;
    case 6:
      blurVertical(t.kernels[1], s.row, s.column, b.detailScratch(), b.sourceCopy());
      break;
    case 7: {
      const uint8_t* in = b.lineResult1 + i * 3;
      const uint8_t* bc = b.sourceCopy() + i * 3;
      const int32_t m = (in[0] + in[1] + in[2] - bc[0] - bc[1] - bc[2]) * f[sharpness2] / 30;
      int32_t sum = 0;
      for (int k = 0; k < 3; ++k) {
        const int32_t v = clampInt(in[k] + m, 0, 255);
        b.detailImage[i * 3 + k] = static_cast<uint16_t>(v);
        sum += v;
      }
      b.guideMap[i] = static_cast<uint16_t>(f[lineMode2] != 0 ? sum : 765 - sum);
      break;
    }
    case 8: {
      trace(s, ls2);
      const int32_t c[3] = {ls2.red, ls2.green, ls2.blue};
      for (int k = 0; k < 3; ++k)
        b.lineResult2[i * 3 + k] = static_cast<uint16_t>(tone(c[k], ls2.contrast, f[depth2], f[lineMode2]) * 255 * 16);
      break;
    }
    case 9: {
      ls2.dirty = 0;
      int32_t tv[3];
      for (int k = 0; k < 3; ++k) tv[k] = t.toneCurve[clampInt(b.lineResult2[i * 3 + k], 0, 4095)] / 16;
      Hsv hsv = toHsv(tv[0], tv[1], tv[2]);
      hsv.saturation = hsv.saturation * f[saturation] / 50;
      int32_t r = tv[0], g = tv[1], bl = tv[2];
      fromHsv(hsv.hue, hsv.saturation, hsv.value, r, g, bl);
      r = clampInt(r, 0, 255);
      g = clampInt(g, 0, 255);
      bl = clampInt(bl, 0, 255);
      if (s.mask) {
        // Mask 255 takes the effect and 0 the source; 200 over 100 at mask 128 gives 38300 / 255 =
        // 150.
        const int32_t m = s.mask[int64_t{s.row} * s.maskRowBytes + s.column];
        r = (r * m + src[0] * (255 - m)) / 255;
        g = (g * m + src[1] * (255 - m)) / 255;
        bl = (bl * m + src[2] * (255 - m)) / 255;
      }
      dst[0] = static_cast<uint8_t>(r);
      dst[1] = static_cast<uint8_t>(g);
      dst[2] = static_cast<uint8_t>(bl);
      if (s.planes > 3) dst[3] = src[3];
      break;
    }
  }
}

int16_t renderFinal(RenderState& s, const uint8_t* record, const HostImage& image, float scaleFactor,
                    FinalRenderHost& host, EffectTables& tables) {
  if (s.passCount < 1) s.passCount = 1;
  unpackFields(record, s.settings);
  s.planes = image.planes;
  s.source = image.source;
  s.destination = image.destination;
  s.mask = image.mask;
  s.width = image.width;
  s.height = image.height;
  s.rowBytes = image.rowBytes;
  s.destinationRowBytes = image.destinationRowBytes > 0 ? image.destinationRowBytes : image.rowBytes;
  s.maskRowBytes = image.maskRowBytes;
  s.scaleFactor = scaleFactor;
  setUpRender(s, tables);
  for (s.pass = 0; s.pass < s.passCount; ++s.pass) {
    for (s.row = 0; s.row < s.height; ++s.row) {
      if (isPollRow(s.row, kFinalPollRows)) {
        if (host.abortRequested()) return -128;
        // Each pass starts further along and runs to the full height again: at height 1000 with
        // ten passes, pass 4 starts at 200 and reports 200 + 800 * 500 / 1000 = 600 at row 500.
        const int32_t e = (s.height / 2) * s.pass / s.passCount;
        host.reportProgress(static_cast<int32_t>(e + int64_t{s.height - e} * s.row / s.height), s.height);
      }
      for (s.column = 0; s.column < s.width; ++s.column) renderPixel(s, tables);
    }
  }
  return 0;
}

}  // namespace lumendrift::reference
