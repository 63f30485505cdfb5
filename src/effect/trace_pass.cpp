#include "effect/trace_pass.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

#include "effect/pixel_passes.h"
#include "effect/render_tuning.h"

namespace lumendrift {
namespace {

constexpr int32_t kLanes = kTraceLanes;

// The samples a row reads: its taps' reach above and below, guide and detail.
constexpr int64_t kWindowBytesPerPixel = 8;

// The table matches the image when every linear offset is dy W + dx and no tap reaches
// further than N: then the interior pixels' offsets and the clamped positions of the other
// pixels are one formula, clamped coordinates, whose clamps do nothing inside.
bool tableMatches(const LineSet& lineSet, int32_t width) {
  const SamplingTable& table = lineSet.table;
  if (table.count < 0 || table.count > kMaxTaps) return false;
  for (int32_t k = 0; k < table.count; ++k) {
    const SamplingTap& tap = table.taps[k];
    if (tap.offset != int64_t{tap.dy} * width + tap.dx) return false;
    if (std::abs(int64_t{tap.dx}) > lineSet.steps || std::abs(int64_t{tap.dy}) > lineSet.steps) return false;
  }
  return true;
}

int32_t contrastOf(const int32_t* sums, int32_t best, int32_t total) {
  int32_t spread = 0;
  for (int32_t d = 0; d < kDirections; ++d) spread += sums[d] - sums[best];
  return std::clamp(spread / 255 * 350 / std::max(1, total / 255), 0, 255);
}

}  // namespace

TracePass::TracePass(const RenderState& state, const LineSet& lineSet, const ToneTable& tone, uint8_t* result8,
                     uint16_t* result16, int32_t workers, int32_t maxRows)
    : guide_(state.buffers.guideMap),
      detail_(state.buffers.detailImage),
      width_(state.width),
      height_(state.height),
      lineSet_(lineSet),
      tone_(tone),
      result8_(result8),
      result16_(result16),
      tracing_(lineSet.radius != 0),
      literal_(false),
      loops_(traceVectorLoops(activeSimdLevel())) {
  if (!tracing_) return;
  try {
    literal_ = !tableMatches(lineSet, width_) || !taps_.build(lineSet.table);
    if (!literal_) prepareLayout(workers, maxRows);
  } catch (const std::bad_alloc&) {
    // No room for the strips and scratch: the per-pixel path needs none.
    literal_ = true;
    strips_.clear();
    scratch_.clear();
  }
}

void TracePass::prepareLayout(int32_t workers, int32_t maxRows) {
  const int32_t reachX = taps_.maxDx;
  if (width_ - 2 * reachX >= kLanes) {
    centreFrom_ = reachX;
    centreTo_ = width_ - reachX;
    const int32_t stripWidth = 3 * reachX + kLanes;
    if (reachX > 0) {
      strips_.push_back({-reachX, stripWidth, 0, reachX, 0, reachX + kLanes, {}, {}});
      strips_.push_back({width_ - 2 * reachX - kLanes,
                         stripWidth,
                         width_ - reachX,
                         width_,
                         width_ - reachX - kLanes,
                         width_,
                         {},
                         {}});
    }
  } else {
    // Too narrow for a vector of lanes between the edges: one strip holds every column.
    const int32_t lanes = std::max(width_, kLanes);
    strips_.push_back({-reachX, lanes + 2 * reachX, 0, width_, 0, lanes, {}, {}});
  }
  const int32_t rows = std::min<int64_t>(height_, int64_t{std::max(maxRows, 1)} + 2 * taps_.maxDy);
  ringRows_ = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(rows)));
  for (Strip& strip : strips_) {
    strip.guide.assign(size_t(ringRows_) * size_t(strip.width), 0);
    strip.detail.assign(size_t(ringRows_) * size_t(strip.width) * 3 + 1, 0);
  }
  scratch_.resize(size_t(std::max(workers, 1)));
  for (Scratch& scratch : scratch_) {
    scratch.rowEntries.resize(size_t(taps_.first[kDirections]) * 2);
    scratch.interiorEntries.resize(scratch.rowEntries.size());
  }
}

