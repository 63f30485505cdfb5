#include "effect/render_driver.h"

#include <algorithm>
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

}  // namespace

PollDecision sweepPasses(RenderState& state, EffectTables& tables, int32_t pollRows, RenderPoll& poll) {
  RenderWorkers workers(renderThreadCount(state.threads));
  for (state.pass = 0; state.pass < state.passCount; ++state.pass) {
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
