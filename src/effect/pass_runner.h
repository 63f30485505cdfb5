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

// How one block of rows of a pass is split into parts that workers may run at the same time.
struct BlockPlan {
  int32_t firstRow = 0, endRow = 0;
  int32_t parts = 0;
  // A trace block: units of whole vectors of lanes, row-major ranges or tiles of `columns`
  // columns by a few rows in column order.
  bool byColumns = false;
  int32_t columns = 0;
  int64_t units = 0, stacks = 0, perRow = 0;
};

class PassRunner {
 public:
  // Does what the pass's first pixel step does to the dirty flags, decides from the pass's
  // description (pass_table.h) what its pixel steps do, and readies that work for `workers`
  // workers; a trace pass prepares `traceRows` rows at a time. The state must hold an image
  // at least one pixel wide.
  PassRunner(RenderState& state, EffectTables& tables, int32_t pass, int32_t workers,
             int32_t traceRows = kTraceRowsAtOnce);

  // Renders rows [firstRow, endRow) of the pass; on return the tables hold what the serial
  // pixel steps of those rows leave.
  void renderRows(int32_t firstRow, int32_t endRow, RenderWorkers& workers);

  // The same in pieces, for blocks that are in flight together: ready rows [firstRow,
  // endRow) (at most `traceRows` of them, on the sweep's thread, before any part of theirs
  // runs), plan each block, run its parts on any workers (the last part of a block leaves the
  // block's last pixel in `last`), then leave the tables as the serial steps up to the end of
  // a block leave them.
  void readyRows(int32_t firstRow, int32_t endRow);
  void readyAllRows(RenderWorkers& workers);  // every row, the work shared by the workers
  BlockPlan planBlock(int32_t firstRow, int32_t endRow, int32_t workers) const;
  void runPart(const BlockPlan& plan, int32_t part, int32_t worker, TracedPixel& last) noexcept;
  void endBlock(const TracedPixel& last);

 private:
  void prepare(const PassDescription& pass, bool cacheOutOfDate, int32_t workers, int32_t traceRows);
  int32_t partsFor(int64_t units, int64_t pixels, int32_t workers) const;
  void runBlock(int32_t firstRow, int32_t endRow, RenderWorkers& workers);
  void pixelsPart(const BlockPlan& plan, int32_t part);
  void tracePart(const BlockPlan& plan, int32_t part, int32_t worker, TracedPixel& last);

  RenderState& state_;
  EffectTables& tables_;
  const PassDescription* pass_ = nullptr;  // null when the pass does nothing
  double nanosecondsPerPixel_ = 1;         // from the pass's cost, to size the parts
  uint8_t* refill_ = nullptr;              // where the copy also goes, when it does
  uint8_t darkened_[256] = {};
  LineSet* traced_ = nullptr;  // the line set a trace pass traces
  int32_t traceRows_ = kTraceRowsAtOnce;
  std::optional<BlurPass> blur_;
  std::optional<TracePass> trace_;
};

}  // namespace lumendrift