void TracePass::prepareRows(int32_t firstRow, int32_t endRow) {
  if (!tracing_ || literal_ || strips_.empty()) return;
  const int32_t low = std::max(0, firstRow - taps_.maxDy);
  const int32_t high = std::min(height_ - 1, endRow - 1 + taps_.maxDy);
  if (high - low + 1 > ringRows_) {
    // More rows at once than the strips were made for: the per-pixel path needs no strips.
    literal_ = true;
    return;
  }
  if (low < ringLow_ || low > ringHigh_ + 1) ringLow_ = low, ringHigh_ = low - 1;
  for (int32_t row = ringHigh_ + 1; row <= high; ++row)
    for (Strip& strip : strips_) fillStripRow(strip, row);
  ringHigh_ = std::max(ringHigh_, high);
  ringLow_ = std::max(ringLow_, ringHigh_ - ringRows_ + 1);
}

void TracePass::prepareAllRows(RenderWorkers& workers) {
  if (!tracing_ || literal_ || strips_.empty()) return;
  if (height_ > ringRows_) {
    literal_ = true;
    return;
  }
  // Every row has a slot of its own, so that workers fill different rows at once.
  const int32_t parts = std::min(height_, workers.count() * 2);
  workers.run(parts, [&](int32_t part, int32_t) noexcept {
    const int32_t first = static_cast<int32_t>(int64_t{height_} * part / parts);
    const int32_t end = static_cast<int32_t>(int64_t{height_} * (part + 1) / parts);
    for (int32_t row = first; row < end; ++row)
      for (Strip& strip : strips_) fillStripRow(strip, row);
  });
  ringLow_ = 0;
  ringHigh_ = height_ - 1;
}

void TracePass::fillStripRow(Strip& strip, int32_t row) {
  const int64_t slot = int64_t{row & (ringRows_ - 1)} * strip.width;
  const int64_t rowStart = int64_t{row} * width_;
  uint16_t* guide = strip.guide.data() + slot;
  uint16_t* detail = strip.detail.data() + slot * 3;
  for (int32_t j = 0; j < strip.width; ++j) {
    const int64_t at = rowStart + std::clamp(strip.origin + j, 0, width_ - 1);
    guide[j] = guide_[at];
    detail[3 * j + 0] = detail_[at * 3 + 0];
    detail[3 * j + 1] = detail_[at * 3 + 1];
    detail[3 * j + 2] = detail_[at * 3 + 2];
  }
}

void TracePass::tracePixels(int64_t first, int64_t end, int32_t worker, TracedPixel& last) {
  // Kept here and handed out once: neighbouring workers' results share cache lines.
  TracedPixel pixel;
  forEachRowPiece(first, end, width_, [&](int32_t y, int32_t x0, int32_t x1) { tracePiece(y, x0, x1, worker, pixel); });
  last = pixel;
}

bool TracePass::prefersColumns(int32_t rows) const {
  if (!tracing_ || literal_) return false;
  const int64_t windowRows = int64_t{rows} + 2 * taps_.maxDy;
  return windowRows * width_ * kWindowBytesPerPixel > renderTuning().traceWindowBudget;
}

void TracePass::traceColumns(int32_t firstRow, int32_t endRow, int32_t x0, int32_t x1, int32_t worker,
                             TracedPixel& last) {
  TracedPixel pixel;
  const int32_t tileColumns = renderTuning().traceTileColumns;
  const int32_t tiles = (x1 - x0 + tileColumns - 1) / tileColumns;
  for (int32_t tile = 0; tile < tiles; ++tile) {
    const int32_t from = x0 + static_cast<int32_t>(int64_t{x1 - x0} * tile / tiles);
    const int32_t to = x0 + static_cast<int32_t>(int64_t{x1 - x0} * (tile + 1) / tiles);
    for (int32_t y = firstRow; y < endRow; ++y) tracePiece(y, from, to, worker, pixel);
  }
  last = pixel;
}

