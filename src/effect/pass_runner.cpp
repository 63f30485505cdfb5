#include "effect/pass_runner.h"

#include <algorithm>

#include "effect/colour.h"
#include "effect/pixel_passes.h"
#include "effect/render_tuning.h"

namespace lumendrift {
namespace {

int64_t share(int64_t total, int32_t part, int32_t parts) { return total * part / parts; }

// Parts per worker: the workers take them as they become free, which evens out unequal parts
// and a worker that the system delays.
constexpr int32_t kPartsPerWorker = 8;

// Rows of one unit of a trace block split by columns.
constexpr int32_t kTraceStackRows = 8;

// The 8-bit working buffers that a pass reads or writes through pointers of its own (the host's
// image comes with the render state, detail image and guide map with the working buffers).
uint8_t* bytesOf(const WorkingBuffers& b, PassBuffer buffer) {
  switch (buffer) {
    case PassBuffer::sourceCopy:
      return b.sourceCopy();
    case PassBuffer::lineResult1:
      return b.lineResult1;
    case PassBuffer::detailScratch:
      return b.detailScratch();
    default:
      return nullptr;
  }
}

// The 16-bit buffers that a pass writes through a pointer of its own.
uint16_t* wordsOf(const WorkingBuffers& b, PassBuffer buffer) {
  return buffer == PassBuffer::lineResult2 ? b.lineResult2 : nullptr;
}

bool allDirty(const EffectTables& tables, DirtyFlags flags) {
  for (int32_t n = 0; n < 2; ++n)
    if ((flags & dirtyFlagOf(n)) != 0 && !tables.lineSets[n].dirty) return false;
  return true;
}

void clearDirty(EffectTables& tables, DirtyFlags flags) {
  for (int32_t n = 0; n < 2; ++n)
    if ((flags & dirtyFlagOf(n)) != 0) tables.lineSets[n].dirty = 0;
}

}  // namespace

int32_t PassRunner::partsFor(int64_t units, int64_t pixels, int32_t workers) const {
  if (units <= 0) return 0;
  const int64_t most = std::min<int64_t>(units, int64_t{std::max(workers, 1)} * kPartsPerWorker);
  const int64_t least = renderTuning().minimumPartWork;
  const double work = double(pixels) * nanosecondsPerPixel_;
  const int64_t worth = least == 0 ? most : static_cast<int64_t>(work / double(least));
  return static_cast<int32_t>(std::clamp<int64_t>(worth, 1, most));
}

PassRunner::PassRunner(RenderState& state, EffectTables& tables, int32_t pass, int32_t workers, int32_t traceRows)
    : state_(state), tables_(tables), traceRows_(std::max(traceRows, 1)) {
  if (pass < 0 || pass >= kPassCount) return;
  const PassDescription& description = kPasses[pass];
  // With the dialog open and the preview switched off, the render shows the source unchanged
  // and leaves the cache as it is.
  const bool previewHeld = state.dialogOpen && state.settings[preview] == 0;
  if (previewHeld && !description.runsWithPreviewHeld) return;
  if (!previewHeld) clearDirty(tables, description.clearsDirty);
  const bool cacheOutOfDate = !previewHeld && allDirty(tables, description.needsDirty);
  if (!cacheOutOfDate && description.work != PassWork::copySource) return;
  prepare(description, cacheOutOfDate, workers, traceRows_);
}

void PassRunner::prepare(const PassDescription& pass, bool cacheOutOfDate, int32_t workers, int32_t traceRows) {
  pass_ = &pass;
  const WorkingBuffers& b = state_.buffers;
  const EffectSettings& settings = state_.settings;
  int32_t taps = 0;
  switch (pass.work) {
    case PassWork::copySource:
      refill_ = cacheOutOfDate ? bytesOf(b, pass.destination) : nullptr;
      break;
    case PassWork::blur: {
      const BlurKernel& kernel = tables_.kernels[pass.lineSet];
      blur_.emplace(kernel, bytesOf(b, pass.source), bytesOf(b, pass.destination),
                    pass.transposed == Transposed::source);
      taps = std::max(0, kKernelTaps - 2 * kernel.first);
      break;
    }
    case PassWork::colourDetail: {
      const int32_t sharpness = settings[kLineSetFields[pass.lineSet].sharpness];
      for (int32_t v = 0; v < 256; ++v) darkened_[v] = static_cast<uint8_t>(darken(v, -2 * sharpness));
      break;
    }
    case PassWork::trace: {
      traced_ = &tables_.lineSets[pass.lineSet];
      const LineSetFields& fields = kLineSetFields[pass.lineSet];
      // An 8-bit result holds the toned value times 255, a 16-bit one times 255 x 16.
      const bool words = holdsWords(pass.destination);
      uint8_t* result8 = words ? nullptr : bytesOf(b, pass.destination);
      uint16_t* result16 = words ? wordsOf(b, pass.destination) : nullptr;
      ToneTable& tone = tables_.toneTables[pass.lineSet];
      tone.prepare(settings[fields.depth], settings[fields.lineMode], words ? 255.0 * 16 : 255.0);
      trace_.emplace(state_, *traced_, tone, result8, result16, workers, traceRows);
      taps = traced_->table.count;
      break;
    }
    case PassWork::detail:
    case PassWork::finalStage:
      break;
  }
  const bool untraced = pass.work == PassWork::trace && traced_->radius == 0;
  nanosecondsPerPixel_ = untraced ? pass.cost.perPixelUntraced : pass.cost.perPixel + pass.cost.perTap * taps;
}

void PassRunner::renderRows(int32_t firstRow, int32_t endRow, RenderWorkers& workers) {
  if (!pass_) return;
  if (pass_->work != PassWork::trace) return runBlock(firstRow, endRow, workers);
  for (int32_t row = firstRow; row < endRow; row += traceRows_) {
    const int32_t end = std::min(endRow, row + traceRows_);
    readyRows(row, end);
    runBlock(row, end, workers);
  }
}

void PassRunner::runBlock(int32_t firstRow, int32_t endRow, RenderWorkers& workers) {
  const BlockPlan plan = planBlock(firstRow, endRow, workers.count());
  TracedPixel last;
  workers.run(plan.parts, [&](int32_t part, int32_t worker) noexcept { runPart(plan, part, worker, last); });
  endBlock(last);
}

void PassRunner::readyRows(int32_t firstRow, int32_t endRow) {
  if (pass_ && pass_->work == PassWork::trace) trace_->prepareRows(firstRow, endRow);
}

void PassRunner::readyAllRows(RenderWorkers& workers) {
  if (pass_ && pass_->work == PassWork::trace) trace_->prepareAllRows(workers);
}

BlockPlan PassRunner::planBlock(int32_t firstRow, int32_t endRow, int32_t workers) const {
  BlockPlan plan;
  plan.firstRow = firstRow;
  plan.endRow = endRow;
  if (!pass_ || endRow <= firstRow) return plan;
  const int64_t pixels = int64_t{endRow - firstRow} * state_.width;
  switch (pass_->work) {
    case PassWork::blur:
      plan.parts = partsFor(blur_->pieces(), pixels, workers);
      return plan;
    case PassWork::trace:
      break;
    default:
      // The passes whose pixels read only their own position: row-major ranges of equal length.
      plan.parts = partsFor(pixels, pixels, workers);
      return plan;
  }
  plan.byColumns = trace_->prefersColumns(endRow - firstRow);
  if (plan.byColumns) {
    // By columns: units of whole vectors of lanes by a few rows, in column order, so that a
    // part keeps to neighbouring columns (wide ones when the workers are few, for the cache)
    // and the parts are many enough to share out evenly; the last unit ends with the block's
    // last pixel.
    const int32_t widest = std::max(kTraceLanes, renderTuning().traceTileColumns / kTraceLanes * kTraceLanes);
    plan.columns = std::clamp(state_.width / (2 * workers) / kTraceLanes * kTraceLanes, kTraceLanes, widest);
    const int64_t groups = (int64_t{state_.width} + plan.columns - 1) / plan.columns;
    plan.stacks = (endRow - firstRow + kTraceStackRows - 1) / kTraceStackRows;
    plan.units = groups * plan.stacks;
  } else {
    // Row-major ranges made of whole vectors of lanes, so that parts waste none.
    plan.perRow = (int64_t{state_.width} + kTraceLanes - 1) / kTraceLanes;
    plan.units = plan.perRow * (endRow - firstRow);
  }
  plan.parts = partsFor(plan.units, pixels, workers);
  return plan;
}

void PassRunner::runPart(const BlockPlan& plan, int32_t part, int32_t worker, TracedPixel& last) noexcept {
  switch (pass_->work) {
    case PassWork::trace:
      return tracePart(plan, part, worker, last);
    case PassWork::blur:
      return blur_->run(plan.firstRow, plan.endRow, part, plan.parts);
    default:
      return pixelsPart(plan, part);
  }
}

void PassRunner::endBlock(const TracedPixel& last) {
  // The line set ends as the serial steps leave it: with the block's last pixel's colour and
  // contrast (with tracing off, the contrast it carried in).
  if (!pass_ || pass_->work != PassWork::trace) return;
  traced_->red = last.red;
  traced_->green = last.green;
  traced_->blue = last.blue;
  traced_->contrast = last.contrast;
}

void PassRunner::pixelsPart(const BlockPlan& plan, int32_t part) {
  const RenderState& s = state_;
  const int64_t first = int64_t{plan.firstRow} * s.width, count = int64_t{plan.endRow - plan.firstRow} * s.width;
  const PassWork work = pass_->work;
  auto piece = [this, &s, work](int32_t y, int32_t x0, int32_t x1) {
    switch (work) {
      case PassWork::copySource:
        return copyPixels(s, refill_, y, x0, x1);
      case PassWork::colourDetail:
        return detailPixels1(s, darkened_, y, x0, x1);
      case PassWork::detail:
        return detailPixels2(s, y, x0, x1);
      case PassWork::finalStage:
        return finalPixels(s, tables_.toneCurve, y, x0, x1);
      default:
        return;
    }
  };
  forEachRowPiece(first + share(count, part, plan.parts), first + share(count, part + 1, plan.parts), s.width, piece);
}

void PassRunner::tracePart(const BlockPlan& plan, int32_t part, int32_t worker, TracedPixel& last) {
  TracePass& trace = *trace_;
  TracedPixel pixel;
  const int64_t from = share(plan.units, part, plan.parts), to = share(plan.units, part + 1, plan.parts);
  if (plan.byColumns) {
    for (int64_t unit = from; unit < to; ++unit) {
      const int64_t group = unit / plan.stacks, stack = unit % plan.stacks;
      const int32_t x0 = static_cast<int32_t>(group * plan.columns);
      const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{x0} + plan.columns, state_.width));
      const int32_t y0 = plan.firstRow + static_cast<int32_t>(stack) * kTraceStackRows;
      trace.traceColumns(y0, std::min(plan.endRow, y0 + kTraceStackRows), x0, x1, worker, pixel);
    }
  } else {
    auto pixelAt = [&](int64_t unit) {
      const int64_t row = plan.firstRow + unit / plan.perRow;
      return row * state_.width + std::min<int64_t>((unit % plan.perRow) * kTraceLanes, state_.width);
    };
    trace.tracePixels(pixelAt(from), pixelAt(to), worker, pixel);
  }
  if (part == plan.parts - 1) last = pixel;
}

}  // namespace lumendrift
