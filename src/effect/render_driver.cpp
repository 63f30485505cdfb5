#include "effect/render_driver.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <vector>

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

// The blocks of one pass (the rows from one poll row to the next) as the workers take them
// while the calling thread polls: their plans, their parts' numbers, how many of their parts
// are done and the last pixel each leaves. Made once per sweep, for the most blocks a pass has.
struct PassBlocks {
  explicit PassBlocks(int32_t most)
      : plans(size_t(most)),
        firstPart(size_t(most) + 1),
        done(new std::atomic<int32_t>[size_t(most)]),
        last(size_t(most)) {}
  std::vector<BlockPlan> plans;
  std::vector<int32_t> firstPart;
  std::unique_ptr<std::atomic<int32_t>[]> done;
  std::vector<TracedPixel> last;
};

std::optional<PassBlocks> passBlocksFor(const RenderState& state, int32_t pollRows, const RenderWorkers& workers) {
  // The first block must not start with a poll (a stop there leaves the dirty flags alone), and
  // a trace pass's edge strips hold the rows of every block in flight at once.
  if (workers.count() < 2 || state.width <= 0 || state.height <= 0 || isPollRow(0, pollRows) ||
      pollRows > kTraceRowsAtOnce)
    return std::nullopt;
  try {
    return std::optional<PassBlocks>(std::in_place, state.height / pollRows + 2);
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // the blocks go one by one instead
  }
}

// One pass with its blocks in a pipeline: the workers take the parts of a block while the
// calling thread readies the next one and polls for it, taking parts itself in between; the
// block is released once the poll lets it go on. The poll comes at the same rows as in the
// serial sweep, and no row after a poll row is rendered before the poll returns, so that a
// stop or restart leaves exactly what the serial sweep leaves. At most
// RenderWorkers::kBlocksInFlight blocks are in flight.
PollDecision sweepPassPipelined(RenderState& state, EffectTables& tables, int32_t pollRows, RenderPoll& poll,
                                RenderWorkers& workers, PassBlocks& b) {
  // Workers 0 .. count() - 1 trace, each with scratch of its own; edge strips for the blocks in
  // flight.
  constexpr int32_t inFlight = RenderWorkers::kBlocksInFlight;
  PassRunner runner(state, tables, state.pass, workers.count(), inFlight * pollRows);
  int32_t blocks = 0;
  for (int32_t row = 0; row < state.height; ++blocks) {
    int32_t end = row + 1;
    while (end < state.height && !isPollRow(end, pollRows)) ++end;
    b.plans[size_t(blocks)] = runner.planBlock(row, end, workers.count());
    b.firstPart[size_t(blocks) + 1] = b.firstPart[size_t(blocks)] + b.plans[size_t(blocks)].parts;
    b.done[blocks].store(0, std::memory_order_relaxed);
    row = end;
  }
  auto job = [&](int32_t part, int32_t worker) noexcept {
    const auto block = static_cast<size_t>(
        std::upper_bound(b.firstPart.begin() + 1, b.firstPart.begin() + blocks + 1, part) - (b.firstPart.begin() + 1));
    const int32_t parts = b.plans[block].parts;
    runner.runPart(b.plans[block], part - b.firstPart[block], worker, b.last[block]);
    if (b.done[block].fetch_add(1, std::memory_order_acq_rel) + 1 == parts) workers.wake();
  };
  int32_t complete = 0;  // blocks 0 .. complete - 1 are done
  auto completeBefore = [&](int32_t block) {
    while (complete < block && b.done[complete].load(std::memory_order_acquire) == b.plans[size_t(complete)].parts)
      ++complete;
    return complete >= block;
  };
  // A pass with nothing to do (a kept cache) only polls.
  const bool working = b.firstPart[size_t(blocks)] > 0 && workers.startBlocks(job);
  for (int32_t block = 0; block < blocks; ++block) {
    const BlockPlan& plan = b.plans[size_t(block)];
    if (working && block > 0) {
      // Near the end of the block before, with every block that released its shares and edge
      // strip rows done.
      workers.helpUntil([&] {
        return (workers.drainedBlock() >= block - 1 && completeBefore(block - inFlight + 1)) || completeBefore(block);
      });
    }
    runner.readyRows(plan.firstRow, plan.endRow);
    if (block > 0) {
      state.row = plan.firstRow;
      const PollDecision decision = poll.atPollRow(state.pass, state.row);
      if (decision.kind != PollDecision::proceed) {
        if (working) {
          workers.helpUntil([&] { return completeBefore(block); });
          workers.finishBlocks();
        }
        runner.endBlock(b.last[size_t(block) - 1]);
        return decision;
      }
    }
    if (working) {
      workers.releaseBlock(b.firstPart[size_t(block)], b.firstPart[size_t(block) + 1]);
    } else if (plan.parts > 0) {
      for (int32_t part = 0; part < plan.parts; ++part) runner.runPart(plan, part, 0, b.last[size_t(block)]);
    }
  }
  if (working) {
    workers.helpUntil([&] { return completeBefore(blocks); });
    workers.finishBlocks();
  }
  runner.endBlock(b.last[size_t(blocks) - 1]);
  state.row = state.height;
  return {};
}

}  // namespace

PollDecision sweepPasses(RenderState& state, EffectTables& tables, int32_t pollRows, RenderPoll& poll) {
  RenderWorkers workers(renderThreadCount(state.threads));
  const bool ahead = rendersAhead(state, pollRows, poll, workers);
  std::optional<PassBlocks> blocks = ahead ? std::nullopt : passBlocksFor(state, pollRows, workers);
  for (state.pass = 0; state.pass < state.passCount; ++state.pass) {
    if (ahead || blocks) {
      const PollDecision decision = ahead ? sweepPassAhead(state, tables, pollRows, poll, workers)
                                          : sweepPassPipelined(state, tables, pollRows, poll, workers, *blocks);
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

void pointAtImage(RenderState& state, const HostImage& image) {
  state.planes = image.planes;
  state.source = image.source;
  state.destination = image.destination;
  state.mask = image.mask;
  state.width = image.width;
  state.height = image.height;
  state.rowBytes = image.rowBytes;
  state.destinationRowBytes = image.destinationRowBytes > 0 ? image.destinationRowBytes : image.rowBytes;
  state.maskRowBytes = image.maskRowBytes;
}

int16_t renderFinal(RenderState& state, const uint8_t* record, const HostImage& image, float scaleFactor,
                    FinalRenderHost& host, EffectTables& tables) {
  state.passCount = std::max(state.passCount, 1);
  syncFromBlob(state, record);
  pointAtImage(state, image);
  state.scaleFactor = scaleFactor;
  setUpRender(state, tables);

  FinalRenderPoll poll(host, state.passCount, state.height);
  const PollDecision decision = sweepPasses(state, tables, kFinalPollRows, poll);
  return decision.kind == PollDecision::stop ? decision.result : kRenderDone;
}

}  // namespace lumendrift