void TracePass::tracePiece(int32_t y, int32_t x0, int32_t x1, int32_t worker, TracedPixel& pixel) {
  const int64_t rowStart = int64_t{y} * width_;
  if (!tracing_) {
    // Tracing off: the detail colour itself, toned with the contrast the line set carries.
    const int32_t contrast = lineSet_.contrast;
    for (int64_t i = rowStart + x0; i < rowStart + x1; ++i) {
      const int32_t traced[3] = {detail_[i * 3] * 16, detail_[i * 3 + 1] * 16, detail_[i * 3 + 2] * 16};
      store(i, traced, contrast, pixel);
    }
  } else if (literal_) {
    for (int64_t i = rowStart + x0; i < rowStart + x1; ++i) traceLiteral(i, pixel);
  } else {
    traceRowPiece(y, x0, x1, scratch_[size_t(worker)], pixel);
  }
}

void TracePass::traceRowPiece(int32_t y, int32_t x0, int32_t x1, Scratch& scratch, TracedPixel& last) {
  // Left strip, centre, right strip: in column order, so `last` ends at the piece's last pixel.
  for (int32_t pieceFrom = x0; pieceFrom < x1;) {
    const Strip* strip = nullptr;
    for (const Strip& s : strips_)
      if (s.lanesFrom <= pieceFrom && pieceFrom < s.lanesTo) strip = &s;
    if (strip) {
      const int32_t to = std::min(x1, strip->lanesTo);
      stripEntries(*strip, y, scratch.rowEntries);
      // The strip's last row slot ends one element after its last sample.
      const Region region{strip->guide.data(),
                          strip->detail.data(),
                          scratch.rowEntries.data(),
                          strip->validFrom,
                          strip->validTo,
                          true,
                          false};
      traceLanes(region, y, pieceFrom, to, scratch, last);
      pieceFrom = to;
      continue;
    }
    const int32_t to = std::min(x1, centreTo_);
    const bool interior = taps_.maxDy <= y && y <= height_ - 1 - taps_.maxDy;
    if (interior && !scratch.interiorReady) {
      centreEntries(y, scratch.interiorEntries);
      scratch.interiorReady = true;
    }
    if (!interior) centreEntries(y, scratch.rowEntries);
    const int64_t rowStart = int64_t{y} * width_;
    // A sample in the last row may be the last pixel, after which nothing may be read; from a
    // row above it, a run's reads end within the last row, which is wider than a run.
    const bool aboveLastRow = y + taps_.maxDy < height_ - 1;
    const Region region{guide_ + rowStart,
                        detail_ + rowStart * 3,
                        interior ? scratch.interiorEntries.data() : scratch.rowEntries.data(),
                        centreFrom_,
                        centreTo_,
                        aboveLastRow,
                        aboveLastRow};
    traceLanes(region, y, pieceFrom, to, scratch, last);
    pieceFrom = to;
  }
}

// Entries relative to the row's first pixel: the same for every row whose taps stay inside.
void TracePass::centreEntries(int32_t y, std::vector<int32_t>& entries) const {
  for (int32_t k = 0; k < taps_.first[kDirections]; ++k) {
    entries[2 * k] = (clampRow(y - taps_.dy[k]) - y) * width_ - taps_.dx[k];
    entries[2 * k + 1] = (clampRow(y + taps_.dy[k]) - y) * width_ + taps_.dx[k];
  }
}

void TracePass::stripEntries(const Strip& strip, int32_t y, std::vector<int32_t>& entries) const {
  const int32_t ringMask = ringRows_ - 1;
  for (int32_t k = 0; k < taps_.first[kDirections]; ++k) {
    entries[2 * k] = (clampRow(y - taps_.dy[k]) & ringMask) * strip.width - taps_.dx[k] - strip.origin;
    entries[2 * k + 1] = (clampRow(y + taps_.dy[k]) & ringMask) * strip.width + taps_.dx[k] - strip.origin;
  }
}

