#include "effect/pass_runner.h"

#include <algorithm>

#include "effect/colour.h"
#include "effect/line_trace.h"
#include "effect/pixel_passes.h"
#include "effect/render_tuning.h"

namespace lumendrift {
namespace {

int64_t share(int64_t total, int32_t part, int32_t parts) { return total * part / parts; }

// Parts per worker: the workers take them as they become free, which evens out unequal parts
// and a worker that the system delays.
constexpr int32_t kPartsPerWorker = 8;

}  // namespace

int32_t PassRunner::partsFor(int64_t units, int64_t pixels, int32_t workers) const {
  if (units <= 0) return 0;
  const int64_t most = std::min<int64_t>(units, int64_t{std::max(workers, 1)} * kPartsPerWorker);
  const int64_t least = renderTuning().minimumPartWork;
  const double work = double(pixels) * nanosecondsPerPixel_;
  const int64_t worth = least == 0 ? most : static_cast<int64_t>(work / double(least));
  return static_cast<int32_t>(std::clamp<int64_t>(worth, 1, most));
}

PassRunner::PassRunner(RenderState& state, EffectTables& tables, int32_t pass, int32_t workers)
    : state_(state), tables_(tables) {
  if (pass < 0 || pass >= kPassCount) return;
  LineSet& set1 = tables.lineSets[0];
  LineSet& set2 = tables.lineSets[1];
  // With the dialog open and the preview switched off, the render shows the source unchanged
  // and leaves the cache as it is.
  const bool holdPreview = state.dialogOpen && state.settings[preview] == 0;
  if (pass == 0) {
    work_ = Work::copy;
    nanosecondsPerPixel_ = 3;
    refillSourceCopy_ = !holdPreview && set2.dirty;
    return;
  }
  if (holdPreview) return;
  if (pass >= 5) set1.dirty = 0;
  if (pass == 9) {
    set2.dirty = 0;
    work_ = Work::finalStage;
    nanosecondsPerPixel_ = 40;
    return;
  }
  if (!set2.dirty || (pass <= 4 && !set1.dirty)) return;

  const WorkingBuffers& b = state.buffers;
  const EffectSettings& settings = state.settings;
  switch (pass) {
    case 1: blur_.emplace(tables.kernels[0], b.sourceCopy(), b.lineResult1, false); break;
    case 2: blur_.emplace(tables.kernels[0], b.lineResult1, b.sourceCopy(), true); break;
    case 5: blur_.emplace(tables.kernels[1], b.lineResult1, b.detailScratch(), false); break;
    case 6: blur_.emplace(tables.kernels[1], b.detailScratch(), b.sourceCopy(), true); break;
    case 3:
      work_ = Work::detail1;
      nanosecondsPerPixel_ = 75;
      for (int32_t v = 0; v < 256; ++v) darkened_[v] = static_cast<uint8_t>(darken(v, -2 * settings[sharpness1]));
      return;
    case 7:
      work_ = Work::detail2;
      nanosecondsPerPixel_ = 12;
      return;
    case 4:
    case 8: {
      const int n = pass == 4 ? 0 : 1;
      traced_ = &tables.lineSets[n];
      ToneTable& tone = tables.toneTables[n];
      // Line set 1 stores 8-bit results, line set 2 16-bit ones scaled by 16.
      tone.prepare(settings[n == 0 ? depth1 : depth2], settings[n == 0 ? lineMode1 : lineMode2],
                   n == 0 ? 255.0 : 255.0 * 16);
      trace_.emplace(state, *traced_, tone, n == 0 ? b.lineResult1 : nullptr, n == 0 ? nullptr : b.lineResult2, workers,
                     kTraceRowsAtOnce);
      work_ = Work::trace;
      // Rough costs on a current processor: the chord sums per tap and lane, the traced colour
      // per ring of the chosen chord.
      nanosecondsPerPixel_ = traced_->radius == 0 ? 10 : 40 + 0.35 * traced_->table.count;
      return;
    }
  }
  if (blur_) {
    work_ = Work::blur;
    const BlurKernel& kernel = tables.kernels[pass <= 2 ? 0 : 1];
    nanosecondsPerPixel_ = 6 + 0.2 * std::max(0, kKernelTaps - 2 * kernel.first);
  }
}

void PassRunner::renderRows(int32_t firstRow, int32_t endRow, RenderWorkers& workers) {
  switch (work_) {
    case Work::nothing: return;
    case Work::trace:
      for (int32_t row = firstRow; row < endRow; row += kTraceRowsAtOnce)
        traceRows(row, std::min(endRow, row + kTraceRowsAtOnce), workers);
      return;
    case Work::blur: {
      const BlurPass& blur = *blur_;
      const int32_t parts = partsFor(blur.pieces(), int64_t{endRow - firstRow} * state_.width, workers.count());
      workers.run(parts, [&](int32_t part, int32_t) noexcept { blur.run(firstRow, endRow, part, parts); });
      return;
    }
    default: return renderPixels(firstRow, endRow, workers);
  }
}

// The passes whose pixels read only their own position: row-major ranges of equal length.
void PassRunner::renderPixels(int32_t firstRow, int32_t endRow, RenderWorkers& workers) {
  const RenderState& s = state_;
  const int64_t first = int64_t{firstRow} * s.width, count = int64_t{endRow - firstRow} * s.width;
  const int32_t parts = partsFor(count, count, workers.count());
  auto piece = [this, &s](int32_t y, int32_t x0, int32_t x1) {
    switch (work_) {
      case Work::copy: return copyPixels(s, refillSourceCopy_, y, x0, x1);
      case Work::detail1: return detailPixels1(s, darkened_, y, x0, x1);
      case Work::detail2: return detailPixels2(s, y, x0, x1);
      case Work::finalStage: return finalPixels(s, tables_.toneCurve, y, x0, x1);
      default: return;
    }
  };
  workers.run(parts, [&](int32_t part, int32_t) noexcept {
    forEachRowPiece(first + share(count, part, parts), first + share(count, part + 1, parts), s.width, piece);
  });
}

void PassRunner::traceRows(int32_t firstRow, int32_t endRow, RenderWorkers& workers) {
  trace_->prepareRows(firstRow, endRow);
  TracePass& trace = *trace_;
  TracedPixel last;
  if (trace.prefersColumns(endRow - firstRow)) {
    // By columns: units of whole vectors of lanes by a few rows, in column order, so that a
    // part keeps to neighbouring columns (wide ones when the workers are few, for the cache)
    // and the parts are many enough to share out evenly; the last unit ends with the block's
    // last pixel.
    const int32_t widest = std::max(kTraceLanes, renderTuning().traceTileColumns / kTraceLanes * kTraceLanes);
    const int32_t columns =
        std::clamp(state_.width / (2 * workers.count()) / kTraceLanes * kTraceLanes, kTraceLanes, widest);
    const int64_t groups = (int64_t{state_.width} + columns - 1) / columns;
    const int32_t rowsPerUnit = 8;
    const int64_t stacks = (endRow - firstRow + rowsPerUnit - 1) / rowsPerUnit;
    const int64_t units = groups * stacks;
    const int32_t parts = partsFor(units, int64_t{endRow - firstRow} * state_.width, workers.count());
    workers.run(parts, [&](int32_t part, int32_t worker) noexcept {
      TracedPixel pixel;
      for (int64_t unit = share(units, part, parts), end = share(units, part + 1, parts); unit < end; ++unit) {
        const int64_t group = unit / stacks, stack = unit % stacks;
        const int32_t x0 = static_cast<int32_t>(group * columns);
        const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{x0} + columns, state_.width));
        const int32_t y0 = firstRow + static_cast<int32_t>(stack) * rowsPerUnit;
        trace.traceColumns(y0, std::min(endRow, y0 + rowsPerUnit), x0, x1, worker, pixel);
      }
      if (part == parts - 1) last = pixel;
    });
  } else {
    // Row-major ranges made of whole vectors of lanes, so that parts waste none.
    const int64_t perRow = (int64_t{state_.width} + kTraceLanes - 1) / kTraceLanes;
    const int64_t units = perRow * (endRow - firstRow);
    const int32_t parts = partsFor(units, int64_t{endRow - firstRow} * state_.width, workers.count());
    auto pixel = [&](int32_t part) {
      const int64_t unit = share(units, part, parts);
      const int64_t row = firstRow + unit / perRow;
      return row * state_.width + std::min<int64_t>((unit % perRow) * kTraceLanes, state_.width);
    };
    workers.run(parts, [&](int32_t part, int32_t worker) noexcept {
      TracedPixel traced;
      trace.tracePixels(pixel(part), pixel(part + 1), worker, traced);
      if (part == parts - 1) last = traced;
    });
  }
  // The line set ends as the serial steps leave it: with the block's last pixel's colour and
  // contrast (with tracing off, the contrast it carried in).
  traced_->red = last.red;
  traced_->green = last.green;
  traced_->blue = last.blue;
  traced_->contrast = last.contrast;
}

}  // namespace lumendrift
