#include "effect/blur_pass.h"

#include <algorithm>

namespace lumendrift {
namespace {

// A tile of outputs: up to kTileLines lines of kRunPixels neighbouring centres.
constexpr int32_t kRunPixels = 128;
constexpr int32_t kTileLines = 32;

int32_t share(int32_t total, int32_t part, int32_t parts) {
  return static_cast<int32_t>(int64_t{total} * part / parts);
}

void copyPixel(const uint8_t* from, uint8_t* to) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

}  // namespace

BlurPass::BlurPass(const BlurKernel& kernel, const uint8_t* input, uint8_t* output, bool vertical)
    : kernel_(kernel),
      input_(input),
      output_(output),
      vertical_(vertical),
      copy_(kernel.strength < kMinimumBlurStrength),
      vectorised_(false),
      loops_(blurVectorLoops(activeSimdLevel())) {
  if (copy_) return;
  prefix_[0] = 0;
  for (int32_t i = 0; i < kKernelTaps; ++i) prefix_[i + 1] = prefix_[i] + kernel.taps[i];
  vectorised_ = folded_.build(kernel);
}

int32_t BlurPass::pieces() const { return std::max(1, vertical_ ? kernel_.height : kernel_.width); }

void BlurPass::run(int32_t firstRow, int32_t endRow, int32_t part, int32_t parts) const {
  const int64_t width = kernel_.width, height = kernel_.height;
  // Outputs go through a small tile and leave it transposed, whole runs of neighbouring output
  // pixels at a time: written one by one, every pixel would land on its own cache line.
  uint8_t tile[kTileLines * kRunPixels * 3];
  if (!vertical_) {
    const int32_t from = share(kernel_.width, part, parts), to = share(kernel_.width, part + 1, parts);
    for (int32_t x0 = from; x0 < to; x0 += kRunPixels) {
      const int32_t x1 = std::min(to, x0 + kRunPixels);
      for (int32_t y0 = firstRow; y0 < endRow; y0 += kTileLines) {
        const int32_t y1 = std::min(endRow, y0 + kTileLines);
        for (int32_t y = y0; y < y1; ++y)
          blurLine(input_ + y * width * 3, kernel_.width, x0, x1, tile + (y - y0) * kRunPixels * 3);
        for (int32_t x = x0; x < x1; ++x) {
          uint8_t* out = output_ + (x * height + y0) * 3;
          for (int32_t y = y0; y < y1; ++y, out += 3) copyPixel(tile + ((y - y0) * kRunPixels + (x - x0)) * 3, out);
        }
      }
    }
    return;
  }
  // Pixel step n = y W + x writes transposed position (q, r) = (n / H, n % H), so the block's
  // steps cover the transposed positions firstRow W .. endRow W - 1 in line order; line q
  // holds rows [rowFrom(q), rowTo(q)) of them.
  const int64_t first = firstRow * width, end = endRow * width;
  const int64_t firstLine = first / height, lastLine = (end - 1) / height;
  auto rowFrom = [&](int64_t q) { return static_cast<int32_t>(std::max<int64_t>(first - q * height, 0)); };
  auto rowTo = [&](int64_t q) { return static_cast<int32_t>(std::min<int64_t>(end - q * height, height)); };
  const int32_t from = share(kernel_.height, part, parts), to = share(kernel_.height, part + 1, parts);
  for (int32_t r0 = from; r0 < to; r0 += kRunPixels) {
    const int32_t r1 = std::min(to, r0 + kRunPixels);
    for (int64_t q0 = firstLine; q0 <= lastLine; q0 += kTileLines) {
      const int64_t q1 = std::min(lastLine + 1, q0 + kTileLines);
      for (int64_t q = q0; q < q1; ++q) {
        const int32_t lo = std::max(r0, rowFrom(q)), hi = std::min(r1, rowTo(q));
        if (lo < hi)
          blurLine(input_ + q * height * 3, kernel_.height, lo, hi, tile + ((q - q0) * kRunPixels + (lo - r0)) * 3);
      }
      for (int32_t r = r0; r < r1; ++r)
        for (int64_t q = q0; q < q1; ++q)
          if (rowFrom(q) <= r && r < rowTo(q))
            copyPixel(tile + ((q - q0) * kRunPixels + (r - r0)) * 3, output_ + (r * width + q) * 3);
    }
  }
}

void BlurPass::blurLine(const uint8_t* line, int32_t count, int32_t from, int32_t to, uint8_t* out) const {
  if (copy_) {
    std::copy_n(line + int64_t{from} * 3, int64_t{to - from} * 3, out);
    return;
  }
  if (!vectorised_) {
    for (int32_t c = from; c < to; ++c) clippedPixel(line, count, c, out + 3 * (c - from));
    return;
  }
  // Centres [inner, outer) have every tap inside the line; the others go through a padded copy.
  const int32_t inner = folded_.reach, outer = count - folded_.reach;
  const bool interior = 3 * (int64_t{outer} - inner) >= kBlurStep && std::max(from, inner) < std::min(to, outer);
  const int32_t runFrom = interior ? std::max(from, inner) : to;
  const int32_t runTo = interior ? std::min(to, outer) : to;
  auto padded = [&](int32_t a, int32_t b) {
    for (int32_t c = a; c < b; c += kRunPixels)
      paddedRun(line, count, c, std::min(b, c + kRunPixels), out + 3 * (c - from));
  };
  padded(from, runFrom);
  for (int32_t c0 = runFrom; c0 < runTo; c0 += kRunPixels) {
    const int32_t c1 = std::min(c0 + kRunPixels, runTo);
    // A run shorter than one vector step reaches back (or on) into other centres of the line.
    const int32_t byteFrom = std::min(3 * c0, 3 * outer - kBlurStep);
    const int32_t byteTo = std::max(3 * c1, byteFrom + kBlurStep);
    if (byteFrom == 3 * c0 && byteTo == 3 * c1) {
      loops_.convolve(line, byteFrom, byteTo, folded_, out + 3 * (c0 - from));
      continue;
    }
    uint8_t run[3 * kRunPixels + kBlurStep];
    loops_.convolve(line, byteFrom, byteTo, folded_, run);
    std::copy_n(run + (3 * c0 - byteFrom), 3 * (c1 - c0), out + 3 * (c0 - from));
  }
  padded(std::max(from, runTo), to);
}

// Centres [from, to) (at most a run) whose taps reach past an end of the line: their samples
// come from a copy of the line padded with zeros, which add nothing to the sums, and each
// divides by 1 plus the taps that fall inside the line.
void BlurPass::paddedRun(const uint8_t* line, int32_t count, int32_t from, int32_t to, uint8_t* out) const {
  const int32_t reach = folded_.reach;
  const int32_t lanes = std::max(to - from, (kBlurStep + 2) / 3);
  const int64_t first = int64_t{from} - reach;
  uint8_t copy[3 * (kRunPixels + 2 * kKernelCentre + kBlurStep)];
  for (int32_t p = 0; p < lanes + 2 * reach; ++p) {
    const int64_t at = first + p;
    for (int c = 0; c < 3; ++c) copy[3 * p + c] = 0 <= at && at < count ? line[at * 3 + c] : 0;
  }
  int32_t sums[3 * (kRunPixels + kBlurStep)];
  loops_.sums(copy, 3 * reach, 3 * (reach + lanes), folded_, sums);
  for (int32_t c = from; c < to; ++c) {
    const int32_t lo = std::max(kernel_.first, kKernelCentre - c);
    const int32_t hi = static_cast<int32_t>(std::min<int64_t>(kernel_.end, int64_t{count} + kKernelCentre - c));
    const int32_t divisor = 1 + (lo < hi ? prefix_[hi] - prefix_[lo] : 0);
    for (int ch = 0; ch < 3; ++ch) out[3 * (c - from) + ch] = static_cast<uint8_t>(sums[3 * (c - from) + ch] / divisor);
  }
}

void BlurPass::clippedPixel(const uint8_t* line, int32_t count, int32_t centre, uint8_t* out) const {
  const int32_t lo = std::max(kernel_.first, kKernelCentre - centre);
  const int32_t hi = std::min<int64_t>(kernel_.end, int64_t{count} + kKernelCentre - centre);
  int32_t sum[3] = {0, 0, 0};
  int32_t divisor = 1;
  if (lo < hi) {
    const uint8_t* sample = line + (int64_t{centre} + lo - kKernelCentre) * 3;
    for (int32_t i = lo; i < hi; ++i, sample += 3) {
      const int32_t tap = kernel_.taps[i];
      sum[0] += tap * sample[0];
      sum[1] += tap * sample[1];
      sum[2] += tap * sample[2];
    }
    divisor += prefix_[hi] - prefix_[lo];
  }
  for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / divisor);
}

}  // namespace lumendrift