void TracePass::traceLanes(const Region& region, int32_t y, int32_t from, int32_t to, Scratch& scratch,
                           TracedPixel& last) {
  for (int32_t group = from; group < to; group += kLanes) {
    // The last group may reach back over pixels that are not ours; only ours are finished.
    const int32_t x0 = std::min(group, region.validTo - kLanes);
    loops_.directionSums(region.guide, region.entries, taps_, x0, scratch.sums);
    loops_.summarise(scratch.sums, scratch.summary);
    for (int32_t x = group, stop = std::min(group + kLanes, to); x < stop;) {
      // Neighbours that share the best direction have their colours summed together.
      const int32_t best = scratch.summary.best[x - x0];
      int32_t count = 1;
      if (region.runReads)
        while (count < kColourRun && x + count < stop && scratch.summary.best[x + count - x0] == best) ++count;
      int32_t colours[kColourRun][3];
      if (count == 1)
        loops_.colourSums(region.detail, region.entries, taps_, best, x, region.wideReads, colours[0]);
      else
        loops_.colourRunSums(region.detail, region.entries, taps_, best, x, count, colours);
      const int32_t weights = taps_.weightSum[best];
      for (int32_t i = 0; i < count; ++i, ++x) {
        const int32_t* colour = colours[i];
        const int32_t traced[3] = {colour[0] * 8 / weights, colour[1] * 8 / weights, colour[2] * 8 / weights};
        store(int64_t{y} * width_ + x, traced, scratch.summary.contrast[x - x0], last);
      }
    }
  }
}

void TracePass::store(int64_t pixel, const int32_t traced[3], int32_t contrast, TracedPixel& last) {
  for (int c = 0; c < 3; ++c) {
    const int32_t value = tone_.lookup(traced[c], contrast);
    if (result8_)
      result8_[pixel * 3 + c] = static_cast<uint8_t>(value);
    else
      result16_[pixel * 3 + c] = static_cast<uint16_t>(value);
  }
  last = {traced[0], traced[1], traced[2], contrast};
}

// The pixel step as described, for sampling tables that do not fit the image's geometry (a
// sweep without the set-up for its image). Interior offsets that would leave the image are
// held at its edges instead of reading outside the buffers.
void TracePass::traceLiteral(int64_t pixel, TracedPixel& last) {
  const SamplingTable& table = lineSet_.table;
  const int32_t y = static_cast<int32_t>(pixel / width_), x = static_cast<int32_t>(pixel % width_);
  const int32_t n = lineSet_.steps;
  const bool interior = n <= x && x <= width_ - n - 1 && n <= y && y <= height_ - n - 1;
  const int32_t count = std::clamp(table.count, 0, kMaxTaps);
  auto positions = [&](int32_t k, int64_t& a, int64_t& b) {
    const SamplingTap& tap = table.taps[k];
    if (interior) {
      const int64_t last = int64_t{width_} * height_ - 1;
      a = std::clamp<int64_t>(pixel - tap.offset, 0, last);
      b = std::clamp<int64_t>(pixel + tap.offset, 0, last);
      return;
    }
    auto clampX = [this](int32_t v) { return std::clamp(v, 0, width_ - 1); };
    a = int64_t{clampRow(y - tap.dy)} * width_ + clampX(x - tap.dx);
    b = int64_t{clampRow(y + tap.dy)} * width_ + clampX(x + tap.dx);
  };
  int32_t sums[kDirections] = {};
  for (int32_t k = 0; k < count; ++k) {
    int64_t a, b;
    positions(k, a, b);
    sums[k % kDirections] += table.taps[k].weight * (guide_[a] + guide_[b]);
  }
  int32_t best = 0, total = sums[0];
  for (int32_t d = 1; d < kDirections; ++d) {
    if (sums[d] < sums[best]) best = d;
    total += sums[d];
  }
  int32_t colour[3] = {0, 0, 0};
  int32_t weights = 0;
  for (int32_t k = best; k < count; k += kDirections) {
    int64_t a, b;
    positions(k, a, b);
    const int32_t w = table.taps[k].weight;
    for (int c = 0; c < 3; ++c) colour[c] += w * (detail_[a * 3 + c] + detail_[b * 3 + c]);
    weights += w;
  }
  weights = std::max(1, weights);
  const int32_t traced[3] = {colour[0] * 8 / weights, colour[1] * 8 / weights, colour[2] * 8 / weights};
  store(pixel, traced, contrastOf(sums, best, total), last);
}

}  // namespace lumendrift
