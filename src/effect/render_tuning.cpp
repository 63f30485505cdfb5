/*
 * Keeps the tuning in process-wide atomics, which start from the defaults of RenderTuning and are
 * clamped on every set.
 */
#include "effect/render_tuning.h"

#include <algorithm>
#include <atomic>

namespace lumendrift {
namespace {

// Set between renders (by tests), read by the workers of a render.
std::atomic<int64_t> minimumPartWork{RenderTuning{}.minimumPartWork};
std::atomic<int64_t> traceWindowBudget{RenderTuning{}.traceWindowBudget};
std::atomic<int32_t> traceTileColumns{RenderTuning{}.traceTileColumns};

}  // namespace

// Three separate loads, not one snapshot: during a concurrent set the result could mix old and new
// values.
RenderTuning renderTuning() {
  return {minimumPartWork.load(std::memory_order_relaxed), traceWindowBudget.load(std::memory_order_relaxed),
          traceTileColumns.load(std::memory_order_relaxed)};
}

void setRenderTuning(const RenderTuning& tuning) {
  minimumPartWork.store(std::max<int64_t>(tuning.minimumPartWork, 0), std::memory_order_relaxed);
  traceWindowBudget.store(std::max<int64_t>(tuning.traceWindowBudget, 0), std::memory_order_relaxed);
  // At least one column per tile, whereas the two limits above may be 0.
  traceTileColumns.store(std::max(tuning.traceTileColumns, 1), std::memory_order_relaxed);
}

}  // namespace lumendrift
