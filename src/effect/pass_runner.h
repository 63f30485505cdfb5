// One pass of a render, run block by block over the workers of a sweep. Every pixel of a pass
// is independent of the others of that pass, so a block's pixels can be split freely; what the
// serial pixel steps leave behind (dirty flags, a line set's traced colour and contrast) is
// left exactly the same.
#pragma once

#include <cstdint>
#include <optional>

#include "effect/blur_pass.h"
#include "effect/effect_tables.h"
#include "effect/pass_table.h"
#include "effect/render_driver.h"
#include "effect/render_state.h"
#include "effect/render_workers.h"
#include "effect/trace_pass.h"

namespace lumendrift {

// Rows a trace pass prepares at a time: a longer block is traced in several goes. As many as a
// final render hands out between two polls, so that its blocks take one go.
inline constexpr int32_t kTraceRowsAtOnce = kFinalPollRows;

class PassRunner {
 public:
  // Does what the pass's first pixel step does to the dirty flags, decides from the pass's
  // description (pass_table.h) what its pixel steps do, and readies that work for `workers`
  // workers. The state must hold an image at least one pixel wide.
  PassRunner(RenderState& state, EffectTables& tables, int32_t pass, int32_t workers);

  // Renders rows [firstRow, endRow) of the pass; on return the tables hold what the serial
  // pixel steps of those rows leave.
  void renderRows(int32_t firstRow, int32_t endRow, RenderWorkers& workers);

 private:
  void prepare(const PassDescription& pass, bool cacheOutOfDate, int32_t workers);
  int32_t partsFor(int64_t units, int64_t pixels, int32_t workers) const;
  void renderPixels(int32_t firstRow, int32_t endRow, RenderWorkers& workers);
  void traceRows(int32_t firstRow, int32_t endRow, RenderWorkers& workers);

  RenderState& state_;
  EffectTables& tables_;
  const PassDescription* pass_ = nullptr;  // null when the pass does nothing
  double nanosecondsPerPixel_ = 1;         // from the pass's cost, to size the parts
  uint8_t* refill_ = nullptr;              // where the copy also goes, when it does
  uint8_t darkened_[256] = {};
  LineSet* traced_ = nullptr;  // the line set a trace pass traces
  std::optional<BlurPass> blur_;
  std::optional<TracePass> trace_;
};

}  // namespace lumendrift
