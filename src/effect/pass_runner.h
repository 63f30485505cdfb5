// One pass of a render, run block by block over the workers of a sweep. Every pixel of a pass
// is independent of the others of that pass, so a block's pixels can be split freely; what the
// serial pixel steps leave behind (dirty flags, a line set's traced colour and contrast) is
// left exactly the same.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "effect/blur_pass.h"
#include "effect/effect_tables.h"
#include "effect/render_state.h"
#include "effect/render_workers.h"
#include "effect/trace_pass.h"

namespace lumendrift {

// Rows a trace pass prepares at a time: a longer block is traced in several goes.
inline constexpr int32_t kTraceRowsAtOnce = 32;

class PassRunner {
 public:
  // Does what the pass's first pixel step does to the dirty flags, decides what the pass's
  // pixel steps do, and readies that work for `workers` workers. The state must hold an
  // image at least one pixel wide.
  PassRunner(RenderState& state, EffectTables& tables, int32_t pass, int32_t workers);

  // Renders rows [firstRow, endRow) of the pass; on return the tables hold what the serial
  // pixel steps of those rows leave.
  void renderRows(int32_t firstRow, int32_t endRow, RenderWorkers& workers);

 private:
  enum class Work { nothing, copy, blur, detail1, trace, detail2, finalStage };

  int32_t partsFor(int64_t units, int64_t pixels, int32_t workers) const;
  void renderPixels(int32_t firstRow, int32_t endRow, RenderWorkers& workers);
  void traceRows(int32_t firstRow, int32_t endRow, RenderWorkers& workers);

  RenderState& state_;
  EffectTables& tables_;
  Work work_ = Work::nothing;
  double nanosecondsPerPixel_ = 1;  // a rough estimate, to size the parts
  bool refillSourceCopy_ = false;
  uint8_t darkened_[256] = {};
  LineSet* traced_ = nullptr;  // the line set a trace pass traces
  std::optional<BlurPass> blur_;
  std::optional<TracePass> trace_;
};

}  // namespace lumendrift
