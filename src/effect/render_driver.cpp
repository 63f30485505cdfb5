#include "effect/render_driver.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "effect/field_packing.h"
#include "effect/pass_runner.h"
#include "effect/render_setup.h"
#include "effect/render_workers.h"

namespace lumendrift {
namespace {

class FinalRenderPoll final : public RenderPoll {
 public:
  FinalRenderPoll(FinalRenderHost& host, int32_t passCount, int32_t height)
      : host_(host), passCount_(passCount), height_(height) {}

  PollDecision atPollRow(int32_t pass, int32_t row) override {
    if (host_.abortRequested()) return {PollDecision::stop, kRenderAborted};
    host_.reportProgress(finalProgress(pass, passCount_, row, height_), height_);
    return {};
  }

 private:
  FinalRenderHost& host_;
  int32_t passCount_, height_;
};

// Rendering ahead holds a whole pass in flight: its blocks (the rows from one poll to the
// next) are counted here, and a trace pass keeps all its rows' edge strips at once.
constexpr int32_t kMostBlocksAhead = 64;
constexpr int64_t kMostPixelsAhead = int64_t{1} << 20;

bool rendersAhead(const RenderState& state, int32_t pollRows, const RenderPoll& poll, const RenderWorkers& workers) {
  return poll.rendersAhead() && workers.count() > 1 && state.width > 0 && state.height > 0 && !isPollRow(0, pollRows) &&
         int64_t{state.width} * state.height <= kMostPixelsAhead &&
         state.height <= int64_t{kMostBlocksAhead - 1} * pollRows;
}

// One pass with every block in flight: the workers take the parts of the blocks in order and
// the calling thread, working too, polls at each poll row once the blocks before it are done.
// A poll that asks to start over leaves the rows after it rendered, but the tables (the
// traced line set's last pixel) as the serial sweep leaves them before that row.
PollDecision sweepPassAhead(RenderState& state, EffectTables& tables, int32_t pollRows, RenderPoll& poll,
                            RenderWorkers& workers) {
  PassRunner runner(state, tables, state.pass, workers.count(), state.height);
  runner.readyAllRows(workers);
  BlockPlan plans[kMostBlocksAhead];
  int32_t firstPart[kMostBlocksAhead + 1] = {0};
  std::atomic<int32_t> done[kMostBlocksAhead];
  TracedPixel last[kMostBlocksAhead];
  int32_t blocks = 0;
  for (int32_t row = 0; row < state.height; ++blocks) {
    int32_t end = row + 1;
    while (end < state.height && !isPollRow(end, pollRows)) ++end;
    plans[blocks] = runner.planBlock(row, end, workers.count());
    firstPart[blocks + 1] = firstPart[blocks] + plans[blocks].parts;
    done[blocks].store(0, std::memory_order_relaxed);
    row = end;
  }
  auto job = [&](int32_t part, int32_t worker) noexcept {
    int32_t block = 0;
    while (part >= firstPart[block + 1]) ++block;
    runner.runPart(plans[block], part - firstPart[block], worker, last[block]);
    if (done[block].fetch_add(1, std::memory_order_acq_rel) + 1 == plans[block].parts) workers.wake();
  };
  int32_t complete = 0;  // blocks 0 .. complete - 1 are done
  auto doneBefore = [&](int32_t block) {
    while (complete < block && done[complete].load(std::memory_order_acquire) == plans[complete].parts) ++complete;
    return complete >= block;
  };
  // A pass with nothing to do (a kept cache) only polls.
  const bool working = firstPart[blocks] > 0;
  if (working) workers.startOrdered(firstPart[blocks], job);
  for (int32_t block = 1; block < blocks; ++block) {
    while (!doneBefore(block))
      if (!workers.runNext()) workers.await([&] { return doneBefore(block); });
    state.row = plans[block].firstRow;
    const PollDecision decision = poll.atPollRow(state.pass, state.row);
    if (decision.kind != PollDecision::proceed) {
      if (working) workers.finish();
      runner.endBlock(last[block - 1]);
      return decision;
    }
  }
  if (working) {
    while (workers.runNext()) {
    }
    workers.finish();
  }
  runner.endBlock(last[blocks - 1]);
  state.row = state.height;
  return {};
}

}  // namespace

PollDecision sweepPasses(RenderState& state, EffectTables& tables, int32_t pollRows, RenderPoll& poll) {
  RenderWorkers workers(renderThreadCount(state.threads));
  const bool ahead = rendersAhead(state, pollRows, poll, workers);
  for (state.pass = 0; state.pass < state.passCount; ++state.pass) {
    if (ahead) {
      const PollDecision decision = sweepPassAhead(state, tables, pollRows, poll, workers);
      if (decision.kind != PollDecision::proceed) return decision;
      continue;
    }
    // Made with the pass's first rows: a stop before them leaves the dirty flags untouched.
    std::optional<PassRunner> runner;
    for (state.row = 0; state.row < state.height;) {
      if (isPollRow(state.row, pollRows)) {
        const PollDecision decision = poll.atPollRow(state.pass, state.row);
        if (decision.kind != PollDecision::proceed) return decision;
      }
      // The rows up to the next poll row go to the workers together.
      int32_t end = state.row + 1;
      while (end < state.height && !isPollRow(end, pollRows)) ++end;
      if (state.width > 0) {
        if (!runner) runner.emplace(state, tables, state.pass, workers.count());
        runner->renderRows(state.row, end, workers);
      }
      state.row = end;
    }
  }
  return {};
}

void syncFromBlob(RenderState& state, const uint8_t* record) { unpackFields(record, state.settings); }

int32_t finalProgress(int32_t pass, int32_t passCount, int32_t row, int32_t height) {
  // 64-bit products: (height - e) * row overflows 32 bits on tall images.
  const int64_t base = int64_t{height / 2} * pass / passCount;
  return static_cast<int32_t>(base + (height - base) * row / height);
}

int16_t renderFinal(RenderState& state, const uint8_t* record, const HostImage& image, float scaleFactor,
                    FinalRenderHost& host, EffectTables& tables) {
  state.passCount = std::max(state.passCount, 1);
  syncFromBlob(state, record);
  state.planes = image.planes;
  state.source = image.source;
  state.destination = image.destination;
  state.mask = image.mask;
  state.width = image.width;
  state.height = image.height;
  state.rowBytes = image.rowBytes;
  state.maskRowBytes = image.maskRowBytes;
  state.scaleFactor = scaleFactor;
  setUpRender(state, tables);

  FinalRenderPoll poll(host, state.passCount, state.height);
  const PollDecision decision = sweepPasses(state, tables, kFinalPollRows, poll);
  return decision.kind == PollDecision::stop ? decision.result : kRenderDone;
}

}  // namespace lumendrift
